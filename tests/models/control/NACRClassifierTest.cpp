#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ClassifierParts.h"
#include "models/control/NACRClassifier.h"

namespace GLIMO::test {
namespace {

TEST(NACRClassifier, CommonDefaults)
{
    auto c = Preset(10);
    EXPECT_EQ(c->GetNumOutputs(), 2u);
    EXPECT_FLOAT_EQ(c->TrainEpsilon.Value(), 0.01f);
    EXPECT_EQ(c->TrainMaxStepsNum.Value(), 1u);
    EXPECT_EQ(c->MinQualityRate.Value(), std::vector<float>(10, -0.5f * 0.1f));
    EXPECT_EQ(c->MaxQualityRate.Value(), std::vector<float>(10, 0.5f * 0.9f));
    EXPECT_TRUE(c->ModifiedFlag.Value());
    EXPECT_EQ(c->OutputSizeAt(ClassifierOutput::Scaled), 10u);
    EXPECT_EQ(c->ScaledResult.Value().size(), 10u);
}

TEST(NACRClassifier, WinnerMarginAndSuccess)
{
    const struct {
        std::vector<float> scores;
        float minRate;
        std::int32_t winner;
        float margin;
        bool success;
    } cases[] = {
        {{0.2f, 0.2f, 0.2f}, 0.0f, 0, 0.0f, false},
        {{0.1f, 0.4f, 0.4f}, 0.0f, 1, 0.0f, false},
        {{0.1f, 0.3f}, 0.1f, 1, 0.2f, true},
        {{0.1f, 0.3f}, 0.3f, 1, 0.2f, false},
        {{0.4f, 0.1f, 0.3f}, 0.05f, 0, 0.1f, true},
        {{0.3f}, 50.0f, 0, 100.0f, true},
        {{0.3f}, 0.0f, 0, 100.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.scores));
        auto classifier = Preset(static_cast<std::uint32_t>(c.scores.size()));
        // The maxima first, so that the minima fit under them.
        classifier->MaxQualityRate = std::vector<float>(c.scores.size(), 90.0f);
        classifier->MinQualityRate = std::vector<float>(c.scores.size(), c.minRate);
        classifier->Scores = c.scores;
        ASSERT_TRUE(classifier->Step());
        EXPECT_EQ(classifier->QualityRate.Value().second, c.winner);
        EXPECT_NEAR(classifier->QualityRate.Value().first, c.margin, 1e-6f);
        EXPECT_EQ(classifier->IsSuccessed.Value(), c.success);
        // The default ranges map raw scores onto themselves.
        EXPECT_TRUE(NearAbsolute(Outputs(*classifier, ClassifierOutput::Scaled), c.scores));
        EXPECT_TRUE(NearAbsolute(classifier->ScaledResult.Value(), c.scores));
    }
}

TEST(NACRClassifier, StretchesAndScalesTheRawScores)
{
    auto c = Preset(3);
    c->AutoAlignmentOutput = true;
    c->Scores = {0.1f, 0.3f, 0.2f};
    ASSERT_TRUE(c->Step());
    const std::vector<float> raw = Outputs(*c, ClassifierOutput::Scores);
    EXPECT_FLOAT_EQ(raw[0], -0.5f);
    EXPECT_FLOAT_EQ(raw[1], 0.5f);
    EXPECT_NEAR(raw[2], 0.0f, 1e-6f);

    // All zeros are left as they are.
    c->Scores = {0.0f, 0.0f, 0.0f};
    ASSERT_TRUE(c->Step());
    EXPECT_EQ(Outputs(*c, ClassifierOutput::Scores), (std::vector<float>{0.0f, 0.0f, 0.0f}));

    // Raw 0 to 1 mapped onto 0 to 10.
    c->AutoAlignmentOutput = false;
    c->MinOutputValue = 0.0f;
    c->MaxOutputValue = 1.0f;
    c->DesiredMinOutputValue = 0.0f;
    c->DesiredMaxOutputValue = 10.0f;
    c->Scores = {0.25f, 1.0f, 0.0f};
    ASSERT_TRUE(c->Step());
    EXPECT_EQ(Outputs(*c, ClassifierOutput::Scaled), (std::vector<float>{2.5f, 10.0f, 0.0f}));
}

// A step that cannot give a result fails and leaves the last one.
TEST(NACRClassifier, StepsThatCannotScoreFailAndKeepTheLastResult)
{
    auto c = Preset(2);
    c->Scores = {0.1f, 0.4f};
    ASSERT_TRUE(c->Step());
    const auto rate = c->QualityRate.Value();
    const auto scaled = Outputs(*c, ClassifierOutput::Scaled);

    c->Scores = {0.4f, 0.1f};
    c->Classifies = false;
    EXPECT_FALSE(c->Step());
    EXPECT_EQ(c->QualityRate.Value(), rate);
    EXPECT_EQ(Outputs(*c, ClassifierOutput::Scaled), scaled);

    // Equal limits, which would leave the scaling undefined, are refused with why.
    c->Classifies = true;
    const float max = c->MaxOutputValue.Value();
    c->MaxOutputValue = c->MinOutputValue.Value();
    EXPECT_EQ(c->MaxOutputValue.Value(), max);
    EXPECT_EQ(c->RefusalReason("MaxOutputValue"),
              "должно отличаться от «MinOutputValue» не меньше чем на 1e-06");
    c->MinOutputValue = max - 1e-7f;
    EXPECT_NE(c->MinOutputValue.Value(), max - 1e-7f);
    EXPECT_TRUE(c->Step());

    auto none = Preset(0);
    EXPECT_FALSE(none->Step());
    EXPECT_FALSE(none->Train(0));
}

// A score that is not finite compares false with every other, so it would win with the largest
// margin there is: the step fails and leaves the last result. The limits of the scores take no
// value that is not finite.
TEST(NACRClassifier, ScoresAndLimitsThatAreNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::vector<float> scores;
        float desiredMax;
    };
    const Case cases[] = {
        {"NaN first", {nan, 0.3f}, 0.5f},
        {"NaN last", {0.3f, nan}, 0.5f},
        {"inf", {inf, 0.3f}, 0.5f},
        {"-inf", {0.3f, -inf}, 0.5f},
        {"finite, scaled past the largest float", {3e38f, 0.0f}, 1e15f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto c = Preset(2);
        c->MinQualityRate = std::vector<float>{0.01f, 0.01f};
        c->Scores = {0.1f, 0.4f};
        ASSERT_TRUE(c->Step());
        ASSERT_TRUE(c->IsSuccessed.Value());
        const auto rate = c->QualityRate.Value();
        const auto scaled = Outputs(*c, ClassifierOutput::Scaled);
        c->DesiredMaxOutputValue = k.desiredMax;
        c->Scores = k.scores;
        EXPECT_FALSE(c->Step());
        EXPECT_EQ(c->QualityRate.Value(), rate);
        EXPECT_TRUE(c->IsSuccessed.Value());
        EXPECT_EQ(Outputs(*c, ClassifierOutput::Scaled), scaled);
        EXPECT_EQ(c->ScaledResult.Value(), scaled);
    }

    auto c = Preset(2);
    using Limit = NProperty<float, NACRClassifier> NACRClassifier::*;
    for (Limit limit : {&NACRClassifier::MinOutputValue, &NACRClassifier::MaxOutputValue,
                        &NACRClassifier::DesiredMinOutputValue,
                        &NACRClassifier::DesiredMaxOutputValue}) {
        const float old = ((*c).*limit).Value();
        for (float value : {nan, inf, -inf}) {
            (*c).*limit = value;
            EXPECT_EQ(((*c).*limit).Value(), old);
        }
    }
}

TEST(NACRClassifier, RateListSetters)
{
    auto fresh = std::make_unique<PresetClassifier>("C");
    // On a new object the maxima are still empty, so any minima pass.
    fresh->MinQualityRate = std::vector<float>{-0.05f, 200.0f};
    EXPECT_EQ(fresh->MinQualityRate.Value(), (std::vector<float>{-0.05f, 200.0f}));

    auto c = Preset(2);
    const std::vector<float> minima = c->MinQualityRate.Value();
    c->ModifiedFlag = false;
    for (const std::vector<float>& refused :
         {std::vector<float>{-0.05f, -0.05f}, std::vector<float>{0.45f, 0.1f},
          std::vector<float>{0.1f, 101.0f}}) {
        c->MinQualityRate = refused;
        EXPECT_EQ(c->MinQualityRate.Value(), minima);
    }
    EXPECT_FALSE(c->ModifiedFlag.Value());
    c->MinQualityRate = std::vector<float>{0.1f, 0.2f};
    EXPECT_EQ(c->MinQualityRate.Value(), (std::vector<float>{0.1f, 0.2f}));
    EXPECT_TRUE(c->ModifiedFlag.Value());
    c->MaxQualityRate = std::vector<float>{0.1f, 50.0f};
    EXPECT_EQ(c->MaxQualityRate.Value(), std::vector<float>(2, 0.45f));
    c->MaxQualityRate = std::vector<float>{50.0f, 60.0f};
    EXPECT_EQ(c->MaxQualityRate.Value(), (std::vector<float>{50.0f, 60.0f}));

    // Once prepared, the step reads one rate per class: other lengths are refused.
    c->MinQualityRate = std::vector<float>{0.1f};
    c->MaxQualityRate = std::vector<float>{50.0f, 60.0f, 70.0f};
    EXPECT_EQ(c->MinQualityRate.Value().size(), 2u);
    EXPECT_EQ(c->MaxQualityRate.Value().size(), 2u);

    // A new class count clears Ready; the next prepare fits the lists, new rates as the first.
    c->ResizeOutput(ClassifierOutput::Scores, 3);
    ASSERT_TRUE(c->Prepare());
    EXPECT_EQ(c->MinQualityRate.Value(), (std::vector<float>{0.1f, 0.2f, 0.1f}));
    EXPECT_EQ(c->MaxQualityRate.Value(), (std::vector<float>{50.0f, 60.0f, 50.0f}));
}

TEST(NACRClassifier, TrainingCountsClassZeroAndStopsBelowEpsilon)
{
    auto c = Preset(2);
    c->TrainMaxStepsNum = 3u;
    c->Errors = {0.5f, 0.2f, 0.1f};
    ASSERT_TRUE(c->Train(1));
    EXPECT_EQ(c->TrainSteps, 3u);
    EXPECT_FLOAT_EQ(c->TrainingError.Value(), 0.1f);
    EXPECT_EQ(c->NumTrainSamples.Value(), 0);

    c->TrainSteps = 0;
    c->Errors = {0.5f, 0.001f, 0.1f};
    ASSERT_TRUE(c->Train(0));
    EXPECT_EQ(c->TrainSteps, 2u);
    EXPECT_EQ(c->NumTrainSamples.Value(), 1);

    c->TrainMaxStepsNum = 0u;
    c->TrainSteps = 0;
    ASSERT_TRUE(c->Train(0));
    EXPECT_EQ(c->TrainSteps, 0u);
    EXPECT_EQ(c->NumTrainSamples.Value(), 2);

    EXPECT_FALSE(c->Train(2));
    EXPECT_EQ(c->NumTrainSamples.Value(), 2);

    // A count read from a file may stand at the top of its range: it stays there.
    c->NumTrainSamples.UncheckedValue() = std::numeric_limits<std::int32_t>::max();
    ASSERT_TRUE(c->Train(0));
    EXPECT_EQ(c->NumTrainSamples.Value(), std::numeric_limits<std::int32_t>::max());
    c->NumTrainSamples.UncheckedValue() = 2;

    // With automatic rates a training step classifies and raises the class's maximum.
    c->AutoQualityRate = true;
    ASSERT_TRUE(c->ResetTraining());
    EXPECT_EQ(c->MaxQualityRate.Value(), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(c->NumTrainSamples.Value(), 0);
    c->Scores = {0.1f, 0.4f};
    ASSERT_TRUE(c->Train(1));
    EXPECT_NEAR(c->MaxQualityRate.Value()[1], 0.3f, 1e-6f);
    EXPECT_EQ(c->MaxQualityRate.Value()[0], 0.0f);
}

}  // namespace
}  // namespace GLIMO::test
