#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "models/control/NACRClassifier.h"

namespace GLIMO {

// Learns sample vectors per class and scores the vector a caller hands over with
// SetInputVector by its distance to them ("RecognitionType"): to the nearest sample, to the
// class mean, or to the mean over the elements that best set the class apart, optionally
// weighted. Training the last class rebuilds the class statistics and the element ranking.
class NCRDistance : public NACRClassifier {
public:
    static constexpr std::string_view TypeName = "GLIMO::NCRDistance";

    explicit NCRDistance(const std::string& name);
    ~NCRDistance() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    // Copies carry this classifier's input count, which the parameter table does not hold.
    bool CopyParametersInto(NAContainer* target) const override;

    // The values of "RecognitionType"; stored files hold the numbers. Any other value scores
    // nothing: output 0 keeps its values. Distances are Euclidean and score as their negatives.

    // Each class's largest element of the input vector, element i belonging to class i mod N.
    static constexpr std::int32_t ClassMaximum = 0;
    // The distance to the class's nearest sample.
    static constexpr std::int32_t NearestSample = 1;
    // The distance to the class mean.
    static constexpr std::int32_t ClassMean = 2;
    // The distance to the class mean over the elements that best set the class apart, the
    // dispersed ones left out.
    static constexpr std::int32_t SeparatingElements = 3;
    // The same, each element's term weighted by how well it sets the class apart.
    static constexpr std::int32_t WeightedSeparatingElements = 4;
    // The default, which names no rule either.
    static constexpr std::int32_t NoRule = 5;

    // The first "NumInputs" values become the input vector; a shorter vector leaves the tail.
    bool SetInputVector(const std::vector<float>& values) override;

    // Clears Ready; more values than a list may hold are refused.
    bool SetNumInputs(std::uint32_t value);

    const std::vector<float>& GetInputVector() const { return InputVector; }
    const std::vector<std::vector<std::vector<float>>>& GetTrainingStore() const { return Store; }
    const std::vector<std::vector<float>>& GetMeans() const { return Means; }
    const std::vector<std::vector<float>>& GetVariances() const { return Variances; }
    const std::vector<std::int32_t>& GetDispersed() const { return Dispersed; }
    const std::vector<std::vector<float>>& GetSeparations() const { return Separations; }
    const std::vector<std::vector<float>>& GetRanking() const { return Ranking; }
    const std::vector<std::vector<float>>& GetWeights() const { return Weights; }

    // The name is the connector's input count in the parameter table, so this one stays out
    // of it: the parameter tree does not show it.
    Utilities::UProperty<std::uint32_t, NCRDistance> NumInputs{this, &NCRDistance::SetNumInputs};
    NProperty<std::int32_t, NCRDistance> DispersionCroppingFlag{
        "DispersionCroppingFlag", this, NDomain::Any(), 1, "kept, but no operation reads it"};
    NProperty<float, NCRDistance> MaxDispersionValue{
        "MaxDispersionValue", this, NDomain::Finite(), 50.0f,
        "coefficient of variation above which an element counts as dispersed in a class"};
    NCProperty<std::vector<std::uint32_t>, NCRDistance> NumMaxElements{
        "NumMaxElements", this, NDomain::Any(), nullptr,
        "one count per class, sized to the classes by the ranking; no operation reads it"};
    NProperty<float, NCRDistance> MinElementsDistance{
        "MinElementsDistance", this, NDomain::Finite(), 1000.0f,
        "kept, but no operation reads it"};
    NProperty<float, NCRDistance> MaxRecThreshold{"MaxRecThreshold", this, NDomain::Finite(),
                                                  0.98f, "kept, but no operation reads it"};
    NProperty<float, NCRDistance> MinRecThreshold{"MinRecThreshold", this, NDomain::Finite(),
                                                  0.7f, "kept, but no operation reads it"};
    NProperty<std::int32_t, NCRDistance> RecognitionType{
        "RecognitionType", this, NDomain::Any(), NoRule,
        "the scoring rule, 0 to 4; any other (the default 5 among them) scores nothing"};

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
    void RebuildStatistics();
    void RebuildRanking();

    // One function a rule, writing output 0 through out; scored marks the classes that had
    // data to compare with.
    void ScoreClassMaximum(float* out);
    void ScoreNearestSample(float* out, std::vector<bool>& scored) const;
    void ScoreClassMean(float* out, std::vector<bool>& scored) const;
    void ScoreSeparatingElements(bool weighted, float* out, std::vector<bool>& scored) const;
    // Classes without data to compare with score below the lowest that has some: a tie would
    // give the first of them the win over a class whose sample matches exactly.
    void ScoreUnscoredLast(const std::vector<bool>& scored, float* out) const;

    std::vector<float> InputVector;
    std::vector<std::vector<std::vector<float>>> Store;
    // The store as it stood at the last rebuild: the nearest-sample rule reads it.
    std::vector<std::vector<std::vector<float>>> RecognitionCopy;
    std::vector<std::vector<float>> Means;
    std::vector<std::vector<float>> Variances;
    std::vector<std::int32_t> Dispersed;
    std::vector<std::vector<float>> Separations;
    // Element indices, held as floats, by decreasing separation.
    std::vector<std::vector<float>> Ranking;
    std::vector<std::vector<float>> Weights;
    std::vector<float> Work;
};

}  // namespace GLIMO
