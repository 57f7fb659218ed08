#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/models/pulse/LifeParts.h"
#include "tests/models/pulse/PulseParts.h"
#include "tests/Tolerance.h"

namespace GLIMO::test {
namespace {

const NPulseHebbSynapse* SensorSynapse(const NAContainer& membrane)
{
    const NAContainer* synapse = membrane.ChildByPath(LifeNames::PosHebbSynapsePath);
    return dynamic_cast<const NPulseHebbSynapse*>(synapse);
}

// The neuron whose zone feeds input 0 of the excitatory Hebbian synapse of each membrane
// after the first, in membrane order.
std::vector<const NAContainer*> Presynaptic(const NPulseLifeNeuron& n)
{
    std::vector<const NAContainer*> list;
    bool first = true;
    for (std::uint32_t i = 0; i < n.ChildCount(); ++i) {
        const auto* membrane = dynamic_cast<const NPulseMembrane*>(n.ChildAt(i));
        if (!membrane)
            continue;
        if (!first) {
            const NPulseHebbSynapse* synapse = SensorSynapse(*membrane);
            const NAItem* source = synapse ? synapse->InputAt(0).Item : nullptr;
            list.push_back(source ? source->GetRootOwner() : nullptr);
        }
        first = false;
    }
    return list;
}

std::uint32_t MembraneCount(const NPulseLifeNeuron& n)
{
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < n.ChildCount(); ++i)
        count += dynamic_cast<const NPulseMembrane*>(n.ChildAt(i)) != nullptr;
    return count;
}

TEST(NLifeNet, DefaultsAndTenOutputs)
{
    auto net = MakePart<NLifeNet>("LifeNet");
    EXPECT_EQ(net->GetNumOutputs(), 10u);
    EXPECT_EQ(net->OutputSize.Get(), std::vector<std::uint32_t>(10, 1u));
    EXPECT_EQ(net->AvailableEnergy.Value(), 10.0f);
    EXPECT_TRUE(net->CellDivisionFlag.Value());
    EXPECT_EQ(net->CellDivisionEnergy.Value(), 0.5f);
    EXPECT_EQ(net->EnsembleThreshold.Value(), 0.0f);
    EXPECT_EQ(net->EnsembleLinkThreshold.Value(), 0.0f);
    EXPECT_EQ(net->EnsembleThresholdMode.Value(), 0);
    EXPECT_FLOAT_EQ(net->EnsembleCalculationStep.Value(), 0.1f);
    EXPECT_EQ(net->LinkDistance.Value(), 1.0f);
    EXPECT_EQ(net->VesplinCount(), 0);
}

TEST(NLifeNet, JoiningNeuronIsFedAndLinkedWithTheNeuronsWithinReach)
{
    struct Case {
        const char* Name;
        std::vector<Math::MVector> Places;
        // For each neuron, the neurons (by index) whose spikes its added membranes receive.
        std::vector<std::vector<int>> Links;
    };
    const Case cases[] = {
        // One unit apart on a grid: four neighbours at most, never the diagonal (√2 > 1).
        {"grid",
         {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 2, 0}},
         {{1, 2}, {0, 3}, {0, 3}, {1, 2}, {}}},
        // Equal places link every pair.
        {"equal", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{1, 2}, {0, 2}, {0, 1}}},
    };
    for (const Case& c : cases) {
        LifeStorage s;
        NLifeNet* net = s.Net();
        std::vector<NPulseLifeNeuron*> neurons;
        for (const Math::MVector& place : c.Places)
            neurons.push_back(s.Join(*net, place));
        ASSERT_EQ(net->VesplinCount(), static_cast<std::int32_t>(neurons.size())) << c.Name;
        for (std::size_t i = 0; i < neurons.size(); ++i) {
            NVesplin* controller = net->VesplinAt(static_cast<std::int32_t>(i));
            ASSERT_EQ(controller, neurons[i]->GetVesplin()) << c.Name;
            EXPECT_EQ(controller->InputAt(1).Item, net) << c.Name;
            EXPECT_EQ(controller->InputAt(1).Index, LifeNetOutput::IncomePerNeuron);
            EXPECT_EQ(controller->InputAt(2).Item, net);
            EXPECT_EQ(controller->InputAt(2).Index, LifeNetOutput::SummaryFeeling);

            // A neuron that joined before another got its membrane when the other joined, so
            // the order of partners is the order in which they joined.
            std::vector<const NAContainer*> expected;
            for (int k : c.Links[i])
                expected.push_back(neurons[static_cast<std::size_t>(k)]);
            EXPECT_EQ(Presynaptic(*neurons[i]), expected) << c.Name << " neuron " << i;
        }
        // The copies carry the next free names and get the controller's motivation.
        const auto* copy = neurons[0]->ChildByName(std::string(LifeNames::HebbMembraneName) + "2");
        ASSERT_NE(copy, nullptr) << c.Name;
        EXPECT_EQ(SensorSynapse(*copy)->InputAt(NPulseHebbSynapse::MotivationInput).Item,
                  neurons[0]->GetVesplin());
    }
}

TEST(NLifeNet, NeuronWithoutControllerIsLinkedButNotListed)
{
    LifeStorage s;
    NLifeNet* net = s.Net();
    NPulseLifeNeuron* first = s.Join(*net);
    auto* bare = s.Assemble(false);
    ASSERT_NE(net->AddChild(bare), InvalidId);
    EXPECT_EQ(net->VesplinCount(), 1);
    EXPECT_EQ(Presynaptic(*bare), std::vector<const NAContainer*>{first});
    EXPECT_EQ(Presynaptic(*first), std::vector<const NAContainer*>{bare});
}

// Neurons in a row, each linked with the next; all but the last are driven, at different
// rates, so that the sums differ from any one neuron's values.
struct Population {
    LifeStorage S;
    NLifeNet* Net = S.Net();
    std::vector<NPulseLifeNeuron*> Members;

    explicit Population(int count = 4, bool division = false)
    {
        Net->CellDivisionFlag = division;
        Net->AvailableEnergy = static_cast<float>(count);
        for (int i = 0; i < count; ++i)
            Members.push_back(S.Join(*Net, {static_cast<float>(i), 0, 0}));
        for (int i = 0; i + 1 < count; ++i) {
            const float frequency = 20.0f + 10.0f * static_cast<float>(i);
            S.Drive(*Net, *Members[static_cast<std::size_t>(i)], frequency,
                    static_cast<std::uint32_t>(i + 1));
        }
    }

    // Fresh neurons fire only once their wear-out has lowered their thresholds, some ten model
    // seconds after a restart; this starts them there.
    void WornOut()
    {
        for (NPulseLifeNeuron* n : Members)
            n->GetVesplin()->WearOut = 5.0f;
    }
};

TEST(NLifeNet, OutputsSumTheLiveControllers)
{
    Population p;
    p.WornOut();
    ASSERT_TRUE(StepNet(*p.Net, 20000));
    // One neuron dies in the next step; the sums are those of the others.
    NVesplin* dying = p.Members[1]->GetVesplin();
    dying->Energy = -1.0f;
    ASSERT_TRUE(StepNet(*p.Net, 1));
    ASSERT_FALSE(p.Members[1]->Activity.Value());
    EXPECT_EQ(p.Net->VesplinCount(), 4);

    double feeling = 0, wearOut = 0, energy = 0, frequency = 0, live = 0;
    for (const NPulseLifeNeuron* n : p.Members) {
        if (!n->Activity.Value())
            continue;
        feeling += Out(*n->GetVesplin(), VesplinOutput::Feel);
        wearOut += Out(*n->GetVesplin(), VesplinOutput::WearOut);
        energy += Out(*n->GetVesplin(), VesplinOutput::Energy);
        frequency += Out(*n->GetLTZone(), LTZoneOutput::AvgFrequency);
        live += 1;
    }
    EXPECT_EQ(live, 3);
    EXPECT_GT(frequency, 0.0);
    const double expected[] = {feeling, 4.0 / live, wearOut, energy, frequency, live,
                               feeling / live, wearOut / live, energy / live, frequency / live};
    for (std::int32_t o = 0; o < LifeNetOutput::Count; ++o)
        EXPECT_TRUE(NearScaled(Out(*p.Net, o), expected[o], 1e-5))
            << "output " << o;
    EXPECT_EQ(p.Net->SummaryLiveNeurons.Value(), 3.0f);
}

TEST(NLifeNet, NeuronWhoseEnergyRunsOutDiesAndIsNoLongerCounted)
{
    Population p(2);
    p.Net->AvailableEnergy = 0.0f;
    int steps = 0;
    while (p.Net->SummaryLiveNeurons.Value() > 0.0f || steps == 0) {
        ASSERT_TRUE(StepNet(*p.Net, 100));
        steps += 100;
        ASSERT_LT(steps, 100000) << "nobody starves";
    }
    for (const NPulseLifeNeuron* n : p.Members) {
        EXPECT_FALSE(n->Activity.Value());
        EXPECT_FALSE(n->GetVesplin()->Activity.Value());
        EXPECT_EQ(Out(*n, PulseNeuronOutput::ActiveOutputs), 0.0f);
    }
    // Without live neurons every quotient is 0.
    for (std::int32_t o = 0; o < LifeNetOutput::Count; ++o)
        EXPECT_EQ(Out(*p.Net, o), 0.0f) << o;
    EXPECT_EQ(p.Net->VesplinCount(), 2);
}

TEST(NLifeNet, ReleasingADeadNeuronTakesExactlyItsController)
{
    Population p(3);
    ASSERT_TRUE(StepNet(*p.Net, 10));
    NPulseLifeNeuron* dead = p.Members[1];
    dead->GetVesplin()->Energy = -1.0f;
    ASSERT_TRUE(StepNet(*p.Net, 1));
    ASSERT_FALSE(dead->Activity.Value());
    const std::uint32_t readers = p.Net->ReaderCount(LifeNetOutput::IncomePerNeuron);

    dead->Release();
    EXPECT_EQ(p.Net->VesplinCount(), 2);
    EXPECT_EQ(p.Net->VesplinAt(0), p.Members[0]->GetVesplin());
    EXPECT_EQ(p.Net->VesplinAt(1), p.Members[2]->GetVesplin());
    EXPECT_EQ(p.Net->ReaderCount(LifeNetOutput::IncomePerNeuron), readers - 1);
    for (std::int32_t i = 0; i < 2; ++i) {
        const NVesplin* c = p.Net->VesplinAt(i);
        EXPECT_EQ(c->InputAt(1).Item, p.Net);
        EXPECT_EQ(c->InputAt(2).Item, p.Net);
    }
    ASSERT_TRUE(StepNet(*p.Net, 10));
    EXPECT_EQ(p.Net->SummaryLiveNeurons.Value(), 2.0f);
}

TEST(NLifeNet, LeavingNeuronTakesTheMembranesItsPartnersReceivedForIt)
{
    // In a row one unit apart: the middle neuron is linked with both ends, the ends not.
    Population p(3);
    p.WornOut();
    ASSERT_TRUE(StepNet(*p.Net, 20000));
    NPulseLifeNeuron* first = p.Members[0];
    NPulseLifeNeuron* middle = p.Members[1];
    NPulseLifeNeuron* last = p.Members[2];
    ASSERT_EQ(MembraneCount(*first), 2u);
    ASSERT_EQ(MembraneCount(*last), 2u);
    const float energy = first->GetVesplin()->Energy.Value();
    const float wearOut = first->GetVesplin()->WearOut.Value();
    const float frequency = Out(*first->GetLTZone(), LTZoneOutput::AvgFrequency);
    ASSERT_GT(frequency, 0.0f) << "the first neuron should fire";

    const std::uint32_t inputs = first->GetLTZone()->GetNumInputs();

    middle->Release();
    for (const NPulseLifeNeuron* end : {first, last}) {
        EXPECT_EQ(MembraneCount(*end), 1u);
        EXPECT_NE(end->ChildByName(LifeNames::HebbMembraneName), nullptr);
        // The zone averages over its inputs: those of the copy's two channels go, no gap stays.
        const NPulseLTZone* zone = end->GetLTZone();
        EXPECT_EQ(zone->GetNumInputs(), inputs - 2);
        EXPECT_EQ(zone->LinkedInputCount(), zone->GetNumInputs());
    }
    // The other parts go on from their state: one step moves the controller by little, and
    // the zone keeps its frequency.
    ASSERT_TRUE(StepNet(*p.Net, 1));
    EXPECT_TRUE(NearAbsolute(first->GetVesplin()->Energy.Value(), energy, 1e-3));
    EXPECT_TRUE(NearAbsolute(first->GetVesplin()->WearOut.Value(), wearOut, 1e-2));
    EXPECT_TRUE(NearAbsolute(Out(*first->GetLTZone(), LTZoneOutput::AvgFrequency), frequency,
                             0.5 * frequency));

    // A neuron that joins again is linked as before, without the departed one's leftovers.
    NPulseLifeNeuron* joined = p.S.Join(*p.Net, {1, 0, 0});
    EXPECT_EQ(Presynaptic(*first), std::vector<const NAContainer*>{joined});
    EXPECT_EQ(Presynaptic(*last), std::vector<const NAContainer*>{joined});
    EXPECT_EQ(Presynaptic(*joined), (std::vector<const NAContainer*>{first, last}));
    ASSERT_TRUE(StepNet(*p.Net, 100));
}

TEST(NLifeNet, ControllerThatLeavesItsNeuronLeavesTheList)
{
    Population p(2);
    NVesplin* controller = p.Members[0]->GetVesplin();
    ASSERT_TRUE(p.Members[0]->RemoveChild(controller, false));
    EXPECT_EQ(p.Net->VesplinCount(), 1);
    EXPECT_EQ(p.Net->VesplinAt(0), p.Members[1]->GetVesplin());
    EXPECT_EQ(controller->InputAt(1).Item, nullptr);
    controller->Release();
}

TEST(NLifeNet, IndexOutOfRangeGivesNoController)
{
    Population p(2);
    for (std::int32_t i : {-1, 2, 1000})
        EXPECT_EQ(p.Net->VesplinAt(i), nullptr) << i;
}

// One silent neuron, stepped once to learn the energy its controller then shows; its twin
// networks are compared against that value.
float EnergyAfterOneStep()
{
    LifeStorage s;
    NLifeNet* net = s.Net();
    net->CellDivisionFlag = false;
    NPulseLifeNeuron* n = s.Join(*net);
    n->GetVesplin()->Energy = 0.8f;
    EXPECT_TRUE(StepNet(*net, 1));
    return Out(*n->GetVesplin(), VesplinOutput::Energy);
}

TEST(NLifeNet, DividesOnlyAboveTheDivisionEnergyAndOnlyWhenAllowed)
{
    const float energy = EnergyAfterOneStep();
    struct Case {
        const char* Name;
        bool Flag;
        float Limit;
        bool Divides;
    };
    const Case cases[] = {
        {"equal", true, energy, false},
        {"below", true, std::nextafter(energy, 0.0f), true},
        {"not allowed", false, 0.0f, false},
    };
    for (const Case& c : cases) {
        LifeStorage s;
        NLifeNet* net = s.Net();
        net->CellDivisionFlag = c.Flag;
        net->CellDivisionEnergy = c.Limit;
        NPulseLifeNeuron* n = s.Join(*net);
        n->GetVesplin()->Energy = 0.8f;
        ASSERT_TRUE(StepNet(*net, 1));
        EXPECT_EQ(Neurons(*net).size(), c.Divides ? 2u : 1u) << c.Name;
        EXPECT_EQ(net->VesplinCount(), c.Divides ? 2 : 1) << c.Name;
        // A newborn is counted from the next step on.
        EXPECT_EQ(net->SummaryLiveNeurons.Value(), 1.0f) << c.Name;
    }
}

// A threshold of zero or below, or NaN, had every neuron divide at every step (the halves never
// fall to it) until memory ran out.
TEST(NLifeNet, RefusesADivisionEnergyThatWouldDivideForever)
{
    for (const float limit : {0.0f, -1.0f, std::nanf("")}) {
        LifeStorage s;
        NLifeNet* net = s.Net();
        net->CellDivisionEnergy = limit;
        EXPECT_EQ(net->CellDivisionEnergy.Value(), 0.5f) << limit;
        NPulseLifeNeuron* n = s.Join(*net);
        n->GetVesplin()->Energy = 0.8f;
        ASSERT_TRUE(StepNet(*net, 5));
        EXPECT_EQ(Neurons(*net).size(), 2u) << limit;
    }
}

// A huge holding cost ("Ee0" -1e30) drives the energy to infinity and then NaN; an infinite
// energy divided at every step (197,000 components after 192 steps).
TEST(NLifeNet, EnergyThatIsNotFiniteNeverDivides)
{
    for (const float energy : {std::numeric_limits<float>::infinity(), std::nanf("")}) {
        LifeStorage s;
        NLifeNet* net = s.Net();
        NPulseLifeNeuron* n = s.Join(*net);
        n->GetVesplin()->Ee0 = -1e30f;
        n->GetVesplin()->Energy = energy;
        ASSERT_TRUE(StepNet(*net, 5));
        EXPECT_EQ(Neurons(*net).size(), 1u) << energy;
        EXPECT_EQ(net->RefusedDivisions(), 0) << energy;
    }
}

// A tiny "CellDivisionEnergy" doubled the population at every step (288 neurons and 3.3 GB at
// the fifth). At the bound the divisions are refused, counted, and cost nothing: the parent
// keeps its energy and the network keeps stepping.
TEST(NLifeNet, PopulationStopsAtItsBoundAndCountsTheRefusedDivisions)
{
    LifeStorage s;
    NLifeNet* net = s.Net();
    // Nobody is linked, so the population is cheap to grow.
    net->LinkDistance = -1.0f;
    net->CellDivisionEnergy = 1e-6f;
    net->AvailableEnergy = 1e4f;
    s.Join(*net);
    std::int32_t steps = 0;
    while (net->NeuronCount() < NLifeNet::MaxNeurons && steps < 20) {
        ASSERT_TRUE(StepNet(*net, 1));
        ++steps;
    }
    ASSERT_EQ(net->NeuronCount(), NLifeNet::MaxNeurons) << "after " << steps << " steps";
    EXPECT_EQ(net->RefusedDivisions(), 0);
    const float energy = net->VesplinAt(0)->Energy.Value();
    ASSERT_TRUE(StepNet(*net, 1));
    EXPECT_EQ(net->NeuronCount(), NLifeNet::MaxNeurons);
    EXPECT_EQ(net->VesplinCount(), NLifeNet::MaxNeurons);
    EXPECT_GT(net->RefusedDivisions(), 0);
    // Not halved: the step only added its income and took its costs.
    EXPECT_GT(net->VesplinAt(0)->Energy.Value(), 0.9f * energy);
    const std::int64_t refused = net->RefusedDivisions();
    ASSERT_TRUE(StepNet(*net, 1));
    EXPECT_GT(net->RefusedDivisions(), refused);
    EXPECT_EQ(net->NeuronCount(), NLifeNet::MaxNeurons);

    // Once a neuron leaves, one division is taken again.
    Neurons(*net).back()->Release();
    ASSERT_EQ(net->NeuronCount(), NLifeNet::MaxNeurons - 1);
    ASSERT_TRUE(StepNet(*net, 1));
    EXPECT_EQ(net->NeuronCount(), NLifeNet::MaxNeurons);
}

TEST(NLifeNet, DivisionLeavesTwoHalvesThatKeepTheirEnergyAfterTheChildSteps)
{
    LifeStorage s;
    NLifeNet* net = s.Net();
    // Little income, so that a hundred steps move the energies by little.
    net->AvailableEnergy = 1.0f;
    NPulseLifeNeuron* parent = s.Join(*net, {2, 3, 0});
    NPulseLifeNeuron* far = s.Join(*net, {20, 0, 0});
    parent->GetVesplin()->Energy = 0.8f;
    far->GetVesplin()->Energy = 0.1f;
    ASSERT_TRUE(StepNet(*net, 1));

    const std::vector<NPulseLifeNeuron*> neurons = Neurons(*net);
    ASSERT_EQ(neurons.size(), 3u);
    NPulseLifeNeuron* child = neurons[2];
    EXPECT_EQ(child->GetName(), "N3");
    EXPECT_EQ(child->Coord.Value(), parent->Coord.Value());
    EXPECT_EQ(net->VesplinAt(2), child->GetVesplin());
    EXPECT_EQ(Presynaptic(*child), std::vector<const NAContainer*>{parent});
    EXPECT_EQ(Presynaptic(*parent), std::vector<const NAContainer*>{child});

    const float half = parent->GetVesplin()->Energy.Value();
    EXPECT_TRUE(NearAbsolute(half, 0.4, 0.01));
    EXPECT_EQ(child->GetVesplin()->Energy.Value(), half);
    // Both halves go on from there; neither is set back to the full restart energy, so the
    // newborn is not ready to divide at once.
    for (int step = 0; step < 100; ++step) {
        ASSERT_TRUE(StepNet(*net, 1));
        ASSERT_EQ(Neurons(*net).size(), 3u) << "step " << step;
    }
    EXPECT_TRUE(NearAbsolute(child->GetVesplin()->Energy.Value(), half, 0.01));
    EXPECT_TRUE(NearAbsolute(parent->GetVesplin()->Energy.Value(), half, 0.01));
    EXPECT_TRUE(NearAbsolute(child->GetVesplin()->Energy.Value(),
                             parent->GetVesplin()->Energy.Value(), 1e-4));
}

// A member that steps after the neuron and before the network's own hook, so it sees the
// controller's energy before any division takes its half.
class EnergyProbe : public NADItem {
public:
    using NADItem::NADItem;
    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<EnergyProbe>(name);
    }
    const NVesplin* Controller = nullptr;
    float Seen = 0.0f;

protected:
    bool OnStep() override
    {
        Seen = Controller->Energy.Value();
        return true;
    }
};

// A neuron whose controller steps slower than the network, or not at all, has an energy output
// that stands still between its steps while the network halves the energy it holds.
TEST(NLifeNet, NeuronDividesAtMostOnceForEachStepOfItsController)
{
    struct Case {
        const char* Name;
        bool Slow;  // else its zone loses its outputs, and with them the controller's input
    };
    for (const Case c : {Case{"slow controller", true}, Case{"zone without outputs", false}}) {
        LifeStorage s;
        NLifeNet* net = s.Net();
        // Nobody is linked, so a runaway stays cheap.
        net->LinkDistance = -1.0f;
        NPulseLifeNeuron* parent = s.Join(*net);
        NVesplin* controller = parent->GetVesplin();
        auto owned = std::make_unique<EnergyProbe>("Probe");
        owned->SetDefaults();
        owned->Controller = controller;
        EnergyProbe* probe = owned.get();
        ASSERT_NE(net->AddChild(std::move(owned)), InvalidId);
        probe->Activity = true;
        ASSERT_TRUE(StepNet(*net, 1));
        // Rich enough to divide three times over, poor enough to survive its costs.
        controller->Energy = 3.0f;
        if (c.Slow)
            controller->TimeStep = 100;
        else
            parent->GetLTZone()->NumOutputs = 0;
        int divisions = 0;
        int sinceItsStep = 0;
        for (int step = 0; step < 300 && parent->Activity.Value(); ++step) {
            const std::uint64_t taken = controller->StepsTaken();
            ASSERT_TRUE(StepNet(*net, 1));
            if (controller->StepsTaken() != taken)
                sinceItsStep = 0;
            if (controller->Energy.Value() != probe->Seen) {
                ++divisions;
                ++sinceItsStep;
                ASSERT_LE(sinceItsStep, 1) << c.Name << " step " << step;
            }
        }
        // A controller that cannot step divides its neuron no more.
        if (c.Slow)
            EXPECT_GE(divisions, 1) << c.Name;
        else
            EXPECT_EQ(divisions, 0) << c.Name;
        EXPECT_LT(net->NeuronCount(), 20) << c.Name;
    }
}

TEST(NLifeNet, DivisionIsDecidedOnTheEnergyTheNeuronHoldsNow)
{
    // A controller that steps every 100th step has written its energy output; an energy
    // given to it afterwards (as the parameter tree gives it) divides at the next step.
    LifeStorage s;
    NLifeNet* net = s.Net();
    net->LinkDistance = -1.0f;
    NPulseLifeNeuron* parent = s.Join(*net);
    net->AvailableEnergy = 0.0f;
    NVesplin* controller = parent->GetVesplin();
    controller->TimeStep = 100;
    controller->Energy = 0.1f;
    const std::uint64_t before = controller->StepsTaken();
    while (controller->StepsTaken() == before)
        ASSERT_TRUE(StepNet(*net, 1));
    ASSERT_LT(Out(*controller, VesplinOutput::Energy), net->CellDivisionEnergy.Value());
    ASSERT_EQ(net->NeuronCount(), 1);
    controller->Energy = 0.9f;
    ASSERT_TRUE(StepNet(*net, 1));
    EXPECT_EQ(net->NeuronCount(), 2);
    EXPECT_FLOAT_EQ(controller->Energy.Value(), 0.45f);
}

// A controller that can never be made ready.
class UnpreparedVesplin : public NVesplin {
public:
    using NVesplin::NVesplin;
    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<UnpreparedVesplin>(name);
    }

protected:
    bool OnPrepare() override { return false; }
};

TEST(NLifeNet, DivisionThatCannotHappenLosesNothingAndIsCounted)
{
    struct Case {
        const char* Name;
        // What makes the newborn impossible.
        void (*Spoil)(LifeStorage& s, NPulseLifeNeuron& parent);
    };
    const Case cases[] = {
        {"class unknown to the storage",
         [](LifeStorage&, NPulseLifeNeuron& n) { n.Class = "NoSuchClass"; }},
        {"class that is not a life neuron",
         [](LifeStorage&, NPulseLifeNeuron& n) {
             n.Class = std::string(PulseNames::VesplinClass);
         }},
        // Joined and linked with its parent, then found unready: it leaves with its pair.
        {"newborn that cannot be prepared",
         [](LifeStorage& s, NPulseLifeNeuron& n) {
             s.Sample<UnpreparedVesplin>("UnpreparedVesplin", "Vesplin");
             NPulseLifeNeuron* sample = s.Assemble(false);
             ASSERT_NE(sample->AddChild(s.Obtain<UnpreparedVesplin>("UnpreparedVesplin")),
                       InvalidId);
             ASSERT_TRUE(s.Storage.RegisterClass("Unprepared", sample));
             n.Class = "Unprepared";
         }},
    };
    for (const Case& c : cases) {
        LifeStorage s;
        NLifeNet* net = s.Net();
        net->AvailableEnergy = 0.0f;
        NPulseLifeNeuron* parent = s.Join(*net);
        c.Spoil(s, *parent);
        ASSERT_FALSE(::testing::Test::HasFatalFailure()) << c.Name;
        const std::uint32_t children = net->ChildCount();
        parent->GetVesplin()->Energy = 0.8f;
        ASSERT_TRUE(StepNet(*net, 1));
        EXPECT_EQ(net->ChildCount(), children) << c.Name;
        EXPECT_EQ(net->VesplinCount(), 1) << c.Name;
        EXPECT_EQ(MembraneCount(*parent), 1u) << c.Name;
        EXPECT_EQ(net->RefusedDivisions(), 1) << c.Name;
        // Not halved: only the step's costs were taken.
        EXPECT_GT(parent->GetVesplin()->Energy.Value(), 0.7f) << c.Name;
    }
}

TEST(NLifeNet, PairThatCannotBeMadeLeavesNeitherNeuronAMembrane)
{
    LifeStorage s;
    NLifeNet* net = s.Net();
    NPulseLifeNeuron* first = s.Join(*net);
    // Without a membrane of that name the first neuron cannot receive a copy.
    ASSERT_TRUE(first->RenameChild(LifeNames::HebbMembraneName, "Renamed"));
    NPulseLifeNeuron* second = s.Join(*net);
    EXPECT_EQ(MembraneCount(*first), 1u);
    EXPECT_EQ(MembraneCount(*second), 1u);
    EXPECT_TRUE(Presynaptic(*second).empty());
    ASSERT_TRUE(StepNet(*net, 10));
}

TEST(NLifeNet, NetworkWithoutStorageNeverDividesAndKeepsTheEnergy)
{
    LifeStorage s;
    NLifeNet* stored = s.Net();
    NPulseLifeNeuron* n = s.Join(*stored);
    ASSERT_TRUE(n->DetachFromOwner());
    auto net = MakePart<NLifeNet>("LifeNet");
    ASSERT_NE(net->AddChild(n), InvalidId);
    net->Activity = true;
    n->GetVesplin()->Energy = 0.8f;
    ASSERT_TRUE(net->Step());
    EXPECT_EQ(Neurons(*net).size(), 1u);
    EXPECT_GT(n->GetVesplin()->Energy.Value(), 0.7f);
    EXPECT_EQ(net->RefusedDivisions(), 1);
    ASSERT_TRUE(net->RemoveChild(n, false));
}

TEST(NLifeNet, PopulationStaysBoundedWithDivisionOn)
{
    // The income per neuron falls as the population grows, so divisions stop at a few times
    // the first count, and the neurons that starve then are released. Checked at every step:
    // a newborn that could divide at once would double the population step by step.
    constexpr std::int32_t Bound = 12;
    Population p(3, true);
    std::int32_t most = 0;
    std::int32_t released = 0;
    for (int second = 0; second < 10; ++second) {
        for (int step = 0; step < 10000; ++step) {
            ASSERT_TRUE(StepNet(*p.Net, 1));
            ASSERT_LE(p.Net->VesplinCount(), Bound) << "second " << second << " step " << step;
        }
        most = std::max(most, p.Net->VesplinCount());
        // Dead neurons are released as the program releases them; the survivors keep no
        // membrane for a neuron that has gone.
        for (NPulseLifeNeuron* n : Neurons(*p.Net)) {
            if (!n->Activity.Value()) {
                n->Release();
                ++released;
            }
        }
        const std::vector<NPulseLifeNeuron*> held = Neurons(*p.Net);
        for (const NPulseLifeNeuron* n : held) {
            for (const NAContainer* source : Presynaptic(*n))
                ASSERT_NE(std::find(held.begin(), held.end(), source), held.end())
                    << n->GetName() << " second " << second;
        }
        for (std::int32_t o = 0; o < LifeNetOutput::Count; ++o)
            ASSERT_TRUE(std::isfinite(Out(*p.Net, o))) << "output " << o << " second " << second;
    }
    EXPECT_GT(most, 3) << "nobody divided";
    EXPECT_GT(released, 0) << "nobody starved";
}

TEST(NLifeNet, EnsembleSearchRunsAtItsPeriod)
{
    struct Case {
        const char* Name;
        float Period;
        int FirstSearch;  // 0: never
    };
    const Case cases[] = {
        {"off", 0.0f, 0},
        // 1000 / 10000 is below the 32-bit 0.1.
        {"tenth", 0.1f, 1001},
        {"second", 1.0f, 10000},
    };
    for (const Case& c : cases) {
        LifeStorage s;
        NLifeNet* net = s.Net();
        net->CellDivisionFlag = false;
        // Every linked synapse passes, so the first search finds the pair.
        net->EnsembleThreshold = -1.0f;
        net->EnsembleCalculationStep = c.Period;
        s.Join(*net);
        s.Join(*net);
        const int until = c.FirstSearch ? c.FirstSearch : 12000;
        ASSERT_TRUE(StepNet(*net, until - 1));
        EXPECT_EQ(net->EnsembleCount(), 0) << c.Name;
        ASSERT_TRUE(StepNet(*net, 1));
        EXPECT_EQ(net->EnsembleCount(), c.FirstSearch ? 1 : 0) << c.Name;
        EXPECT_EQ(net->GetEnsembleStepCounter(), 0) << c.Name;
    }
}

}  // namespace
}  // namespace GLIMO::test
