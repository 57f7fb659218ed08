#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "models/control/NACRClassifier.h"
#include "utilities/UTypes.h"

namespace GLIMO {

// Combines the current results of the classifiers its inputs read into one score per class
// ("FusionMode") and, unless "NumAttempts" is 1, accumulates its recent fused results
// ("AccumulateMode"). It learns nothing and its block of the classifier file is empty. Every
// classifier it reads must have its own class count.
class NCRFusion : public NACRClassifier {
public:
    static constexpr std::string_view TypeName = "GLIMO::NCRFusion";

    explicit NCRFusion(const std::string& name);
    ~NCRFusion() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;

    // The values of "FusionMode"; saved parameter trees hold the numbers. Any other value is
    // refused: no step could run with it.

    // The mean margin of the classifiers that won each class.
    static constexpr std::int32_t FuseWinnerMargins = 0;
    // Nothing is fused: output 0 keeps its values and nothing is accumulated.
    static constexpr std::int32_t FuseNothing = 1;
    static constexpr std::int32_t FuseMeanScore = 2;
    // One vote a classifier for the class it chose.
    static constexpr std::int32_t FuseWinnerVotes = 3;
    static constexpr std::int32_t FuseScoreSum = 4;
    // One vote a classifier for the class of its peak score.
    static constexpr std::int32_t FusePeakVotes = 5;
    // The sum of the peak scores, each in its own class.
    static constexpr std::int32_t FusePeakSum = 6;

    // The values of "AccumulateMode": how the stored results make output 0. Any other value
    // leaves it all 0.
    static constexpr std::int32_t AccumulateMean = 1;
    // The mean of the peaks that fell in each class.
    static constexpr std::int32_t AccumulateMeanPeak = 2;
    static constexpr std::int32_t AccumulatePeakVotes = 3;

    // Fused results with a non-zero element since the last restart, oldest first.
    const std::deque<std::vector<float>>& GetStoredResults() const { return Stored; }

    NProperty<std::int32_t, NCRFusion> FusionMode{
        "FusionMode", this, NDomain::Count(FuseWinnerMargins, FusePeakSum), FuseMeanScore,
        "how the classifiers' current results are merged into one score per class, 0 to 6"};
    NProperty<std::int32_t, NCRFusion> NumAttempts{
        "NumAttempts", this, NDomain::Any(), 10,
        "how many recent fused results are accumulated; 1 accumulates none, 0 or less keeps "
        "them all"};
    NProperty<std::int32_t, NCRFusion> AccumulateMode{
        "AccumulateMode", this, NDomain::Any(), AccumulatePeakVotes,
        "how the stored results make the output, 1 to 3; any other leaves it all 0"};
    NStateProperty<std::vector<Utilities::Real>, NCRFusion> PreResultsWeigths{
        "PreResultsWeigths", this, nullptr, "kept, but no operation reads or writes it"};

protected:
    bool OnClassifierDefaults() override;
    bool OnClassifierRestart() override;
    bool OnClassify() override;

private:
    // The classifiers the inputs read, in input order, and of them the active ones; gives the
    // first active one whose scores cannot be merged into this one's, null when there is none.
    const NACRClassifier* ReadClassifiers(std::size_t& listed,
                                          std::vector<const NACRClassifier*>& active) const;
    // One score per class from the active classifiers, by "FusionMode".
    std::vector<float> Fuse(const std::vector<const NACRClassifier*>& active) const;
    // Keeps the fused result in out when it has a non-zero element, then combines the stored
    // results into out by "AccumulateMode".
    void Accumulate(float* out);

    std::deque<std::vector<float>> Stored;
};

}  // namespace GLIMO
