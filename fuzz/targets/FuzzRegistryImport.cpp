#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "fuzz/FuzzTargets.h"
#include "fuzz/RegistryText.h"
#include "kernel/NEnvironment.h"
#include "kernel/NModel.h"
#include "kernel/NStorage.h"
#include "kernel/NBCLLibrary.h"
#include "models/pulse/life/NLifeNet.h"
#include "models/pulse/life/NLifeNetworkBuilder.h"
#include "models/pulse/sources/NPulseGenerator.h"
#include "models/pulse/NPulseLibrary.h"
#include "models/pulse/NPulseNeuronLibrary.h"
#include "models/pulse/NSensorLibrary.h"

namespace {

using namespace GLIMO;

// Enough steps for every component to run its step hook on the imported values, the first
// after a setter that cleared Ready having its object prepared and restarted again.
constexpr int StepsAfterImport = 2;
// A model that asks for much more work per step than the default network (about 200 step
// hooks) is not stepped on: a low "CellDivisionEnergy" or a wide "LinkDistance" grows thousands
// of linked neurons, and a "TimeStep" far above its owner's runs its hook that many times per
// owner step. The model does both as told, only slowly.
constexpr std::uint64_t MaxSteppedComponents = 256;
constexpr std::uint64_t MaxHookRunsPerStep = 2000;
// Each node of a tree imported as the whole model may create a neuron of a dozen parts; the
// small network's whole tree has 13 nodes.
constexpr std::int32_t MaxCreatingNodes = 24;
// The components an input may have obtained from the storage: the small network's 13 and one
// neuron more, with its link to the other (a division, or a neuron a tree creates). The caps
// above are checked between steps, while within one a network can divide up to its bound of
// neurons (a "TimeStep" far above its owner's runs the division that many times, each newborn
// linking with every neighbour), and a tree can create dozens of neurons that link so. Each
// further neuron costs about what the whole small network does; every path through division
// and creation, and through their refusal, is met with one.
constexpr std::uint32_t MaxObtainedObjects = 28;

// Past its budget the storage refuses objects, as it refuses a class it does not know: a
// division or a link that cannot have its parts is left out and the model goes on.
class BudgetStorage : public NStorage {
public:
    using NStorage::ObtainObject;
    NAContainer* ObtainObject(std::int32_t classId, const NAContainer* prototype) override
    {
        if (Left == 0)
            return nullptr;
        --Left;
        return NStorage::ObtainObject(classId, prototype);
    }
    void SetBudget(std::uint32_t objects) { Left = objects; }

private:
    std::uint32_t Left = std::numeric_limits<std::uint32_t>::max();
};

// The libraries of the life network, loaded once; each input gets a freshly built small
// network, which is cheaper to build than to set back, and as deterministic as a run of it can
// be. The other libraries' classes (classifiers of thousands of weights, motion-control
// networks) are in no seed, and only a structural import could create them.
struct Program {
    BudgetStorage Storage;
    NBCLLibrary BCL;
    NSensorLibrary Sensor;
    NPulseLibrary Pulse;
    NPulseNeuronLibrary PulseNeuron;
    NEnvironment Environment;

    Program()
    {
        Environment.AttachStorage(&Storage);
        // In the program's order: a library that assembles samples takes earlier ones' classes.
        for (NLibrary* library : std::initializer_list<NLibrary*>{&BCL, &Sensor, &Pulse, &PulseNeuron})
            Environment.AddLibrary(library);
        Environment.LoadLibraries();
    }
};

Program& TheProgram()
{
    static Program program;
    return program;
}

// One neuron fed by one sensor: every kind of part of the default network at a twentieth of
// its size, so that an input costs little. Neurons that an import adds link as they would
// there.
LifeNetworkOptions SmallNetwork()
{
    LifeNetworkOptions options;
    options.Neurons = 1;
    options.Sensors = 1;
    return options;
}

std::int32_t CountNodes(Utilities::UClassRegistry& node)
{
    std::int32_t count = 1;
    for (std::int32_t i = 0; i < node.ChildCount(); ++i)
        count += CountNodes(*node.ChildAt(i));
    return count;
}

// Structural imports create generators seeded from the clock; runs must repeat.
void FixSeeds(NAContainer& component)
{
    if (auto* generator = dynamic_cast<NPulseGenerator*>(&component))
        generator->FixSeed(1);
    for (std::uint32_t i = 0; i < component.ChildCount(); ++i)
        FixSeeds(*component.ChildAt(i));
}

struct Work {
    std::uint64_t Components = 0;
    std::uint64_t HookRuns = 0;
};

// ownerRuns: how often the owner's subtree steps in one model step.
void AddWork(const NAContainer& component, Work& work, std::uint64_t ownerRuns = 1)
{
    ++work.Components;
    // A rated component runs its hook, and steps its children, once per owner "TimeStep" of
    // credit it earns, as often as its owner steps.
    const auto owner = static_cast<std::uint64_t>(std::max(component.GetOwnerTimeStep(), 1));
    const auto own = static_cast<std::uint64_t>(std::max(component.TimeStep.Value(), 1));
    const std::uint64_t runs =
        std::min(ownerRuns * std::max<std::uint64_t>((own + owner - 1) / owner, 1),
                 MaxHookRunsPerStep + 1);
    work.HookRuns += runs;
    for (std::uint32_t i = 0; i < component.ChildCount(); ++i)
        AddWork(*component.ChildAt(i), work, runs);
}

void Run(NEnvironment& environment)
{
    for (int i = 0; i < StepsAfterImport; ++i) {
        Work work;
        AddWork(*environment.GetModel(), work);
        if (work.Components > MaxSteppedComponents || work.HookRuns > MaxHookRunsPerStep)
            return;
        environment.Step();
    }
}

// Everything an input made goes before it ends, so that each run frees what it allocated and
// libFuzzer's leak check sees only real leaks.
int TearDown(NEnvironment& environment)
{
    if (NModel* model = environment.GetModel())
        model->RemoveAllChildren();
    environment.ReleaseModel();
    return 0;
}

}  // namespace

int FuzzRegistryImport(const std::uint8_t* data, std::size_t size)
{
    Program& program = TheProgram();
    // An input that holds no tree changes nothing: no network is built for it.
    Utilities::UClassRegistry tree;
    FuzzRegistryText::Read(std::string_view(reinterpret_cast<const char*>(data), size), tree);
    if (tree.ChildCount() == 0)
        return 0;
    Utilities::UClassRegistry* top = tree.ChildAt(0);

    NEnvironment& environment = program.Environment;
    program.Storage.SetBudget(MaxObtainedObjects);
    NLifeNet* net = CreateLifeNetwork(environment, SmallNetwork());
    NModel* model = environment.GetModel();
    if (!net || !model)
        return TearDown(environment);
    // Sensors as the program's user sets them, so that pulses flow through the network.
    for (std::uint32_t i = 0; i < net->ChildCount(); ++i) {
        if (auto* generator = dynamic_cast<NPulseGenerator*>(net->ChildAt(i)))
            generator->Frequency = 20.0f;
    }
    FixSeeds(*model);
    environment.Restart();
    environment.Step();

    // As the main window applies the parameter frame's edits: values only, the run goes on.
    model->ImportFromRegistry(top, nullptr, true);
    Run(environment);
    environment.Restart();
    Run(environment);

    // The tree as the whole model: components vanish and appear by class name.
    if (CountNodes(*top) > MaxCreatingNodes)
        return TearDown(environment);
    model->ImportFromRegistry(top, &program.Storage, false);
    FixSeeds(*model);
    Run(environment);
    environment.Restart();
    Run(environment);
    return TearDown(environment);
}
