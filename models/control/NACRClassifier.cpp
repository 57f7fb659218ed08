#include "models/control/NACRClassifier.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "kernel/NFlagScope.h"
#include "models/control/NCRNames.h"

namespace GLIMO {

NACRClassifier::NACRClassifier(const std::string& name) : NADItem(name)
{
    // Output 0 holds the raw scores, output 1 the scaled ones; their sizes follow the class count.
    RequireOutputs(std::vector<std::uint32_t>(ClassifierOutput::Count, 0u));
}

NACRClassifier::~NACRClassifier() = default;

bool NACRClassifier::AcceptsChild(const NAContainer*) const
{
    return false;
}

bool NACRClassifier::CopyParametersInto(NAContainer* target) const
{
    if (!NADItem::CopyParametersInto(target))
        return false;
    if (auto* classifier = dynamic_cast<NACRClassifier*>(target)) {
        // As the source holds them, lengths included: its own direct resizes made them so.
        classifier->MinQualityRate.UncheckedValue() = MinQualityRate.Value();
        classifier->MaxQualityRate.UncheckedValue() = MaxQualityRate.Value();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Setters

// Every accepted change of a value the file holds marks the classifier modified, in
// OnParameterWritten; the setters only check.

// The limits of the scores (their domain keeps them finite, which every score needs):
// limits closer than MinOutputSpan would scale the scores past the floats (equal ones leave the
// scaling undefined) and fail every step.
bool NACRClassifier::KeepsOutputSpan(float value, float other, const char* otherName)
{
    if (std::fabs(value - other) < MinOutputSpan && !IsTakingDefaults() && !ApplyingFile) {
        ExplainRefusal(std::string("должно отличаться от «") + otherName +
                       "» не меньше чем на 1e-06");
        return false;
    }
    return true;
}

bool NACRClassifier::SetMinOutputValue(float value)
{
    return KeepsOutputSpan(value, MaxOutputValue.Value(), "MaxOutputValue");
}

bool NACRClassifier::SetMaxOutputValue(float value)
{
    return KeepsOutputSpan(value, MinOutputValue.Value(), "MinOutputValue");
}

// Each rate of the new list must lie within 0 to 100 and on its side of the other list's rate
// of the same class; elements past the other list are not examined. Once prepared, the step
// reads one rate per class.
bool NACRClassifier::RatesFit(const std::vector<float>& rates, const std::vector<float>& other,
                              bool below, const char* otherName)
{
    if (IsReady() && rates.size() != GetNumClasses()) {
        ExplainRefusal("должно быть по одному значению на класс: " + std::to_string(GetNumClasses()));
        return false;
    }
    const std::size_t n = std::min(rates.size(), other.size());
    for (std::size_t i = 0; i < n; ++i) {
        const bool wrongSide = below ? !(rates[i] < other[i]) : !(rates[i] > other[i]);
        if (wrongSide || rates[i] < 0.0f || rates[i] > 100.0f) {
            ExplainRefusal("значение " + std::to_string(i) + " должно быть от 0 до 100 и " +
                           (below ? "меньше" : "больше") + " значения «" + otherName + "» того же класса: " +
                           ReasonNumber(other[i]));
            return false;
        }
    }
    return true;
}

bool NACRClassifier::SetMinQualityRate(const std::vector<float>& value)
{
    return RatesFit(value, MaxQualityRate.Value(), true, "MaxQualityRate");
}

bool NACRClassifier::SetMaxQualityRate(const std::vector<float>& value)
{
    return RatesFit(value, MinQualityRate.Value(), false, "MinQualityRate");
}

bool NACRClassifier::SetTrainFileName(const std::string& value)
{
    if (value.empty())
        ExplainRefusal("имя файла не может быть пустым");
    return !value.empty();
}

bool NACRClassifier::IsFileParameter(const Utilities::UIProperty& property) const
{
    for (const Utilities::UIProperty* held :
         std::initializer_list<const Utilities::UIProperty*>{
             &TrainEpsilon, &TrainMaxStepsNum, &MinOutputValue, &MaxOutputValue, &MinInputValue,
             &MaxInputValue, &MinQualityRate, &MaxQualityRate, &TrainFileName, &AutoQualityRate,
             &AutoAlignmentOutput, &NumTrainSamples, &Activity}) {
        if (held == &property)
            return true;
    }
    return false;
}

void NACRClassifier::OnParameterWritten(const Utilities::UIProperty& property)
{
    NADItem::OnParameterWritten(property);
    if (IsFileParameter(property))
        ModifiedFlag = true;
}

bool NACRClassifier::ResizeOutput(std::int32_t index, std::uint32_t size, bool keepReady)
{
    const bool newCount = index == ClassifierOutput::Scores && size != OutputSizeAt(index);
    if (!NADItem::ResizeOutput(index, size, keepReady))
        return false;
    if (newCount)
        ModifiedFlag = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

bool NACRClassifier::OnSetDefaults()
{
    NumOutputs = ClassifierOutput::Count;
    ResizeOutput(ClassifierOutput::Scores, 10);
    // The parameters took their declared defaults; the rate lists follow from two of them.
    SetRateDefaults(DesiredMinOutputValue.Value() * 0.1f, DesiredMaxOutputValue.Value() * 0.9f);
    return OnClassifierDefaults();
}

void NACRClassifier::FitRateLists()
{
    const std::uint32_t n = GetNumClasses();
    for (std::vector<float>* rates :
         {&MinQualityRate.UncheckedValue(), &MaxQualityRate.UncheckedValue()}) {
        const float first = rates->empty() ? 0.0f : rates->front();
        rates->resize(n, first);
    }
}

bool NACRClassifier::OnPrepare()
{
    const std::uint32_t n = GetNumClasses();
    ScaledResult.UncheckedValue().resize(n, 0.0f);
    FitRateLists();
    if (OutputSizeAt(ClassifierOutput::Scaled) != n)
        ResizeOutput(ClassifierOutput::Scaled, n);
    return OnClassifierPrepare();
}

bool NACRClassifier::OnRestart()
{
    QualityRate = Utilities::FloatIntPair{0.0f, 0};
    IsSuccessed = false;
    return OnClassifierRestart();
}

float* NACRClassifier::ScoreValues()
{
    NIOData* scores = OutputAt(ClassifierOutput::Scores);
    if (!scores || scores->ReadableFloats(scores->GetSize()) < GetNumClasses())
        return nullptr;
    return scores->GetFloats();
}

const float* NACRClassifier::ScoreValues() const
{
    return const_cast<NACRClassifier*>(this)->ScoreValues();
}

bool NACRClassifier::AllFinite(std::span<const float> values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

std::int32_t NACRClassifier::Peak(std::span<const float> values, float& value)
{
    std::int32_t peak = -1;
    value = 0.0f;
    for (std::size_t c = 0; c < values.size(); ++c) {
        if (values[c] > value) {
            value = values[c];
            peak = static_cast<std::int32_t>(c);
        }
    }
    return peak;
}

void NACRClassifier::SetRateDefaults(float minRate, float maxRate)
{
    const std::uint32_t n = GetNumClasses();
    MinQualityRate = std::vector<float>(n, minRate);
    MaxQualityRate = std::vector<float>(n, maxRate);
}

bool NACRClassifier::OnStep()
{
    // Without a class there is no winner, and equal raw limits leave the scaling undefined.
    if (GetNumClasses() == 0)
        return FailStep("нет ни одного класса");
    if (std::fabs(MaxOutputValue.Value() - MinOutputValue.Value()) < MinOutputSpan)
        return FailStep("«MaxOutputValue» и «MinOutputValue» ближе друг к другу, чем на 1e-06");
    if (!OnClassify())
        return false;
    const std::uint32_t n = GetNumClasses();
    float* raw = ScoreValues();
    NIOData* scaled = OutputAt(ClassifierOutput::Scaled);
    if (n == 0 || !raw || !scaled || scaled->ReadableFloats(scaled->GetSize()) < n)
        return false;

    const float minOut = MinOutputValue.Value();
    const float maxOut = MaxOutputValue.Value();
    std::vector<float>& aligned = StepRaw;
    aligned.assign(raw, raw + n);
    if (AutoAlignmentOutput.Value()) {
        float hi = aligned[0];
        float lo = aligned[0];
        for (std::uint32_t k = 1; k < n; ++k) {
            if (aligned[k] > hi)
                hi = aligned[k];
            if (aligned[k] < lo)
                lo = aligned[k];
        }
        if (hi != 0.0f && std::fabs(hi - lo) > 0.0f) {
            for (float& x : aligned)
                x = minOut + (x - lo) * (maxOut - minOut) / (hi - lo);
        }
    }
    std::vector<float>& result = StepScaled;
    result.resize(n);
    const float desiredMin = DesiredMinOutputValue.Value();
    const float factor = (DesiredMaxOutputValue.Value() - desiredMin) / (maxOut - minOut);
    for (std::uint32_t k = 0; k < n; ++k)
        result[k] = desiredMin + (aligned[k] - minOut) * factor;
    // A score that is not finite compares false with every other, so it would win with the
    // largest margin there is: such a step fails instead.
    if (!AllFinite(aligned) || !AllFinite(result))
        return false;

    std::copy(aligned.begin(), aligned.end(), raw);
    std::copy(result.begin(), result.end(), scaled->GetFloats());
    ScaledResult.UncheckedValue() = result;

    std::uint32_t winner = 0;
    for (std::uint32_t k = 1; k < n; ++k) {
        if (result[k] > result[winner])
            winner = k;
    }
    float margin = 100.0f;
    for (std::uint32_t l = 0; l < n; ++l) {
        if (l != winner && result[winner] - result[l] < margin)
            margin = result[winner] - result[l];
    }
    QualityRate.UncheckedValue() = {margin, static_cast<std::int32_t>(winner)};
    const std::vector<float>& minRate = MinQualityRate.Value();
    IsSuccessed = winner < minRate.size() && minRate[winner] < margin && minRate[winner] > 0.0f;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Training

bool NACRClassifier::SetInputVector(const std::vector<float>&)
{
    return true;
}

float NACRClassifier::OnTrainStep(std::uint32_t)
{
    return 0.0f;
}

bool NACRClassifier::ResetTraining()
{
    if (!IsReady() && !Prepare())
        return false;
    if (AutoQualityRate.Value())
        MaxQualityRate.UncheckedValue().assign(GetNumClasses(), 0.0f);
    NumTrainSamples = 0;
    TrainingError = 0.0f;
    ModifiedFlag = true;
    return OnResetTraining();
}

bool NACRClassifier::Train(std::uint32_t classIndex)
{
    if (!Prepare())
        return false;
    if (classIndex >= GetNumClasses() || !CanTrain())
        return false;
    for (std::uint32_t i = 0; i < TrainMaxStepsNum.Value(); ++i) {
        const float error = OnTrainStep(classIndex);
        TrainingError = error;
        if (error < TrainEpsilon.Value())
            break;
    }
    // A count loaded from a file may already stand at the top of its range.
    if (classIndex == 0 && NumTrainSamples.Value() < std::numeric_limits<std::int32_t>::max())
        ++NumTrainSamples.UncheckedValue();
    if (AutoQualityRate.Value()) {
        Step();
        const auto [margin, winner] = QualityRate.Value();
        std::vector<float>& maxRate = MaxQualityRate.UncheckedValue();
        if (classIndex < maxRate.size() && maxRate[classIndex] < margin &&
            winner == static_cast<std::int32_t>(classIndex))
            maxRate[classIndex] = margin;
    }
    ModifiedFlag = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The classifier file

bool NACRClassifier::OnSaveData(NCRFileWriter&) const
{
    return true;
}

std::function<void()> NACRClassifier::OnLoadData(NCRFileReader&)
{
    return [] {};
}

bool NACRClassifier::SaveToBytes(std::vector<unsigned char>& bytes) const
{
    if (!IsReady())
        return false;
    NCRFileWriter writer;
    writer.Write(TrainEpsilon.Value());
    writer.Write(TrainMaxStepsNum.Value());
    writer.Write(MinOutputValue.Value());
    writer.Write(MaxOutputValue.Value());
    writer.Write(MinInputValue.Value());
    writer.Write(MaxInputValue.Value());
    writer.WriteFloatList(MinQualityRate.Value());
    writer.WriteFloatList(MaxQualityRate.Value());
    writer.WriteText(TrainFileName.Value());
    writer.Write(AutoQualityRate.Value());
    writer.Write(AutoAlignmentOutput.Value());
    writer.Write(NumTrainSamples.Value());
    writer.Write(Activity.Value());
    if (!OnSaveData(writer) || !writer.IsSound())
        return false;
    bytes = writer.GetBytes();
    return true;
}

bool NACRClassifier::SaveToFile(const std::string& fileName)
{
    std::vector<unsigned char> bytes;
    if (!SaveToBytes(bytes))
        return false;
    // Another classifier may have written the name since: only a file that already holds these
    // bytes is left as it is.
    const bool holds = ReadClassifierFile(
        fileName, [&bytes](NCRFileReader& reader) { return reader.HoldsExactly(bytes); });
    if (!holds && !WriteClassifierFile(fileName, bytes))
        return false;
    ModifiedFlag = false;
    return true;
}

bool NACRClassifier::ReadCommonPart(NCRFileReader& reader, CommonPart& common)
{
    return reader.Read(common.TrainEpsilon) && reader.Read(common.TrainMaxStepsNum) &&
           reader.Read(common.MinOutputValue) && reader.Read(common.MaxOutputValue) &&
           reader.Read(common.MinInputValue) && reader.Read(common.MaxInputValue) &&
           reader.ReadFloatList(common.MinQualityRate) &&
           reader.ReadFloatList(common.MaxQualityRate) && reader.ReadText(common.TrainFileName) &&
           reader.Read(common.AutoQualityRate) && reader.Read(common.AutoAlignmentOutput) &&
           reader.Read(common.NumTrainSamples) && reader.Read(common.Activity);
}

bool NACRClassifier::CommonPartFits(const CommonPart& common) const
{
    // The rate lists are taken as they stand and fitted to the class count, and an empty name
    // is the one a classifier has before it is given one.
    return TrainEpsilon.Accepts(common.TrainEpsilon) &&
           TrainMaxStepsNum.Accepts(common.TrainMaxStepsNum) &&
           MinOutputValue.Accepts(common.MinOutputValue) &&
           MaxOutputValue.Accepts(common.MaxOutputValue) &&
           std::fabs(common.MaxOutputValue - common.MinOutputValue) >= MinOutputSpan &&
           MinInputValue.Accepts(common.MinInputValue) &&
           MaxInputValue.Accepts(common.MaxInputValue) &&
           NumTrainSamples.Accepts(common.NumTrainSamples) &&
           (common.TrainFileName.empty() || TrainFileName.Accepts(common.TrainFileName));
}

bool NACRClassifier::Load(NCRFileReader& reader)
{
    NFlagScope applying(ApplyingFile);
    // Nothing is allocated that the file's bytes do not hold.
    CommonPart common;
    if (!ReadCommonPart(reader, common))
        return false;
    if (!CommonPartFits(common))
        return false;
    const std::function<void()> applyBlock = OnLoadData(reader);
    // A file of this class ends with its block.
    if (!applyBlock || reader.Remaining() != 0)
        return false;

    // Through the setters, each of which has taken its value above.
    TrainEpsilon = common.TrainEpsilon;
    TrainMaxStepsNum = common.TrainMaxStepsNum;
    MinOutputValue = common.MinOutputValue;
    MaxOutputValue = common.MaxOutputValue;
    MinInputValue = common.MinInputValue;
    MaxInputValue = common.MaxInputValue;
    // Checked with the file as a whole above, where each was judged against the others.
    MinQualityRate.UncheckedValue() = std::move(common.MinQualityRate);
    MaxQualityRate.UncheckedValue() = std::move(common.MaxQualityRate);
    TrainFileName = common.TrainFileName;
    AutoQualityRate = common.AutoQualityRate;
    AutoAlignmentOutput = common.AutoAlignmentOutput;
    NumTrainSamples.UncheckedValue() = common.NumTrainSamples;
    applyBlock();
    // Last: a new activity restarts the classifier, which the block may have prepared anew.
    Activity = common.Activity;
    FitRateLists();
    ModifiedFlag = false;
    return true;
}

bool NACRClassifier::LoadFromBytes(std::span<const unsigned char> bytes)
{
    NCRFileReader reader(bytes);
    return Load(reader);
}

bool NACRClassifier::LoadFromFile(const std::string& fileName)
{
    return ReadClassifierFile(fileName, [this](NCRFileReader& reader) { return Load(reader); });
}

}  // namespace GLIMO
