#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "tests/models/pulse/FixedSignal.h"
#include "models/pulse/parts/NPulseSynapse.h"
#include "tests/Tolerance.h"

namespace GLIMO::test {
namespace {

std::unique_ptr<NPulseSynapse> MakeSynapse()
{
    auto s = std::make_unique<NPulseSynapse>("Synapse");
    s->SetDefaults();
    return s;
}

// A synapse fed by a signal the test sets, switched on and ready to step.
struct FedSynapse {
    FixedSignal Input{"Input"};
    std::unique_ptr<NPulseSynapse> Synapse = MakeSynapse();

    FedSynapse()
    {
        EXPECT_TRUE(Feed(Input, *Synapse, 0));
        Synapse->Activity = true;
    }
    float Out() const { return OutputValue(*Synapse, 0); }
    float Pre() const { return Synapse->PreOutput.Value(); }
};

TEST(NPulseSynapse, DefaultsGiveTheOutputFactorAndStepConstants)
{
    auto s = MakeSynapse();
    EXPECT_FLOAT_EQ(s->PulseAmplitude.Value(), 1.0f);
    EXPECT_FLOAT_EQ(s->SecretionTC.Value(), 0.001f);
    EXPECT_FLOAT_EQ(s->DissociationTC.Value(), 0.01f);
    EXPECT_FLOAT_EQ(s->InhibitionCoeff.Value(), 1.0f);
    EXPECT_FLOAT_EQ(s->Resistance.Value(), 1e8f);
    // "InhibitionCoeff" runs first, while the resistance is still 0, then "Resistance" gives
    // 4 x 1 / 1e8.
    EXPECT_FLOAT_EQ(s->GetOutputFactor(), 4e-8f);
    ASSERT_TRUE(s->Prepare());
    EXPECT_FLOAT_EQ(s->GetSecretionSteps(), 10.0f);
    EXPECT_FLOAT_EQ(s->GetDissociationSteps(), 100.0f);
}

TEST(NPulseSynapse, OutputFactorFollowsTheLastSetterThatTookAValue)
{
    auto s = MakeSynapse();
    s->InhibitionCoeff = 2.0f;
    EXPECT_FLOAT_EQ(s->GetOutputFactor(), 1.2e-7f);  // (2 + 1) x 4 / 1e8
    s->Resistance = 2e8f;
    EXPECT_FLOAT_EQ(s->GetOutputFactor(), 4e-8f);  // 2 x 4 / 2e8
    // An equal value runs no setter, so the factor stays.
    s->InhibitionCoeff = 2.0f;
    EXPECT_FLOAT_EQ(s->GetOutputFactor(), 4e-8f);
}

TEST(NPulseSynapse, RefusedValuesKeepTheOldOnes)
{
    struct Case {
        const char* Name;
        NProperty<float, NPulseSynapse> NPulseSynapse::*Property;
        float Bad;
        const char* Reason = nullptr;
    };
    const Case cases[] = {
        {"Resistance 0", &NPulseSynapse::Resistance, 0.0f,
         "должно быть конечным и не меньше 1e-06"},
        {"Resistance -1", &NPulseSynapse::Resistance, -1.0f},
        {"Resistance NaN", &NPulseSynapse::Resistance, std::numeric_limits<float>::quiet_NaN()},
        {"SecretionTC 0", &NPulseSynapse::SecretionTC, 0.0f, "должно быть конечным и больше 0"},
        {"SecretionTC 1e-5", &NPulseSynapse::SecretionTC, 1e-5f,
         "должно быть не меньше половины шага: 5e-05 при «TimeStep» 10000"},
        {"DissociationTC 0", &NPulseSynapse::DissociationTC, 0.0f},
        {"DissociationTC -1", &NPulseSynapse::DissociationTC, -1.0f},
    };
    for (const Case& c : cases) {
        auto s = MakeSynapse();
        ASSERT_TRUE(s->Prepare());
        const float old = ((*s).*c.Property).Value();
        ((*s).*c.Property) = c.Bad;
        EXPECT_EQ(((*s).*c.Property).Value(), old) << c.Name;
        EXPECT_TRUE(s->IsReady()) << c.Name;
        EXPECT_FLOAT_EQ(s->GetOutputFactor(), 4e-8f) << c.Name;
        if (c.Reason) {
            const std::string name(c.Name);
            EXPECT_EQ(s->RefusalReason(name.substr(0, name.find(' '))), c.Reason) << c.Name;
        }
    }
}

TEST(NPulseSynapse, NewTimeConstantsTakeEffectAtTheNextPrepare)
{
    auto s = MakeSynapse();
    ASSERT_TRUE(s->Prepare());
    s->SecretionTC = 0.002f;
    EXPECT_FALSE(s->IsReady());
    s->Activity = true;
    ASSERT_TRUE(s->Step());
    EXPECT_FLOAT_EQ(s->GetSecretionSteps(), 20.0f);

    // "TimeStep" alone leaves the ready flag and the step constants as they were.
    s->TimeStep = 1000;
    EXPECT_TRUE(s->IsReady());
    EXPECT_FLOAT_EQ(s->GetDissociationSteps(), 100.0f);
}

TEST(NPulseSynapse, TransmitterRisesAndDecaysByItsTimeConstants)
{
    FedSynapse f;
    f.Input.Set(1.0f);
    // With "TimeStep" 10000 an input of 1 closes a tenth of the gap to 1 in every step.
    float expected = 0.0f;
    for (int n = 1; n <= 30; ++n) {
        ASSERT_TRUE(f.Synapse->Step());
        expected += (1.0f - expected) / 10.0f;
        ASSERT_FLOAT_EQ(f.Pre(), expected) << "step " << n;
    }
    EXPECT_TRUE(NearRelative(f.Pre(), 1.0 - std::pow(0.9, 30), 1e-5));

    // Without input it loses a hundredth of itself per step.
    f.Input.Set(0.0f);
    const float top = f.Pre();
    for (int n = 1; n <= 200; ++n)
        ASSERT_TRUE(f.Synapse->Step());
    EXPECT_TRUE(NearRelative(f.Pre(), top * std::pow(0.99, 200), 1e-4));

    // The pulse amplitude scales the input it releases towards.
    FedSynapse g;
    g.Synapse->PulseAmplitude = 2.0f;
    g.Input.Set(1.0f);
    ASSERT_TRUE(g.Synapse->Step());
    EXPECT_FLOAT_EQ(g.Pre(), 0.05f);
}

TEST(NPulseSynapse, OutputIsDampedByInhibitionAndPeaksAtOneOverResistance)
{
    FedSynapse f;
    f.Input.Set(1.0f);
    float best = 0.0f;
    for (int n = 0; n < 60; ++n) {
        ASSERT_TRUE(f.Synapse->Step());
        const float pre = f.Pre();
        ASSERT_FLOAT_EQ(f.Out(), pre * (1.0f - pre) * 4e-8f) << "step " << n;
        best = std::max(best, f.Out());
    }
    // The transmitter passes 0.5 on its way to 1, where the output reaches 1 / R.
    EXPECT_TRUE(NearRelative(best, 1e-8, 0.01));
    // Near 1 the product is small, and a coefficient above 1 would make it negative: clamped.
    f.Synapse->InhibitionCoeff = 2.0f;
    ASSERT_TRUE(f.Synapse->Step());
    EXPECT_EQ(f.Out(), 0.0f);
}

TEST(NPulseSynapse, UnlinkedSynapseDecaysAndOutputsNothing)
{
    auto s = MakeSynapse();
    s->Activity = true;
    EXPECT_EQ(s->GetNumInputs(), 1u);
    s->PreOutput = 0.8f;
    ASSERT_TRUE(s->Step());
    EXPECT_FLOAT_EQ(s->PreOutput.Value(), 0.8f - 0.8f / 100.0f);
    ASSERT_TRUE(s->Restart());
    EXPECT_EQ(s->PreOutput.Value(), 0.0f);
    for (int n = 0; n < 10; ++n) {
        ASSERT_TRUE(s->Step());
        EXPECT_EQ(OutputValue(*s, 0), 0.0f);
    }
}

TEST(NPulseSynapse, NonFiniteValuesNeverReachTheOutput)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* Name;
        float Input;
        float Amplitude;
    };
    const Case cases[] = {
        {"infinite input", inf, 1.0f},
        {"NaN input", nan, 1.0f},
        {"huge input", 3e38f, 1e-6f},
    };
    for (const Case& c : cases) {
        FedSynapse f;
        f.Synapse->PulseAmplitude = c.Amplitude;
        f.Input.Set(c.Input);
        for (int n = 0; n < 5; ++n) {
            ASSERT_TRUE(f.Synapse->Step()) << c.Name;
            EXPECT_EQ(f.Out(), 0.0f) << c.Name << " step " << n;
        }
        // The state may be lost, but a restart brings the synapse back.
        f.Input.Set(1.0f);
        f.Synapse->PulseAmplitude = 1.0f;
        ASSERT_TRUE(f.Synapse->Restart());
        ASSERT_TRUE(f.Synapse->Step());
        EXPECT_FLOAT_EQ(f.Pre(), 0.1f) << c.Name;
    }
    // An amplitude that the input is divided by takes nothing near zero.
    for (const float amplitude : {0.0f, 1e-30f, -1.0f, inf, nan}) {
        FedSynapse f;
        const float old = f.Synapse->PulseAmplitude.Value();
        f.Synapse->PulseAmplitude = amplitude;
        EXPECT_EQ(f.Synapse->PulseAmplitude.Value(), old) << amplitude;
        EXPECT_EQ(f.Synapse->RefusalReason("PulseAmplitude"),
                  "должно быть конечным, от 1e-06 до 1e+06");
    }
}

TEST(NPulseSynapse, ReadsNoFurtherThanTheInputBufferHolds)
{
    // A producer whose element size a user cut to 2 bytes holds no whole float.
    FedSynapse f;
    f.Input.Set(1.0f);
    ASSERT_TRUE(f.Input.SetOutputElementSize(0, 2));
    ASSERT_TRUE(f.Input.Prepare());
    ASSERT_TRUE(f.Synapse->Step());
    EXPECT_EQ(f.Pre(), 0.0f);
}

}  // namespace
}  // namespace GLIMO::test
