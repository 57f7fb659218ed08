#include "models/control/NCRDirectCompare.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "models/control/NCRNames.h"

namespace GLIMO {

NCRDirectCompare::NCRDirectCompare(const std::string& name) : NACRClassifier(name) {}

NCRDirectCompare::~NCRDirectCompare() = default;

std::unique_ptr<NAContainer> NCRDirectCompare::CreateSame(const std::string& name) const
{
    return std::make_unique<NCRDirectCompare>(name);
}

bool NCRDirectCompare::SetMaxRecThreshold(float)
{
    return true;
}

bool NCRDirectCompare::IsFileParameter(const Utilities::UIProperty& property) const
{
    return &property == &RecognitionType || &property == &MaxRecThreshold ||
           &property == &MinRecThreshold || &property == &MiddleRecThreshold ||
           &property == &AbsoluteRecThreshold || NACRClassifier::IsFileParameter(property);
}

bool NCRDirectCompare::OnClassifierDefaults()
{
    ResizeOutput(ClassifierOutput::Scores, 2);
    if (!Prepare())
        return false;
    const std::uint32_t n = GetNumClasses();
    MinQualityRate = std::vector<float>(n, 10.0f);
    MaxQualityRate = std::vector<float>(n, 90.0f);
    AutoQualityRate = false;
    AutoAlignmentOutput = false;
    RecognitionType = 6;
    AbsoluteRecThreshold = 0.988f;
    MaxRecThreshold = 0.975f;
    MiddleRecThreshold = 0.95f;
    MinRecThreshold = 0.9f;
    MaxInputValue = 1.0f;
    MinInputValue = 0.0f;
    MinOutputValue = 0.0f;
    MaxOutputValue = 1.0f;
    ReliabilityDistance = 0.03f;
    ReliabilityValue = 4.2f;
    return true;
}

bool NCRDirectCompare::OnClassifierPrepare()
{
    // Training may come before any training reset: every class has its list.
    Samples.resize(GetNumClasses());
    return true;
}

bool NCRDirectCompare::OnClassifierRestart()
{
    return true;
}

const float* NCRDirectCompare::InputValues(std::uint32_t& count) const
{
    const NIOData* input = InputDataAt(0);
    count = input ? input->ReadableFloats(InputSizeAt(0)) : 0u;
    return count ? input->GetFloats() : nullptr;
}

namespace {
bool AllFinite(const float* x, std::uint32_t count)
{
    return std::all_of(x, x + count, [](float v) { return std::isfinite(v); });
}
}  // namespace

bool NCRDirectCompare::CanTrain() const
{
    // A value that is not finite is no sample of any class.
    std::uint32_t s = 0;
    const float* x = InputValues(s);
    return InputDataAt(0) != nullptr && AllFinite(x, s);
}

float NCRDirectCompare::OnTrainStep(std::uint32_t classIndex)
{
    if (Samples.size() < GetNumClasses())
        Samples.resize(GetNumClasses());
    std::uint32_t s = 0;
    const float* x = InputValues(s);
    Samples[classIndex].emplace_back(x, x + s);
    return 0.0f;
}

bool NCRDirectCompare::OnResetTraining()
{
    Samples.assign(GetNumClasses(), {});
    return true;
}

namespace {

// r[c] := x[c] for every class, then the larger of each later value of the class.
void PerClassMaximum(const float* x, std::uint32_t s, std::vector<float>& r)
{
    const auto n = static_cast<std::uint32_t>(r.size());
    for (std::uint32_t c = 0; c < n; ++c)
        r[c] = x[c];
    for (std::uint32_t k = n; k < s; ++k) {
        if (x[k] > r[k % n])
            r[k % n] = x[k];
    }
}

// Each result divided by the largest positive one; all 0 when none is positive.
std::vector<float> Normalised(const std::vector<float>& r)
{
    float best = 0.0f;
    for (float v : r) {
        if (v > best)
            best = v;
    }
    std::vector<float> result(r.size(), 0.0f);
    if (best != 0.0f) {
        for (std::size_t c = 0; c < r.size(); ++c)
            result[c] = r[c] / best;
    }
    return result;
}

// r[k mod N] gains what each value above t gives.
void AddAbove(const float* x, std::uint32_t s, float t, std::vector<float>& r,
              const std::function<float(float)>& gain)
{
    const auto n = static_cast<std::uint32_t>(r.size());
    for (std::uint32_t k = 0; k < s; ++k) {
        if (x[k] > t)
            r[k % n] += gain(x[k]);
    }
}

}  // namespace

bool NCRDirectCompare::OnClassify()
{
    if (NumTrainSamples.Value() <= 0)
        return true;
    const std::uint32_t n = GetNumClasses();
    float* out = ScoreValues();
    std::uint32_t s = 0;
    const float* x = InputValues(s);
    const std::int32_t type = RecognitionType.Value();
    // The rules that start from the first value of every class need one per class. A value
    // that is not finite compares false with every other: no rule can score it.
    const bool readsClasses = type == 0 || type == 10 || type == 4 || type == 5;
    if (!out || n == 0 || s == 0 || (readsClasses && s < n) || !AllFinite(x, s))
        return false;
    Work.resize(n, 0.0f);
    std::vector<float>& r = Work;
    auto put = [&](const std::vector<float>& v) { std::copy(v.begin(), v.end(), out); };

    const float range = MaxInputValue.Value() - MinInputValue.Value();
    const float minRec = MinRecThreshold.Value();
    const float maxRec = MaxRecThreshold.Value();
    const float middleRec = MiddleRecThreshold.Value();
    float lo = x[0];
    float hi = x[0];
    for (std::uint32_t k = 1; k < s; ++k) {
        lo = std::min(lo, x[k]);
        hi = std::max(hi, x[k]);
    }
    auto minus = [](float t) { return [t](float v) { return v - t; }; };
    auto one = [](float) { return 1.0f; };

    if (type == 0 || type == 10) {
        PerClassMaximum(x, s, r);
        put(r);
        return true;
    }
    if (type >= 1 && type <= 5) {
        std::fill(r.begin(), r.end(), 0.0f);
        if (minRec * range > hi) {
            put(r);
            return true;
        }
    }
    switch (type) {
    case 1: {
        const float t = maxRec * hi;
        AddAbove(x, s, t, r, minus(t));
        put(r);
        break;
    }
    case 2: {
        const float t = maxRec * range;
        AddAbove(x, s, t, r, minus(t));
        put(r);
        break;
    }
    case 3:
        AddAbove(x, s, maxRec * range, r, one);
        put(r);
        break;
    case 4:
        if (hi > AbsoluteRecThreshold.Value() * range) {
            PerClassMaximum(x, s, r);
            std::uint32_t winner = n;
            float best = 0.0f;
            for (std::uint32_t c = 0; c < n; ++c) {
                if (r[c] > best) {
                    best = r[c];
                    winner = c;
                }
            }
            for (std::uint32_t c = 0; c < n; ++c)
                out[c] = c == winner ? MaxOutputValue.Value() : 0.0f;
        } else if (hi > maxRec * range) {
            AddAbove(x, s, maxRec * range, r, one);
            put(Normalised(r));
        } else if (hi > middleRec * range) {
            const float t = middleRec * range;
            AddAbove(x, s, t, r, minus(t));
            put(Normalised(r));
        } else {
            AddAbove(x, s, minRec, r, minus(minRec));
            put(Normalised(r));
        }
        break;
    case 5: {
        PerClassMaximum(x, s, r);
        std::vector<float> sum = Normalised(r);
        float passes = 1.0f;
        auto add = [&](const std::vector<float>& v) {
            for (std::uint32_t c = 0; c < n; ++c)
                sum[c] += v[c];
        };
        auto fromFirstValues = [&] {
            for (std::uint32_t c = 0; c < n; ++c)
                r[c] = x[c];
        };
        if (maxRec * range < hi) {
            fromFirstValues();
            AddAbove(x, s, maxRec * range, r, one);
            add(Normalised(r));
            passes += 1.0f;
        }
        if (middleRec * range < hi) {
            fromFirstValues();
            const float t = middleRec * hi;
            AddAbove(x, s, t, r, minus(t));
            add(Normalised(r));
            passes += 1.0f;
        }
        fromFirstValues();
        AddAbove(x, s, minRec * hi, r, minus(lo));
        passes += 1.0f;
        add(Normalised(r));
        for (std::uint32_t c = 0; c < n; ++c)
            out[c] = sum[c] / passes;
        break;
    }
    case 6: {
        std::vector<std::vector<float>> values(n);
        for (std::uint32_t k = 0; k < s; ++k)
            values[k % n].push_back(x[k]);
        for (std::uint32_t c = 0; c < n; ++c) {
            std::vector<float>& v = values[c];
            std::sort(v.begin(), v.end());
            float total = 0.0f;
            const std::size_t first = v.size() > 5 ? v.size() - 5 : 0;
            for (std::size_t i = first; i < v.size(); ++i)
                total += v[i];
            out[c] = total;
        }
        // The best score and the best of the other classes, both at least 0.
        std::uint32_t bestClass = n;
        float best = 0.0f;
        for (std::uint32_t c = 0; c < n; ++c) {
            if (out[c] > best) {
                best = out[c];
                bestClass = c;
            }
        }
        float runnerUp = 0.0f;
        for (std::uint32_t c = 0; c < n; ++c) {
            if (c != bestClass && out[c] > runnerUp)
                runnerUp = out[c];
        }
        if (best - runnerUp < ReliabilityDistance.Value() || best < ReliabilityValue.Value())
            std::fill(out, out + n, 0.0f);
        r.assign(out, out + n);
        break;
    }
    default:
        // No rule: output 0 keeps its values.
        break;
    }
    return true;
}

bool NCRDirectCompare::OnSaveData(NCRFileWriter& writer) const
{
    // The reader refuses fewer than two classes, a classifier without input and a sample store
    // of another class count.
    const std::uint32_t n = GetNumClasses();
    const std::uint32_t inputSize = InputDataAt(0) ? InputSizeAt(0) : 0u;
    if (n < 2 || inputSize == 0 || Samples.size() != n)
        return false;
    writer.Write(n);
    writer.Write(inputSize);
    writer.Write(NumTrainSamples.Value());
    writer.Write(RecognitionType.Value());
    writer.Write(MaxRecThreshold.Value());
    writer.Write(MinRecThreshold.Value());
    writer.Write(MiddleRecThreshold.Value());
    writer.Write(AbsoluteRecThreshold.Value());
    writer.WriteSampleLists(Samples);
    return true;
}

std::function<void()> NCRDirectCompare::OnLoadData(NCRFileReader& reader)
{
    std::uint32_t n = 0;
    std::uint32_t inputSize = 0;
    if (!reader.Read(n) || !reader.Read(inputSize) || n < 2 || n > MaxClasses || inputSize == 0)
        return {};
    // Six fields and one sample count per class follow: a larger class count is damage.
    if (std::uint64_t{n} * 4u + 28u > reader.Remaining())
        return {};
    std::int32_t presentations = 0;
    std::int32_t type = 0;
    std::array<float, 4> thresholds{};
    if (!reader.Read(presentations) || !reader.Read(type))
        return {};
    for (float& threshold : thresholds) {
        if (!reader.Read(threshold))
            return {};
    }
    std::uint32_t k = 0;
    std::vector<std::vector<std::vector<float>>> samples;
    if (!reader.Read(k) || k != n || !reader.ReadSampleLists(k, 0, samples))
        return {};
    return [this, n, presentations, type, thresholds, samples = std::move(samples)]() mutable {
        ResizeOutput(ClassifierOutput::Scores, n);
        Prepare();
        NumTrainSamples = presentations;
        RecognitionType = type;
        MaxRecThreshold = thresholds[0];
        MinRecThreshold = thresholds[1];
        MiddleRecThreshold = thresholds[2];
        AbsoluteRecThreshold = thresholds[3];
        Samples = std::move(samples);
    };
}

}  // namespace GLIMO
