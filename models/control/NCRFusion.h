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

    virtual bool SetInputVector(const std::vector<float>& values);

    // Fused results with a non-zero element since the last restart, oldest first.
    const std::deque<std::vector<float>>& GetStoredResults() const { return Stored; }

    NProperty<std::int32_t, NCRFusion> FusionMode{"FusionMode", this, nullptr};
    NProperty<std::int32_t, NCRFusion> NumAttempts{"NumAttempts", this, nullptr};
    NProperty<std::int32_t, NCRFusion> AccumulateMode{"AccumulateMode", this, nullptr};
    NStateProperty<std::vector<Utilities::Real>, NCRFusion> PreResultsWeigths{
        "PreResultsWeigths", this, nullptr};

protected:
    bool OnClassifierDefaults() override;
    bool OnClassifierPrepare() override;
    bool OnClassifierRestart() override;
    bool OnClassify() override;
    std::function<void()> OnLoadData(NCRFileReader& reader) override;
    bool OnSaveData(NCRFileWriter& writer) const override;
    bool OnResetTraining() override;
    float OnTrainStep(std::uint32_t classIndex) override;

private:
    std::deque<std::vector<float>> Stored;
};

}  // namespace GLIMO
