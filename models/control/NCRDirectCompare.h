#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "models/control/NACRClassifier.h"

namespace GLIMO {

// Scores classes straight from the S values of input 0, value k belonging to class k mod N, by
// the rule "RecognitionType" selects. Training keeps each presented input as a sample of its
// class; the rules do not use the samples, but nothing is scored before the first presentation
// of class 0.
class NCRDirectCompare : public NACRClassifier {
public:
    static constexpr std::string_view TypeName = "GLIMO::NCRDirectCompare";

    explicit NCRDirectCompare(const std::string& name);
    ~NCRDirectCompare() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;

    // The values of "RecognitionType"; stored files hold the numbers. Any other value scores
    // nothing: output 0 keeps its values. "Of the range" is of "MaxInputValue" -
    // "MinInputValue", "of the largest" of the largest value read.

    // Each class's largest value.
    static constexpr std::int32_t ClassMaximum = 0;
    // Per class, what its values exceed "MaxRecThreshold" of the largest by.
    static constexpr std::int32_t SumAboveLargest = 1;
    // The same above "MaxRecThreshold" of the range.
    static constexpr std::int32_t SumAboveRange = 2;
    // Per class, how many of its values lie above "MaxRecThreshold" of the range.
    static constexpr std::int32_t CountAboveRange = 3;
    // By the largest value: one winner above "AbsoluteRecThreshold" of the range, else the
    // first of the rules above "MaxRecThreshold", "MiddleRecThreshold" and "MinRecThreshold"
    // that it passes, normalised.
    static constexpr std::int32_t Cascade = 4;
    // The mean of the normalised maximum and of the sums above the thresholds it passes.
    static constexpr std::int32_t MeanOfPasses = 5;
    // Each class's five largest values summed, all 0 unless the best is clear and large.
    static constexpr std::int32_t FiveBest = 6;
    // The class maximum under another number.
    static constexpr std::int32_t ClassMaximumAlias = 10;

    // Per class, the samples trained so far.
    const std::vector<std::vector<std::vector<float>>>& GetSamples() const { return Samples; }

    NProperty<float, NCRDirectCompare> MaxRecThreshold{
        "MaxRecThreshold", this, NDomain::Finite(), 0.975f,
        "fraction of the input range or of the largest value that the rules count values above"};
    NProperty<float, NCRDirectCompare> MinRecThreshold{
        "MinRecThreshold", this, NDomain::Finite(), 0.9f,
        "fraction of the input range that the largest value must reach for rules 1 to 5 to "
        "score; also the threshold of the last passes of rules 4 and 5"};
    NProperty<float, NCRDirectCompare> MiddleRecThreshold{
        "MiddleRecThreshold", this, NDomain::Finite(), 0.95f,
        "fraction of the input range or of the largest value for the middle passes of rules 4 "
        "and 5"};
    NProperty<float, NCRDirectCompare> AbsoluteRecThreshold{
        "AbsoluteRecThreshold", this, NDomain::Finite(), 0.988f,
        "fraction of the input range above which rule 4 gives one class alone the win"};
    NProperty<float, NCRDirectCompare> ReliabilityDistance{
        "ReliabilityDistance", this, NDomain::Finite(), 0.03f,
        "the least lead of the best class over the runner-up that rule 6 scores"};
    NProperty<float, NCRDirectCompare> ReliabilityValue{
        "ReliabilityValue", this, NDomain::Finite(), 4.2f,
        "the least best score, a sum of five values, that rule 6 scores"};
    NProperty<std::int32_t, NCRDirectCompare> RecognitionType{
        "RecognitionType", this, NDomain::Any(), FiveBest,
        "the scoring rule, 0 to 6 or 10; any other scores nothing"};

protected:
    bool OnClassifierDefaults() override;
    bool OnClassifierPrepare() override;
    bool OnClassify() override;
    std::function<void()> OnLoadData(NCRFileReader& reader) override;
    bool OnSaveData(NCRFileWriter& writer) const override;
    bool OnResetTraining() override;
    float OnTrainStep(std::uint32_t classIndex) override;
    bool CanTrain() const override;
    bool IsFileParameter(const Utilities::UIProperty& property) const override;

private:
    // What the rules read: the values of input 0 (null when none is connected), how many it
    // holds, the smallest and largest of them, and the input range.
    struct Reading {
        const float* X = nullptr;
        std::uint32_t Count = 0;
        float Lo = 0.0f;
        float Hi = 0.0f;
        float Range = 0.0f;
    };

    // The values of input 0, or null when none is connected; count is how many it holds.
    const float* InputValues(std::uint32_t& count) const;
    Reading Read() const;

    // One function a rule, writing output 0 through out; Work is theirs to use.
    void ScoreClassMaximum(const Reading& in, float* out);
    void ScoreSumAboveLargest(const Reading& in, float* out);
    void ScoreSumAboveRange(const Reading& in, float* out);
    void ScoreCountAboveRange(const Reading& in, float* out);
    void ScoreCascade(const Reading& in, float* out);
    void ScoreMeanOfPasses(const Reading& in, float* out);
    void ScoreFiveBest(const Reading& in, float* out);

    std::vector<std::vector<std::vector<float>>> Samples;
    // The per-class results of the last rule.
    std::vector<float> Work;
};

}  // namespace GLIMO
