#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "TempFolder.h"
#include "kernel/NModel.h"
#include "models/pulse/NFileGenerator.h"
#include "models/pulse/NLifeNames.h"
#include "models/pulse/NLifeNet.h"
#include "models/pulse/NPulseChannel.h"
#include "models/pulse/NPulseGenerator.h"
#include "models/pulse/NPulseHebbSynapse.h"
#include "models/pulse/NPulseLTZone.h"
#include "models/pulse/NPulseLifeNeuron.h"
#include "models/pulse/NPulseMembrane.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/NVesplin.h"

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

::testing::AssertionResult Near(float actual, float expected)
{
    const float tolerance = 1e-5f * std::max(1.0f, std::fabs(expected));
    if (std::fabs(actual - expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " differs from " << expected;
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
        if (auto near = Near(Output(net, o), expected[o]); !near)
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

// Every output of every data item of both trees and the state of every Hebbian synapse, bit for
// bit, in tree order.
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
    const auto* hebbA = dynamic_cast<const NPulseHebbSynapse*>(&a);
    const auto* hebbB = dynamic_cast<const NPulseHebbSynapse*>(&b);
    if (hebbA && hebbB) {
        for (auto [x, y] : {std::pair{hebbA->PreOutput.Value(), hebbB->PreOutput.Value()},
                            {hebbA->Win.Value(), hebbB->Win.Value()},
                            {hebbA->Gd.Value(), hebbB->Gd.Value()},
                            {hebbA->G.Value(), hebbB->G.Value()}})
            ASSERT_EQ(std::memcmp(&x, &y, sizeof x), 0) << path;
    }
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

// Membranes stepped as runs of synapse-channel pairs, four at a time, against the same networks
// stepped part by part, with parameters, links, activity and a restart changed on the way.
TEST_F(LifeNetworkTest, RunsOfMembranesGiveTheNumbersOfThePartsSteppedOneByOne)
{
    // Nine neurons give runs of eight membranes, whose pairs that read no pulses fill blocks
    // of their own.
    LifeNetworkOptions allToAll;
    allToAll.Neurons = 9;
    allToAll.Sensors = 9;
    allToAll.Layout = LifeLayout::AllToAll;
    const std::vector<std::pair<int, std::function<void(NLifeNet&)>>> edits{
        {3000, [](NLifeNet& net) { FirstBelow<NPulseHebbSynapse>(*net.ChildAt(2))->Kin = 150.0f; }},
        {4000, [](NLifeNet& net) { FirstBelow<NPulseChannel>(*net.ChildAt(2))->Capacity = 2e-9f; }},
        {4500, [](NLifeNet& net) { FirstBelow<NPulseMembrane>(*net.ChildAt(2))->FeedbackGain = 3.0f; }},
        {5000, [](NLifeNet& net) { FirstBelow<NPulseMembrane>(*net.ChildAt(0))->Activity = false; }},
        {6000, [](NLifeNet& net) { FirstBelow<NPulseMembrane>(*net.ChildAt(0))->Activity = true; }},
        {7000,
         [](NLifeNet& net) {
             for (std::uint32_t i = 0; i < net.ChildCount(); ++i) {
                 if (auto* synapse = FirstBelow<NPulseHebbSynapse>(*net.ChildAt(i));
                     synapse && synapse->GetNumInputs() > 0)
                     synapse->DetachInput(NPulseSynapse::PresynapticInput);
             }
         }},
        {8000, [](NLifeNet& net) { FirstBelow<NPulseHebbSynapse>(*net.ChildAt(0))->Win = 0.5f; }},
        // A run steps a neuron's controller before the membrane that precedes it: a link of the
        // controller changes, and a controller kills its neuron inside the run, after which the
        // step goes on part by part through neurons whose runs hold their parts' state.
        {8500, [](NLifeNet& net) { FirstBelow<NVesplin>(*net.ChildAt(0))->DetachInput(1); }},
        {9000, [](NLifeNet& net) { FirstBelow<NVesplin>(*net.ChildAt(2))->Energy = -1.0f; }},
    };
    for (const LifeNetworkOptions& options : {LifeNetworkOptions{}, allToAll}) {
        LoadedProgram reference;
        ASSERT_TRUE(reference.Loaded);
        NLifeNet* plain = CreateLifeNetwork(reference.Environment, options);
        NLifeNet* net = Create(options);
        ASSERT_TRUE(plain && net);
        Drive(*plain, 40.0f, 10.0f);
        Drive(*net, 40.0f, 10.0f);
        reference.Environment.Restart();
        Program.Environment.Restart();
        for (int i = 1; i <= 12000; ++i) {
            for (const auto& [at, edit] : edits) {
                if (at == i) {
                    edit(*plain);
                    edit(*net);
                }
            }
            if (i == 10000) {
                reference.Environment.Restart();
                Program.Environment.Restart();
            }
            NAContainer::SetChildRuns(false);
            reference.Environment.Step();
            NAContainer::SetChildRuns(true);
            Program.Environment.Step();
            // Often: a difference in a pulse's feedback decays to nothing within a few hundred
            // steps, and a pulse lasts ten.
            if (i % 5 == 0) {
                ExpectSameNumbers(*plain, *net);
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

}  // namespace
}  // namespace GLIMO::test
