#include "models/control/NCRFusion.h"

#include <algorithm>

#include "models/control/NCRNames.h"

namespace GLIMO {

NCRFusion::NCRFusion(const std::string& name) : NACRClassifier(name) {}

NCRFusion::~NCRFusion() = default;

std::unique_ptr<NAContainer> NCRFusion::CreateSame(const std::string& name) const
{
    return std::make_unique<NCRFusion>(name);
}

bool NCRFusion::SetInputVector(const std::vector<float>&)
{
    return true;
}

bool NCRFusion::OnClassifierDefaults()
{
    ResizeOutput(ClassifierOutput::Scores, 2);
    NAConnector::NumInputs = 100u;
    const std::uint32_t n = GetNumClasses();
    MinQualityRate = std::vector<float>(n, 0.0f);
    MaxQualityRate = std::vector<float>(n, 100.0f);
    AutoQualityRate = true;
    MaxInputValue = 100.0f;
    MinInputValue = 0.0f;
    MinOutputValue = 0.0f;
    MaxOutputValue = 100.0f;
    FusionMode = 2;
    NumAttempts = 10;
    AccumulateMode = 3;
    return true;
}

bool NCRFusion::OnClassifierPrepare()
{
    return true;
}

bool NCRFusion::OnClassifierRestart()
{
    Stored.clear();
    return true;
}

float NCRFusion::OnTrainStep(std::uint32_t)
{
    return 0.0f;
}

bool NCRFusion::OnResetTraining()
{
    return true;
}

bool NCRFusion::OnSaveData(NCRFileWriter&) const
{
    return true;
}

std::function<void()> NCRFusion::OnLoadData(NCRFileReader&)
{
    return [] {};
}

namespace {

// The first largest positive element; -1 when none is positive.
std::int32_t Peak(const float* v, std::uint32_t n, float& value)
{
    std::int32_t peak = -1;
    value = 0.0f;
    for (std::uint32_t c = 0; c < n; ++c) {
        if (v[c] > value) {
            value = v[c];
            peak = static_cast<std::int32_t>(c);
        }
    }
    return peak;
}

}  // namespace

bool NCRFusion::OnClassify()
{
    const std::int32_t mode = FusionMode.Value();
    if (mode < 0 || mode > 6)
        return false;
    const std::uint32_t m = GetNumClasses();
    float* out = ScoreValues();
    if (!out)
        return false;

    std::size_t listed = 0;
    std::vector<const NACRClassifier*> active;
    for (std::uint32_t i = 0; i < InputCount; ++i) {
        const auto* classifier = dynamic_cast<const NACRClassifier*>(Inputs[i].Item);
        if (!classifier)
            continue;
        ++listed;
        if (!classifier->Activity.Value())
            continue;
        // Scores of another class count cannot be merged into this one's.
        const NIOData* scores = classifier->OutputAt(ClassifierOutput::Scores);
        if (classifier->GetNumClasses() != m || !scores ||
            scores->ReadableFloats(scores->GetSize()) < m)
            return false;
        active.push_back(classifier);
    }
    auto scoresOf = [](const NACRClassifier* k) {
        return k->OutputAt(ClassifierOutput::Scores)->GetFloats();
    };

    if (listed > 0 && mode != 1) {
        std::vector<float> f(m, 0.0f);
        std::vector<std::uint32_t> votes(m, 0u);
        float peakValue = 0.0f;
        for (const NACRClassifier* k : active) {
            const auto [margin, winner] = k->QualityRate.Value();
            const bool won = winner >= 0 && static_cast<std::uint32_t>(winner) < m;
            const float* o = scoresOf(k);
            switch (mode) {
            case 0:
                if (won) {
                    votes[static_cast<std::uint32_t>(winner)] += 1;
                    f[static_cast<std::uint32_t>(winner)] += margin;
                }
                break;
            case 2:
            case 4:
                for (std::uint32_t c = 0; c < m; ++c)
                    f[c] += o[c];
                break;
            case 3:
                if (won)
                    f[static_cast<std::uint32_t>(winner)] += 1.0f;
                break;
            case 5:
            case 6: {
                const std::int32_t peak = Peak(o, m, peakValue);
                if (peak >= 0)
                    f[static_cast<std::uint32_t>(peak)] += mode == 5 ? 1.0f : peakValue;
                break;
            }
            default:
                break;
            }
        }
        if (mode == 0) {
            for (std::uint32_t c = 0; c < m; ++c) {
                if (votes[c])
                    f[c] /= static_cast<float>(votes[c]);
            }
        } else if (mode == 2 && !active.empty()) {
            for (std::uint32_t c = 0; c < m; ++c)
                f[c] /= static_cast<float>(active.size());
        }
        std::copy(f.begin(), f.end(), out);
    }

    const std::int32_t attempts = NumAttempts.Value();
    if (attempts == 1)
        return true;
    if (std::any_of(out, out + m, [](float v) { return v != 0.0f; })) {
        Stored.emplace_back(out, out + m);
        // A count of 0 or below never drops a result.
        if (attempts != 0 && Stored.size() > static_cast<std::uint32_t>(attempts))
            Stored.pop_front();
    }
    std::fill(out, out + m, 0.0f);
    const auto stored = static_cast<float>(Stored.size());
    switch (AccumulateMode.Value()) {
    case 1:
        for (const auto& result : Stored) {
            for (std::uint32_t c = 0; c < m && c < result.size(); ++c)
                out[c] += result[c];
        }
        if (!Stored.empty()) {
            for (std::uint32_t c = 0; c < m; ++c)
                out[c] /= stored;
        }
        break;
    case 2:
    case 3: {
        std::vector<std::uint32_t> wins(m, 0u);
        for (const auto& result : Stored) {
            float value = 0.0f;
            const std::int32_t peak =
                Peak(result.data(), std::min<std::uint32_t>(m, static_cast<std::uint32_t>(result.size())), value);
            if (peak < 0)
                continue;
            out[peak] += AccumulateMode.Value() == 2 ? value : 1.0f;
            wins[static_cast<std::uint32_t>(peak)] += 1;
        }
        if (AccumulateMode.Value() == 2) {
            for (std::uint32_t c = 0; c < m; ++c) {
                if (wins[c])
                    out[c] /= static_cast<float>(wins[c]);
            }
        }
        break;
    }
    default:
        break;
    }
    return true;
}

}  // namespace GLIMO
