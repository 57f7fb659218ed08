/*
 * Checks how a life network groups neurons into ensembles from the conductances of the Hebbian
 * synapses between them. FindEnsembles first builds candidates, one neuron with the sources that
 * pass the threshold, and then keeps the groups that all their members confirm; FindEnsembleLinks
 * afterwards sums the conductance between those groups, so it has to run second. Apart from the
 * last test, which lets the network learn and search while it steps, the tests write outputs
 * directly and call the searches themselves, because a step could overwrite the written values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/models/pulse/LifeParts.h"

namespace GLIMO::test {
namespace {

// Writes the first element of an output in place, bypassing the item's own step. The output must
// exist and hold at least one value.
void SetOut(const NADItem& item, std::int32_t output, float value)
{
    item.OutputAt(output)->GetFloats()[0] = value;
}

// The Hebbian synapse inside `to` that receives the spikes of `from` (through the membrane the
// network added when the two were linked).
NPulseHebbSynapse* SynapseFrom(const NPulseLifeNeuron& from, const NPulseLifeNeuron& to)
{
    // Children without a synapse at that path give null and are skipped. The match is made on the
    // source of input 0, which must be the zone of the sending neuron, so neither names nor
    // membrane order matter.
    for (std::uint32_t i = 0; i < to.ChildCount(); ++i) {
        const NAContainer* membrane = to.ChildAt(i);
        auto* synapse =
            dynamic_cast<NPulseHebbSynapse*>(membrane->ChildByPath(LifeNames::PosHebbSynapsePath));
        if (synapse && synapse->InputAt(0).Item == from.GetLTZone())
            return synapse;
    }
    // Records a failure without ending the test, so the null reaches the caller.
    ADD_FAILURE() << from.GetName() << " does not reach " << to.GetName();
    return nullptr;
}

// The conductance belongs to the receiver: the value is written to the synapse inside the second
// neuron. A missing synapse has already been reported, so the write is just skipped.
void SetGs(const NPulseLifeNeuron& from, const NPulseLifeNeuron& to, float value)
{
    if (NPulseHebbSynapse* synapse = SynapseFrom(from, to))
        SetOut(*synapse, HebbSynapseOutput::Gs, value);
}

// Keeps the order of the members, which the tests compare: a candidate starts with its own neuron.
std::vector<std::string> Names(const NEnsemble& members)
{
    std::vector<std::string> names;
    for (const NPulseLifeNeuron* m : members)
        names.push_back(m->GetName());
    return names;
}

// Neurons at one place, so that the network links every pair; the searches are run directly on
// conductances the test writes, without stepping.
struct Group {
    // Must stay declared before the network, whose initializer calls it; members are initialized
    // in order of declaration.
    LifeStorage S;
    NLifeNet* Net = S.Net();
    std::vector<NPulseLifeNeuron*> N;

    explicit Group(int count)
    {
        for (int i = 0; i < count; ++i)
            N.push_back(S.Join(*Net));
    }
    // Sets both directions, as one-way conductance would give only the receiver a candidate with a
    // partner.
    void Mutual(int a, int b, float gs)
    {
        SetGs(*N[static_cast<std::size_t>(a)], *N[static_cast<std::size_t>(b)], gs);
        SetGs(*N[static_cast<std::size_t>(b)], *N[static_cast<std::size_t>(a)], gs);
    }
};

// The comparison is strict: a conductance of 0.5 does not pass a threshold of 0.5. Both searches
// still return true, since finding nothing is not a failure.
TEST(NEnsemble, NothingAboveTheThresholdFindsNothing)
{
    Group g(3);
    g.Mutual(0, 1, 0.5f);
    ASSERT_TRUE(g.Net->FindEnsembles(0.5f));
    ASSERT_TRUE(g.Net->FindEnsembleLinks(0.0f));
    EXPECT_EQ(g.Net->BetaEnsembleCount(), 0);
    EXPECT_EQ(g.Net->EnsembleCount(), 0);
    EXPECT_EQ(g.Net->EnsembleLinkCount(), 0);
}

TEST(NEnsemble, TwoMutuallyLinkedNeuronsFormOneEnsemble)
{
    Group g(2);
    g.Mutual(0, 1, 1.0f);
    SetOut(*g.N[0], LifeNeuronOutput::PosGdMean, 0.25f);
    SetOut(*g.N[1], LifeNeuronOutput::PosGdMean, 0.5f);
    ASSERT_TRUE(g.Net->FindEnsembles(0.5f));

    ASSERT_EQ(g.Net->BetaEnsembleCount(), 2);
    EXPECT_EQ(Names(g.Net->BetaEnsembleAt(0)), (std::vector<std::string>{"N", "N2"}));
    EXPECT_EQ(Names(g.Net->BetaEnsembleAt(1)), (std::vector<std::string>{"N2", "N"}));
    // The neuron's own output 4, once for itself and once per passing synapse.
    EXPECT_EQ(g.Net->BetaEnsemblePower(0), 0.5f);
    // N2 holds 0.5 and counts it twice, for itself and for the synapse from N: 0.5 * 2 = 1.
    EXPECT_EQ(g.Net->BetaEnsemblePower(1), 1.0f);

    ASSERT_EQ(g.Net->EnsembleCount(), 1);
    // The two candidates hold the same neurons in different order and merge into one ensemble.
    EXPECT_EQ(Names(g.Net->EnsembleAt(0)), (std::vector<std::string>{"N", "N2"}));
    EXPECT_EQ(g.Net->EnsembleName(0), "N+N2");
    // The sum of the candidates' powers, 0.5 + 1.
    EXPECT_EQ(g.Net->EnsemblePower(0), 1.5f);
}

TEST(NEnsemble, OnlyGroupsConfirmedByAllTheirMembersAreEnsembles)
{
    struct Case {
        const char* Name;
        bool FirstAndThird;
        std::vector<std::string> Ensembles;
    };
    // In the chain the candidates are {N, N2}, {N2, N, N3} and {N3, N2}; no set is shared by all
    // its members, so no ensemble results. Linking the ends makes all three candidates list the
    // same three neurons.
    for (const Case& c : {Case{"chain", false, {}}, Case{"triangle", true, {"N+N2+N3"}}}) {
        Group g(3);
        g.Mutual(0, 1, 1.0f);
        g.Mutual(1, 2, 1.0f);
        if (c.FirstAndThird)
            g.Mutual(0, 2, 1.0f);
        ASSERT_TRUE(g.Net->FindEnsembles(0.5f));
        EXPECT_EQ(g.Net->BetaEnsembleCount(), 3) << c.Name;
        std::vector<std::string> found;
        for (std::int32_t i = 0; i < g.Net->EnsembleCount(); ++i)
            found.push_back(g.Net->EnsembleName(i));
        EXPECT_EQ(found, c.Ensembles) << c.Name;
    }
}

TEST(NEnsemble, ThresholdModeSetsTheOffset)
{
    struct Case {
        std::int32_t Mode;
        // Who passes: N's synapse holds 0.375, N2's 0.875.
        std::vector<std::vector<std::string>> Candidates;
    };
    // The values are exact binary fractions, so the equalities in mode 1 are exact: 0.25 + 0.125 =
    // 0.375 and 0.75 + 0.125 = 0.875. In mode 2 the limit is 0.5 + 0.125 = 0.625, between the two
    // conductances.
    const Case cases[] = {
        // Offset 0: both are above 0.125.
        {0, {{"N", "N2"}, {"N2", "N"}}},
        // The neuron's own output 5 (0.25 and 0.75): each sits exactly at offset + threshold.
        {1, {}},
        // The mean over the live neurons, 0.5: only N2's passes. The dead neuron's 100 is not
        // in the mean.
        {2, {{"N2", "N"}}},
    };
    for (const Case& c : cases) {
        Group g(2);
        // Placed beyond linking reach, so it can influence the result only through the mean. If
        // its 100 were counted, the mean would be about 33.7 and N2 would fail in mode 2.
        NPulseLifeNeuron* dead = g.S.Join(*g.Net, {50, 0, 0});
        dead->Activity = false;
        SetOut(*dead, LifeNeuronOutput::PosGs, 100.0f);
        SetOut(*g.N[0], LifeNeuronOutput::PosGs, 0.25f);
        SetOut(*g.N[1], LifeNeuronOutput::PosGs, 0.75f);
        SetGs(*g.N[1], *g.N[0], 0.375f);
        SetGs(*g.N[0], *g.N[1], 0.875f);
        // Set before the search, which uses it to choose the offset.
        g.Net->EnsembleThresholdMode = c.Mode;
        ASSERT_TRUE(g.Net->FindEnsembles(0.125f));
        std::vector<std::vector<std::string>> candidates;
        for (std::int32_t i = 0; i < g.Net->BetaEnsembleCount(); ++i)
            candidates.push_back(Names(g.Net->BetaEnsembleAt(i)));
        EXPECT_EQ(candidates, c.Candidates) << "mode " << c.Mode;
    }
}

TEST(NEnsemble, MembersAreOrderedByTheBytesOfTheirNames)
{
    LifeStorage s;
    NLifeNet* net = s.Net();
    std::vector<NPulseLifeNeuron*> n;
    // N2 joins first, yet N10 must lead the ensemble's name, because the byte '1' sorts before
    // '2'. Neither joining order nor numeric order would give that result.
    for (const char* name : {"N2", "N10"}) {
        auto* neuron = s.Obtain<NPulseLifeNeuron>(LifeStorage::NeuronClass);
        neuron->Name = name;
        ASSERT_NE(net->AddChild(neuron), InvalidId);
        n.push_back(neuron);
    }
    SetGs(*n[0], *n[1], 1.0f);
    SetGs(*n[1], *n[0], 1.0f);
    ASSERT_TRUE(net->FindEnsembles(0.0f));
    ASSERT_EQ(net->EnsembleCount(), 1);
    EXPECT_EQ(net->EnsembleName(0), "N10+N2");
}

// Two ensembles, N+N2 and N3+N4, and weaker conductances across.
struct TwoEnsembles : Group {
    // Each cross conductance is below the ensemble threshold of 0.5, so the two pairs stay
    // separate, while three of the four exceed the link threshold of 0.1.
    TwoEnsembles() : Group(4)
    {
        Mutual(0, 1, 1.0f);
        Mutual(2, 3, 1.0f);
        SetGs(*N[1], *N[2], 0.3f);
        SetGs(*N[0], *N[3], 0.2f);
        SetGs(*N[3], *N[1], 0.15f);
        // Exactly at the link threshold: adds nothing.
        SetGs(*N[2], *N[0], 0.1f);
        // Non-fatal checks, because gtest's ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(Net->FindEnsembles(0.5f));
        EXPECT_TRUE(Net->FindEnsembleLinks(0.1f));
    }
};

TEST(NEnsemble, LinksSumTheConductanceFromOneEnsembleIntoAnother)
{
    TwoEnsembles g;
    ASSERT_EQ(g.Net->EnsembleCount(), 2);
    EXPECT_EQ(g.Net->EnsembleName(0), "N+N2");
    EXPECT_EQ(g.Net->EnsembleName(1), "N3+N4");
    ASSERT_EQ(g.Net->EnsembleLinkCount(), 2);
    // Links come in ascending weight, so the lighter one has index 0.
    const NEnsembleLink& weak = g.Net->EnsembleLinkAt(0);
    const NEnsembleLink& strong = g.Net->EnsembleLinkAt(1);
    EXPECT_EQ(weak.Source, "N3+N4");
    EXPECT_EQ(weak.Receiver, "N+N2");
    EXPECT_FLOAT_EQ(weak.Weight, 0.15f);
    EXPECT_EQ(strong.Source, "N+N2");
    EXPECT_EQ(strong.Receiver, "N3+N4");
    // Two synapses lead from the first pair to the second: 0.3 from N2 to N3 and 0.2 from N to N4,
    // together 0.5. Rounding in the sum calls for a tolerant comparison.
    EXPECT_FLOAT_EQ(strong.Weight, 0.5f);
    EXPECT_TRUE(weak < strong);
}

TEST(NEnsemble, ActivityIsTheMembersMeanFrequency)
{
    TwoEnsembles g;
    SetOut(*g.N[0]->GetLTZone(), LTZoneOutput::AvgFrequency, 4.0f);
    SetOut(*g.N[1]->GetLTZone(), LTZoneOutput::AvgFrequency, 6.0f);
    SetOut(*g.Net, LifeNetOutput::MeanFrequency, 3.0f);
    EXPECT_EQ(g.Net->EnsembleActivity(0), 5.0f);
    // A difference, not a ratio: the mean (4 + 6) / 2 = 5 less the network's 3 gives 2. The silent
    // second ensemble gives 0 - 3 = -3 below.
    EXPECT_EQ(g.Net->EnsembleRelativeActivity(0), 2.0f);
    EXPECT_EQ(g.Net->EnsembleActivity(1), 0.0f);
    EXPECT_EQ(g.Net->EnsembleRelativeActivity(1), -3.0f);
}

TEST(NEnsemble, IndexOutOfRangeReadsAnEmptyResult)
{
    TwoEnsembles g;
    // With four candidates the valid indices are 0 to 3, so 4 is the first one past the end; it
    // also lies beyond the two ensembles and two links.
    for (std::int32_t i : {-1, 4, 100}) {
        EXPECT_TRUE(g.Net->BetaEnsembleAt(i).empty()) << i;
        EXPECT_EQ(g.Net->BetaEnsemblePower(i), 0.0f) << i;
        EXPECT_TRUE(g.Net->EnsembleAt(i).empty()) << i;
        EXPECT_EQ(g.Net->EnsemblePower(i), 0.0f) << i;
        EXPECT_EQ(g.Net->EnsembleName(i), "") << i;
        EXPECT_EQ(g.Net->EnsembleActivity(i), 0.0f) << i;
        EXPECT_EQ(g.Net->EnsembleRelativeActivity(i), 0.0f) << i;
        EXPECT_EQ(g.Net->EnsembleLinkAt(i).Source, "") << i;
        EXPECT_EQ(g.Net->EnsembleLinkAt(i).Weight, 0.0f) << i;
    }
}

TEST(NEnsemble, ReleasedNeuronLeavesNoEntryBehind)
{
    TwoEnsembles g;
    ASSERT_EQ(g.Net->BetaEnsembleCount(), 4);
    // Kept for comparing addresses only; it must not be dereferenced after the release.
    const NPulseLifeNeuron* released = g.N[2];
    g.N[2]->Release();

    // Its ensemble and the candidates that list it are gone, and so are the links of that
    // ensemble; what is left is read safely.
    EXPECT_EQ(g.Net->BetaEnsembleCount(), 2);
    for (std::int32_t i = 0; i < g.Net->BetaEnsembleCount(); ++i) {
        for (const NPulseLifeNeuron* m : g.Net->BetaEnsembleAt(i))
            EXPECT_NE(m, released);
        EXPECT_EQ(g.Net->BetaEnsembleAt(i).size(), 2u);
    }
    ASSERT_EQ(g.Net->EnsembleCount(), 1);
    EXPECT_EQ(g.Net->EnsembleName(0), "N+N2");
    EXPECT_EQ(g.Net->EnsembleActivity(0), 0.0f);
    // Both links had N3+N4 at one end, so none survives.
    EXPECT_EQ(g.Net->EnsembleLinkCount(), 0);
}

TEST(NEnsemble, TwoCoActiveNeuronsLearnTheirEnsemble)
{
    LifeStorage s;
    NLifeNet* net = s.Net();
    // Without division the population stays at the two neurons whose ensemble is expected.
    net->CellDivisionFlag = false;
    net->AvailableEnergy = 2.0f;
    net->EnsembleCalculationStep = 1.0f;
    NPulseLifeNeuron* a = s.Join(*net);
    NPulseLifeNeuron* b = s.Join(*net);
    s.Drive(*net, *a, 40.0f, 1);
    s.Drive(*net, *b, 40.0f, 2);
    // Worn out, they fire at once (fresh ones would only after some ten seconds), and the
    // same wear-out gives their cross synapses the motivation to learn.
    for (NPulseLifeNeuron* n : {a, b})
        n->GetVesplin()->WearOut = 5.0f;
    ASSERT_EQ(net->EnsembleCount(), 0);
    // No search is called here: stepping runs it once per model second, which is 10000 steps, so
    // three periods pass.
    ASSERT_TRUE(StepNet(*net, 30000));
    ASSERT_EQ(net->EnsembleCount(), 1);
    EXPECT_EQ(net->EnsembleName(0), "N+N2");
    // Both directions must have grown, since an ensemble needs each neuron to list the other.
    EXPECT_GT(Out(*SynapseFrom(*a, *b), HebbSynapseOutput::Gs), 0.0f);
    EXPECT_GT(Out(*SynapseFrom(*b, *a), HebbSynapseOutput::Gs), 0.0f);
}

}  // namespace
}  // namespace GLIMO::test
