#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/models/pulse/ProgramFixture.h"
#include "tests/TempFolder.h"
#include "kernel/NModel.h"
#include "kernel/NModelTime.h"
#include "utilities/UClassRegistry.h"
#include "utilities/USerStorage.h"
#include "models/pulse/sources/NFileGenerator.h"
#include "models/pulse/life/NLifeNames.h"
#include "models/pulse/life/NLifeNet.h"
#include "models/pulse/parts/NPulseChannel.h"
#include "models/pulse/sources/NPulseGenerator.h"
#include "models/pulse/parts/NPulseHebbSynapse.h"
#include "models/pulse/parts/NPulseLTZone.h"
#include "models/pulse/life/NPulseLifeNeuron.h"
#include "models/pulse/parts/NPulseMembrane.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/runs/NPulsePairRun.h"
#include "models/pulse/parts/NVesplin.h"
#include "tests/Tolerance.h"

// The sanitizer build runs the long run shorter: it is the Release build that covers the
// hundred model seconds.
#if defined(__SANITIZE_ADDRESS__)
#define LIFENET_SHORT_RUNS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LIFENET_SHORT_RUNS 1
#endif
#endif

namespace GLIMO::test {
namespace {

std::vector<NPulseLifeNeuron*> Neurons(const NLifeNet& net)
{
    std::vector<NPulseLifeNeuron*> neurons;
    for (std::uint32_t i = 0; i < net.ChildCount(); ++i) {
        if (auto* neuron = dynamic_cast<NPulseLifeNeuron*>(net.ChildAt(i)))
            neurons.push_back(neuron);
    }
    return neurons;
}

std::vector<NPulseGenerator*> PulseGenerators(const NLifeNet& net)
{
    std::vector<NPulseGenerator*> generators;
    for (std::uint32_t i = 0; i < net.ChildCount(); ++i) {
        if (auto* generator = dynamic_cast<NPulseGenerator*>(net.ChildAt(i)))
            generators.push_back(generator);
    }
    return generators;
}

// Whether the spikes of `from` reach a synapse inside `to`.
bool Feeds(const NPulseLifeNeuron& from, const NPulseLifeNeuron& to)
{
    const NPulseLTZone* zone = from.GetLTZone();
    for (std::uint32_t r = 0; zone && r < zone->ReaderCount(0); ++r) {
        if (zone->ReaderAt(0, static_cast<std::int32_t>(r))->IsInside(&to))
            return true;
    }
    return false;
}

std::uint32_t HebbMembranes(const NPulseLifeNeuron& neuron)
{
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < neuron.ChildCount(); ++i)
        count += neuron.ChildAt(i)->GetName().starts_with(PulseNames::HebbMembraneName) ? 1 : 0;
    return count;
}

// Every controller of net wears out at rate.
void WearOut(NLifeNet& net, float rate)
{
    for (std::int32_t i = 0; i < net.VesplinCount(); ++i)
        net.VesplinAt(i)->WearOutConstPositive = rate;
}

class LifeNetworkTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Program.Loaded); }

    NLifeNet* Create(const LifeNetworkOptions& options)
    {
        return CreateLifeNetwork(Program.Environment, options);
    }

    // Every pulse generator of the net pulses at the frequency, with fixed seeds.
    static void Drive(const NLifeNet& net, float frequency, float deviation = 0.0f)
    {
        std::uint32_t seed = 1;
        for (NPulseGenerator* generator : PulseGenerators(net)) {
            generator->FixSeed(seed++);
            generator->Frequency = frequency;
            generator->FrequencyDeviation = deviation;
        }
    }

    // The same network in a reference program, which takes no runs, and in this one, both
    // driven alike: what the runs' comparisons step side by side.
    struct Compared {
        LoadedProgram Reference;
        NLifeNet* Plain = nullptr;
        NLifeNet* Net = nullptr;
        // The step of the one model time that both take next.
        std::int64_t Since = 0;

        void WearOut(float rate)
        {
            test::WearOut(*Plain, rate);
            test::WearOut(*Net, rate);
        }
    };
    // Both networks created and driven alike, each then changed by prepare, worn out fast when
    // wornOut so that neurons fire soon, and both restarted at step 0.
    void StartCompared(Compared& compared, const LifeNetworkOptions& options,
                       const std::function<void(NLifeNet&)>& prepare = {}, bool wornOut = true)
    {
        ASSERT_TRUE(compared.Reference.Loaded);
        compared.Plain = CreateLifeNetwork(compared.Reference.Environment, options);
        compared.Net = Create(options);
        ASSERT_TRUE(compared.Plain && compared.Net);
        compared.Reference.Environment.GetModel()->SetChildRuns(false);
        for (NLifeNet* n : {compared.Plain, compared.Net}) {
            Drive(*n, 40.0f, 10.0f);
            if (prepare)
                prepare(*n);
            if (HasFatalFailure())
                return;
        }
        if (wornOut)
            compared.WearOut(100.0f);
        RestartCompared(compared);
    }
    void RestartCompared(Compared& compared)
    {
        compared.Reference.Environment.Restart();
        Program.Environment.Restart();
        compared.Since = 0;
    }
    // One step of both networks, checked by check, then every number of the program's against
    // the reference; false, with a failure that names the step, at the first failure.
    bool StepBoth(Compared& compared, const std::function<void()>& check = {});
    // StepBoth `steps` times, until the first failure.
    void StepCompared(Compared& compared, int steps, const std::function<void()>& check = {});

    // The comparison's networks as StartCompared leaves them, worn out fast for their first
    // 1,100 steps so that neurons fire, for `steps` steps: edit k changes both before step
    // editFrom + k × editEvery, both restart before step restartAt, and every number is
    // compared after every step; sample sees the program's network after each step. Stops at
    // the first failure.
    struct EditPlan {
        std::vector<std::function<void(NLifeNet&)>> Edits;
        int EditFrom = 0;
        int EditEvery = 0;
        int RestartAt = 0;
        int Steps = 0;
    };
    void StepEdited(Compared& compared, const EditPlan& plan,
                    const std::function<void(int step)>& sample);

    // Nine neurons all to all, whose runs are long, against the same network stepped part by
    // part; edit changes both first.
    void ExpectLongRunsGiveThePartsNumbers(const std::function<void(NLifeNet&)>& edit);

    // The window's sequence after creation: restart, then steps.
    void Run(std::int32_t steps)
    {
        for (std::int32_t i = 0; i < steps; ++i)
            Program.Environment.Step();
    }

    LoadedProgram Program;
};


TEST_F(LifeNetworkTest, DefaultNetworkPlacesItsNeuronsAndFeedsTheFirstOnes)
{
    NLifeNet* net = Create({});
    ASSERT_NE(net, nullptr);
    NEnvironment& environment = Program.Environment;
    ASSERT_NE(environment.GetModel(), nullptr);
    EXPECT_EQ(Program.Storage.ClassNameOf(Program.Storage.ClassOfObject(environment.GetModel())),
              "NModel");
    EXPECT_EQ(ChildNames(*environment.GetModel()), Names{"LifeControl"});
    EXPECT_EQ(environment.SelectComponent("LifeControl"), net);
    EXPECT_EQ(net->AvailableEnergy.Value(), 9.0f);
    EXPECT_FALSE(net->CellDivisionFlag.Value());
    EXPECT_EQ(ChildNames(*net), (Names{"N", "PGenerator", "N2", "PGenerator2", "N3", "PGenerator3",
                                       "N4", "N5", "N6", "N7", "N8", "N9"}));
    EXPECT_EQ(net->VesplinCount(), 9);

    const std::vector<NPulseLifeNeuron*> neurons = Neurons(*net);
    ASSERT_EQ(neurons.size(), 9u);
    for (std::size_t i = 0; i < neurons.size(); ++i) {
        EXPECT_EQ(neurons[i]->Coord.Value(),
                  Math::MVector(static_cast<float>(i / 3), static_cast<float>(i % 3), 0.0f))
            << i;
        EXPECT_EQ(net->VesplinAt(static_cast<std::int32_t>(i)), neurons[i]->GetVesplin());
    }
    const std::vector<NPulseGenerator*> generators = PulseGenerators(*net);
    ASSERT_EQ(generators.size(), 3u);
    for (std::size_t i = 0; i < generators.size(); ++i) {
        const auto* synapse = dynamic_cast<const NAConnector*>(
            neurons[i]->ChildByPath(PulseNames::SensorSynapsePath));
        ASSERT_NE(synapse, nullptr);
        EXPECT_EQ(synapse->InputAt(0).Item, generators[i]);
        EXPECT_EQ(synapse->InputAt(0).Index, 0);
        EXPECT_EQ(generators[i]->ReaderCount(0), 1u);
    }

    // Created again, the new network replaces the old, whose objects go back to the storage.
    const std::size_t objects = ObjectsOut(Program.Storage);
    NLifeNet* again = Create({});
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(environment.SelectComponent("LifeControl"), again);
    EXPECT_EQ(ChildNames(*environment.GetModel()), Names{"LifeControl"});
    EXPECT_EQ(ObjectsOut(Program.Storage), objects);
}

TEST_F(LifeNetworkTest, SensorsFeedOnlyTheFirstNeuronsAndFileGeneratorsStartSwitchedOff)
{
    LifeNetworkOptions options;
    options.Neurons = 3;
    options.Sensors = 25;
    options.Sensor = SensorKind::File;
    options.Layout = LifeLayout::AllToAll;
    options.CellDivision = true;
    NLifeNet* net = Create(options);
    ASSERT_NE(net, nullptr);
    EXPECT_TRUE(net->CellDivisionFlag.Value());
    EXPECT_EQ(net->AvailableEnergy.Value(), 3.0f);
    EXPECT_EQ(ChildNames(*net), (Names{"N", "FileGenerator", "N2", "FileGenerator2", "N3",
                                       "FileGenerator3"}));
    for (std::uint32_t i = 1; i < net->ChildCount(); i += 2) {
        auto* generator = dynamic_cast<NFileGenerator*>(net->ChildAt(i));
        ASSERT_NE(generator, nullptr);
        EXPECT_EQ(generator->FileName.Value(), "FileGenerator.ini");
        EXPECT_FALSE(generator->Activity.Value());
    }
    for (NPulseLifeNeuron* neuron : Neurons(*net))
        EXPECT_EQ(neuron->Coord.Value(), Math::MVector(0, 0, 0));

    // Switched off, a file generator is not stepped: it keeps its zero outputs.
    Program.Environment.Restart();
    Run(10);
    EXPECT_EQ(Output(*dynamic_cast<NADItem*>(net->ChildAt(1)), 0), 0.0f);
}

// A switched-on file sensor plays "FileGenerator.ini" from the current folder into the neuron
// it feeds.
TEST_F(LifeNetworkTest, FileSensorPlaysItsTableOnceSwitchedOn)
{
    TempFolder folder;
    folder.Write("FileGenerator.ini", "[0]\nv={1}\n[0.0001]\nv={0}\n[0.0002]\nv={3}\n");
    const CurrentFolder current(folder.Path);

    LifeNetworkOptions options;
    options.Sensors = 1;
    options.Sensor = SensorKind::File;
    NLifeNet* net = Create(options);
    ASSERT_NE(net, nullptr);
    auto* generator = dynamic_cast<NFileGenerator*>(net->ChildAt(1));
    ASSERT_NE(generator, nullptr);
    const auto* synapse = dynamic_cast<const NAConnector*>(
        Neurons(*net).front()->ChildByPath(PulseNames::SensorSynapsePath));
    ASSERT_NE(synapse, nullptr);
    EXPECT_EQ(synapse->InputAt(0).Item, generator);

    Program.Environment.Restart();
    EXPECT_TRUE(generator->IsTableLoaded());
    generator->Activity = true;
    const float expected[] = {1.0f, 0.0f, 3.0f, 1.0f, 0.0f, 3.0f};
    for (const float value : expected) {
        Run(1);
        EXPECT_EQ(Output(*generator, 0), value);
    }
}

// "Слои" links the neighbours on the grid and not the diagonal ones; "Все-со-всеми" links
// every pair, each neuron gaining one Hebbian membrane per partner.
TEST_F(LifeNetworkTest, LayoutDecidesWhichNeuronsAreLinked)
{
    NLifeNet* net = Create({});
    ASSERT_NE(net, nullptr);
    std::vector<NPulseLifeNeuron*> neurons = Neurons(*net);
    for (std::size_t a = 0; a < neurons.size(); ++a) {
        std::uint32_t neighbours = 0;
        for (std::size_t b = 0; b < neurons.size(); ++b) {
            if (a == b)
                continue;
            const int dx = static_cast<int>(a / 3) - static_cast<int>(b / 3);
            const int dy = static_cast<int>(a % 3) - static_cast<int>(b % 3);
            const bool adjacent = std::abs(dx) + std::abs(dy) == 1;
            neighbours += adjacent ? 1 : 0;
            EXPECT_EQ(Feeds(*neurons[a], *neurons[b]), adjacent) << a << " -> " << b;
        }
        EXPECT_EQ(HebbMembranes(*neurons[a]), 1 + neighbours) << a;
    }

    LifeNetworkOptions options;
    options.Neurons = 5;
    options.Layout = LifeLayout::AllToAll;
    net = Create(options);
    ASSERT_NE(net, nullptr);
    neurons = Neurons(*net);
    ASSERT_EQ(neurons.size(), 5u);
    for (std::size_t a = 0; a < neurons.size(); ++a) {
        for (std::size_t b = 0; b < neurons.size(); ++b) {
            if (a != b) {
                EXPECT_TRUE(Feeds(*neurons[a], *neurons[b])) << a << " -> " << b;
            }
        }
        EXPECT_EQ(HebbMembranes(*neurons[a]), 5u) << a;
    }
}

TEST_F(LifeNetworkTest, CreationThatCannotBeCompletedLeavesNoModel)
{
    NEnvironment bare;
    EXPECT_EQ(CreateLifeNetwork(bare, {}), nullptr);

    ASSERT_NE(Create({}), nullptr);
    LifeNetworkOptions none;
    none.Neurons = 0;
    EXPECT_EQ(Create(none), nullptr);
    EXPECT_EQ(Program.Environment.GetModel(), nullptr);
    EXPECT_EQ(ObjectsOut(Program.Storage), 0u);

    // A storage holding only the kernel's classes has a model class but no network.
    NStorage storage;
    NEnvironment environment;
    NBCLLibrary bcl;
    environment.AttachStorage(&storage);
    environment.AddLibrary(&bcl);
    environment.LoadLibraries();
    EXPECT_EQ(CreateLifeNetwork(environment, {}), nullptr);
    EXPECT_EQ(environment.GetModel(), nullptr);
    EXPECT_EQ(ObjectsOut(storage), 0u);
}

// The network's outputs over its live neurons, recomputed from the controllers.
::testing::AssertionResult OutputsSumControllers(const NLifeNet& net)
{
    float feeling = 0, wearOut = 0, energy = 0, frequency = 0, live = 0;
    for (std::int32_t i = 0; i < net.VesplinCount(); ++i) {
        const NVesplin* c = net.VesplinAt(i);
        if (!c->Activity.Value())
            continue;
        feeling += Output(*c, VesplinOutput::Feel);
        wearOut += Output(*c, VesplinOutput::WearOut);
        energy += Output(*c, VesplinOutput::Energy);
        const auto* neuron = dynamic_cast<const NPulseNeuron*>(c->GetOwner());
        frequency += Output(*neuron->GetLTZone(), LTZoneOutput::AvgFrequency);
        live += 1;
    }
    const float expected[] = {feeling, net.AvailableEnergy.Value() / live, wearOut, energy,
                              frequency, live, feeling / live, wearOut / live, energy / live,
                              frequency / live};
    for (std::int32_t o = 0; o < LifeNetOutput::Count; ++o) {
        if (auto near = NearScaledFloat(Output(net, o), expected[o], 1e-5f); !near)
            return near << " on output " << o;
    }
    return ::testing::AssertionSuccess();
}

// Onsets of each neuron's pulse output, counted step by step.
struct SpikeCounter {
    std::vector<NPulseLifeNeuron*> Neurons;
    std::vector<float> Last;
    std::vector<int> Onsets;

    explicit SpikeCounter(const NLifeNet& net)
        : Neurons(test::Neurons(net)), Last(Neurons.size(), 0.0f), Onsets(Neurons.size(), 0)
    {
    }
    void Sample()
    {
        for (std::size_t i = 0; i < Neurons.size(); ++i) {
            const float pulse = Output(*Neurons[i]->GetLTZone(), LTZoneOutput::Pulse);
            Onsets[i] += (pulse > 0.0f && Last[i] <= 0.0f) ? 1 : 0;
            Last[i] = pulse;
        }
    }
};

// A sensor synapse conducts only once it has learnt, which needs the neuron to fire first; a
// fresh neuron fires once its wear-out has lowered its threshold, after some ten seconds, and
// from then on follows its sensor.
TEST_F(LifeNetworkTest, ANeuronDrivenAt20HzFiresAndTheNetworkSumsItsControllers)
{
    LifeNetworkOptions options;
    options.Neurons = 1;
    options.Sensors = 1;
    NLifeNet* net = Create(options);
    ASSERT_NE(net, nullptr);
    Drive(*net, 20.0f);
    Program.Environment.Restart();
    SpikeCounter spikes(*net);
    for (int i = 0; i < 14 * 10000; ++i) {
        Program.Environment.Step();
        spikes.Sample();
    }
    EXPECT_GT(spikes.Onsets[0], 20);
    const float frequency = Output(*spikes.Neurons[0]->GetLTZone(), LTZoneOutput::AvgFrequency);
    EXPECT_GT(frequency, 15.0f);
    EXPECT_LT(frequency, 25.0f);
    EXPECT_TRUE(OutputsSumControllers(*net));

    // With several neurons, at a few moments of a run.
    net = Create({});
    ASSERT_NE(net, nullptr);
    Drive(*net, 20.0f);
    Program.Environment.Restart();
    for (int round = 0; round < 4; ++round) {
        Run(5000);
        EXPECT_TRUE(OutputsSumControllers(*net)) << "round " << round;
    }
}

TEST_F(LifeNetworkTest, ANeuronWhoseEnergyRunsOutDiesAndIsNoLongerCounted)
{
    NLifeNet* net = Create({});
    ASSERT_NE(net, nullptr);
    Drive(*net, 20.0f);
    NVesplin* doomed = net->VesplinAt(4);
    doomed->Ee0 = 1000.0f;
    Program.Environment.Restart();
    Run(2000);
    EXPECT_FALSE(doomed->GetOwner()->Activity.Value());
    EXPECT_FALSE(doomed->Activity.Value());
    EXPECT_EQ(Output(*net, LifeNetOutput::LiveNeurons), 8.0f);
    EXPECT_EQ(Output(*net, LifeNetOutput::IncomePerNeuron), 9.0f / 8.0f);
    EXPECT_TRUE(OutputsSumControllers(*net));
    // The dead neuron stays in the network until someone releases it.
    EXPECT_EQ(net->VesplinCount(), 9);
}

TEST_F(LifeNetworkTest, DivisionLeavesTwoHalves)
{
    LifeNetworkOptions options;
    options.Neurons = 1;
    options.Sensors = 1;
    options.CellDivision = true;
    NLifeNet* net = Create(options);
    ASSERT_NE(net, nullptr);
    Program.Environment.Restart();
    NVesplin* parent = net->VesplinAt(0);
    // The controller starts above the division energy, so the first step divides.
    Run(1);
    ASSERT_EQ(net->VesplinCount(), 2);
    NVesplin* child = net->VesplinAt(1);
    const float before = Output(*parent, VesplinOutput::Energy);
    EXPECT_GT(before, net->CellDivisionEnergy.Value());
    EXPECT_EQ(parent->Energy.Value(), before / 2.0f);
    EXPECT_EQ(child->Energy.Value(), before / 2.0f);
    const auto* parentNeuron = dynamic_cast<const NPulseLifeNeuron*>(parent->GetOwner());
    const auto* childNeuron = dynamic_cast<const NPulseLifeNeuron*>(child->GetOwner());
    ASSERT_TRUE(parentNeuron && childNeuron);
    EXPECT_EQ(childNeuron->GetName(), "N2");
    EXPECT_EQ(childNeuron->Coord.Value(), parentNeuron->Coord.Value());
    EXPECT_TRUE(Feeds(*parentNeuron, *childNeuron));
    EXPECT_TRUE(Feeds(*childNeuron, *parentNeuron));
}

// The default network with division on and its sensors driven, for a hundred model seconds
// (ten under the sanitizers): the population stays bounded and no output becomes NaN.
TEST_F(LifeNetworkTest, DividingPopulationStaysBoundedAndFinite)
{
#if defined(LIFENET_SHORT_RUNS)
    constexpr std::int32_t Seconds = 10;
#else
    constexpr std::int32_t Seconds = 100;
#endif
    LifeNetworkOptions options;
    options.CellDivision = true;
    NLifeNet* net = Create(options);
    ASSERT_NE(net, nullptr);
    Drive(*net, 20.0f, 10.0f);
    Program.Environment.Restart();
    const std::int32_t steps = Seconds * net->TimeStep.Value();
    float mostAlive = 0.0f;
    for (std::int32_t i = 0; i < steps; ++i) {
        Program.Environment.Step();
        for (std::int32_t o = 0; o < LifeNetOutput::Count; ++o)
            ASSERT_TRUE(std::isfinite(Output(*net, o))) << "output " << o << " at step " << i;
        mostAlive = std::max(mostAlive, Output(*net, LifeNetOutput::LiveNeurons));
        if (i % 1000 == 999) {
            ASSERT_EQ(FirstNonFiniteOutput(*net), "") << "at step " << i;
        }
    }
    EXPECT_GT(mostAlive, 9.0f);
    EXPECT_LE(mostAlive, 100.0f);
    EXPECT_LE(net->ChildCount(), 400u);
}

// Spike counts of the default network with fixed seeds after a fixed run: a change in them is
// a change of numerics somewhere in the pulse and life models.
TEST_F(LifeNetworkTest, SeededDefaultRunKeepsItsSpikeCounts)
{
    NLifeNet* net = Create({});
    ASSERT_NE(net, nullptr);
    Drive(*net, 20.0f, 10.0f);
    Program.Environment.Restart();
    SpikeCounter spikes(*net);
    for (int i = 0; i < 15 * 10000; ++i) {
        Program.Environment.Step();
        spikes.Sample();
    }
    const std::vector<int> expected{14, 14, 15, 21, 21, 21, 21, 21, 21};
    EXPECT_EQ(spikes.Onsets, expected);
}

std::size_t LinkCount(const NANet& net)
{
    LinksListT links;
    net.CollectAllLinks(links, &net);
    return links.size();
}

// Every connector's input count below a component, in tree order.
void InputCounts(const NAContainer& c, std::vector<std::uint32_t>& counts)
{
    if (const auto* connector = dynamic_cast<const NAConnector*>(&c))
        counts.push_back(connector->GetNumInputs());
    for (std::uint32_t i = 0; i < c.ChildCount(); ++i)
        InputCounts(*c.ChildAt(i), counts);
}

// Defaults of the model cut the default network from 315 links to 144, each zone left with
// one input of its eight.
TEST_F(LifeNetworkTest, DefaultsOfTheModelKeepEveryLink)
{
    NLifeNet* net = Create({});
    ASSERT_NE(net, nullptr);
    auto* model = dynamic_cast<NANet*>(Program.Environment.GetModel());
    ASSERT_NE(model, nullptr);
    const std::size_t links = LinkCount(*model);
    EXPECT_GT(links, 300u);
    std::vector<std::uint32_t> before;
    InputCounts(*model, before);
    EXPECT_EQ(Neurons(*net)[4]->GetLTZone()->GetNumInputs(), 10u);

    EXPECT_TRUE(model->SetDefaults());
    EXPECT_EQ(LinkCount(*model), links);
    std::vector<std::uint32_t> after;
    InputCounts(*model, after);
    EXPECT_EQ(after, before);
    Program.Environment.Restart();
    Run(10);
    EXPECT_EQ(FirstNonFiniteOutput(*net), "");
}

// A life neuron writes its controller's life threshold into its zone's "Threshold", about 1e7
// with the defaults: the zone's domain admits it, so the tree's text of it is taken when typed
// back, and so is the value itself.
TEST_F(LifeNetworkTest, TheZoneTakesTheThresholdItsNeuronWrites)
{
    NLifeNet* net = Create({});
    ASSERT_NE(net, nullptr);
    Drive(*net, 40.0f);
    Program.Environment.Restart();
    NPulseLifeNeuron* neuron = Neurons(*net)[0];
    NPulseLTZone* zone = neuron->GetLTZone();
    ASSERT_NE(zone, nullptr);
    ASSERT_NE(neuron->GetVesplin(), nullptr);
    // A wear-out below 0.05, as activity repairs it to.
    neuron->GetVesplin()->WearOut = 0.0f;
    Run(1);
    const float written = zone->Threshold.Value();
    ASSERT_GT(std::fabs(written), 1e6f);
    std::ostringstream shown;
    shown.imbue(std::locale::classic());
    zone->Threshold.SaveText(shown);
    zone->Threshold = 0.5f;
    std::istringstream typed(shown.str());
    typed.imbue(std::locale::classic());
    EXPECT_TRUE(zone->Threshold.LoadWholeText(typed)) << shown.str();
    EXPECT_EQ(zone->RefusalReason("Threshold"), "");
    EXPECT_NE(zone->Threshold.Value(), 0.5f);
    zone->Threshold = written;
    EXPECT_EQ(zone->Threshold.Value(), written);
}

// Every state variable below a component in its text form, by path, and the components that
// are not ready.
std::map<std::string, std::string> StateTexts(const NAContainer& root, Names& unready)
{
    std::map<std::string, std::string> texts;
    std::vector<const NAContainer*> pending{&root};
    while (!pending.empty()) {
        const NAContainer* c = pending.back();
        pending.pop_back();
        const std::string path = c->PathName(&root);
        if (!c->IsReady())
            unready.push_back(path);
        for (const NVariable& variable : c->GetStates()) {
            std::ostringstream text;
            text.imbue(std::locale::classic());
            variable.Property->SaveText(text);
            texts[path + "." + std::string(variable.Name)] = text.str();
        }
        for (std::uint32_t i = 0; i < c->ChildCount(); ++i)
            pending.push_back(c->ChildAt(i));
    }
    return texts;
}

// Importing an unedited parameter tree set "NumInputs" to the value it had, which cleared the
// ready flag: the next step prepared and restarted every connector, and every neuron lost its
// energy, wear-out and onsets.
TEST_F(LifeNetworkTest, ImportingAnUneditedTreeChangesNoState)
{
    NLifeNet* net = Create({});
    ASSERT_NE(net, nullptr);
    Drive(*net, 40.0f, 10.0f);
    // Worn out fast for a tenth of a second, so that neurons fire.
    WearOut(*net, 100.0f);
    Program.Environment.Restart();
    Run(1100);
    WearOut(*net, 0.5f);
    Run(1900);
    NAContainer* model = Program.Environment.GetModel();
    Names unready;
    const auto before = StateTexts(*model, unready);
    ASSERT_EQ(unready, Names{});
    for (const bool paramsOnly : {true, false}) {
        SCOPED_TRACE(paramsOnly);
        Utilities::UClassRegistry tree;
        ASSERT_TRUE(model->ExportToRegistry(&tree));
        ASSERT_TRUE(model->ImportFromRegistry(tree.ChildAt(0), &Program.Storage, paramsOnly));
        EXPECT_EQ(StateTexts(*model, unready), before);
        EXPECT_EQ(unready, Names{});
    }
    // And the next step goes on from that state: the onsets stay.
    auto onsets = [net] {
        std::size_t count = 0;
        for (const NPulseLifeNeuron* n : Neurons(*net))
            count += n->GetLTZone()->AvgFrequencyCounter.Value().size();
        return count;
    };
    const std::size_t held = onsets();
    EXPECT_GT(held, 0u);
    Run(1);
    EXPECT_GE(onsets(), held);
}

// A newcomer's membrane copies link their channels to the zones of the neurons it joins
// with, which grew their inputs: every such zone was prepared and restarted, and lost its
// onsets, its pre-potential and any pulse in progress.
TEST_F(LifeNetworkTest, ANewcomerJoiningANeighbourLeavesTheNeighboursZoneAsItWas)
{
    LifeNetworkOptions options;
    options.Neurons = 2;
    options.Sensors = 1;
    options.CellDivision = true;
    NLifeNet* net = Create(options);
    ASSERT_NE(net, nullptr);
    Program.Environment.Restart();
    // The second neuron cannot divide; the first one divides at the first step.
    net->VesplinAt(1)->Energy = 0.1f;
    NPulseLTZone* zone = Neurons(*net)[1]->GetLTZone();
    const Utilities::FloatList onsets{-0.3f, -0.2f, -0.1f};
    zone->AvgFrequencyCounter = onsets;
    zone->PrePotential = 0.5f;
    const std::uint32_t inputs = zone->GetNumInputs();
    Run(1);
    ASSERT_EQ(net->VesplinCount(), 3);
    ASSERT_TRUE(Feeds(*Neurons(*net)[2], *Neurons(*net)[1]));
    EXPECT_EQ(zone->GetNumInputs(), inputs + 2);
    EXPECT_TRUE(zone->IsReady());
    const float pre = zone->PrePotential.Value();
    const Utilities::FloatList held = zone->AvgFrequencyCounter.Value();
    EXPECT_GE(held.size(), onsets.size());
    Run(1);
    EXPECT_EQ(zone->AvgFrequencyCounter.Value(), held);
    EXPECT_TRUE(zone->PulseFlag.Value());
    EXPECT_GT(zone->PrePotential.Value(), 0.9f * pre);
}

// The bytes of a property's binary form.
std::vector<unsigned char> Bytes(const Utilities::UIProperty& property)
{
    static Utilities::ser::USerStorage queue;
    queue.Clear();
    property.SaveBinary(queue);
    std::vector<unsigned char> bytes(queue.GetSize());
    for (std::uint32_t i = 0; i < queue.GetSize(); ++i)
        bytes[i] = queue[i];
    return bytes;
}

// Every output of every data item of both trees and every state variable of every component,
// bit for bit, in tree order.
void ExpectSameNumbers(const NAContainer& a, const NAContainer& b, const std::string& path = "")
{
    ASSERT_EQ(a.ChildCount(), b.ChildCount()) << path;
    const auto* itemA = dynamic_cast<const NADItem*>(&a);
    const auto* itemB = dynamic_cast<const NADItem*>(&b);
    if (itemA && itemB) {
        ASSERT_EQ(itemA->GetOutputCount(), itemB->GetOutputCount()) << path;
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(itemA->GetOutputCount()); ++i) {
            const NIOData* x = itemA->OutputAt(i);
            const NIOData* y = itemB->OutputAt(i);
            ASSERT_EQ(x->GetByteSize(), y->GetByteSize()) << path;
            if (x->GetByteSize()) {
                ASSERT_EQ(std::memcmp(x->GetData(), y->GetData(), x->GetByteSize()), 0)
                    << path << " output " << i;
            }
        }
    }
    const NVariableTable& statesA = a.GetStates();
    const NVariableTable& statesB = b.GetStates();
    ASSERT_EQ(statesA.size(), statesB.size()) << path;
    for (std::size_t i = 0; i < statesA.size(); ++i)
        ASSERT_EQ(Bytes(*statesA[i].Property), Bytes(*statesB[i].Property))
            << path << " " << statesA[i].Name;
    for (std::uint32_t i = 0; i < a.ChildCount(); ++i)
        ExpectSameNumbers(*a.ChildAt(i), *b.ChildAt(i), path + "/" + a.ChildAt(i)->GetName());
}

// The first component of class T below c, in tree order.
template <class T>
T* FirstBelow(NAContainer& c)
{
    if (auto* t = dynamic_cast<T*>(&c))
        return t;
    for (std::uint32_t i = 0; i < c.ChildCount(); ++i) {
        if (T* t = FirstBelow<T>(*c.ChildAt(i)))
            return t;
    }
    return nullptr;
}

// Every component of class T below c, in tree order.
template <class T>
std::vector<T*> AllBelow(NAContainer& c)
{
    std::vector<T*> all;
    if (auto* t = dynamic_cast<T*>(&c))
        all.push_back(t);
    for (std::uint32_t i = 0; i < c.ChildCount(); ++i) {
        for (T* t : AllBelow<T>(*c.ChildAt(i)))
            all.push_back(t);
    }
    return all;
}

// The last component of class T below c, in tree order.
template <class T>
T* LastBelow(NAContainer& c)
{
    for (std::uint32_t i = c.ChildCount(); i-- > 0;) {
        if (T* t = LastBelow<T>(*c.ChildAt(i)))
            return t;
    }
    return dynamic_cast<T*>(&c);
}

// Steps environment at step `since` of the program's one model time, which both networks of a
// comparison read as a single run would.
void StepAt(NEnvironment& environment, std::int64_t since)
{
    SetModelTime(static_cast<float>(static_cast<double>(since) / DefaultTimeStep));
    environment.Step();
}

bool LifeNetworkTest::StepBoth(Compared& compared, const std::function<void()>& check)
{
    StepAt(compared.Reference.Environment, compared.Since);
    StepAt(Program.Environment, compared.Since);
    if (check)
        check();
    ExpectSameNumbers(*compared.Plain, *compared.Net);
    if (HasFatalFailure()) {
        ADD_FAILURE() << "at step " << compared.Since;
        return false;
    }
    ++compared.Since;
    return true;
}

void LifeNetworkTest::StepCompared(Compared& compared, int steps,
                                   const std::function<void()>& check)
{
    for (int i = 0; i < steps; ++i) {
        if (!StepBoth(compared, check))
            return;
    }
}

void LifeNetworkTest::StepEdited(Compared& compared, const EditPlan& plan,
                                 const std::function<void(int step)>& sample)
{
    NLifeNet& plain = *compared.Plain;
    NLifeNet& net = *compared.Net;
    const int edits = static_cast<int>(plan.Edits.size());
    for (int i = 1; i <= plan.Steps; ++i) {
        const int edit = (i - plan.EditFrom) / plan.EditEvery;
        if (i >= plan.EditFrom && (i - plan.EditFrom) % plan.EditEvery == 0 && edit < edits) {
            plan.Edits[static_cast<std::size_t>(edit)](plain);
            plan.Edits[static_cast<std::size_t>(edit)](net);
            if (HasFatalFailure())
                return;
        }
        if (i == 1100)
            compared.WearOut(0.5f);
        if (i == plan.RestartAt)
            RestartCompared(compared);
        if (!StepBoth(compared)) {
            ADD_FAILURE() << "in step " << i << " of the plan";
            return;
        }
        sample(i);
    }
}

// Nine neurons all to all: runs of eight membranes, long ones.
LifeNetworkOptions NineAllToAll()
{
    LifeNetworkOptions options;
    options.Neurons = 9;
    options.Sensors = 9;
    options.Layout = LifeLayout::AllToAll;
    return options;
}

// Pulses and learning seen over a run: what the runs must reproduce.
struct SeenActivity {
    int Pulses = 0;
    bool Learnt = false;

    void Sample(const NAContainer& c)
    {
        if (const auto* zone = dynamic_cast<const NPulseLTZone*>(&c))
            Pulses += Output(*zone, LTZoneOutput::Pulse) > 0.0f ? 1 : 0;
        if (const auto* synapse = dynamic_cast<const NPulseHebbSynapse*>(&c))
            Learnt = Learnt || (synapse->Gd.Value() != 0.0f && synapse->G.Value() != 0.0f);
        for (std::uint32_t i = 0; i < c.ChildCount(); ++i)
            Sample(*c.ChildAt(i));
    }
};

// Membranes stepped as runs of synapse-channel pairs, four at a time, against the same networks
// stepped part by part, at every step, on networks that fire and learn, with every parameter
// a run copies, links, activity, a controller killing its neuron, parts stepped on their own
// and a restart changed on the way.
TEST_F(LifeNetworkTest, RunsOfMembranesGiveTheNumbersOfThePartsSteppedOneByOne)
{
    // Nine neurons give runs of eight membranes, whose pairs that read no pulses fill blocks
    // of their own.
    const LifeNetworkOptions allToAll = NineAllToAll();
    using Edit = std::function<void(NLifeNet&)>;
    auto hebb = [](NLifeNet& net, std::uint32_t i) {
        return FirstBelow<NPulseHebbSynapse>(*net.ChildAt(i));
    };
    auto lastHebb = [](NLifeNet& net, std::uint32_t i) {
        return LastBelow<NPulseHebbSynapse>(*net.ChildAt(i));
    };
    auto channel = [](NLifeNet& net, std::uint32_t i) {
        return FirstBelow<NPulseChannel>(*net.ChildAt(i));
    };
    auto scale = [](auto& property, float factor) { property = property.Value() * factor; };
    std::vector<Edit> edits{
        // Every parameter that a run copies, of a synapse and of a channel.
        [&](NLifeNet& net) { scale(hebb(net, 2)->PulseAmplitude, 1.5f); },
        [&](NLifeNet& net) { scale(hebb(net, 2)->SecretionTC, 1.2f); },
        [&](NLifeNet& net) { scale(hebb(net, 2)->DissociationTC, 1.3f); },
        [&](NLifeNet& net) { hebb(net, 2)->InhibitionCoeff = 0.5f; },
        [&](NLifeNet& net) { scale(hebb(net, 2)->Resistance, 0.8f); },
        [&](NLifeNet& net) { scale(hebb(net, 4)->Min, 1.25f); },
        [&](NLifeNet& net) { scale(hebb(net, 4)->Mout, 1.25f); },
        [&](NLifeNet& net) { scale(hebb(net, 4)->Md, 1.25f); },
        [&](NLifeNet& net) { scale(hebb(net, 4)->ActiveMs, 1.25f); },
        [&](NLifeNet& net) { scale(hebb(net, 4)->Kmot, 1.25f); },
        [&](NLifeNet& net) { scale(lastHebb(net, 4)->Kin, 1.5f); },
        [&](NLifeNet& net) { scale(lastHebb(net, 4)->Kout, 1.25f); },
        [&](NLifeNet& net) { scale(lastHebb(net, 4)->GdGain, 1.25f); },
        [&](NLifeNet& net) { scale(lastHebb(net, 4)->GsGain, 1.25f); },
        [&](NLifeNet& net) { lastHebb(net, 2)->TimeStep = 2 * DefaultTimeStep; },
        [&](NLifeNet& net) { lastHebb(net, 2)->TimeStep = DefaultTimeStep; },
        [&](NLifeNet& net) { scale(channel(net, 2)->Capacity, 1.5f); },
        [&](NLifeNet& net) { scale(channel(net, 2)->Resistance, 0.9f); },
        [&](NLifeNet& net) { scale(channel(net, 2)->FBResistance, 1.1f); },
        [&](NLifeNet& net) { channel(net, 4)->Type = -channel(net, 4)->Type.Value(); },
        [&](NLifeNet& net) { channel(net, 4)->TimeStep = DefaultTimeStep / 2; },
        [&](NLifeNet& net) { channel(net, 4)->TimeStep = DefaultTimeStep; },
        [&](NLifeNet& net) { scale(FirstBelow<NPulseMembrane>(*net.ChildAt(2))->FeedbackGain, 3.0f); },
        // A part stepped on its own, while a run holds its neuron's pairs.
        [&](NLifeNet& net) { ASSERT_TRUE(hebb(net, 0)->Step()); },
        [&](NLifeNet& net) { ASSERT_TRUE(channel(net, 0)->Step()); },
        [&](NLifeNet& net) { ASSERT_TRUE(FirstBelow<NPulseMembrane>(*net.ChildAt(0))->Step()); },
        // Activity, links and state.
        [](NLifeNet& net) { FirstBelow<NPulseMembrane>(*net.ChildAt(0))->Activity = false; },
        [](NLifeNet& net) { FirstBelow<NPulseMembrane>(*net.ChildAt(0))->Activity = true; },
        [&](NLifeNet& net) { hebb(net, 0)->Win = 0.5f; },
        // A run steps a neuron's controller before the membrane that precedes it: a link of the
        // controller changes, and a controller kills its neuron inside the run, after which the
        // step goes on part by part through neurons whose runs hold their parts' state.
        [](NLifeNet& net) { FirstBelow<NVesplin>(*net.ChildAt(0))->DetachInput(1); },
        [](NLifeNet& net) {
            for (std::uint32_t i = 0; i < net.ChildCount(); ++i) {
                if (auto* synapse = LastBelow<NPulseHebbSynapse>(*net.ChildAt(i));
                    synapse && synapse->GetNumInputs() > 0 && i % 4 == 1)
                    synapse->DetachInput(NPulseSynapse::PresynapticInput);
            }
        },
        [](NLifeNet& net) { FirstBelow<NVesplin>(*net.ChildAt(2))->Energy = -1.0f; },
    };
    // Spread over the first second, the restart after it.
    constexpr int EditFrom = 2000;
    constexpr int EditEvery = 250;
    constexpr int RestartAt = EditFrom + 33 * EditEvery;
    constexpr int Steps = RestartAt + 2000;
    ASSERT_LT(EditFrom + static_cast<int>(edits.size()) * EditEvery, RestartAt);

    for (const LifeNetworkOptions& options : {LifeNetworkOptions{}, allToAll}) {
        SCOPED_TRACE(options.Layout == LifeLayout::AllToAll ? "all to all" : "layers");
        Compared compared;
        StartCompared(compared, options);
        if (HasFatalFailure())
            return;
        // Worn out fast until some fire, a tenth of a second in, then at the usual rate: the
        // neurons fire and their synapses learn while the edits come, and half of them live.
        SeenActivity seen;
        StepEdited(compared, {edits, EditFrom, EditEvery, RestartAt, Steps}, [&](int i) {
            if (i >= EditFrom)
                seen.Sample(*compared.Net);
        });
        if (HasFatalFailure())
            return;
        EXPECT_GT(seen.Pulses, 0);
        EXPECT_TRUE(seen.Learnt);
    }
}

// The controllers stepped ahead at the end of each step, each taking that step at its turn
// where what it reads is still the same, against the same network whose controllers all step on
// their own, at every step: through spikes that begin and end, every parameter and state that
// its step reads written between steps, its rate, its inputs, a neuron switched off and on,
// a death, divisions, a neuron leaving and a restart.
TEST_F(LifeNetworkTest, ControllersSteppedAheadGiveTheNumbersOfTheirOwnSteps)
{
    LifeNetworkOptions options;
    options.CellDivision = true;
    Compared compared;
    StartCompared(compared, options);
    if (HasFatalFailure())
        return;
    NLifeNet* plain = compared.Plain;
    NLifeNet* net = compared.Net;
    EditPlan plan;
    // Edit k on the k-th controller, round the list.
    auto controller = [](NLifeNet& n, std::size_t k) {
        return n.VesplinAt(static_cast<std::int32_t>(k) % std::max<std::int32_t>(n.VesplinCount(), 1));
    };
    auto onController = [&plan, &controller](const std::function<void(NVesplin&)>& edit) {
        plan.Edits.push_back([&controller, edit, k = plan.Edits.size()](NLifeNet& n) {
            edit(*controller(n, k));
        });
    };
    using Parameter = NProperty<float, NVesplin> NVesplin::*;
    for (Parameter p : {&NVesplin::Threshold, &NVesplin::CriticalEnergy,
                        &NVesplin::WearOutConstPositive, &NVesplin::WearOutConstNegative,
                        &NVesplin::Kw, &NVesplin::En, &NVesplin::Kq, &NVesplin::Ee0,
                        &NVesplin::Eh0, &NVesplin::Ecr, &NVesplin::WearOutcr, &NVesplin::EyConst,
                        &NVesplin::Kdp, &NVesplin::Pdmax, &NVesplin::Qd, &NVesplin::Khp0,
                        &NVesplin::Khp1}) {
        onController([p](NVesplin& c) { (c.*p) = (c.*p).Value() * 1.25f; });
    }
    using State = NStateField<float, NVesplin> NVesplin::*;
    for (State f : {&NVesplin::Energy, &NVesplin::WearOut, &NVesplin::EsumOld, &NVesplin::Usum})
        onController([f](NVesplin& c) { (c.*f) = (c.*f).Value() * 1.25f; });
    onController([](NVesplin& c) { c.TimeStep = 2 * DefaultTimeStep; });
    plan.Edits.push_back([](NLifeNet& n) { n.VesplinAt(0)->TimeStep = DefaultTimeStep; });
    onController([](NVesplin& c) { c.GetOwner()->Activity = false; });
    plan.Edits.push_back([](NLifeNet& n) {
        for (NPulseLifeNeuron* neuron : Neurons(n))
            neuron->Activity = true;
    });
    onController([](NVesplin& c) { c.DetachInput(2); });
    onController([](NVesplin& c) { c.Energy = -1.0f; });
    plan.Edits.push_back([](NLifeNet& n) { ASSERT_TRUE(n.RemoveChild(Neurons(n)[3], true)); });
    plan.EditFrom = 1200;
    plan.EditEvery = 60;
    plan.RestartAt = plan.EditFrom + static_cast<int>(plan.Edits.size()) * plan.EditEvery;
    plan.Steps = plan.RestartAt + 1500;

    SeenActivity seen;
    std::int64_t controllerSteps = 0;
    StepEdited(compared, plan, [&](int) {
        seen.Sample(*net);
        for (std::int32_t k = 0; k < net->VesplinCount(); ++k)
            controllerSteps += net->VesplinAt(k)->Activity.Value() ? 1 : 0;
    });
    if (HasFatalFailure())
        return;
    EXPECT_GT(seen.Pulses, 0);
    EXPECT_GT(net->VesplinCount(), static_cast<std::int32_t>(options.Neurons));
    EXPECT_EQ(plain->ControllerStepsTakenAhead(), 0u);
    // Most steps are taken from the batch; the rest, where what a controller read changed in
    // between, are its own.
    EXPECT_GT(net->ControllerStepsTakenAhead(), static_cast<std::uint64_t>(controllerSteps / 2));
    EXPECT_LT(net->ControllerStepsTakenAhead(), static_cast<std::uint64_t>(controllerSteps));
}

// The synapses that read the neuron's zone lose that input, as when the link editor cuts their
// links (a released neuron takes the membranes that read it along).
void CutReadersOf(NLifeNet& net, const NPulseLifeNeuron& neuron)
{
    const NPulseLTZone* zone = neuron.GetLTZone();
    for (NPulseHebbSynapse* synapse : AllBelow<NPulseHebbSynapse>(net)) {
        if (synapse->GetNumInputs() > 0 &&
            synapse->InputAt(NPulseSynapse::PresynapticInput).Item == zone)
            synapse->DetachInput(NPulseSynapse::PresynapticInput);
    }
}

// A neighbour cut off leaves the synapses that read it without input: their transmitter decays
// until a step no longer changes it, at a level that need not be 0, and the runs give the
// numbers of the parts all the way there and after.
TEST_F(LifeNetworkTest, SynapsesThatLoseTheirNeighbourComeToRestAsThePartsDo)
{
    // Fast dissociation, so that the decay comes to rest within the test; worn out fast for a
    // tenth of a second, so that neurons fire.
    Compared compared;
    StartCompared(compared, NineAllToAll(), [](NLifeNet& n) {
        for (NPulseHebbSynapse* synapse : AllBelow<NPulseHebbSynapse>(n))
            synapse->DissociationTC = 0.0005f;
    });
    if (HasFatalFailure())
        return;
    NLifeNet* plain = compared.Plain;
    NLifeNet* net = compared.Net;
    const auto step = [&](int steps) { StepCompared(compared, steps); };
    // Until the first neuron's transmitters on its partners are up.
    const NPulseLTZone* zone = Neurons(*net)[0]->GetLTZone();
    std::vector<NPulseHebbSynapse*> readers;
    for (NPulseHebbSynapse* synapse : AllBelow<NPulseHebbSynapse>(*net)) {
        if (synapse->GetNumInputs() > 0 &&
            synapse->InputAt(NPulseSynapse::PresynapticInput).Item == zone)
            readers.push_back(synapse);
    }
    ASSERT_FALSE(readers.empty());
    step(1100);
    compared.WearOut(0.5f);
    for (int i = 0; i < 50 && readers.front()->PreOutput.Value() == 0.0f; ++i)
        step(20);
    ASSERT_GT(readers.front()->PreOutput.Value(), 0.0f);

    CutReadersOf(*plain, *Neurons(*plain)[0]);
    CutReadersOf(*net, *Neurons(*net)[0]);
    ASSERT_EQ(readers.front()->InputAt(NPulseSynapse::PresynapticInput).Item, nullptr);
    step(3000);
    if (HasFatalFailure())
        return;
    // At rest, not at 0.
    const float rest = readers.front()->PreOutput.Value();
    EXPECT_NE(rest, 0.0f);
    step(100);
    EXPECT_EQ(readers.front()->PreOutput.Value(), rest);
}

// A neuron whose channels' explicit step would diverge ("Resistance" and "FBResistance" of
// 1e20 with any conducting synapse), in a network that fires and learns, and later with
// synapses that have lost their neighbour and come to rest at once, still conducting (their
// transmitter dissociates too slowly to change): every output stays finite, and the runs give
// the numbers of the parts.
TEST_F(LifeNetworkTest, ChannelsWhoseStepWouldDivergeStayFiniteInRunsAsInParts)
{
    Compared compared;
    StartCompared(compared, NineAllToAll(), [](NLifeNet& n) {
        for (NPulseHebbSynapse* synapse : AllBelow<NPulseHebbSynapse>(n)) {
            synapse->DissociationTC = 1e4f;
            ASSERT_EQ(synapse->DissociationTC.Value(), 1e4f);
        }
        for (NPulseChannel* channel : AllBelow<NPulseChannel>(*Neurons(n)[2])) {
            channel->Resistance = 1e20f;
            channel->FBResistance = 1e20f;
            ASSERT_EQ(channel->Resistance.Value(), 1e20f);
            ASSERT_EQ(channel->FBResistance.Value(), 1e20f);
        }
    });
    if (HasFatalFailure())
        return;
    NLifeNet* plain = compared.Plain;
    NLifeNet* net = compared.Net;
    SeenActivity seen;
    const auto step = [&](int steps) {
        StepCompared(compared, steps, [&] {
            ASSERT_EQ(FirstNonFiniteOutput(*net), "") << "at step " << compared.Since;
            seen.Sample(*net);
        });
    };
    step(1100);
    compared.WearOut(0.5f);
    step(2000);
    if (HasFatalFailure())
        return;
    EXPECT_GT(seen.Pulses, 0);
    // The first neuron's transmitters on the second are up when it is cut off.
    const NPulseLTZone* zone = Neurons(*net)[0]->GetLTZone();
    bool conducting = false;
    for (NPulseHebbSynapse* synapse : AllBelow<NPulseHebbSynapse>(*Neurons(*net)[2])) {
        conducting = conducting || (synapse->GetNumInputs() > 0 &&
                                    synapse->InputAt(NPulseSynapse::PresynapticInput).Item == zone &&
                                    Output(*synapse, HebbSynapseOutput::Conductance) > 0.0f);
    }
    ASSERT_TRUE(conducting);
    CutReadersOf(*plain, *Neurons(*plain)[0]);
    CutReadersOf(*net, *Neurons(*net)[0]);
    step(1000);
}

// Whether the value of state points outside part: a run holds the part's state.
template <class Part, class State>
bool HeldByRun(const Part& part, const State& state)
{
    const auto* at = reinterpret_cast<const unsigned char*>(&state.Value());
    const auto* begin = reinterpret_cast<const unsigned char*>(&part);
    return at < begin || at >= begin + sizeof(Part);
}

// Every entry of every hot part's table of what a run copies, walked: the property it names,
// written while a run holds the part, gives at every step after it the numbers of the same
// network stepped part by part, as does every state it names and each part's time step. A
// parameter added to a table is covered here by that alone.
TEST_F(LifeNetworkTest, EveryPropertyARunTableNamesIsHonouredWhenWrittenDuringTheRun)
{
    // A Hebbian synapse that reads pulses, its channel and its membrane, in a neuron whose
    // membranes step as runs.
    struct Parts {
        NPulseHebbSynapse* Synapse;
        NPulseChannel* Channel;
        NPulseMembrane* Membrane;
    };
    auto parts = [](NLifeNet& net) {
        auto* synapse = FirstBelow<NPulseHebbSynapse>(*net.ChildAt(2));
        auto* channel = synapse ? dynamic_cast<NPulseChannel*>(synapse->GetOwner()) : nullptr;
        auto* membrane = channel ? dynamic_cast<NPulseMembrane*>(channel->GetOwner()) : nullptr;
        return Parts{synapse, channel, membrane};
    };
    struct Edit {
        std::string Name;
        std::function<void(Parts&)> Apply;
        // Whether a run holds the parts when it comes: not after a part left its owner's rate.
        bool InRun = true;
    };
    std::vector<Edit> edits;
    auto params = [&edits](const std::string& part, const auto& table, auto pick) {
        for (std::size_t i = 0; i < table.size(); ++i) {
            for (const auto property : {table[i].Owner, table[i].Also}) {
                if (!property)
                    continue;
                edits.push_back({part + " parameter " + std::to_string(i), [=](Parts& p) {
                                     auto& written = pick(p)->*property;
                                     written = written.Value() * 1.25f;
                                 }});
            }
        }
    };
    auto states = [&edits](const std::string& part, const auto& table, auto pick) {
        for (std::size_t i = 0; i < table.size(); ++i) {
            const auto property = table[i].Owner;
            edits.push_back({part + " state " + std::to_string(i), [=](Parts& p) {
                                 auto& written = pick(p)->*property;
                                 written = written.Value() * 0.5f + 0.25f;
                             }});
        }
    };
    auto synapse = [](Parts& p) { return p.Synapse; };
    auto channel = [](Parts& p) { return p.Channel; };
    auto membrane = [](Parts& p) { return p.Membrane; };
    params("transmitter", NPulseSynapse::RunParams<float>(), synapse);
    params("learning", NPulseHebbSynapse::RunParams<float>(), synapse);
    params("channel", NPulseChannel::RunParams<float>(), channel);
    params("membrane", NPulseMembrane::RunParams<float>(), membrane);
    states("transmitter", NPulseSynapse::RunState<float>(), synapse);
    states("learning", NPulseHebbSynapse::RunState<float>(), synapse);
    // The time steps, which the run copies of the synapse and of the channel; a part off its
    // owner's rate steps on its own until it is back.
    for (const bool ofSynapse : {true, false}) {
        for (const std::int32_t timeStep : {2 * DefaultTimeStep, DefaultTimeStep}) {
            edits.push_back({ofSynapse ? "synapse time step" : "channel time step",
                             [=](Parts& p) {
                                 NAContainer* part = ofSynapse ? static_cast<NAContainer*>(p.Synapse)
                                                               : p.Channel;
                                 part->TimeStep = timeStep;
                             },
                             timeStep != DefaultTimeStep});
        }
    }

    constexpr int EditFrom = 1500;
    constexpr int EditEvery = 100;
    const int steps = EditFrom + static_cast<int>(edits.size()) * EditEvery + 200;

    const LifeNetworkOptions options;
    Compared compared;
    StartCompared(compared, options);
    if (HasFatalFailure())
        return;
    NLifeNet* plain = compared.Plain;
    NLifeNet* net = compared.Net;
    Parts plainParts = parts(*plain);
    Parts netParts = parts(*net);
    ASSERT_TRUE(plainParts.Membrane && netParts.Membrane);
    SeenActivity seen;
    for (int i = 1; i <= steps; ++i) {
        const int edit = (i - EditFrom) / EditEvery;
        if (i >= EditFrom && (i - EditFrom) % EditEvery == 0 &&
            edit < static_cast<int>(edits.size())) {
            SCOPED_TRACE(edits[static_cast<std::size_t>(edit)].Name);
            ASSERT_EQ(HeldByRun(*netParts.Synapse, netParts.Synapse->Win),
                      edits[static_cast<std::size_t>(edit)].InRun);
            edits[static_cast<std::size_t>(edit)].Apply(plainParts);
            edits[static_cast<std::size_t>(edit)].Apply(netParts);
        }
        if (i == 1100)
            compared.WearOut(0.5f);
        if (!StepBoth(compared)) {
            ADD_FAILURE() << "after "
                          << (edit >= 0 && edit < static_cast<int>(edits.size())
                                  ? edits[static_cast<std::size_t>(edit)].Name
                                  : std::string("no edit"));
            return;
        }
        seen.Sample(*net);
    }
    EXPECT_GT(seen.Pulses, 0);
    EXPECT_TRUE(seen.Learnt);
}

// A run adds its neuron's counts at once where that gives the bits of adding ones one by one:
// counters written, while runs hold every neuron, to values where it does not and to values
// where it does, give the numbers of the parts stepped one by one.
TEST_F(LifeNetworkTest, CountersWrittenToAnyValueCountAsThePartsCountThem)
{
    const float values[] = {0.1f, -2.5f, 16777215.0f, 16777213.0f, -16777216.0f, 3e9f,
                            -0.0f, 7.0f, std::numeric_limits<float>::infinity()};
    // Short runs add in place, the long ones of nine neurons all to all after their blocks.
    const LifeNetworkOptions allToAll = NineAllToAll();
    for (const LifeNetworkOptions& options : {LifeNetworkOptions{}, allToAll}) {
        SCOPED_TRACE(options.Layout == LifeLayout::AllToAll ? "all to all" : "layers");
        Compared compared;
        StartCompared(compared, options, {}, false);
        if (HasFatalFailure())
            return;
        NLifeNet* plain = compared.Plain;
        NLifeNet* net = compared.Net;
        for (std::int64_t i = 0; i < 600; ++i) {
            const float value = values[static_cast<std::size_t>(i) % std::size(values)];
            for (NLifeNet* n : {plain, net}) {
                for (std::uint32_t c = 0; c < n->ChildCount(); ++c) {
                    if (auto* neuron = dynamic_cast<NPulseNeuron*>(n->ChildAt(c))) {
                        neuron->NumActivePosInputs = value;
                        neuron->NumActiveNegInputs = value;
                    }
                }
            }
            if (!StepBoth(compared)) {
                ADD_FAILURE() << "after writing " << value;
                return;
            }
        }
    }
}

// At every step, while the neurons fire and learn.
void LifeNetworkTest::ExpectLongRunsGiveThePartsNumbers(const std::function<void(NLifeNet&)>& edit)
{
    Compared compared;
    StartCompared(compared, NineAllToAll(), edit);
    if (HasFatalFailure())
        return;
    NLifeNet* net = compared.Net;
    SeenActivity seen;
    for (int i = 1; i <= 4000; ++i) {
        if (i == 1100)
            compared.WearOut(0.5f);
        if (!StepBoth(compared))
            return;
        seen.Sample(*net);
    }
    EXPECT_GT(seen.Pulses, 0);
    EXPECT_TRUE(seen.Learnt);
}

// The membranes of the k-th neuron of net, in order.
std::vector<NPulseMembrane*> MembranesOf(NLifeNet& net, std::uint32_t k)
{
    std::vector<NPulseMembrane*> membranes;
    for (std::uint32_t i = 0; i < net.ChildCount(); ++i) {
        auto* neuron = dynamic_cast<NPulseNeuron*>(net.ChildAt(i));
        if (!neuron || k-- > 0)
            continue;
        for (std::uint32_t c = 0; c < neuron->ChildCount(); ++c) {
            if (auto* membrane = dynamic_cast<NPulseMembrane*>(neuron->ChildAt(c)))
                membranes.push_back(membrane);
        }
        break;
    }
    return membranes;
}

// Long runs, which step with AVX2 where the processor has it, give the numbers of the parts
// stepped one by one without it too.
TEST_F(LifeNetworkTest, LongRunsWithoutAvx2GiveTheNumbersOfThePartsSteppedOneByOne)
{
    struct Allowed {
        Allowed() { NPulsePairRun::AllowAvx2(false); }
        ~Allowed() { NPulsePairRun::AllowAvx2(true); }
    } withoutAvx2;
    ExpectLongRunsGiveThePartsNumbers([](NLifeNet&) {});
}

// With AVX2 a long run steps two blocks side by side as eight lanes where both keep the same
// parameters once and both learn or both only decay: blocks whose parameters are each one
// value but not the same, and a block that only decays before one that learns, step each as
// its own.
TEST_F(LifeNetworkTest, BlocksSteppedSideBySideKeepTheirParametersAndWhetherTheyLearn)
{
    ExpectLongRunsGiveThePartsNumbers([](NLifeNet& net) {
        // Neuron 0 keeps the pulses of its third and fourth membranes only: its first block
        // then only decays and the second learns, in that order.
        const std::vector<NPulseMembrane*> first = MembranesOf(net, 0);
        ASSERT_GE(first.size(), 6u);
        for (std::size_t m = 0; m < first.size(); ++m) {
            for (NPulseHebbSynapse* synapse : AllBelow<NPulseHebbSynapse>(*first[m])) {
                if (m != 2 && m != 3 && synapse->GetNumInputs() > 0)
                    synapse->DetachInput(NPulseSynapse::PresynapticInput);
            }
        }
        // Every synapse of neuron 1's membranes from the fifth on takes other values, the same
        // in each.
        const std::vector<NPulseMembrane*> second = MembranesOf(net, 1);
        ASSERT_GE(second.size(), 8u);
        for (std::size_t m = 4; m < second.size(); ++m) {
            for (NPulseHebbSynapse* synapse : AllBelow<NPulseHebbSynapse>(*second[m])) {
                synapse->Kin = synapse->Kin.Value() * 1.5f;
                synapse->DissociationTC = synapse->DissociationTC.Value() * 1.3f;
            }
        }
    });
}

}  // namespace
}  // namespace GLIMO::test
