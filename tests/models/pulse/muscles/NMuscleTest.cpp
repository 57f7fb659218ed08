/*
 * Checks two muscle models against values worked out from their step rules. NEyeMuscle passes an
 * input through all its stages within one step, while NMuscle moves it along a chain of nodes and
 * filter stages that read earlier values, so a constant input surfaces one stage per step. Tests
 * apply the defaults, connect FixedSignal inputs with Feed, set Activity and then step, reading
 * the inner state through getters. Further tests replace the coefficient lists with zero, negative
 * or missing entries and watch the output for values that are not numbers.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/models/pulse/FixedSignal.h"
#include "models/pulse/muscles/NEyeMuscle.h"
#include "models/pulse/muscles/NMuscle.h"
#include "models/pulse/sources/NReceptor.h"

namespace GLIMO::test {
namespace {

std::unique_ptr<NEyeMuscle> MakeEyeMuscle(std::uint32_t elements = 1)
{
    auto muscle = std::make_unique<NEyeMuscle>("EyeMuscle");
    muscle->SetDefaults();
    // The size is given after the defaults so that the requested element count has the last word.
    muscle->OutputSize = std::vector<std::uint32_t>{elements};
    return muscle;
}

TEST(NEyeMuscle, FirstStepFromRest)
{
    FixedSignal signal("Signal");
    auto muscle = MakeEyeMuscle();
    ASSERT_TRUE(Feed(signal, *muscle, 0));
    muscle->Activity = true;
    signal.Set(100.0f);
    ASSERT_TRUE(muscle->Step());
    // The gain starts at 0.5 because there is no earlier output to change it. An input of 100
    // enters as 1.0, so stage 1 becomes 0.5 * 1.0, stages 2 and 3 pass that on from rest, and the
    // output is 0.2 * 0.5 = 0.1.
    EXPECT_FLOAT_EQ(muscle->GetGainFactor()[0], 0.5f);
    EXPECT_FLOAT_EQ(muscle->GetStage1()[0], 0.5f);
    EXPECT_FLOAT_EQ(muscle->GetStage2()[0], 0.5f);
    EXPECT_FLOAT_EQ(muscle->GetStage3()[0], 0.5f);
    EXPECT_FLOAT_EQ(OutputValue(*muscle, 0), 0.1f);

    // The second step follows the same rules from the state the first one left.
    ASSERT_TRUE(muscle->Step());
    // The 0.1 is the first step's output feeding back into the gain, which becomes 0.53995. Each
    // stage then adds the new value of the stage before it to its own previous 0.5, and the first
    // two also lose a share of that 0.5. This gives about 0.8392, 1.2792 and 1.7792, so the output
    // is about 0.3558.
    const float a = static_cast<float>(0.5f + 0.4 * 0.1f - 0.005 * 0.1f * 0.1f);
    const float x = a * 1.0f;
    const float s1 = 0.5f + x - 0.0015f * 0.5f - 0.4f * 0.5f;
    const float s2 = s1 + 0.5f - 0.12f * 0.5f;
    const float s3 = s2 + 0.5f;
    EXPECT_FLOAT_EQ(muscle->GetGainFactor()[0], a);
    EXPECT_FLOAT_EQ(OutputValue(*muscle, 0), 0.2f * s3);

    // A restart returns every element to rest.
    ASSERT_TRUE(muscle->Restart());
    EXPECT_FLOAT_EQ(muscle->GetStage3()[0], 0.0f);
    EXPECT_FLOAT_EQ(muscle->GetGainFactor()[0], 0.5f);
}

TEST(NEyeMuscle, TakesOneInputElementPerOutputElement)
{
    FixedSignal first("First");
    FixedSignal second("Second");
    FixedSignal third("Third");
    auto muscle = MakeEyeMuscle(2);
    ASSERT_TRUE(Feed(first, *muscle, 0));
    ASSERT_TRUE(Feed(second, *muscle, 1));
    // The third input has no output element to drive. Its 300 must be ignored, not added to either
    // of the two elements.
    ASSERT_TRUE(Feed(third, *muscle, 2));
    muscle->Activity = true;
    first.Set(100.0f);
    second.Set(200.0f);
    third.Set(300.0f);
    ASSERT_TRUE(muscle->Step());
    EXPECT_FLOAT_EQ(OutputValue(*muscle, 0, 0), 0.1f);
    EXPECT_FLOAT_EQ(OutputValue(*muscle, 0, 1), 0.2f);
    EXPECT_EQ(muscle->GetStage1().size(), 2u);
}

TEST(NEyeMuscle, GainFactorStaysWithinZeroAndOne)
{
    const float inputs[] = {1e4f, -1e4f, 1e30f, -1e30f, 0.0f, 50.0f};
    for (const float input : inputs) {
        FixedSignal signal("Signal");
        auto muscle = MakeEyeMuscle();
        ASSERT_TRUE(Feed(signal, *muscle, 0));
        muscle->Activity = true;
        signal.Set(input);
        for (int step = 0; step < 200; ++step) {
            ASSERT_TRUE(muscle->Step());
            const float a = muscle->GetGainFactor()[0];
            // The bounds need a clamp: an input of 1e4 gives a first output of 10, and the gain
            // rule would then yield 0.5 + 0.4 * 10 - 0.005 * 100 = 4. NaN fails both comparisons,
            // so it is caught too.
            ASSERT_TRUE(a >= 0.0f && a <= 1.0f) << "input " << input << ", step " << step
                                                << ", A " << a;
        }
    }
}

TEST(NEyeMuscle, ZeroNegativeOrMissingDivisorsGiveDefinedOutputs)
{
    struct Case {
        std::vector<float> Coeffs;
        std::vector<float> TC;
    };
    const Case cases[] = {
        {{0.4f, 0.12f, 0.0015f}, {0.0f, 1.0f, 1.0f}},
        {{0.4f, 0.12f, 0.0015f}, {1.0f, -2.0f, 0.0f}},
        {{0.4f, 0.12f, 0.0015f}, {}},
        {{}, {1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        FixedSignal signal("Signal");
        auto muscle = MakeEyeMuscle();
        // The lists are replaced after MakeEyeMuscle, because SetDefaults would put the default
        // coefficients back.
        muscle->MulCoeffs = c.Coeffs;
        muscle->TC = c.TC;
        ASSERT_TRUE(Feed(signal, *muscle, 0));
        muscle->Activity = true;
        signal.Set(100.0f);
        for (int step = 0; step < 20; ++step) {
            ASSERT_TRUE(muscle->Step());
            ASSERT_TRUE(std::isfinite(OutputValue(*muscle, 0)));
        }
    }
}

std::unique_ptr<NMuscle> MakeMuscle()
{
    auto muscle = std::make_unique<NMuscle>("Muscle");
    muscle->SetDefaults();
    return muscle;
}

// Adds a new receptor to the muscle; null when the muscle refuses it.
NReceptor* AddReceptor(NMuscle& muscle)
{
    auto receptor = std::make_unique<NReceptor>("LengthInput");
    receptor->SetDefaults();
    // The raw pointer is taken before AddChild takes over ownership. A refused receptor stays with
    // the local unique_ptr and dies on return, so null is returned instead of a dangling pointer.
    NReceptor* raw = receptor.get();
    return muscle.AddChild(receptor) != InvalidId ? raw : nullptr;
}

TEST(NMuscle, HoldsOneReceptorAndNothingElse)
{
    auto muscle = MakeMuscle();
    NReceptor* first = AddReceptor(*muscle);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(muscle->GetLengthReceptor(), first);

    EXPECT_EQ(AddReceptor(*muscle), nullptr);
    EXPECT_EQ(muscle->ChildCount(), 1u);
    EXPECT_EQ(muscle->GetLengthReceptor(), first);

    auto other = std::make_unique<NEyeMuscle>("Other");
    EXPECT_EQ(muscle->AddChild(other), InvalidId);
    EXPECT_NE(other, nullptr);

    ASSERT_TRUE(muscle->RemoveChild(first, true));
    EXPECT_EQ(muscle->GetLengthReceptor(), nullptr);
    NReceptor* second = AddReceptor(*muscle);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(muscle->GetLengthReceptor(), second);
}

TEST(NMuscle, ThresholdPassesTheSummedInputAboveIt)
{
    // The input reaches the summator one step later and the threshold one step after that.
    const float inputs[] = {0.1f, 0.2f, 0.5f, 1.0f, -1.0f};
    for (const float input : inputs) {
        FixedSignal signal("Signal");
        auto muscle = MakeMuscle();
        ASSERT_TRUE(Feed(signal, *muscle, 0));
        muscle->Activity = true;
        signal.Set(input);
        for (int step = 0; step < 3; ++step)
            ASSERT_TRUE(muscle->Step());
        EXPECT_DOUBLE_EQ(muscle->GetNodes()[1], input);
        // The comparison is strict, so an input of exactly 0.2f gives 0, while 0.5 gives about
        // 0.3. Subtracting the float 0.2f in double keeps its rounding error, which
        // EXPECT_DOUBLE_EQ would notice if 0.2 were used.
        const double expected = input > 0.2f ? static_cast<double>(input) - 0.2f : 0.0;
        EXPECT_DOUBLE_EQ(muscle->GetNodes()[2], expected) << input;
    }
}

TEST(NMuscle, FirstStepsThroughTheFilter)
{
    FixedSignal signal("Signal");
    auto muscle = MakeMuscle();
    ASSERT_TRUE(Feed(signal, *muscle, 0));
    muscle->Activity = true;
    signal.Set(1.0f);
    const double ts = DefaultTimeStep;
    const double x = 1.0 - 0.2f;  // the threshold's output from step 3 on
    // The filter takes the threshold's previous value, and each stage the previous values of
    // the stages before it; every stage at rest stays at 0.
    std::vector<std::array<double, NMuscle::FilterCount>> filter;
    std::vector<float> outputs;
    // Eleven steps are the fewest that show the output: the threshold responds at index 2, the
    // seven filter stages at indices 3 to 9, and the output at index 10.
    for (int step = 0; step < 11; ++step) {
        ASSERT_TRUE(muscle->Step());
        filter.push_back(muscle->GetFilter());
        outputs.push_back(OutputValue(*muscle, 0));
    }
    // Three of the stages divide the time step by a time constant times their input, so a larger
    // input gives a smaller value. The time step cancels in h5, leaving 0.003 * 0.8 / 0.0055,
    // about 0.436, and returns in h6.
    const double h3 = ts / (0.003f * x);
    const double h5 = ts / (0.0055f * h3);
    const double h6 = ts / (0.0298f * h5);
    EXPECT_DOUBLE_EQ(filter[3][0], x);
    EXPECT_DOUBLE_EQ(filter[4][1], x);
    EXPECT_DOUBLE_EQ(filter[5][2], x);
    EXPECT_DOUBLE_EQ(filter[6][3], h3);
    EXPECT_DOUBLE_EQ(filter[7][4], h3);
    EXPECT_DOUBLE_EQ(filter[8][5], h5);
    EXPECT_DOUBLE_EQ(filter[9][6], h6);
    EXPECT_DOUBLE_EQ(filter[8][6], 0.0);
    // y3 = M16 h6 reaches the output y7 = z3 + z13 one step later.
    for (int step = 0; step < 10; ++step)
        EXPECT_FLOAT_EQ(outputs[step], 0.0f) << step;
    EXPECT_FLOAT_EQ(outputs[10], static_cast<float>(22.0 * h6));
}

TEST(NMuscle, LengthSignalComesFromTheReceptorsInput)
{
    const float lengths[] = {0.5f, -0.5f};
    for (const float length : lengths) {
        FixedSignal input("Input");
        FixedSignal stretch("Stretch");
        auto muscle = MakeMuscle();
        NReceptor* receptor = AddReceptor(*muscle);
        ASSERT_NE(receptor, nullptr);
        ASSERT_TRUE(Feed(input, *muscle, 0));
        ASSERT_TRUE(Feed(stretch, *receptor, 0));
        muscle->Activity = true;
        stretch.Set(length);
        ASSERT_TRUE(muscle->Step());
        const auto& first = muscle->GetNodes();
        // The length arrives within the first step, with no delay. A length of 0.5 puts 0.25 in
        // node 11, and -0.5 puts -0.25 there.
        EXPECT_DOUBLE_EQ(first[8], length);
        // L(y8, 0, 0; M11, M12, M13) = M12 y8 / M13 from rest.
        EXPECT_DOUBLE_EQ(first[11], 0.005f * static_cast<double>(length) / 0.01f);
        ASSERT_TRUE(muscle->Step());
        const double square = static_cast<double>(length) * length;
        // Squaring alone would lose the direction, so the sign is put back: -0.5 must give -0.25.
        EXPECT_DOUBLE_EQ(muscle->GetNodes()[12], length < 0 ? -square : square);
    }

    // Without a receptor the length branch stays at rest.
    FixedSignal input("Input");
    auto muscle = MakeMuscle();
    ASSERT_TRUE(Feed(input, *muscle, 0));
    muscle->Activity = true;
    input.Set(1.0f);
    // Twenty steps outlast the eleven the input needs to reach the output, so zeros here also show
    // that the main path does not leak into the length branch.
    for (int step = 0; step < 20; ++step) {
        ASSERT_TRUE(muscle->Step());
        for (const int node : {8, 11, 12, 13})
            ASSERT_EQ(muscle->GetNodes()[node], 0.0) << node;
    }
}

TEST(NMuscle, ZeroNegativeOrMissingTimeConstantsGiveDefinedOutputs)
{
    struct Case {
        std::vector<float> Coeffs;
        std::vector<float> TC;
    };
    // These are the default coefficients except at indices 4 and 9, set to zero, and 6 and 13,
    // made negative. Index 13 is the divisor M13 of the length branch.
    std::vector<float> zeroLags = {0.74f, 0.75f, 0.5f, 0.1f, 0.0f, 0.1f, -0.6f, 1.0f, 0.001f,
                                   0.0f,  0.5f,  1.0f, 0.005f, -0.01f, 0.1f, 0.1f, 22.0f, 1.0f};
    const Case cases[] = {
        {zeroLags, {0.003f, 0.0055f, 0.0298f}},
        {{}, {}},
        {{0.74f, 0.75f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        FixedSignal input("Input");
        FixedSignal stretch("Stretch");
        auto muscle = MakeMuscle();
        NReceptor* receptor = AddReceptor(*muscle);
        ASSERT_NE(receptor, nullptr);
        ASSERT_TRUE(Feed(input, *muscle, 0));
        ASSERT_TRUE(Feed(stretch, *receptor, 0));
        muscle->MulCoeffs = c.Coeffs;
        muscle->TC = c.TC;
        muscle->Activity = true;
        input.Set(1.0f);
        stretch.Set(0.3f);
        // Twelve steps go one past the point where, with default coefficients, the input first
        // shows in the output.
        for (int step = 0; step < 12; ++step) {
            ASSERT_TRUE(muscle->Step());
            ASSERT_FALSE(std::isnan(OutputValue(*muscle, 0))) << step;
        }
    }
}

// The coefficient lists come back with the defaults, whatever they were changed to.
TEST(NMuscle, ListsTakeTheirDefaultsAgain)
{
    NMuscle muscle("Muscle");
    NEyeMuscle eye("EyeMuscle");
    // The second pass is the real check: the first leaves the lists empty or one element long, so
    // SetDefaults has to restore their lengths as well as their values.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(muscle.SetDefaults());
        ASSERT_TRUE(eye.SetDefaults());
        EXPECT_EQ(muscle.MulCoeffs.Value(),
                  (std::vector<float>{0.74f, 0.75f, 0.5f, 0.1f, 0.6f, 0.1f, 0.6f, 1.0f, 0.001f,
                                      0.005f, 0.5f, 1.0f, 0.005f, 0.01f, 0.1f, 0.1f, 22.0f, 1.0f}));
        EXPECT_EQ(muscle.Param.Value(), (std::vector<float>{0.039f, 2.127f, 0.153f, 1.719f}));
        EXPECT_EQ(muscle.TC.Value(), (std::vector<float>{0.003f, 0.0055f, 0.0298f}));
        EXPECT_EQ(eye.MulCoeffs.Value(), (std::vector<float>{0.4f, 0.12f, 0.0015f}));
        EXPECT_EQ(eye.TC.Value(), (std::vector<float>{1.0f, 1.0f, 1.0f}));
        muscle.MulCoeffs = std::vector<float>{};
        muscle.Param = std::vector<float>{1.0f};
        muscle.TC = std::vector<float>{2.0f};
        eye.MulCoeffs = std::vector<float>{};
        eye.TC = std::vector<float>{3.0f};
    }
}

}  // namespace
}  // namespace GLIMO::test
