#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/NADItem.h"
#include "models/control/NCRFile.h"
#include "utilities/UTypes.h"

namespace GLIMO {

// The base of the pattern classifiers. A derived class writes one raw score per class into
// output 0 (the class count N is that output's element count); the base stretches and scales
// them into output 1 and "ScaledResult", picks the winner and its margin ("QualityRate") and
// decides "IsSuccessed". It runs training class by class and reads and writes the classifier
// file: a common part here, then the derived class's block.
class NACRClassifier : public NADItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::NACRClassifier";

    explicit NACRClassifier(const std::string& name);
    ~NACRClassifier() override;

    bool AcceptsChild(const NAContainer* component) const override;
    // The rate lists are checked against each other, so a copy through their setters could
    // refuse the one that comes first; copies take them as they are.
    bool CopyParametersInto(NAContainer* target) const override;

    std::uint32_t GetNumClasses() const { return OutputSizeAt(0); }
    // A new class count is something to save.
    bool ResizeOutput(std::int32_t index, std::uint32_t size, bool keepReady = false) override;

    // Forgets what was learned; prepares first when needed. The result is the derived class's.
    virtual bool ResetTraining();
    // Trains on what the classifier reads now as class classIndex.
    virtual bool Train(std::uint32_t classIndex);
    // The classifier file. A load takes the whole file or nothing: a file that is damaged, holds
    // more than its layout or is no regular file is refused and leaves the classifier exactly as
    // it was; every field is held to what its property takes typed in. After a load the rate
    // lists hold one value per class again. A save leaves a file that already holds what it
    // would write as it is.
    virtual bool LoadFromFile(const std::string& fileName);
    virtual bool SaveToFile(const std::string& fileName);
    // The same forms in memory: what LoadFromFile reads and SaveToFile writes.
    bool LoadFromBytes(std::span<const unsigned char> bytes);
    // False, writing nothing, when the classifier is not prepared or its own reader would
    // refuse what it holds.
    bool SaveToBytes(std::vector<unsigned char>& bytes) const;

    // The vector a classifier that is handed its input classifies next; the others take none.
    virtual bool SetInputVector(const std::vector<float>& values);

    // ---- Setters (a refused value leaves the old one).
    static constexpr float MinOutputSpan = 1e-6f;
    bool SetMinOutputValue(float value);
    bool SetMaxOutputValue(float value);
    bool SetMinQualityRate(const std::vector<float>& value);
    bool SetMaxQualityRate(const std::vector<float>& value);
    bool SetTrainFileName(const std::string& value);

    // The defaults here are every classifier's; a kind's own OnClassifierDefaults changes some.
    NProperty<float, NACRClassifier> TrainEpsilon{
        "TrainEpsilon", this, NDomain::Positive(), 0.01f,
        "training on a class stops once a step's error is below it"};
    NProperty<std::uint32_t, NACRClassifier> TrainMaxStepsNum{
        "TrainMaxStepsNum", this, NDomain::Any(), 1u, "the most training steps of one training"};
    NProperty<float, NACRClassifier> MinInputValue{
        "MinInputValue", this, NDomain::Finite(), -0.5f,
        "lower end of the expected input values; the range scales the derived classes' thresholds"};
    NProperty<float, NACRClassifier> MaxInputValue{
        "MaxInputValue", this, NDomain::Finite(), 0.5f,
        "upper end of the expected input values; the range scales the derived classes' thresholds"};
    NProperty<float, NACRClassifier> MinOutputValue{
        "MinOutputValue", this, NDomain::Within(-1e15, 1e15), -0.5f,
        &NACRClassifier::SetMinOutputValue,
        "lower end of the raw scores, which stretching fills and scaling maps from"};
    NProperty<float, NACRClassifier> MaxOutputValue{
        "MaxOutputValue", this, NDomain::Within(-1e15, 1e15), 0.5f,
        &NACRClassifier::SetMaxOutputValue,
        "upper end of the raw scores, which stretching fills and scaling maps from"};
    NProperty<float, NACRClassifier> DesiredMinOutputValue{
        "DesiredMinOutputValue", this, NDomain::Within(-1e15, 1e15), -0.5f,
        "lower end of the range the raw scores are mapped into for output 1 and "
        "\"ScaledResult\""};
    NProperty<float, NACRClassifier> DesiredMaxOutputValue{
        "DesiredMaxOutputValue", this, NDomain::Within(-1e15, 1e15), 0.5f,
        "upper end of the range the raw scores are mapped into for output 1 and "
        "\"ScaledResult\""};
    NCProperty<std::vector<float>, NACRClassifier> MinQualityRate{
        "MinQualityRate", this, NDomain::Finite(), &NACRClassifier::SetMinQualityRate,
        "per class, the margin a result must exceed to count as a success (none counts while "
        "it is not positive), within 0 to 100 and below \"MaxQualityRate\"; a tenth of "
        "\"DesiredMinOutputValue\" when the defaults are set, unless the derived class sets "
        "its own"};
    NCProperty<std::vector<float>, NACRClassifier> MaxQualityRate{
        "MaxQualityRate", this, NDomain::Finite(), &NACRClassifier::SetMaxQualityRate,
        "per class, the largest margin seen in training while \"AutoQualityRate\" is on, "
        "within 0 to 100 and above \"MinQualityRate\"; nine tenths of "
        "\"DesiredMaxOutputValue\" when the defaults are set, unless the derived class sets "
        "its own"};
    NProperty<std::string, NACRClassifier> TrainFileName{
        "TrainFileName", this, NDomain::Any(), &NACRClassifier::SetTrainFileName,
        "a name kept with the classifier and written into its file, never opened"};
    NProperty<bool, NACRClassifier> AutoQualityRate{
        "AutoQualityRate", this, NDomain::Any(), false,
        "whether training also classifies and raises \"MaxQualityRate\""};
    NProperty<bool, NACRClassifier> AutoAlignmentOutput{
        "AutoAlignmentOutput", this, NDomain::Any(), false,
        "whether each step stretches the raw scores to fill \"MinOutputValue\" to "
        "\"MaxOutputValue\""};
    NProperty<float, NACRClassifier> TrainingError{"TrainingError", this, NDomain::Finite(),
                                                   "the error of the last training step"};
    // A count: below 0 it would be no count of presentations.
    NProperty<std::int32_t, NACRClassifier> NumTrainSamples{
        "NumTrainSamples", this, NDomain::AtLeast(0),
        "training presentations of class 0 since the last reset"};
    NProperty<Utilities::FloatIntPair, NACRClassifier> QualityRate{
        "QualityRate", this, NDomain::Finite(), "margin and winning class of the last step"};
    NCProperty<std::vector<float>, NACRClassifier> ScaledResult{
        "ScaledResult", this, NDomain::Finite(), nullptr, "the scaled scores of the last step"};
    NProperty<bool, NACRClassifier> IsSuccessed{
        "IsSuccessed", this, NDomain::Any(), "whether the last step's result counts as a success"};
    // Defaults are something to save, whichever of the values were new.
    NProperty<bool, NACRClassifier> ModifiedFlag{
        "ModifiedFlag", this, NDomain::Any(), true,
        "whether parameters or learned data changed since the last save or load; set when the "
        "defaults are set"};

protected:
    bool OnSetDefaults() final;
    bool OnPrepare() final;
    bool OnRestart() final;
    bool OnStep() final;

    virtual bool OnClassifierDefaults() = 0;
    virtual bool OnClassifierPrepare() { return true; }
    virtual bool OnClassifierRestart() { return true; }
    // Writes the N raw scores into output 0; false fails the step and changes nothing further.
    virtual bool OnClassify() = 0;
    // The derived block of the file, right after the common part. The reader reads and checks
    // the whole block, changing nothing, and returns what applies it (empty when it refuses the
    // block); it is called only once the whole file has been read. A writer returns false,
    // before writing anything, for a layout its reader would refuse. A classifier that learns
    // nothing keeps these: its block is empty.
    virtual std::function<void()> OnLoadData(NCRFileReader& reader);
    virtual bool OnSaveData(NCRFileWriter& writer) const;
    virtual bool OnResetTraining() { return true; }
    // One training step on the current input as the given class; the step's error. Learning
    // nothing leaves no error.
    virtual float OnTrainStep(std::uint32_t classIndex);
    // Whether the classifier reads enough to train on now (an input it needs is connected and
    // long enough).
    virtual bool CanTrain() const { return true; }
    // Whether the parameter is one the file holds, so that a change of it is something to save.
    virtual bool IsFileParameter(const Utilities::UIProperty& property) const;
    void OnParameterWritten(const Utilities::UIProperty& property) override;

    // Output 0 as floats when it holds N of them, else null.
    float* ScoreValues();
    const float* ScoreValues() const;
    // The defaults of "MinQualityRate" and "MaxQualityRate": one value per class each, through
    // the setters.
    void SetRateDefaults(float minRate, float maxRate);

    // A value that is not finite compares false with every other: no rule can score it.
    static bool AllFinite(std::span<const float> values);
    // The index of the first largest positive value and that value; -1 and 0 when none is
    // positive.
    static std::int32_t Peak(std::span<const float> values, float& value);

    // The most floats that one list of a classifier may hold (an input vector, a layer's
    // weights), as for the typed output sizes: larger ones come only from damaged files or
    // mistyped values.
    static constexpr std::uint64_t MaxListFloats = MaxTypedOutputBytes / 4u;
    // The most classes a file may give: both outputs hold one float per class.
    static constexpr std::uint32_t MaxClasses = static_cast<std::uint32_t>(MaxListFloats / 2u);

private:
    // While a file's values are applied one by one: the limits of the scores may pass each
    // other on the way, so only the pair the file leaves is judged (by the step).
    bool ApplyingFile = false;
    // Whether one limit of the scores keeps MinOutputSpan from the other, saying why not.
    bool KeepsOutputSpan(float value, float other, const char* otherName);
    bool RatesFit(const std::vector<float>& rates, const std::vector<float>& other, bool below,
                  const char* otherName);
    // Fields 1 to 16 of the file as read, before any is applied.
    struct CommonPart {
        float TrainEpsilon = 0.0f;
        std::uint32_t TrainMaxStepsNum = 0;
        float MinOutputValue = 0.0f;
        float MaxOutputValue = 0.0f;
        float MinInputValue = 0.0f;
        float MaxInputValue = 0.0f;
        std::vector<float> MinQualityRate;
        std::vector<float> MaxQualityRate;
        std::string TrainFileName;
        bool AutoQualityRate = false;
        bool AutoAlignmentOutput = false;
        std::int32_t NumTrainSamples = 0;
        bool Activity = false;
    };

    // The rate lists take the class count, new elements the value of element 0.
    void FitRateLists();
    static bool ReadCommonPart(NCRFileReader& reader, CommonPart& common);
    // Whether every field that a property takes is one that property takes typed in.
    bool CommonPartFits(const CommonPart& common) const;
    // Reads the whole file, then applies it; nothing is applied when any of it is refused.
    bool Load(NCRFileReader& reader);

    // The step's raw and scaled scores before they are taken.
    std::vector<float> StepRaw;
    std::vector<float> StepScaled;
};

}  // namespace GLIMO
