#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "FixedSignal.h"
#include "kernel/NStorage.h"
#include "models/control/NMExtrapolator.h"

namespace GLIMO::test {
namespace {

// "TimeStep" 10, "PredictionTime" 1: D = 10 steps.
std::unique_ptr<NMExtrapolator> MakeExtrapolator(std::uint32_t levels)
{
    auto e = std::make_unique<NMExtrapolator>("MExtrapolator");
    e->SetDefaults();
    e->TimeStep = 10;
    e->NumLevels = levels;
    e->Activity = true;
    return e;
}

TEST(NMExtrapolator, CoefficientRowsAndParameterChecks)
{
    NMExtrapolator e("MExtrapolator");
    e.SetDefaults();
    e.Activity = true;
    EXPECT_EQ(e.GetCoefficients(), (std::vector<std::int64_t>{1, 5, 10, 10, 5, 1}));
    e.NumLevels = 1u;
    EXPECT_EQ(e.NumLevels.Value(), 4u);
    EXPECT_EQ(e.GetCoefficients().size(), 6u);
    e.NumLevels = 2u;
    EXPECT_EQ(e.GetCoefficients(), (std::vector<std::int64_t>{1, 3, 3, 1}));

    // C(66, 33) is the largest coefficient a signed 64-bit row holds; C(67, 33) is not.
    e.NumLevels = 65u;
    ASSERT_EQ(e.NumLevels.Value(), 65u);
    EXPECT_EQ(e.GetCoefficients()[33], 7219428434016265740LL);
    EXPECT_EQ(e.GetCoefficients()[66], 1);
    e.NumLevels = 66u;
    EXPECT_EQ(e.NumLevels.Value(), 65u);
    EXPECT_EQ(e.RefusalReason("NumLevels"), "должно быть целым от 2 до 65");

    for (std::int32_t bad : {0, -1}) {
        e.PredictionTime = bad;
        EXPECT_EQ(e.RefusalReason("PredictionTime"), "должно быть конечным и не меньше 1");
    }
    EXPECT_EQ(e.PredictionTime.Value(), 1);
    // A history past what memory holds is refused, by either parameter.
    e.NumLevels = 4u;
    e.PredictionTime = 1000;
    EXPECT_EQ(e.PredictionTime.Value(), 1);
    e.PredictionTime = 20;
    ASSERT_EQ(e.PredictionTime.Value(), 20);
    e.NumLevels = 6u;
    EXPECT_EQ(e.NumLevels.Value(), 4u);
    // So is a "TimeStep" that makes it too long, which no step could run with: the object
    // restarts and steps on.
    for (std::int32_t rate : {1000000, std::numeric_limits<std::int32_t>::max()}) {
        e.TimeStep = rate;
        EXPECT_EQ(e.TimeStep.Value(), 10000) << rate;
    }
    EXPECT_TRUE(e.Restart());
    EXPECT_TRUE(e.Step());
    e.TimeStep = 1000;
    EXPECT_EQ(e.TimeStep.Value(), 1000);
}

TEST(NMExtrapolator, SilentForHStepsThenConstantsAndRampsExact)
{
    const struct {
        std::uint32_t Levels;
        double Slope;
        double Offset;
    } cases[] = {{2, 0.0, 3.5}, {2, 1.0, 0.0}, {4, 0.0, -2.0}, {4, 0.5, 1.0}, {3, 2.0, -7.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "N " << c.Levels << " slope " << c.Slope);
        FixedSignal x("X", 2);
        auto e = MakeExtrapolator(c.Levels);
        ASSERT_TRUE(Feed(x, *e, 0));
        const int d = 10;
        const int h = d * static_cast<int>(c.Levels + 1);
        e->OutputSize = std::vector<std::uint32_t>{2};
        ASSERT_TRUE(e->Prepare());
        e->OutputAt(0)->GetFloats()[0] = 99.0f;
        for (int t = 1; t <= h + 5; ++t) {
            const double value = c.Offset + c.Slope * t;
            x.Set({static_cast<float>(value), static_cast<float>(-value)});
            ASSERT_TRUE(e->Step());
            if (t <= h) {
                ASSERT_EQ(OutputValue(*e, 0), 99.0f) << "step " << t;
                continue;
            }
            // x(t) predicted D steps ahead.
            const double expected = c.Offset + c.Slope * (t + d);
            EXPECT_FLOAT_EQ(OutputValue(*e, 0, 0), static_cast<float>(expected)) << t;
            EXPECT_FLOAT_EQ(OutputValue(*e, 0, 1), static_cast<float>(-expected)) << t;
        }
        EXPECT_EQ(e->GetHistorySize(), static_cast<std::uint32_t>(h));
    }
}

// The weights of the top levels reach 2^62 and cancel to the input: a plain double sum gave
// 0.2779 for 0.3 at 55 levels and 60.06 at 65.
TEST(NMExtrapolator, ConstantPredictsItselfAtEveryLevelCount)
{
    for (const std::uint32_t levels : {2u, 4u, 40u, 55u, 60u, 64u, 65u}) {
        for (const float value : {0.3f, -1234.5f, 1e-20f}) {
            SCOPED_TRACE(testing::Message() << "N " << levels << " value " << value);
            FixedSignal x("X");
            auto e = MakeExtrapolator(levels);
            ASSERT_EQ(e->NumLevels.Value(), levels);
            ASSERT_TRUE(Feed(x, *e, 0));
            x.Set({value});
            const int h = 10 * static_cast<int>(levels + 1);
            for (int t = 0; t <= h; ++t)
                ASSERT_TRUE(e->Step());
            EXPECT_NEAR(OutputValue(*e, 0), value, 1e-6 * std::fabs(value));
        }
    }
}

// Copies pass the parameters in name order, "PredictionTime" before "TimeStep": the history
// bound must not be judged against the copy's old "TimeStep".
TEST(NMExtrapolator, CopyTakesEveryParameterTheSourceHolds)
{
    NMExtrapolator source("MExtrapolator");
    source.SetDefaults();
    source.TimeStep = 100;
    source.PredictionTime = 200;
    source.Activity = true;
    ASSERT_EQ(source.PredictionTime.Value(), 200);
    NMExtrapolator copy("Copy");
    copy.SetDefaults();
    ASSERT_TRUE(source.CopyParametersInto(&copy));
    EXPECT_EQ(copy.TimeStep.Value(), 100);
    EXPECT_EQ(copy.PredictionTime.Value(), 200);
    EXPECT_EQ(copy.NumLevels.Value(), 4u);
    EXPECT_TRUE(copy.Activity.Value());

    // An edited sample registered as a class hands out objects that hold all of it.
    NStorage storage;
    auto sample = std::make_unique<NMExtrapolator>("Edited");
    sample->SetDefaults();
    sample->TimeStep = 100;
    sample->PredictionTime = 200;
    ASSERT_TRUE(storage.RegisterClass("NEditedExtrapolator", std::move(sample)));
    auto* obtained = storage.ObtainAs<NMExtrapolator>("NEditedExtrapolator");
    ASSERT_NE(obtained, nullptr);
    EXPECT_EQ(obtained->TimeStep.Value(), 100);
    EXPECT_EQ(obtained->PredictionTime.Value(), 200);
    ASSERT_TRUE(obtained->SetDefaults());
    EXPECT_EQ(obtained->PredictionTime.Value(), 200);
    storage.ReleaseObject(obtained);
}

TEST(NMExtrapolator, HistoryFollowsParametersAndInputSize)
{
    FixedSignal x("X");
    FixedSignal more("More", 3);
    auto e = MakeExtrapolator(4);
    ASSERT_TRUE(Feed(x, *e, 0));
    for (int t = 0; t < 60; ++t)
        ASSERT_TRUE(e->Step());
    ASSERT_EQ(e->GetHistorySize(), 50u);

    // A smaller H drops the surplus at the next step.
    e->NumLevels = 2u;
    ASSERT_TRUE(e->Step());
    EXPECT_EQ(e->GetHistorySize(), 30u);

    // Another input size starts the history again, and output 0 follows it.
    ASSERT_TRUE(Feed(more, *e, 1));
    ASSERT_TRUE(e->Step());
    EXPECT_EQ(e->GetHistorySize(), 1u);
    for (int t = 0; t < 30; ++t)
        ASSERT_TRUE(e->Step());
    EXPECT_EQ(e->OutputSizeAt(0), 4u);
    // A producer that shrinks is read at its new size at once, without a prepare.
    ASSERT_TRUE(more.ResizeOutput(0, 1, true));
    ASSERT_TRUE(e->IsReady());
    ASSERT_TRUE(e->Step());
    EXPECT_EQ(e->GetHistorySize(), 1u);
    for (int t = 0; t < 30; ++t)
        ASSERT_TRUE(e->Step());
    EXPECT_EQ(e->OutputSizeAt(0), 2u);

    // An input too wide for the history to hold H of it fails the step (H = 50 here).
    e->NumLevels = 4u;
    FixedSignal wide("Wide", 700000);
    ASSERT_TRUE(Feed(wide, *e, 2));
    EXPECT_FALSE(e->Step());
}

}  // namespace
}  // namespace GLIMO::test
