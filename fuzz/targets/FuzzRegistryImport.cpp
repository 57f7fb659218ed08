#include <algorithm>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzTargets.h"
#include "fuzz/RegistryText.h"
#include "kernel/NEnvironment.h"
#include "kernel/NModel.h"
#include "kernel/NStorage.h"
#include "models/pulse/NLifeNet.h"
#include "models/control/NProgramLibraries.h"
#include "models/pulse/NLifeNetworkBuilder.h"
#include "models/pulse/NPulseGenerator.h"

namespace {

using namespace GLIMO;

// Enough steps for every component to run its step hook on the imported values, and for a
// setter that cleared Ready to have its object prepared and restarted again.
constexpr int StepsAfterImport = 8;
// A model that asks for much more work per step than the default network (about 200 step
// hooks) is not stepped on: a low "CellDivisionEnergy" or a wide "LinkDistance" grows thousands
// of linked neurons, and a "TimeStep" far above its owner's runs its hook that many times per
// owner step. The model does both as told, only slowly.
constexpr std::uint64_t MaxSteppedComponents = 1000;
constexpr std::uint64_t MaxHookRunsPerStep = 20000;

// The libraries are loaded once; each input gets a freshly built default network, which is
// cheaper to build than to set back, and as deterministic as a run of it can be.
struct Program {
    NStorage Storage;
    NProgramLibraries Libraries;
    NEnvironment Environment;

    Program()
    {
        Environment.AttachStorage(&Storage);
        // Without the motion-control networks: none is in the seeds, and each is thousands of
        // components that a structural import could create by class name.
        LoadProgramLibraries(Environment, Libraries, false);
    }
};

Program& TheProgram()
{
    static Program program;
    return program;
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

void AddWork(const NAContainer& component, Work& work)
{
    ++work.Components;
    // A rated component runs its hook once per owner "TimeStep" of credit it earns.
    const auto owner = static_cast<std::uint64_t>(std::max(component.GetOwnerTimeStep(), 1));
    const auto own = static_cast<std::uint64_t>(std::max(component.TimeStep.Value(), 1));
    work.HookRuns += std::max<std::uint64_t>((own + owner - 1) / owner, 1);
    for (std::uint32_t i = 0; i < component.ChildCount(); ++i)
        AddWork(*component.ChildAt(i), work);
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
    NEnvironment& environment = program.Environment;
    NLifeNet* net = CreateLifeNetwork(environment, LifeNetworkOptions{});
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

    Utilities::UClassRegistry tree;
    FuzzRegistryText::Read(std::string_view(reinterpret_cast<const char*>(data), size), tree);
    if (tree.ChildCount() == 0)
        return TearDown(environment);
    Utilities::UClassRegistry* top = tree.ChildAt(0);

    // As the main window applies the parameter frame's edits: values only, the run goes on.
    model->ImportFromRegistry(top, nullptr, true);
    Run(environment);
    environment.Restart();
    Run(environment);

    // The tree as the whole model: components vanish and appear by class name.
    model->ImportFromRegistry(top, &program.Storage, false);
    FixSeeds(*model);
    Run(environment);
    environment.Restart();
    Run(environment);
    return TearDown(environment);
}
