#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "FixedSignal.h"
#include "models/control/NPac.h"

namespace GLIMO::test {
namespace {

std::unique_ptr<NPac> MakePac(std::uint32_t elements = 1)
{
    auto pac = std::make_unique<NPac>("Pac");
    pac->SetDefaults();
    pac->OutputSize = std::vector<std::uint32_t>{elements};
    pac->Activity = true;
    return pac;
}

// The four matrices come back with SetDefaults, over whatever they held.
TEST(NPac, SetDefaultsGivesTheFourMatricesAgain)
{
    auto pac = MakePac();
    for (auto* matrix : {&pac->PulseAmplitude, &pac->SecretionTC, &pac->DissociationTC, &pac->Gain})
        *matrix = NPac::MatrixT{{2.0f}};
    ASSERT_TRUE(pac->SetDefaults());
    EXPECT_EQ(pac->PulseAmplitude.Value(), NPac::MatrixT(4, Utilities::Real{1.0f, 1.0f}));
    EXPECT_EQ(pac->SecretionTC.Value(), NPac::MatrixT(4, Utilities::Real{0.05f, 0.05f}));
    EXPECT_EQ(pac->DissociationTC.Value(), NPac::MatrixT(4, Utilities::Real{0.5f, 0.5f}));
    EXPECT_EQ(pac->Gain.Value(),
              (NPac::MatrixT{{30.0f, 30.0f}, {30.0f, 30.0f}, {-30.0f, -30.0f}, {-30.0f, -30.0f}}));
}

TEST(NPac, RisesWhilePulsedAndFallsWithTheDissociationConstant)
{
    FixedSignal pulse("Pulse");
    auto pac = MakePac();
    ASSERT_TRUE(Feed(pulse, *pac, 0));
    pulse.Set(1.0f);
    ASSERT_TRUE(pac->Step());
    ASSERT_EQ(pac->PreOutput.Value().size(), 1u);
    EXPECT_FLOAT_EQ(pac->PreOutput.Value()[0][0], 0.002f);
    EXPECT_FLOAT_EQ(OutputValue(*pac, 0), 0.06f);

    pulse.Set(0.0f);
    float trace = pac->PreOutput.Value()[0][0];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pac->Step());
        trace = static_cast<float>(trace * (1.0 - 1.0 / 5000.0));
        EXPECT_FLOAT_EQ(pac->PreOutput.Value()[0][0], trace);
    }
    EXPECT_FLOAT_EQ(OutputValue(*pac, 0), 30.0f * trace);

    // A negative input falls, towards its own value.
    pulse.Set(-1.0f);
    ASSERT_TRUE(pac->Restart());
    EXPECT_TRUE(pac->PreOutput.Value().empty());
    ASSERT_TRUE(pac->Step());
    EXPECT_FLOAT_EQ(pac->PreOutput.Value()[0][0], -1.0f / 5000.0f);
}

TEST(NPac, OppositeGainsCancelAndMissingInputsChangeNothing)
{
    FixedSignal signals[4] = {FixedSignal("S0"), FixedSignal("S1"), FixedSignal("S2"),
                              FixedSignal("S3")};
    auto pac = MakePac();
    for (std::int32_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(Feed(signals[i], *pac, i));
        signals[i].Set(1.0f);
    }
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(pac->Step());
    EXPECT_GT(pac->PreOutput.Value()[3][0], 0.0f);
    EXPECT_EQ(OutputValue(*pac, 0), 0.0f);

    // An empty input leaves n = 0: one empty row per input, the output as it was.
    FixedSignal empty("Empty", 0);
    auto quiet = MakePac();
    ASSERT_TRUE(Feed(signals[0], *quiet, 0));
    ASSERT_TRUE(Feed(empty, *quiet, 1));
    quiet->OutputAt(0)->GetFloats()[0] = 7.0f;
    ASSERT_TRUE(quiet->Step());
    EXPECT_EQ(quiet->PreOutput.Value(), (NPac::MatrixT{{}, {}}));
    EXPECT_EQ(OutputValue(*quiet, 0), 7.0f);
}

// The matrices are edited freely: a row that is missing, a zero amplitude or a zero time
// constant must neither read past a matrix nor leave a NaN or infinity in the traces.
TEST(NPac, ShortMatricesAndZerosGiveFiniteOutputs)
{
    FixedSignal pulse("Pulse", 2);
    auto pac = MakePac(2);
    pac->PulseAmplitude = NPac::MatrixT{{1.0f, 0.0f}};
    pac->SecretionTC = NPac::MatrixT{{0.0f, 0.05f}};
    pac->DissociationTC = NPac::MatrixT{};
    pac->Gain = NPac::MatrixT{{2.0f, 1.0f}};
    ASSERT_TRUE(Feed(pulse, *pac, 0));
    ASSERT_TRUE(Feed(pulse, *pac, 1));

    // Without a time constant a trace follows its target at once; without an amplitude (or
    // a row) its target is 0.
    pulse.Set({1.0f, 1.0f});
    ASSERT_TRUE(pac->Step());
    EXPECT_EQ(pac->PreOutput.Value(), (NPac::MatrixT{{1.0f, 0.0f}, {0.0f, 0.0f}}));
    EXPECT_EQ(OutputValue(*pac, 0, 0), 2.0f);
    EXPECT_EQ(OutputValue(*pac, 0, 1), 0.0f);
    pulse.Set({0.0f, 1.0f});
    ASSERT_TRUE(pac->Step());
    EXPECT_EQ(pac->PreOutput.Value(), (NPac::MatrixT{{0.0f, 0.0f}, {0.0f, 0.0f}}));
    EXPECT_EQ(OutputValue(*pac, 0, 0), 0.0f);

    // A trace beyond the float range stays finite and can fall back.
    pac->PulseAmplitude = NPac::MatrixT{{1e-30f, 1.0f}, {1.0f, 1.0f}};
    pac->SecretionTC = NPac::MatrixT{{0.05f, 0.05f}, {0.05f, 0.05f}};
    pac->DissociationTC = NPac::MatrixT{{0.5f, 0.5f}, {0.5f, 0.5f}};
    pulse.Set({1e30f, 1.0f});
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(pac->Step());
    pulse.Set({0.0f, 0.0f});
    ASSERT_TRUE(pac->Step());
    for (const auto& row : pac->PreOutput.Value()) {
        for (float p : row)
            EXPECT_TRUE(std::isfinite(p)) << p;
    }
}

// A time constant shorter than a step ("TimeStep" 10000) overshoots at every step: 1e-5 drove
// the trace to -3.4e38 and the output to -inf, 5e-5 swung it between 0 and 2 for good. One of a
// step or more is taken, and the trace then stays between 0 and its target (within the float
// rounding of a step of exactly 1 / TS).
TEST(NPac, RefusesTimeConstantsShorterThanAStep)
{
    const struct {
        bool Secretion;
        float Tau;
        bool Taken;
    } cases[] = {
        {true, 1e-5f, false},  {true, 5e-5f, false},  {true, 9.9e-5f, false},
        {false, 1e-5f, false}, {false, 5e-5f, false}, {true, 1e-4f, true},
        {false, 1e-4f, true},  {true, 0.0f, true},    {false, -1.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Secretion ? "secretion " : "dissociation ") << c.Tau);
        FixedSignal pulse("Pulse");
        auto pac = MakePac();
        ASSERT_TRUE(Feed(pulse, *pac, 0));
        auto& property = c.Secretion ? pac->SecretionTC : pac->DissociationTC;
        const NPac::MatrixT before = property.Value();
        property = NPac::MatrixT(4, Utilities::Real{c.Tau, c.Tau});
        EXPECT_EQ(property.Value() != before, c.Taken);
        for (int i = 0; i < 100; ++i) {
            pulse.Set(i % 2 == 0 ? 1.0f : 0.0f);
            ASSERT_TRUE(pac->Step());
            const float trace = pac->PreOutput.Value()[0][0];
            EXPECT_TRUE(trace >= -1e-6f && trace <= 1.000001f) << "step " << i << ": " << trace;
            EXPECT_TRUE(std::isfinite(OutputValue(*pac, 0)));
        }
    }
}

}  // namespace
}  // namespace GLIMO::test
