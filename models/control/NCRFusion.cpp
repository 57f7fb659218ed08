/*
 * Merges the scores of the connected classifiers into one score per class and combines the result
 * with earlier ones. OnClassify checks the mode and the output, lets ReadClassifiers collect the
 * active classifiers, and copies what Fuse returns to the output. Accumulate then works in place:
 * it takes the output as the newest result and overwrites it with a combination of the results in
 * Stored. Fuse reads raw score pointers unchecked, so it depends on ReadClassifiers having
 * accepted every classifier it is given.
 */
#include "models/control/NCRFusion.h"

#include <algorithm>
#include <string>

#include "models/control/NCRNames.h"

namespace GLIMO {

NCRFusion::NCRFusion(const std::string& name) : NACRClassifier(name) {}

NCRFusion::~NCRFusion() = default;

std::unique_ptr<NAContainer> NCRFusion::CreateSame(const std::string& name) const
{
    return std::make_unique<NCRFusion>(name);
}

bool NCRFusion::OnClassifierDefaults()
{
    ResizeOutput(ClassifierOutput::Scores, 2);
    NAConnector::NumInputs = 100u;
    SetRateDefaults(0.0f, 100.0f);
    AutoQualityRate = true;
    MaxInputValue = 100.0f;
    MinInputValue = 0.0f;
    MinOutputValue = 0.0f;
    MaxOutputValue = 100.0f;
    return true;
}

bool NCRFusion::OnClassifierRestart()
{
    // Results from before the restart must not count towards the next accumulated output.
    Stored.clear();
    return true;
}

const NACRClassifier* NCRFusion::ReadClassifiers(std::size_t& listed,
                                                 std::vector<const NACRClassifier*>& active) const
{
    const std::uint32_t m = GetNumClasses();
    listed = 0;
    for (std::uint32_t i = 0; i < InputCount; ++i) {
        // Inputs that read something other than a classifier, or nothing, are skipped and not
        // counted in listed.
        const auto* classifier = dynamic_cast<const NACRClassifier*>(Inputs[i].Item);
        if (!classifier)
            continue;
        ++listed;
        if (!classifier->Activity.Value())
            continue;
        // Scores of another class count cannot be merged into this one's.
        const NIOData* scores = classifier->OutputAt(ClassifierOutput::Scores);
        // Inactive classifiers were passed over already, so a differing class count there does not
        // matter. Fuse reads m floats from each accepted one, hence the test of the readable
        // length. An early return leaves listed and active incomplete.
        if (classifier->GetNumClasses() != m || !scores ||
            scores->ReadableFloats(scores->GetSize()) < m)
            return classifier;
        active.push_back(classifier);
    }
    return nullptr;
}

std::vector<float> NCRFusion::Fuse(const std::vector<const NACRClassifier*>& active) const
{
    const std::int32_t mode = FusionMode.Value();
    const std::uint32_t m = GetNumClasses();
    std::vector<float> f(m, 0.0f);
    std::vector<std::uint32_t> votes(m, 0u);
    float peakValue = 0.0f;
    for (const NACRClassifier* k : active) {
        const auto [margin, winner] = k->QualityRate.Value();
        // The winner is used as an index into f and votes, so a negative or too large one is
        // ignored.
        const bool won = winner >= 0 && static_cast<std::uint32_t>(winner) < m;
        const float* o = k->OutputAt(ClassifierOutput::Scores)->GetFloats();
        switch (mode) {
        case FuseWinnerMargins:
            // Winners 0, 0 and 1 with margins 20, 40 and 10 give votes {2, 1} and sums {60, 10},
            // which the division after the loop turns into {30, 10}.
            if (won) {
                votes[static_cast<std::uint32_t>(winner)] += 1;
                f[static_cast<std::uint32_t>(winner)] += margin;
            }
            break;
        case FuseMeanScore:
        case FuseScoreSum:
            for (std::uint32_t c = 0; c < m; ++c)
                f[c] += o[c];
            break;
        case FuseWinnerVotes:
            if (won)
                f[static_cast<std::uint32_t>(winner)] += 1.0f;
            break;
        case FusePeakVotes:
        case FusePeakSum: {
            const std::int32_t peak = Peak({o, m}, peakValue);
            if (peak >= 0)
                f[static_cast<std::uint32_t>(peak)] += mode == FusePeakVotes ? 1.0f : peakValue;
            break;
        }
        default:
            break;
        }
    }
    if (mode == FuseWinnerMargins) {
        for (std::uint32_t c = 0; c < m; ++c) {
            // A class nobody won keeps its 0 instead of being divided by zero.
            if (votes[c])
                f[c] /= static_cast<float>(votes[c]);
        }
    } else if (mode == FuseMeanScore && !active.empty()) {
        for (std::uint32_t c = 0; c < m; ++c)
            f[c] /= static_cast<float>(active.size());
    }
    return f;
}

void NCRFusion::Accumulate(float* out)
{
    const std::uint32_t m = GetNumClasses();
    const std::int32_t attempts = NumAttempts.Value();
    // An all-zero result is not stored, yet the output is still rebuilt from the older ones. With
    // 10 attempts throughout, the eleventh stored result pushes out the first.
    if (std::any_of(out, out + m, [](float v) { return v != 0.0f; })) {
        Stored.emplace_back(out, out + m);
        // A count of 0 or below never drops a result.
        if (attempts != 0 && Stored.size() > static_cast<std::uint32_t>(attempts))
            Stored.pop_front();
    }
    // The newest result is already copied into Stored if it counts; the sums below need to start
    // from 0.
    std::fill(out, out + m, 0.0f);
    const std::int32_t mode = AccumulateMode.Value();
    switch (mode) {
    case AccumulateMean:
        for (const auto& result : Stored) {
            // A stored result keeps the class count it was made with, so a shorter one adds
            // nothing to the classes it lacks.
            for (std::uint32_t c = 0; c < m && c < result.size(); ++c)
                out[c] += result[c];
        }
        if (!Stored.empty()) {
            for (std::uint32_t c = 0; c < m; ++c)
                out[c] /= static_cast<float>(Stored.size());
        }
        break;
    case AccumulateMeanPeak:
    case AccumulatePeakVotes: {
        std::vector<std::uint32_t> wins(m, 0u);
        for (const auto& result : Stored) {
            float value = 0.0f;
            const std::int32_t peak =
                Peak({result.data(), std::min<std::size_t>(m, result.size())}, value);
            if (peak < 0)
                continue;
            // Stored peaks of 80 and 60 in class 1 and 50 in class 0 give {50, 70} as mean peaks,
            // after the division below, and {1, 2} as votes.
            out[peak] += mode == AccumulateMeanPeak ? value : 1.0f;
            wins[static_cast<std::uint32_t>(peak)] += 1;
        }
        if (mode == AccumulateMeanPeak) {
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
}

bool NCRFusion::OnClassify()
{
    const std::int32_t mode = FusionMode.Value();
    // Refused before the output is touched, so a bad mode leaves the previous scores in place.
    if (mode < FuseWinnerMargins || mode > FusePeakSum)
        return FailStep("«FusionMode» " + std::to_string(mode) + " не из 0–6");
    float* out = ScoreValues();
    if (!out)
        return FailStep("нет выхода оценок");
    std::size_t listed = 0;
    std::vector<const NACRClassifier*> active;
    if (const NACRClassifier* other = ReadClassifiers(listed, active))
        return FailStep("у классификатора «" + other->PathName(nullptr) + "» классов " +
                        std::to_string(other->GetNumClasses()) + ", а у этого " +
                        std::to_string(GetNumClasses()));
    // listed includes inactive classifiers: when all of them are inactive, Fuse gets an empty list
    // and the output becomes 0, while with no classifier connected this step leaves it alone.
    if (listed > 0 && mode != FuseNothing) {
        const std::vector<float> fused = Fuse(active);
        std::copy(fused.begin(), fused.end(), out);
    }
    if (NumAttempts.Value() != 1)
        Accumulate(out);
    return true;
}

}  // namespace GLIMO
