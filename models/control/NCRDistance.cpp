/*
 * Classifies an input vector by how near it lies to stored sample vectors of each class, or by its
 * own largest elements. A training step appends the input vector to its class's list; the step for
 * the last class then derives means, variances, dispersed elements, the per-class element ranking
 * and weights, and a snapshot of the samples. Classification reads those derived tables and the
 * snapshot rather than the growing store, so samples added in the middle of a round do not count
 * yet. The input vector has to be set to the current input count before either step. Files carry
 * the samples but not the tables, which loading rebuilds.
 */
#include "models/control/NCRDistance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>

#include "models/control/NCRNames.h"

namespace GLIMO {

NCRDistance::NCRDistance(const std::string& name) : NACRClassifier(name) {}

NCRDistance::~NCRDistance() = default;

std::unique_ptr<NAContainer> NCRDistance::CreateSame(const std::string& name) const
{
    return std::make_unique<NCRDistance>(name);
}

// A target of another type still counts as success and gets what the base class copies. For a
// matching target the assignment runs through SetNumInputs, so it also clears the target's Ready
// and marks it modified.
bool NCRDistance::CopyParametersInto(NAContainer* target) const
{
    if (!NACRClassifier::CopyParametersInto(target))
        return false;
    if (auto* distance = dynamic_cast<NCRDistance*>(target))
        distance->NumInputs = NumInputs.Value();
    return true;
}

// Refusal comes before any state changes. An input count of 0 is accepted here, but CanTrain and
// OnSaveData both reject it. The input vector keeps its old length until the next SetInputVector.
bool NCRDistance::SetNumInputs(std::uint32_t value)
{
    if (value > MaxListFloats)
        return false;
    SetReady(false);
    // The file holds it, but the parameter table does not: nothing else learns of the change.
    ModifiedFlag = true;
    return true;
}

bool NCRDistance::IsFileParameter(const Utilities::UIProperty& property) const
{
    // The property is recognised by its address, not its name. RecognitionType counts as a file
    // parameter because OnSaveData writes it and OnLoadData restores it.
    return &property == &RecognitionType || NACRClassifier::IsFileParameter(property);
}

bool NCRDistance::SetInputVector(const std::vector<float>& values)
{
    // This is where a changed input count takes effect on the vector: growth is filled with zeros,
    // shrinking cuts the tail. With a count of 4 and 1, 2, 3, 4 held, passing 9, 8 gives 9, 8, 3,
    // 4; values beyond the count are ignored.
    InputVector.resize(NumInputs.Value(), 0.0f);
    const std::size_t n = std::min(InputVector.size(), values.size());
    std::copy_n(values.begin(), n, InputVector.begin());
    return true;
}

bool NCRDistance::OnClassifierDefaults()
{
    ResizeOutput(ClassifierOutput::Scores, 2);
    NumInputs = 100u;
    SetRateDefaults(10.0f, 90.0f);
    // Its own parameters take their declared defaults; these change the common ones.
    AutoQualityRate = true;
    MinInputValue = 0.0f;
    MinOutputValue = 0.0f;
    MaxOutputValue = 0.001f;
    return true;
}

bool NCRDistance::OnClassifierPrepare()
{
    // Training may come before any training reset: every class has its list.
    Store.resize(GetNumClasses());
    // Resizing keeps the samples of the classes that remain and gives added classes empty lists,
    // which score as having no data.
    RecognitionCopy.resize(GetNumClasses());
    return true;
}

bool NCRDistance::CanTrain() const
{
    // Every sample of the store has the input count's length, and none holds a value that is
    // not finite: one such value would keep its class from ever being nearest.
    return NumInputs.Value() > 0 && InputVector.size() == NumInputs.Value() &&
           AllFinite(InputVector);
}

// Classes are expected in rounds that end with the last one. With three classes, steps for 0 and 1
// just append, and the step for 2 makes all three samples visible to scoring. The return value is
// a constant 0, not a measured error.
float NCRDistance::OnTrainStep(std::uint32_t classIndex)
{
    const std::uint32_t n = GetNumClasses();
    if (Store.size() < n)
        Store.resize(n);
    Store[classIndex].push_back(InputVector);
    if (classIndex + 1 == n) {
        // The ranking compares the class means, so the statistics must be rebuilt first.
        RebuildStatistics();
        RebuildRanking();
    }
    return 0.0f;
}

bool NCRDistance::OnResetTraining()
{
    Store.assign(GetNumClasses(), {});
    RecognitionCopy.assign(GetNumClasses(), {});
    return true;
}

// Recomputes everything from the whole store, so the cost grows with all samples kept, not with
// those added since the last round.
void NCRDistance::RebuildStatistics()
{
    const std::size_t classes = Store.size();
    Means.assign(classes, {});
    Variances.assign(classes, {});
    Dispersed.clear();
    for (std::size_t c = 0; c < classes; ++c) {
        const auto& samples = Store[c];
        // A class without samples has no statistics.
        if (samples.empty())
            continue;
        // The shortest sample sets the length, so the element loops below never read past the end
        // of one.
        std::size_t length = samples.front().size();
        for (const auto& s : samples)
            length = std::min(length, s.size());
        const auto count = static_cast<float>(samples.size());
        std::vector<float>& mean = Means[c];
        std::vector<float>& variance = Variances[c];
        mean.assign(length, 0.0f);
        variance.assign(length, 0.0f);
        for (std::size_t e = 0; e < length; ++e) {
            float sum = 0.0f;
            for (const auto& s : samples)
                sum += s[e];
            mean[e] = sum / count;
            float squares = 0.0f;
            for (const auto& s : samples)
                squares += (mean[e] - s[e]) * (mean[e] - s[e]);
            // Dividing by the count, not by one less, makes a single sample give variance 0
            // instead of a division by zero.
            variance[e] = squares / count;
        }
    }
    for (std::size_t c = 0; c < classes; ++c) {
        for (std::size_t e = 0; e < Means[c].size(); ++e) {
            const float magnitude = std::fabs(Means[c][e]);
            // The standard deviation as a percentage of the mean. Samples 1 and 3 give mean 2,
            // variance 1 and a variation of 50, which the strict comparison with the default limit
            // of 50 still lets pass; 0 and 4 give 100 and count as dispersed. A mean near zero
            // cannot serve as divisor, so it gets a huge fixed variation.
            const float variation =
                magnitude > 0.00001f ? 100.0f * std::sqrt(Variances[c][e]) / magnitude : 1000000.0f;
            // An element dispersed in several classes is listed once for each;
            // ScoreSeparatingElements turns the list into flags, so repeats do no harm.
            if (MaxDispersionValue.Value() < variation)
                Dispersed.push_back(static_cast<std::int32_t>(e));
        }
    }
    // From here on the nearest-sample rule sees every sample stored so far.
    RecognitionCopy = Store;
}

namespace {
// The element count of the classes that have means; 0 when none has.
std::size_t MeanLength(const std::vector<std::vector<float>>& means)
{
    for (const std::vector<float>& mean : means) {
        if (!mean.empty())
            return mean.size();
    }
    return 0;
}
}  // namespace

// For each class, measures per element how far its mean lies from the closest mean of any other
// class, then orders and weights the elements by that distance. Needs the means of
// RebuildStatistics.
void NCRDistance::RebuildRanking()
{
    // Any class with samples is ranked, whether or not the first has some.
    const std::size_t elements = MeanLength(Means);
    if (elements == 0)
        return;
    const std::size_t classes = Means.size();
    NumMaxElements.UncheckedValue().resize(classes, 0u);
    Separations.assign(classes, {});
    Ranking.assign(classes, {});
    Weights.assign(classes, {});
    // Classes whose means are shorter (without samples) take no part.
    auto full = [&](std::size_t c) { return Means[c].size() >= elements; };
    for (std::size_t c = 0; c < classes; ++c) {
        if (!full(c))
            continue;
        std::vector<float>& sep = Separations[c];
        // A large start value for the minimum. It remains when no other class has means; all
        // separations are then equal, and every weight becomes 1.
        sep.assign(elements, 1000000.0f);
        for (std::size_t o = 0; o < classes; ++o) {
            if (o == c || !full(o))
                continue;
            for (std::size_t e = 0; e < elements; ++e)
                sep[e] = std::min(sep[e], std::fabs(Means[c][e] - Means[o][e]));
        }
        // Decreasing separation, equal ones by increasing index; a NaN ranks last.
        std::vector<std::size_t> order(elements);
        std::iota(order.begin(), order.end(), std::size_t{0});
        auto key = [&](std::size_t e) {
            return std::isnan(sep[e]) ? -std::numeric_limits<float>::infinity() : sep[e];
        };
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return key(a) > key(b); });
        // The indices are stored as floats here and cast back to indices in
        // ScoreSeparatingElements.
        Ranking[c].assign(order.begin(), order.end());

        const auto [lo, hi] = std::minmax_element(sep.begin(), sep.end());
        const float span = *hi - *lo;
        std::vector<float>& w = Weights[c];
        // Scales separations to 0 to 1 within the class: 1, 3 and 5 become 0, 0.5 and 1. The least
        // separating element therefore adds nothing to a weighted distance. Equal separations
        // would divide by zero, so they all weigh 1.
        w.resize(elements);
        for (std::size_t e = 0; e < elements; ++e)
            w[e] = span > 0.0f ? std::fabs((sep[e] - *lo) / span) : 1.0f;
    }
}

// The first n elements seed the classes, so the vector must hold at least n values, which
// OnClassify checks. With two classes and 0.1, 0.4, 0.3, 0.2, class 0 gets 0.3 and class 1 gets
// 0.4.
void NCRDistance::ScoreClassMaximum(float* out)
{
    const std::vector<float>& x = InputVector;
    const auto n = static_cast<std::uint32_t>(Work.size());
    for (std::uint32_t c = 0; c < n; ++c)
        Work[c] = x[c];
    for (std::uint32_t i = n; i < NumInputs.Value(); ++i) {
        if (x[i] > Work[i % n])
            Work[i % n] = x[i];
    }
    std::copy(Work.begin(), Work.end(), out);
}

void NCRDistance::ScoreNearestSample(float* out, std::vector<bool>& scored) const
{
    const std::vector<float>& x = InputVector;
    const std::uint32_t inputs = NumInputs.Value();
    for (std::size_t c = 0; c < scored.size(); ++c) {
        // A negative value marks that no sample has been seen; 0 cannot do so, since it is the
        // distance of an exact match.
        float d = -1.0f;
        if (c < RecognitionCopy.size()) {
            for (const auto& s : RecognitionCopy[c]) {
                const std::size_t m = std::min<std::size_t>(s.size(), inputs);
                float sum = 0.0f;
                for (std::size_t i = 0; i < m; ++i)
                    sum += (s[i] - x[i]) * (s[i] - x[i]);
                const float distance = std::sqrt(sum);
                if (d < 0.0f || distance < d)
                    d = distance;
            }
        }
        scored[c] = d >= 0.0f;
        // A class without samples gets 1 here, which would beat every real score;
        // ScoreUnscoredLast must replace it afterwards.
        out[c] = -d;
    }
}

void NCRDistance::ScoreClassMean(float* out, std::vector<bool>& scored) const
{
    const std::vector<float>& x = InputVector;
    const std::size_t classes = std::min(Means.size(), scored.size());
    for (std::size_t c = 0; c < classes; ++c) {
        const std::vector<float>& mean = Means[c];
        // Skipped classes stay unmarked in scored, and their output is filled in by
        // ScoreUnscoredLast.
        if (mean.empty() || mean.size() > x.size())
            continue;
        float sum = 0.0f;
        for (std::size_t e = 0; e < mean.size(); ++e)
            sum += (mean[e] - x[e]) * (mean[e] - x[e]);
        out[c] = -std::sqrt(sum);
        scored[c] = true;
    }
}

void NCRDistance::ScoreSeparatingElements(bool weighted, float* out,
                                          std::vector<bool>& scored) const
{
    const std::vector<float>& x = InputVector;
    const std::size_t classes = std::min(Means.size(), scored.size());
    const std::size_t elements = MeanLength(Means);
    // Dispersion in any one class drops the element for all classes.
    std::vector<bool> dispersed(elements, false);
    for (std::int32_t e : Dispersed) {
        if (e >= 0 && static_cast<std::size_t>(e) < elements)
            dispersed[static_cast<std::size_t>(e)] = true;
    }
    // As many of the best elements as there are classes.
    const std::size_t taken = std::min(Means.size(), elements);
    for (std::size_t c = 0; c < classes && c < Ranking.size(); ++c) {
        const std::vector<float>& rank = Ranking[c];
        const std::vector<float>& mean = Means[c];
        if (rank.size() < taken || mean.size() < elements || elements > x.size())
            continue;
        float sum = 0.0f;
        for (std::size_t j = 0; j < taken; ++j) {
            const auto e = static_cast<std::size_t>(rank[j]);
            // A dispersed element still uses up its place among those taken; the next one in the
            // ranking does not move up.
            if (dispersed[e])
                continue;
            const float term = (mean[e] - x[e]) * (mean[e] - x[e]);
            sum += weighted ? term * Weights[c][e] : term;
        }
        out[c] = -std::sqrt(sum);
        scored[c] = true;
    }
}

void NCRDistance::ScoreUnscoredLast(const std::vector<bool>& scored, float* out) const
{
    float lowest = 0.0f;
    bool any = false;
    for (std::size_t c = 0; c < scored.size(); ++c) {
        if (scored[c] && (!any || out[c] < lowest)) {
            lowest = out[c];
            any = true;
        }
    }
    // The margin is at least 1 and grows with the score, so float rounding cannot swallow it at
    // large distances. Scores of -2 and -5 put the unscored classes at -10; a lowest score of -0.2
    // puts them at -1.2. When no class has data, all get 0.
    const float below = any ? lowest - std::max(1.0f, std::fabs(lowest)) : 0.0f;
    for (std::size_t c = 0; c < scored.size(); ++c) {
        if (!scored[c])
            out[c] = below;
    }
}

bool NCRDistance::OnClassify()
{
    // Before any training this succeeds without touching output 0, even for the class maximum
    // rule, which needs no samples.
    if (NumTrainSamples.Value() <= 0)
        return true;
    const std::uint32_t n = GetNumClasses();
    float* out = ScoreValues();
    const std::vector<float>& x = InputVector;
    const std::int32_t type = RecognitionType.Value();
    if (!out || n == 0)
        return FailStep("нет выхода оценок");
    // Scoring compares the input vector, which the classifier cannot make up.
    if (x.size() < NumInputs.Value())
        return FailStep("значений во входном векторе: " + std::to_string(x.size()) + " из " +
                        std::to_string(NumInputs.Value()) + ", а «NumTrainSamples» больше 0");
    if (type == ClassMaximum && x.size() < n)
        return FailStep("правило 0 читает по значению на класс, а значений во входном векторе: " +
                        std::to_string(x.size()) + " из " + std::to_string(n));
    if (!AllFinite(x))
        return FailStep("во входном векторе значение не конечно");
    // The size of Work is the class count that ScoreClassMaximum works with.
    Work.resize(n, 0.0f);
    std::vector<bool> scored(n, false);
    switch (type) {
    case ClassMaximum:
        ScoreClassMaximum(out);
        // Every class has an element of its own under this rule, so no class is left for
        // ScoreUnscoredLast.
        return true;
    case NearestSample:
        ScoreNearestSample(out, scored);
        break;
    case ClassMean:
        ScoreClassMean(out, scored);
        break;
    case SeparatingElements:
    case WeightedSeparatingElements:
        ScoreSeparatingElements(type == WeightedSeparatingElements, out, scored);
        break;
    default:
        // No rule: output 0 keeps its values.
        return true;
    }
    ScoreUnscoredLast(scored, out);
    return true;
}

bool NCRDistance::OnSaveData(NCRFileWriter& writer) const
{
    // The reader refuses fewer than two classes, an input count of 0, a store of another class
    // count and samples of another length than the input count.
    const std::uint32_t n = GetNumClasses();
    const std::uint32_t inputs = NumInputs.Value();
    if (n < 2 || inputs == 0 || Store.size() != n)
        return false;
    for (const auto& samples : Store) {
        for (const auto& s : samples) {
            if (s.size() != inputs)
                return false;
        }
    }
    // The order and types of these fields must match the reads in OnLoadData.
    writer.Write(n);
    writer.Write(inputs);
    writer.Write(NumTrainSamples.Value());
    writer.Write(RecognitionType.Value());
    writer.WriteSampleLists(Store);
    return true;
}

// Everything is read into locals and checked first; a failure returns an empty function and leaves
// the classifier as it was. The changes happen when the returned function is called.
std::function<void()> NCRDistance::OnLoadData(NCRFileReader& reader)
{
    std::uint32_t n = 0;
    std::uint32_t inputs = 0;
    if (!reader.Read(n) || !reader.Read(inputs) || n < 2 || n > MaxClasses || inputs == 0 ||
        inputs > MaxListFloats)
        return {};
    // Three fields and one sample count per class follow: a larger class count is damage.
    if (std::uint64_t{n} * 4u + 12u > reader.Remaining())
        return {};
    std::int32_t presentations = 0;
    std::int32_t type = 0;
    std::uint32_t k = 0;
    std::vector<std::vector<std::vector<float>>> samples;
    if (!reader.Read(presentations) || !reader.Read(type) || !reader.Read(k) || k != n ||
        !reader.ReadSampleLists(k, inputs, samples) || !RecognitionType.Accepts(type) ||
        !NumTrainSamples.Accepts(presentations))
        return {};
    return [this, n, inputs, presentations, type, samples = std::move(samples)]() mutable {
        // The class count and input count come before Prepare, which sizes by the classes, and
        // assigning NumInputs clears Ready. The samples follow, and the rebuilds come last because
        // they read the store.
        ResizeOutput(ClassifierOutput::Scores, n);
        NumInputs = inputs;
        Prepare();
        NumTrainSamples = presentations;
        RecognitionType = type;
        Store = std::move(samples);
        RebuildStatistics();
        RebuildRanking();
    };
}

}  // namespace GLIMO
