#include "models/control/NACRClassifier.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
        classifier->MinQualityRate.Value() = MinQualityRate.Value();
        classifier->MaxQualityRate.Value() = MaxQualityRate.Value();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Setters

bool NACRClassifier::SetTrainEpsilon(float value)
{
    return value > 0.0f;
}

bool NACRClassifier::SetTrainMaxStepsNum(std::uint32_t)
{
    ModifiedFlag = true;
    return true;
}

bool NACRClassifier::SetMinInputValue(float)
{
    ModifiedFlag = true;
    return true;
}

bool NACRClassifier::SetMaxInputValue(float)
{
    ModifiedFlag = true;
    return true;
}

bool NACRClassifier::SetMinOutputValue(float)
{
    ModifiedFlag = true;
    return true;
}

bool NACRClassifier::SetMaxOutputValue(float)
{
    ModifiedFlag = true;
    return true;
}

namespace {
// Each rate of the new list must lie within 0 to 100 and on its side of the other list's rate
// of the same class; elements past the other list are not examined.
bool RatesFit(const std::vector<float>& rates, const std::vector<float>& other, bool below)
{
    const std::size_t n = std::min(rates.size(), other.size());
    for (std::size_t i = 0; i < n; ++i) {
        const bool wrongSide = below ? !(rates[i] < other[i]) : !(rates[i] > other[i]);
        if (wrongSide || rates[i] < 0.0f || rates[i] > 100.0f)
            return false;
    }
    return true;
}
}  // namespace

bool NACRClassifier::SetMinQualityRate(const std::vector<float>& value)
{
    // Once prepared, the step reads one rate per class.
    if (IsReady() && value.size() != GetNumClasses())
        return false;
    if (!RatesFit(value, MaxQualityRate.Value(), true))
        return false;
    ModifiedFlag = true;
    return true;
}

bool NACRClassifier::SetMaxQualityRate(const std::vector<float>& value)
{
    if (IsReady() && value.size() != GetNumClasses())
        return false;
    if (!RatesFit(value, MinQualityRate.Value(), false))
        return false;
    ModifiedFlag = true;
    return true;
}

bool NACRClassifier::SetTrainFileName(const std::string& value)
{
    if (value.empty())
        return false;
    ModifiedFlag = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

bool NACRClassifier::OnSetDefaults()
{
    NumOutputs = ClassifierOutput::Count;
    ResizeOutput(ClassifierOutput::Scores, 10);
    TrainEpsilon = 0.01f;
    TrainMaxStepsNum = 1u;
    MinInputValue = -0.5f;
    MaxInputValue = 0.5f;
    MinOutputValue = -0.5f;
    MaxOutputValue = 0.5f;
    DesiredMinOutputValue = -0.5f;
    DesiredMaxOutputValue = 0.5f;
    const std::uint32_t n = GetNumClasses();
    MinQualityRate = std::vector<float>(n, DesiredMinOutputValue.Value() * 0.1f);
    MaxQualityRate = std::vector<float>(n, DesiredMaxOutputValue.Value() * 0.9f);
    AutoQualityRate = false;
    AutoAlignmentOutput = false;
    // Defaults are something to save, whichever of the values above were new.
    ModifiedFlag = true;
    return OnClassifierDefaults();
}

void NACRClassifier::FitRateLists()
{
    const std::uint32_t n = GetNumClasses();
    for (std::vector<float>* rates : {&MinQualityRate.Value(), &MaxQualityRate.Value()}) {
        const float first = rates->empty() ? 0.0f : rates->front();
        rates->resize(n, first);
    }
}

bool NACRClassifier::OnPrepare()
{
    const std::uint32_t n = GetNumClasses();
    ScaledResult.Value().resize(n, 0.0f);
    FitRateLists();
    if (OutputSizeAt(ClassifierOutput::Scaled) != n)
        ResizeOutput(ClassifierOutput::Scaled, n);
    return OnClassifierPrepare();
}

bool NACRClassifier::OnRestart()
{
    QualityRate.Value() = {0.0f, 0};
    IsSuccessed.Value() = false;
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

bool NACRClassifier::OnStep()
{
    // Without a class there is no winner, and equal raw limits leave the scaling undefined.
    if (GetNumClasses() == 0 || MaxOutputValue.Value() == MinOutputValue.Value())
        return false;
    if (!OnClassify())
        return false;
    const std::uint32_t n = GetNumClasses();
    float* raw = ScoreValues();
    NIOData* scaled = OutputAt(ClassifierOutput::Scaled);
    if (n == 0 || !raw || !scaled || scaled->ReadableFloats(scaled->GetSize()) < n)
        return false;

    const float minOut = MinOutputValue.Value();
    const float maxOut = MaxOutputValue.Value();
    if (AutoAlignmentOutput.Value()) {
        float hi = raw[0];
        float lo = raw[0];
        for (std::uint32_t k = 1; k < n; ++k) {
            if (raw[k] > hi)
                hi = raw[k];
            if (raw[k] < lo)
                lo = raw[k];
        }
        if (hi != 0.0f && std::fabs(hi - lo) > 0.0f) {
            for (std::uint32_t k = 0; k < n; ++k)
                raw[k] = minOut + (raw[k] - lo) * (maxOut - minOut) / (hi - lo);
        }
    }

    std::vector<float>& result = ScaledResult.Value();
    result.resize(n);
    const float desiredMin = DesiredMinOutputValue.Value();
    const float factor = (DesiredMaxOutputValue.Value() - desiredMin) / (maxOut - minOut);
    float* out = scaled->GetFloats();
    for (std::uint32_t k = 0; k < n; ++k) {
        result[k] = desiredMin + (raw[k] - minOut) * factor;
        out[k] = result[k];
    }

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
    QualityRate.Value() = {margin, static_cast<std::int32_t>(winner)};
    const std::vector<float>& minRate = MinQualityRate.Value();
    IsSuccessed.Value() =
        winner < minRate.size() && minRate[winner] < margin && minRate[winner] > 0.0f;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Training

bool NACRClassifier::ResetTraining()
{
    if (!IsReady() && !Prepare())
        return false;
    if (AutoQualityRate.Value())
        MaxQualityRate.Value().assign(GetNumClasses(), 0.0f);
    NumTrainSamples.Value() = 0;
    TrainingError.Value() = 0.0f;
    ModifiedFlag.Value() = true;
    return OnResetTraining();
}

bool NACRClassifier::Train(std::uint32_t classIndex)
{
    if (!Prepare())
        return false;
    if (classIndex >= GetNumClasses() || !CanTrain())
        return false;
    for (std::uint32_t i = 0; i < TrainMaxStepsNum.Value(); ++i) {
        TrainingError.Value() = OnTrainStep(classIndex);
        if (TrainingError.Value() < TrainEpsilon.Value())
            break;
    }
    // A count loaded from a file may already stand at the top of its range.
    if (classIndex == 0 && NumTrainSamples.Value() < std::numeric_limits<std::int32_t>::max())
        ++NumTrainSamples;
    if (AutoQualityRate.Value()) {
        Step();
        const auto [margin, winner] = QualityRate.Value();
        std::vector<float>& maxRate = MaxQualityRate.Value();
        if (classIndex < maxRate.size() && maxRate[classIndex] < margin &&
            winner == static_cast<std::int32_t>(classIndex))
            maxRate[classIndex] = margin;
    }
    ModifiedFlag.Value() = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The classifier file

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
    if (!ModifiedFlag.Value() && fileName == LastFileName)
        return true;
    std::vector<unsigned char> bytes;
    if (!SaveToBytes(bytes) || !WriteClassifierFile(fileName, bytes))
        return false;
    ModifiedFlag.Value() = false;
    LastFileName = fileName;
    return true;
}

bool NACRClassifier::ReadCommonPart(NCRFileReader& reader)
{
    // Each value is applied as soon as it is read, so a cut file keeps what came before the cut.
    float f = 0.0f;
    std::uint32_t u = 0;
    std::int32_t i = 0;
    bool b = false;
    if (!reader.Read(f))
        return false;
    TrainEpsilon = f;
    if (!reader.Read(u))
        return false;
    TrainMaxStepsNum = u;
    for (auto* property : {&MinOutputValue, &MaxOutputValue, &MinInputValue, &MaxInputValue}) {
        if (!reader.Read(f))
            return false;
        *property = f;
    }
    std::vector<float> rates;
    if (!reader.ReadFloatList(rates))
        return false;
    MinQualityRate.Value() = std::move(rates);
    rates = {};
    if (!reader.ReadFloatList(rates))
        return false;
    MaxQualityRate.Value() = std::move(rates);
    std::string text;
    if (!reader.ReadText(text))
        return false;
    TrainFileName = text;
    if (!reader.Read(b))
        return false;
    AutoQualityRate.Value() = b;
    if (!reader.Read(b))
        return false;
    AutoAlignmentOutput.Value() = b;
    if (!reader.Read(i))
        return false;
    NumTrainSamples.Value() = i;
    if (!reader.Read(b))
        return false;
    Activity = b;
    return true;
}

bool NACRClassifier::LoadFromBytes(std::span<const unsigned char> bytes)
{
    NCRFileReader reader(bytes);
    const bool loaded = ReadCommonPart(reader) && OnLoadData(reader);
    // Whatever the file held, no later step reads past the rate lists.
    FitRateLists();
    if (loaded)
        ModifiedFlag.Value() = false;
    return loaded;
}

bool NACRClassifier::LoadFromFile(const std::string& fileName)
{
    std::vector<unsigned char> bytes;
    if (!ReadClassifierFile(fileName, bytes))
        return false;
    if (!LoadFromBytes(bytes))
        return false;
    LastFileName = fileName;
    return true;
}

}  // namespace GLIMO
