/*
 * Scores the values on input 0 for N classes, value k counting for class k mod N, by the rule that
 * "RecognitionType" selects. In a step OnClassify checks the input that Read gathered, then one
 * Score method builds its result, mostly in the shared Work, and writes output 0, which the base
 * scales. Training stores copies of the input per class in Samples, and scoring starts once
 * "NumTrainSamples" is above 0. OnSaveData and OnLoadData keep the thresholds and samples in one
 * fixed field order.
 */
#include "models/control/NCRDirectCompare.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "models/control/NCRNames.h"

namespace GLIMO {

NCRDirectCompare::NCRDirectCompare(const std::string& name) : NACRClassifier(name) {}

NCRDirectCompare::~NCRDirectCompare() = default;

std::unique_ptr<NAContainer> NCRDirectCompare::CreateSame(const std::string& name) const
{
    return std::make_unique<NCRDirectCompare>(name);
}

// These five are what OnSaveData writes beyond the base's parameters. One written there but not
// named here could change without setting "ModifiedFlag".
bool NCRDirectCompare::IsFileParameter(const Utilities::UIProperty& property) const
{
    return &property == &RecognitionType || &property == &MaxRecThreshold ||
           &property == &MinRecThreshold || &property == &MiddleRecThreshold ||
           &property == &AbsoluteRecThreshold || NACRClassifier::IsFileParameter(property);
}

bool NCRDirectCompare::OnClassifierDefaults()
{
    // The class count comes before the rates, since SetRateDefaults makes its lists as long as the
    // count.
    ResizeOutput(ClassifierOutput::Scores, 2);
    if (!Prepare())
        return false;
    SetRateDefaults(10.0f, 90.0f);
    // Its own parameters take their declared defaults; these change the common ones.
    MaxInputValue = 1.0f;
    // With limits 0 and 1 the input range is 1, so a threshold taken of the range equals a plain
    // input value.
    MinInputValue = 0.0f;
    MinOutputValue = 0.0f;
    MaxOutputValue = 1.0f;
    return true;
}

// Lists already filled are kept: a smaller class count drops those past it, a larger one adds
// empty ones.
bool NCRDirectCompare::OnClassifierPrepare()
{
    // Training may come before any training reset: every class has its list.
    Samples.resize(GetNumClasses());
    return true;
}

// Gives null and a count of 0 when nothing is connected or no floats can be read, so callers go by
// the count before they read.
const float* NCRDirectCompare::InputValues(std::uint32_t& count) const
{
    const NIOData* input = InputDataAt(0);
    count = input ? input->ReadableFloats(InputSizeAt(0)) : 0u;
    return count ? input->GetFloats() : nullptr;
}

bool NCRDirectCompare::CanTrain() const
{
    // A value that is not finite is no sample of any class.
    std::uint32_t s = 0;
    const float* x = InputValues(s);
    // The connection is tested by itself because AllFinite is true for an empty span, which is
    // what a missing input gives.
    return InputDataAt(0) != nullptr && AllFinite({x, s});
}

// Appends a copy of the input to the class's list. The error of 0 is below every positive
// "TrainEpsilon", so Train stops after this step and one call adds at most one sample. Train has
// already checked classIndex.
float NCRDirectCompare::OnTrainStep(std::uint32_t classIndex)
{
    if (Samples.size() < GetNumClasses())
        Samples.resize(GetNumClasses());
    std::uint32_t s = 0;
    const float* x = InputValues(s);
    Samples[classIndex].emplace_back(x, x + s);
    return 0.0f;
}

// Replaces all lists, so every class is left with an empty one.
bool NCRDirectCompare::OnResetTraining()
{
    Samples.assign(GetNumClasses(), {});
    return true;
}

namespace {

// r[c] := x[c] for every class, then the larger of each later value of the class.
void PerClassMaximum(const float* x, std::uint32_t s, std::vector<float>& r)
{
    // Needs at least one value per class; OnClassify refuses a shorter input for the rules that
    // come here.
    const auto n = static_cast<std::uint32_t>(r.size());
    for (std::uint32_t c = 0; c < n; ++c)
        r[c] = x[c];
    // With two classes and values 0.2, 0.9, 0.7, 0.1, class 0 rises from 0.2 to 0.7 and class 1
    // stays at 0.9.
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
    // Guards the division. Negative results keep their sign: 4 and -2 become 1 and -0.5.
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
    // Adds to what r already holds, so the caller decides the start: zeros or the first value of
    // each class. An empty r would divide by zero in k % n; OnClassify refuses a step without
    // classes.
    const auto n = static_cast<std::uint32_t>(r.size());
    for (std::uint32_t k = 0; k < s; ++k) {
        if (x[k] > t)
            r[k % n] += gain(x[k]);
    }
}

// r[k mod N] gains what each value above t exceeds base by.
void AddExcess(const float* x, std::uint32_t s, float t, float base, std::vector<float>& r)
{
    AddAbove(x, s, t, r, [base](float v) { return v - base; });
}

// r[k mod N] gains 1 for each value above t.
void AddCount(const float* x, std::uint32_t s, float t, std::vector<float>& r)
{
    AddAbove(x, s, t, r, [](float) { return 1.0f; });
}

void Put(const std::vector<float>& v, float* out)
{
    std::copy(v.begin(), v.end(), out);
}

// The rules that start from the first value of every class need one per class.
bool ReadsEveryClass(std::int32_t type)
{
    // The other rules can do with fewer values than classes, as they read no fixed first value per
    // class.
    return type == NCRDirectCompare::ClassMaximum || type == NCRDirectCompare::ClassMaximumAlias ||
           type == NCRDirectCompare::Cascade || type == NCRDirectCompare::MeanOfPasses;
}

}  // namespace

NCRDirectCompare::Reading NCRDirectCompare::Read() const
{
    Reading in;
    in.X = InputValues(in.Count);
    // Without values there is no X[0] to start from; OnClassify fails the step on this count.
    if (in.Count == 0)
        return in;
    in.Lo = in.X[0];
    in.Hi = in.X[0];
    // A NaN can slip through these comparisons, so Lo and Hi count only after OnClassify has found
    // all values finite.
    for (std::uint32_t k = 1; k < in.Count; ++k) {
        in.Lo = std::min(in.Lo, in.X[k]);
        in.Hi = std::max(in.Hi, in.X[k]);
    }
    // The width of the declared limits, not of the data: limits 0 and 1 give 1 even when the
    // values run from 0.2 to 0.6.
    in.Range = MaxInputValue.Value() - MinInputValue.Value();
    return in;
}

void NCRDirectCompare::ScoreClassMaximum(const Reading& in, float* out)
{
    PerClassMaximum(in.X, in.Count, Work);
    Put(Work, out);
}

void NCRDirectCompare::ScoreSumAboveLargest(const Reading& in, float* out)
{
    // The threshold follows the input's own peak. At 0.5 with a largest value of 0.8 it is 0.4, so
    // values 0.8, 0.5, 0.6, 0.1 give two classes 0.6 and 0.1.
    const float t = MaxRecThreshold.Value() * in.Hi;
    AddExcess(in.X, in.Count, t, t, Work);
    Put(Work, out);
}

void NCRDirectCompare::ScoreSumAboveRange(const Reading& in, float* out)
{
    // Unlike the rule above, this threshold stays put when the input weakens, so a weak input may
    // score 0 throughout.
    const float t = MaxRecThreshold.Value() * in.Range;
    AddExcess(in.X, in.Count, t, t, Work);
    Put(Work, out);
}

void NCRDirectCompare::ScoreCountAboveRange(const Reading& in, float* out)
{
    // Counts tie easily; the base then takes the lowest class index as winner.
    AddCount(in.X, in.Count, MaxRecThreshold.Value() * in.Range, Work);
    Put(Work, out);
}

// The largest value picks one step, tried from the absolute threshold down, and the first that it
// exceeds decides. With range 1 and thresholds 0.9, 0.7 and 0.5, a largest value of 0.6 lands on
// the middle step. The three lower steps add to Work as OnClassify zeroed it.
void NCRDirectCompare::ScoreCascade(const Reading& in, float* out)
{
    const float maxRec = MaxRecThreshold.Value() * in.Range;
    const float middleRec = MiddleRecThreshold.Value() * in.Range;
    // The lowest step of the cascade takes the threshold as it stands, not of the range.
    const float minRec = MinRecThreshold.Value();
    if (in.Hi > AbsoluteRecThreshold.Value() * in.Range) {
        PerClassMaximum(in.X, in.Count, Work);
        float best = 0.0f;
        // One class takes all. Peak gives the first of equal maxima, or -1 when none is positive,
        // which matches no class and leaves every score 0.
        const std::int32_t winner = Peak(Work, best);
        for (std::size_t c = 0; c < Work.size(); ++c)
            out[c] = static_cast<std::int32_t>(c) == winner ? MaxOutputValue.Value() : 0.0f;
    } else if (in.Hi > maxRec) {
        AddCount(in.X, in.Count, maxRec, Work);
        Put(Normalised(Work), out);
    } else if (in.Hi > middleRec) {
        AddExcess(in.X, in.Count, middleRec, middleRec, Work);
        Put(Normalised(Work), out);
    } else {
        // When no value exceeds the threshold Work stays 0, and Normalised returns zeros.
        AddExcess(in.X, in.Count, minRec, minRec, Work);
        Put(Normalised(Work), out);
    }
}

// Averages two to four passes, each normalised first so that none outweighs the others by its
// scale. A class that leads every pass with a positive result scores 1.
void NCRDirectCompare::ScoreMeanOfPasses(const Reading& in, float* out)
{
    const std::size_t n = Work.size();
    PerClassMaximum(in.X, in.Count, Work);
    std::vector<float> sum = Normalised(Work);
    float passes = 1.0f;
    auto add = [&](const std::vector<float>& v) {
        for (std::size_t c = 0; c < n; ++c)
            sum[c] += v[c];
    };
    // Work still holds the previous pass, so each further pass must reset it. A first value above
    // the threshold then counts on top of itself: 0.9 over a threshold of 0.7 gives 0.9 + 1 = 1.9
    // in the counting pass.
    auto fromFirstValues = [&] { std::copy_n(in.X, n, Work.begin()); };
    const float maxRec = MaxRecThreshold.Value() * in.Range;
    if (maxRec < in.Hi) {
        fromFirstValues();
        AddCount(in.X, in.Count, maxRec, Work);
        add(Normalised(Work));
        passes += 1.0f;
    }
    if (MiddleRecThreshold.Value() * in.Range < in.Hi) {
        fromFirstValues();
        // The range decides whether this pass runs, the largest value where it measures from. At
        // 0.5 with range 1 and largest value 0.8 it runs, as 0.5 < 0.8, and sums what exceeds 0.4.
        const float t = MiddleRecThreshold.Value() * in.Hi;
        AddExcess(in.X, in.Count, t, t, Work);
        add(Normalised(Work));
        passes += 1.0f;
    }
    fromFirstValues();
    // Gains are measured from the smallest value, not the threshold: at 0.25 with values from 0.1
    // to 0.8, a value of 0.5 passes 0.2 and adds 0.4. This pass has no condition.
    AddExcess(in.X, in.Count, MinRecThreshold.Value() * in.Hi, in.Lo, Work);
    passes += 1.0f;
    add(Normalised(Work));
    for (std::size_t c = 0; c < n; ++c)
        out[c] = sum[c] / passes;
}

void NCRDirectCompare::ScoreFiveBest(const Reading& in, float* out)
{
    const std::size_t n = Work.size();
    std::vector<std::vector<float>> values(n);
    for (std::uint32_t k = 0; k < in.Count; ++k)
        values[k % n].push_back(in.X[k]);
    for (std::size_t c = 0; c < n; ++c) {
        std::vector<float>& v = values[c];
        std::sort(v.begin(), v.end());
        float total = 0.0f;
        // The order is ascending, so the five largest stand last: eight values start at index 3,
        // five or fewer at 0.
        const std::size_t first = v.size() > 5 ? v.size() - 5 : 0;
        for (std::size_t i = first; i < v.size(); ++i)
            total += v[i];
        out[c] = total;
    }
    // The best score and the best of the other classes, both at least 0.
    float best = 0.0f;
    const std::int32_t bestClass = Peak({out, n}, best);
    float runnerUp = 0.0f;
    for (std::size_t c = 0; c < n; ++c) {
        if (static_cast<std::int32_t>(c) != bestClass && out[c] > runnerUp)
            runnerUp = out[c];
    }
    // An unclear result is withdrawn as a whole: best 2.0 and runner-up 1.9 with a required
    // distance of 0.2 leave every class at 0.
    if (best - runnerUp < ReliabilityDistance.Value() || best < ReliabilityValue.Value())
        std::fill(out, out + n, 0.0f);
    Work.assign(out, out + n);
}

bool NCRDirectCompare::OnClassify()
{
    // Before training the step does not fail; output 0 keeps its values and the base goes on with
    // them. Train counts only presentations of class 0 here.
    if (NumTrainSamples.Value() <= 0)
        return true;
    const std::uint32_t n = GetNumClasses();
    float* out = ScoreValues();
    const Reading in = Read();
    const std::int32_t type = RecognitionType.Value();
    if (!out || n == 0)
        return FailStep("нет выхода оценок");
    // Scoring compares what input 0 carries, which the classifier cannot make up.
    if (in.Count == 0)
        return FailStep("на входе 0 нет значений, а «NumTrainSamples» больше 0");
    // PerClassMaximum and the copy of the first values read one element per class unconditionally,
    // and would run past a shorter input.
    if (ReadsEveryClass(type) && in.Count < n)
        return FailStep("правило " + std::to_string(type) +
                        " читает по значению на класс, а значений на входе 0: " +
                        std::to_string(in.Count) + " из " + std::to_string(n));
    if (!AllFinite({in.X, in.Count}))
        return FailStep("на входе 0 значение не конечно");
    // The rules take the class count from the size of Work. Resizing keeps old elements, so rules
    // that add need the fill below.
    Work.resize(n, 0.0f);
    // The test goes by the numeric order of the rules, so a new rule's number decides whether it
    // gets this zeroing and early exit.
    if (type >= SumAboveLargest && type <= MeanOfPasses) {
        // These rules score nothing while no value reaches "MinRecThreshold" of the range.
        std::fill(Work.begin(), Work.end(), 0.0f);
        if (MinRecThreshold.Value() * in.Range > in.Hi) {
            // Without this write output 0 would still show the scores of the step before.
            Put(Work, out);
            return true;
        }
    }
    switch (type) {
    case ClassMaximum:
    case ClassMaximumAlias:
        ScoreClassMaximum(in, out);
        break;
    case SumAboveLargest:
        ScoreSumAboveLargest(in, out);
        break;
    case SumAboveRange:
        ScoreSumAboveRange(in, out);
        break;
    case CountAboveRange:
        ScoreCountAboveRange(in, out);
        break;
    case Cascade:
        ScoreCascade(in, out);
        break;
    case MeanOfPasses:
        ScoreMeanOfPasses(in, out);
        break;
    case FiveBest:
        ScoreFiveBest(in, out);
        break;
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
    // OnLoadData reads these fields in this very order; a change here needs the same change there.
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

// Reads and checks the block into locals only and returns the function that applies it, so a
// refusal at any point leaves the classifier untouched.
std::function<void()> NCRDirectCompare::OnLoadData(NCRFileReader& reader)
{
    std::uint32_t n = 0;
    std::uint32_t inputSize = 0;
    if (!reader.Read(n) || !reader.Read(inputSize) || n < 2 || n > MaxClasses || inputSize == 0)
        return {};
    // Six fields and one sample count per class follow: a larger class count is damage.
    if (std::uint64_t{n} * 4u + 28u > reader.Remaining())
        return {};
    // These six fields take 24 of the 28 fixed bytes checked above and the list count the other 4;
    // two classes need at least 36 bytes.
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
    // The sample store carries its own class count, which must agree with n so that Samples has
    // one list per class.
    if (!reader.Read(k) || k != n || !reader.ReadSampleLists(k, 0, samples))
        return {};
    // Accepts only asks, so nothing changes yet. The thresholds stand in file order: max, min,
    // middle, absolute.
    if (!NumTrainSamples.Accepts(presentations) || !RecognitionType.Accepts(type) ||
        !MaxRecThreshold.Accepts(thresholds[0]) ||
        !MinRecThreshold.Accepts(thresholds[1]) || !MiddleRecThreshold.Accepts(thresholds[2]) ||
        !AbsoluteRecThreshold.Accepts(thresholds[3]))
        return {};
    // The locals are gone when Load calls this, so they are held by value; mutable lets the
    // samples be moved out, which makes it good for one call.
    return [this, n, presentations, type, thresholds, samples = std::move(samples)]() mutable {
        // The class count goes first, so that preparing fits the scaled output and the lists to
        // it.
        ResizeOutput(ClassifierOutput::Scores, n);
        Prepare();
        // Load has just set this from the common part; the block's own value replaces it.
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
