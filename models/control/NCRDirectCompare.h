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

    bool SetMaxRecThreshold(float value);

    // Per class, the samples trained so far.
    const std::vector<std::vector<std::vector<float>>>& GetSamples() const { return Samples; }

    NProperty<float, NCRDirectCompare> MaxRecThreshold{"MaxRecThreshold", this,
                                                       &NCRDirectCompare::SetMaxRecThreshold};
    NProperty<float, NCRDirectCompare> MinRecThreshold{"MinRecThreshold", this, nullptr};
    NProperty<float, NCRDirectCompare> MiddleRecThreshold{"MiddleRecThreshold", this, nullptr};
    NProperty<float, NCRDirectCompare> AbsoluteRecThreshold{"AbsoluteRecThreshold", this,
                                                            nullptr};
    NProperty<float, NCRDirectCompare> ReliabilityDistance{"ReliabilityDistance", this, nullptr};
    NProperty<float, NCRDirectCompare> ReliabilityValue{"ReliabilityValue", this, nullptr};
    NProperty<std::int32_t, NCRDirectCompare> RecognitionType{"RecognitionType", this, nullptr};

protected:
    bool OnClassifierDefaults() override;
    bool OnClassifierPrepare() override;
    bool OnClassifierRestart() override;
    bool OnClassify() override;
    std::function<void()> OnLoadData(NCRFileReader& reader) override;
    bool OnSaveData(NCRFileWriter& writer) const override;
    bool OnResetTraining() override;
    float OnTrainStep(std::uint32_t classIndex) override;
    bool CanTrain() const override;
    bool IsFileParameter(const Utilities::UIProperty& property) const override;

private:
    // The values of input 0, or null when none is connected; count is how many it holds.
    const float* InputValues(std::uint32_t& count) const;

    std::vector<std::vector<std::vector<float>>> Samples;
    // The per-class results of the last rule.
    std::vector<float> Work;
};

}  // namespace GLIMO
