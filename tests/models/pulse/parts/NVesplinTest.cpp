#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "tests/models/pulse/FixedSignal.h"
#include "models/pulse/runs/NPulseMath.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/parts/NVesplin.h"
#include "tests/Tolerance.h"

namespace GLIMO::test {
namespace {

constexpr double Ln2 = 0.69314718055994530942;

std::unique_ptr<NVesplin> MakeVesplin()
{
    auto v = std::make_unique<NVesplin>("Vesplin");
    v->SetDefaults();
    return v;
}

// A controller fed by the three inputs a life neuron and its network give it.
struct Fed {
    FixedSignal Spikes{"Spikes"};
    FixedSignal Income{"Income"};
    FixedSignal Feeling{"Feeling"};
    std::unique_ptr<NVesplin> Vesplin = MakeVesplin();

    explicit Fed(int linked = 3)
    {
        FixedSignal* inputs[] = {&Spikes, &Income, &Feeling};
        for (int i = 0; i < linked; ++i)
            EXPECT_TRUE(Feed(*inputs[i], *Vesplin, i));
        Vesplin->Activity = true;
    }
};

TEST(NVesplin, DefaultsShapeTheOutputsAndDeriveTheSlopes)
{
    auto v = MakeVesplin();
    EXPECT_EQ(v->OutputSize.Get(), (std::vector<std::uint32_t>{4, 1, 1, 4, 1, 1, 1}));
    EXPECT_FLOAT_EQ(v->Kw.Value(), 0.6931472f);
    EXPECT_FLOAT_EQ(v->Kq.Value(), 2.3025851f);
    EXPECT_FLOAT_EQ(v->Usum.Value(), 1.0f);
    EXPECT_FLOAT_EQ(v->Esum.Value(), 1.0f);
    EXPECT_FLOAT_EQ(v->Ecr.Value(), 0.3f);
    EXPECT_FALSE(v->AcceptsChild(MakeVesplin().get()));
}

TEST(NVesplin, TablesFollowRegistrationOrder)
{
    auto v = MakeVesplin();
    const std::vector<std::string> parameters = {
        "Threshold", "CriticalEnergy", "MaxPotentialGradient", "WearOutConstPositive",
        "WearOutConstNegative", "Kw", "Emax", "En", "Kq", "Ee0", "Es", "Eh0", "Econst", "Ecr",
        "WearOutcr", "EyConst", "Kdp", "Pdmax", "Qd", "Khp0", "Khp1", "Qsummax"};
    const std::vector<std::string> states = {
        "Energy", "WearOut", "ThresholdLife", "ThresholdWearOut", "ThresholdFeel", "Feel", "Qsum",
        "Esum", "EsumOld", "EsumProizv", "Ey", "Ee", "Eh", "Usum"};
    std::map<std::int32_t, std::string> byId;
    for (const NVariable& entry : v->GetParameters())
        byId[entry.Id] = entry.Name;
    for (std::size_t i = 0; i < parameters.size(); ++i)
        EXPECT_EQ(byId[static_cast<std::int32_t>(11 + i)], parameters[i]);
    byId.clear();
    for (const NVariable& entry : v->GetStates())
        byId[entry.Id] = entry.Name;
    for (std::size_t i = 0; i < states.size(); ++i)
        EXPECT_EQ(byId[static_cast<std::int32_t>(1 + i)], states[i]);
    EXPECT_EQ(NAContainer::PropertySection(v->Energy), "NVesplin");
}

TEST(NVesplin, SettersRefuseOutOfRangeValuesAndStructuralOnesClearReady)
{
    struct Case {
        NProperty<float, NVesplin> NVesplin::*Parameter;
        float Refused;
        float Accepted;
        bool ClearsReady;
    };
    const Case cases[] = {
        {&NVesplin::MaxPotentialGradient, 0.0f, 2.0f, true},
        {&NVesplin::Emax, -1.0f, 2.0f, true},
        {&NVesplin::En, 0.0f, 0.2f, true},
        {&NVesplin::Pdmax, 1.0f, 1.5f, true},
        {&NVesplin::Qsummax, 1.0f, 3.0f, true},
        {&NVesplin::Threshold, std::numeric_limits<float>::quiet_NaN(), -5.0f, false},
        {&NVesplin::Ecr, std::numeric_limits<float>::quiet_NaN(), 0.6f, false},
    };
    for (const Case& c : cases) {
        auto v = MakeVesplin();
        ASSERT_TRUE(v->Prepare());
        auto& p = (*v).*c.Parameter;
        const float before = p.Value();
        if (!std::isnan(c.Refused)) {
            p = c.Refused;
            EXPECT_EQ(p.Value(), before);
            EXPECT_TRUE(v->IsReady());
        }
        p = c.Accepted;
        EXPECT_EQ(p.Value(), c.Accepted);
        EXPECT_EQ(v->IsReady(), !c.ClearsReady) << c.Accepted;
    }
}

// Every parameter, as its declarations list them: a changed value is kept, and only the five
// that sizes or per-step constants derive from have the controller prepared again.
TEST(NVesplin, EveryParameterIsKeptAndOnlyTheStructuralOnesClearReady)
{
    const std::set<std::string> restarting = {"MaxPotentialGradient", "Emax", "En", "Pdmax",
                                              "Qsummax"};
    std::size_t restarted = 0;
    const auto fields = NVesplin::ParamFields<float>();
    EXPECT_EQ(fields.size(), 22u);
    for (const auto& entry : fields) {
        auto v = MakeVesplin();
        ASSERT_TRUE(v->Prepare());
        auto& p = (*v).*entry.Owner;
        std::string name;
        for (const NVariable& variable : v->GetParameters())
            if (variable.Property == &p)
                name = variable.Name;
        ASSERT_FALSE(name.empty());
        const float changed = p.Value() == 0.0f ? 0.25f : p.Value() * 1.0625f;
        p = changed;
        EXPECT_EQ(p.Value(), changed) << name;
        const bool restarts = restarting.count(name) != 0;
        restarted += restarts ? 1 : 0;
        EXPECT_EQ(v->IsReady(), !restarts) << name;
    }
    EXPECT_EQ(restarted, restarting.size());
}

TEST(NVesplin, WithoutThreeFilledInputsNothingChanges)
{
    for (int linked = 0; linked < 3; ++linked) {
        Fed f(linked);
        f.Income.Set(5.0f);
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(f.Vesplin->Step());
        EXPECT_FLOAT_EQ(f.Vesplin->Energy.Value(), 0.9f);
        EXPECT_FLOAT_EQ(f.Vesplin->WearOut.Value(), 0.1f);
        EXPECT_FLOAT_EQ(f.Vesplin->ThresholdLife.Value(), 0.003f);
        EXPECT_EQ(OutputValue(*f.Vesplin, VesplinOutput::Thresholds,
                              VesplinOutput::ThresholdLifeElement),
                  0.0f);
    }
    // Linked, but one producer has an empty buffer.
    Fed f;
    f.Feeling.ResizeOutput(0, 0);
    f.Feeling.Prepare();
    ASSERT_TRUE(f.Vesplin->Step());
    EXPECT_FLOAT_EQ(f.Vesplin->Energy.Value(), 0.9f);
}

TEST(NVesplin, FirstStepFromRestPaysTheThreeCostsAfterTheIncome)
{
    Fed f;
    f.Income.Set(1.0f);
    f.Vesplin->CriticalEnergy = 1.0f;
    NVesplin& v = *f.Vesplin;
    ASSERT_TRUE(v.Step());

    const double ts = 10000;
    const double energyIn = 0.9 + 1.0 / ts;
    const double wear = 0.1 + 0.5 / ts;  // no firing, so no repair
    const double ee = 0.1 * std::exp(energyIn * Ln2 / 0.3) / ts;
    const double eh = 0.1 * (std::exp(wear * Ln2 / 2.0) + 1.0) / ts;
    EXPECT_TRUE(NearScaled(v.WearOut.Value(), wear, 1e-6));
    EXPECT_EQ(v.Ey.Value(), 0.0f);
    EXPECT_TRUE(NearScaled(v.Ee.Value(), ee, 1e-5));
    EXPECT_TRUE(NearScaled(v.Eh.Value(), eh, 1e-5));
    EXPECT_TRUE(NearScaled(v.Energy.Value(), energyIn - (ee + eh), 1e-7));
    // The figures of the balance: holding costs 0.1 × 2^3 per second, wear-out about 0.2.
    EXPECT_NEAR(v.Ee.Value() * ts, 0.8, 1e-3);
    EXPECT_NEAR(v.Eh.Value() * ts, 0.2035, 1e-3);

    const double rate = (double(v.Energy.Value()) - double(0.9f)) * ts;
    EXPECT_TRUE(NearScaled(v.EsumProizv.Value(), rate, 1e-6));
    EXPECT_EQ(v.EsumOld.Value(), v.Energy.Value());
    const double feel =
        v.Energy.Value() - 0.1 + 0.1 * (1.0 / (std::exp(-2.302585093 * rate) + 1.0) - 0.5);
    EXPECT_TRUE(NearScaled(v.Feel.Value(), feel, 1e-6));

    const double thresholdFeel = 10.0 / (std::exp(15.0) + 1.0);
    const double thresholdWear = std::exp(0.1 / v.WearOut.Value()) - std::exp(0.05);
    const double thresholdLife = 0.001 * (thresholdWear + thresholdFeel + 1.0);
    EXPECT_TRUE(NearScaled(v.ThresholdFeel.Value(), thresholdFeel, 1e-5));
    EXPECT_TRUE(NearScaled(v.ThresholdWearOut.Value(), thresholdWear, 1e-6));
    EXPECT_TRUE(NearScaled(v.ThresholdLife.Value(), thresholdLife, 1e-6));

    const std::vector<std::vector<float>> outputs = {
        {0.001f, v.ThresholdWearOut.Value(), v.ThresholdFeel.Value(), v.ThresholdLife.Value()},
        {v.Feel.Value()},
        {v.WearOut.Value()},
        {v.Ey.Value(), v.Ee.Value(), v.Eh.Value(),
         static_cast<float>(double(v.Ee.Value()) + double(v.Eh.Value()))},
        {v.Energy.Value()},
        {0.0f},
        {1.0f - v.Energy.Value()},
    };
    for (std::size_t o = 0; o < outputs.size(); ++o) {
        for (std::size_t e = 0; e < outputs[o].size(); ++e)
            EXPECT_FLOAT_EQ(OutputValue(v, static_cast<std::int32_t>(o),
                                        static_cast<std::uint32_t>(e)),
                            outputs[o][e])
                << "output " << o << " element " << e;
    }
}

TEST(NVesplin, FiringRepairsWearOutAndCostsEnergy)
{
    Fed f;
    f.Spikes.Set(1.0f);
    ASSERT_TRUE(f.Vesplin->Step());
    const double grown = 0.1 + 0.5 / 10000;
    // A unit input gives the repair factor 1/6.
    EXPECT_TRUE(NearScaled(f.Vesplin->WearOut.Value(), grown - grown / 6.0 * 1000.0 / 10000, 1e-6));
    EXPECT_TRUE(NearScaled(f.Vesplin->Ey.Value(), 0.1 / 10000, 1e-6));

    // Wear-out above critical shows on the excitatory motivation output.
    f.Vesplin->WearOut.Value() = 5.0f;
    f.Spikes.Set(0.0f);
    ASSERT_TRUE(f.Vesplin->Step());
    EXPECT_FLOAT_EQ(OutputValue(*f.Vesplin, VesplinOutput::WearOutExcess),
                    f.Vesplin->WearOut.Value() - 2.0f);
}

TEST(NVesplin, IncomeOfOnePerSecondBalancesNearRestingEnergy)
{
    Fed f;
    f.Income.Set(1.0f);
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE(f.Vesplin->Step());
    EXPECT_NEAR(f.Vesplin->Energy.Value(), 0.9, 0.01);
    EXPECT_EQ(f.Vesplin->GetOwner(), nullptr);
}

TEST(NVesplin, WearOutThresholdFollowsItsThreeRanges)
{
    struct Case {
        float WearOut;
        double Expected;
    };
    const Case cases[] = {
        {0.01f, 1e10},
        {0.049f, 1e10},
        {0.05f, std::exp(0.1 / 0.05) - std::exp(0.05)},
        {0.5f, std::exp(0.2) - std::exp(0.05)},
        {2.0f, 0.0},
        {3.0f, 1.0 - std::exp(0.2)},
    };
    auto v = MakeVesplin();
    for (const Case& c : cases) {
        v->WearOut.Value() = c.WearOut;
        v->Qsum.Value() = 3.0f;  // equal to "Qd": the feeling part is "Pdmax" / 2
        v->UpdateThresholds();
        EXPECT_TRUE(NearScaled(v->ThresholdWearOut.Value(), c.Expected, 1e-6)) << c.WearOut;
        EXPECT_FLOAT_EQ(v->ThresholdFeel.Value(), 5.0f);
        EXPECT_TRUE(NearScaled(v->ThresholdLife.Value(), 0.001 * (c.Expected + 5.0 + 1.0), 1e-6))
            << c.WearOut;
    }
    // About 1e7 with the defaults while wear-out is below 0.05.
    v->WearOut.Value() = 0.0f;
    v->UpdateThresholds();
    EXPECT_NEAR(v->ThresholdLife.Value(), 1e7, 1e2);
}

// A neuron that never fires is never repaired: its wear-out climbs past critical until the wear
// cost kills it, and with a steep "Khp1" the threshold's exponential would overflow first.
TEST(NVesplin, WearOutThresholdStaysFiniteWhileTheWearOutClimbs)
{
    Fed f;
    f.Income.Set(1.0f);
    f.Vesplin->Khp1 = 10.0f;
    f.Vesplin->Eh0 = 1e-5f;  // the least wear cost lets the wear-out climb furthest
    ASSERT_EQ(f.Vesplin->Khp1.Value(), 10.0f);
    ASSERT_EQ(f.Vesplin->Eh0.Value(), 1e-5f);
    for (int i = 0; i < 400000 && f.Vesplin->Energy.Value() > 0.0f; ++i) {
        ASSERT_TRUE(f.Vesplin->Step());
        ASSERT_TRUE(std::isfinite(f.Vesplin->ThresholdWearOut.Value())) << "step " << i;
        ASSERT_TRUE(std::isfinite(f.Vesplin->ThresholdLife.Value())) << "step " << i;
    }
    EXPECT_GT(f.Vesplin->WearOut.Value(), 2.0f + 88.8f / 10.0f);  // where exp(10 (w - 2)) overflows
    // As far below 0 as the threshold reaches above it while the wear-out is small.
    EXPECT_EQ(f.Vesplin->ThresholdWearOut.Value(), -1e10f);
}

TEST(NVesplin, CenteredSigmoidCutsOffBeyondHundred)
{
    const float k = 0.01f;
    const float c = 2.0f;
    auto formula = [&](float x) { return c * (1.0 / (std::exp(-double(k) * x) + 1.0) - 0.5); };
    struct Case {
        float X;
        double Expected;
    };
    const Case cases[] = {
        {100.0f, formula(100.0f)},
        {std::nextafter(100.0f, 200.0f), 0.5 * c},
        {-100.0f, formula(-100.0f)},
        {std::nextafter(-100.0f, -200.0f), 0.0},
        {0.0f, 0.0},
    };
    for (const Case& cs : cases)
        EXPECT_TRUE(NearScaled(VesplinMath::CenteredSigmoid(k, cs.X, c), cs.Expected, 1e-6)) << cs.X;
}

// A holding and a wear-out cost of a few 1e-9 a step.
constexpr float LeastCost = 1e-5f;

// A life neuron in miniature: the controller, then a part that steps after it.
struct InOwner {
    FixedSignal Spikes{"Spikes"};
    FixedSignal Income{"Income"};
    FixedSignal Feeling{"Feeling"};
    CountingNet Owner{"Neuron"};
    NVesplin* Vesplin = nullptr;
    CountingItem* After = nullptr;

    InOwner()
    {
        Owner.SetDefaults();
        auto v = MakeVesplin();
        Vesplin = v.get();
        EXPECT_NE(Owner.AddChild(std::move(v)), InvalidId);
        auto after = std::make_unique<CountingItem>("After");
        after->SetDefaults();
        After = after.get();
        EXPECT_NE(Owner.AddChild(std::move(after)), InvalidId);
        Feed(Spikes, *Vesplin, 0);
        Feed(Income, *Vesplin, 1);
        Feed(Feeling, *Vesplin, 2);
        // The costs are the least there are (a cost of 0 would let the energy or the wear-out
        // climb until its exponential overflows), so the energy is what the test puts there.
        Vesplin->Ee0 = LeastCost;
        Vesplin->Eh0 = LeastCost;
        Vesplin->EyConst = 0.0f;
        Owner.Activity = true;
        Owner.OutputAt(0)->GetFloats()[0] = 7.0f;
    }
};

TEST(NVesplin, EnergyOfExactlyZeroDoesNotKill)
{
    // The costs of a first step from an energy that leaves the holding cost's exponential at
    // 1 (so far below "Ecr"), as it is again from an energy of those costs, which the step then
    // takes to exactly 0.
    InOwner probe;
    probe.Vesplin->Ecr = 1e6f;
    probe.Vesplin->Energy.Value() = 1e-3f;
    ASSERT_TRUE(probe.Owner.Step());
    ASSERT_TRUE(probe.Owner.Activity.Value());
    const NVesplin& p = *probe.Vesplin;
    const float costs = p.Ey.Value() + p.Ee.Value() + p.Eh.Value();
    ASSERT_GT(costs, 0.0f);
    InOwner n;
    n.Vesplin->Ecr = 1e6f;
    n.Vesplin->Energy.Value() = costs;
    ASSERT_TRUE(n.Owner.Step());
    EXPECT_TRUE(n.Owner.Activity.Value());
    EXPECT_EQ(n.Vesplin->Energy.Value(), 0.0f);
    EXPECT_EQ(OutputValue(*n.Vesplin, VesplinOutput::Energy), 0.0f);
    EXPECT_EQ(n.After->Steps, 1);
}

// Steps the neuron once alive, then once with the controller's energy just below zero.
void ExpectKilled(InOwner& n)
{
    ASSERT_TRUE(n.Owner.Step());
    ASSERT_EQ(n.After->Steps, 1);
    n.Owner.OutputAt(0)->GetFloats()[0] = 7.0f;
    n.Vesplin->Energy.Value() = -1e-30f;
    n.Vesplin->CriticalEnergy = 1.0f;

    ASSERT_TRUE(n.Owner.Step());
    EXPECT_FALSE(n.Owner.Activity.Value());
    EXPECT_FALSE(n.Vesplin->Activity.Value());
    // The restart put the controller back to rest and zeroed every output; the killing step
    // wrote none of them.
    EXPECT_FLOAT_EQ(n.Vesplin->Energy.Value(), 0.9f);
    EXPECT_FLOAT_EQ(n.Vesplin->WearOut.Value(), 0.1f);
    EXPECT_EQ(OutputValue(n.Owner, 0), 0.0f);
    for (std::int32_t o = 0; o < 7; ++o) {
        for (std::uint32_t e = 0; e < n.Vesplin->OutputSizeAt(o); ++e)
            EXPECT_EQ(OutputValue(*n.Vesplin, o, e), 0.0f) << o;
    }
    // The part after the controller is off now and does not step.
    EXPECT_EQ(n.After->Steps, 1);

    // A dead neuron is not stepped again.
    const int ownSteps = n.Owner.Steps;
    ASSERT_TRUE(n.Owner.Step());
    EXPECT_EQ(n.Owner.Steps, ownSteps);
    EXPECT_FLOAT_EQ(n.Vesplin->Energy.Value(), 0.9f);
}

TEST(NVesplin, NegativeEnergyKillsItsNeuronInTheSameStep)
{
    // Also when the controller runs twice per step of its neuron: the second run finds it dead.
    for (std::int32_t timeStep : {10000, 20000}) {
        SCOPED_TRACE(timeStep);
        InOwner n;
        n.Vesplin->TimeStep = timeStep;
        ExpectKilled(n);
    }
}

TEST(NVesplin, WithoutADataItemOwnerNegativeEnergyGoesOn)
{
    Fed f;
    f.Vesplin->Ee0 = LeastCost;
    f.Vesplin->Eh0 = LeastCost;
    ASSERT_TRUE(f.Vesplin->Step());
    f.Vesplin->Energy.Value() = -1.0f;
    ASSERT_TRUE(f.Vesplin->Step());
    EXPECT_TRUE(f.Vesplin->Activity.Value());
    EXPECT_FLOAT_EQ(OutputValue(*f.Vesplin, VesplinOutput::Energy), -1.0f);
}

TEST(NVesplin, ChangingEmaxKeepsKqAndRestartsBeforeTheNextStep)
{
    Fed f;
    f.Income.Set(1.0f);
    ASSERT_TRUE(f.Vesplin->Step());
    f.Vesplin->Energy.Value() = 5.0f;
    const float kq = f.Vesplin->Kq.Value();
    f.Vesplin->Emax = 2.0f;
    EXPECT_EQ(f.Vesplin->Kq.Value(), kq);
    EXPECT_FALSE(f.Vesplin->IsReady());
    f.Income.Set(0.0f);
    f.Vesplin->WearOutConstPositive = 0.0f;
    ASSERT_TRUE(f.Vesplin->Step());
    // Restarted at 0.9 and then stepped once, not stepped on from 5.
    EXPECT_NEAR(f.Vesplin->Energy.Value(), 0.9, 1e-3);
}

TEST(NVesplin, NotANumberOnAnInputStaysInsideTheController)
{
    Fed f;
    f.Spikes.Set(std::numeric_limits<float>::quiet_NaN());
    f.Income.Set(std::numeric_limits<float>::infinity());
    InOwner n;
    n.Income.Set(-std::numeric_limits<float>::infinity());
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(f.Vesplin->Step());
        ASSERT_TRUE(n.Owner.Step());
    }
    // The motivation outputs read by the synapses never carry a NaN.
    for (const NVesplin* v : {f.Vesplin.get(), n.Vesplin}) {
        EXPECT_FALSE(std::isnan(OutputValue(*v, VesplinOutput::WearOutExcess)));
        EXPECT_FALSE(std::isnan(OutputValue(*v, VesplinOutput::EnergyDeficit)));
    }
    EXPECT_TRUE(f.Vesplin->Activity.Value());
    // Minus infinity is below zero: the neuron dies.
    EXPECT_FALSE(n.Owner.Activity.Value());
}

// The step's exponential skips the library's error path at the edges of the float range and
// must still give its results bit for bit, on both sides of each edge.
TEST(NVesplin, StepExponentialIsTheLibrarysBitForBit)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float arguments[] = {-inf, -1e30f, -200.0f, -104.0f, std::nextafter(-104.0f, 0.0f),
                               -103.98f, -103.97f, -103.5f, -87.5f, -1.0f, 0.0f, 88.72f,
                               88.7229f, std::nextafter(89.0f, 0.0f), 89.0f, 89.5f, 1e30f, inf};
    for (const float x : arguments) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(PulseMath::Exp(x)),
                  std::bit_cast<std::uint32_t>(std::exp(x)))
            << "exp(" << x << ")";
    }
    EXPECT_TRUE(std::isnan(PulseMath::Exp(std::numeric_limits<float>::quiet_NaN())));
}

}  // namespace
}  // namespace GLIMO::test
