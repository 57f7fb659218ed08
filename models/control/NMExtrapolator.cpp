/*
 * Turns the current inputs and a queue of earlier ones into one forecast per input element, as a
 * weighted sum of entries spaced evenly back from the newest. The setters and the time-step check
 * all go through HistoryBound, which gives the history length or 0 for a refusal; SetNumLevels
 * also fills the weight row that the step reads. A restart empties the queue, so forecasts resume
 * only after it has refilled. Each step derives the length again, gathers the inputs, pushes them,
 * trims the queue and only then writes output 0.
 */
#include "models/control/NMExtrapolator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "models/pulse/parts/NPulseIO.h"

namespace GLIMO {

namespace {

// The weights alternate in sign and reach 2^62 at the top levels, so a plain double sum loses
// the few units that remain of the input to cancellation. Each product is split into pieces
// that double holds exactly and the pieces are summed with their rounding errors kept (about
// twice the precision of double, enough for every accepted level count).
class CompensatedSum {
public:
    void AddProduct(std::int64_t k, float x)
    {
        const double high = static_cast<double>(k);
        // Exact: k and its rounding differ by less than 2^10 at the top levels.
        const double low = static_cast<double>(k - static_cast<std::int64_t>(high));
        const double v = static_cast<double>(x);
        const double product = high * v;
        // Order matters here: fma recovers exactly what rounding took from the product, and the
        // small low part times a float fits a double without rounding.
        Add(product);
        Add(std::fma(high, v, -product));
        Add(low * v);
    }
    double Value() const { return Sum + Error; }

private:
    void Add(double v)
    {
        const double s = Sum + v;
        // The smaller operand is the one that loses digits, so the larger is subtracted first to
        // recover them. With Sum = 2^60 and v = 1, s stays 2^60 and Error gains the 1. Reordering
        // this arithmetic would cancel the correction to zero.
        Error += std::fabs(Sum) >= std::fabs(v) ? (Sum - s) + v : (v - s) + Sum;
        Sum = s;
    }
    double Sum = 0.0;
    double Error = 0.0;
};

}  // namespace

NMExtrapolator::NMExtrapolator(const std::string& name) : NADItem(name) {}

NMExtrapolator::~NMExtrapolator() = default;

std::unique_ptr<NAContainer> NMExtrapolator::CreateSame(const std::string& name) const
{
    return std::make_unique<NMExtrapolator>(name);
}

bool NMExtrapolator::AcceptsChild(const NAContainer*) const
{
    return false;
}

std::uint64_t NMExtrapolator::HistoryBound(std::int32_t predictionTime,
                                           std::uint32_t numLevels) const
{
    return HistoryBound(predictionTime, numLevels, TimeStep.Value());
}

std::uint64_t NMExtrapolator::HistoryBound(std::int32_t predictionTime, std::uint32_t numLevels,
                                           std::int32_t timeStep)
{
    if (predictionTime <= 0 || timeStep <= 0)
        return 0;
    const std::uint64_t d =
        static_cast<std::uint64_t>(predictionTime) * static_cast<std::uint64_t>(timeStep);
    const std::uint64_t levels = std::uint64_t{numLevels} + 1;
    // Dividing the limit instead of multiplying first keeps the test free of overflow. A time of 1
    // at 2000 steps with 4 levels gives 2000 * 5 = 10000.
    if (d > MaxHistory / levels)
        return 0;
    return d * levels;
}

bool NMExtrapolator::RefuseLongHistory(const std::string& bound)
{
    ExplainRefusal(bound + ": история «PredictionTime» × «TimeStep» × («NumLevels» + 1) не длиннее " +
                   std::to_string(MaxHistory) + " шагов");
    return false;
}

bool NMExtrapolator::SetPredictionTime(std::int32_t value)
{
    if (HistoryBound(value, NumLevels.Value()) != 0)
        return true;
    // The largest time that still passes: 4 levels at 2000 steps give 1048576 / 10000 = 104.
    // Raising the time step to at least 1 avoids a division by zero.
    const std::uint64_t most =
        MaxHistory / ((std::uint64_t{NumLevels.Value()} + 1) * static_cast<std::uint64_t>(std::max(TimeStep.Value(), 1)));
    return RefuseLongHistory("должно быть не больше " + std::to_string(most));
}

std::string NMExtrapolator::TimeStepConflict(std::int32_t value) const
{
    // Before "PredictionTime" is first set there is no history to bound.
    if (PredictionTime.Value() <= 0 || HistoryBound(PredictionTime.Value(), NumLevels.Value(), value) != 0)
        return {};
    return HistoryTooLong();
}

bool NMExtrapolator::SetNumLevels(std::uint32_t value)
{
    // Before "PredictionTime" is first set there is no history to bound.
    if (PredictionTime.Value() > 0 && HistoryBound(PredictionTime.Value(), value) == 0) {
        const std::uint64_t d = static_cast<std::uint64_t>(PredictionTime.Value()) *
                                static_cast<std::uint64_t>(std::max(TimeStep.Value(), 1));
        // This bounds the level count plus one, hence the minus one in the message; at d = 200000
        // it is 5, so at most 4 levels. Below 3 not even the minimum of 2 levels fits.
        const std::uint64_t most = MaxHistory / d;
        return RefuseLongHistory(most > 2 ? "должно быть не больше " + std::to_string(most - 1)
                                          : std::string("не подходит никакое значение при этом «PredictionTime»"));
    }
    Coefficients.assign(std::size_t{value} + 2, 0);
    Coefficients[0] = 1;
    for (std::size_t i = 1; i <= std::size_t{value} + 1; ++i) {
        // Runs downwards so that each entry adds its left neighbour from the previous row. For 2
        // levels the row grows 1 1, then 1 2 1, then 1 3 3 1.
        for (std::size_t a = i; a >= 1; --a)
            Coefficients[a] += Coefficients[a - 1];
    }
    return true;
}

std::string NMExtrapolator::HistoryTooLong() const
{
    return "«PredictionTime» × «TimeStep» × («NumLevels» + 1) шагов истории больше " +
           std::to_string(MaxHistory);
}

void NMExtrapolator::SizeOutput()
{
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < InputTableCount; ++i)
        total += PulseIO::ReadableFloats(PInputData[i], PInputSizes[i]);
    if (total > std::numeric_limits<std::uint32_t>::max())
        return;
    if (OutputSizeAt(0) != total || GetOutputCount() == 0)
        ResizeOutput(0, static_cast<std::uint32_t>(total), true);
}

bool NMExtrapolator::OnPrepare()
{
    SizeOutput();
    return true;
}

bool NMExtrapolator::OnRestart()
{
    History.Clear();
    const std::uint64_t h = HistoryBound(PredictionTime.Value(), NumLevels.Value());
    if (h == 0)
        return FailStep(HistoryTooLong());
    History.SetCapacity(static_cast<std::uint32_t>(h));
    return true;
}

bool NMExtrapolator::OnStep()
{
    const std::uint64_t h = HistoryBound(PredictionTime.Value(), NumLevels.Value());
    if (h == 0)
        return FailStep(HistoryTooLong());
    // The sum below reads up to index levels + 1, so a row of another length would be read out of
    // bounds.
    if (Coefficients.size() != std::size_t{NumLevels.Value()} + 2)
        return FailStep("нет коэффициентов для «NumLevels»");

    Input.clear();
    for (std::uint32_t i = 0; i < InputTableCount; ++i) {
        const std::uint32_t n = PulseIO::ReadableFloats(PInputData[i], PInputSizes[i]);
        if (n > 0) {
            const float* x = PInputData[i]->GetFloats();
            Input.insert(Input.end(), x, x + n);
        }
    }
    // Checked before the push, so a refused input never enters the history. At h = 10000 the
    // widest accepted input is 3355 values.
    if (static_cast<std::uint64_t>(Input.size()) * h > MaxHistoryFloats)
        return FailStep("история из " + std::to_string(h) + " входов по " +
                        std::to_string(Input.size()) + " значений больше предела в " +
                        std::to_string(MaxHistoryFloats) + " значений");
    // Entries of another size are no history of this input.
    if (!History.Empty() && History[History.GetSize() - 1].size() != Input.size())
        History.Clear();
    // From here every entry has the width of Input, which lets the sum index any of them with p.
    History.Push(Input);
    // At exactly h entries there is still no output; the first forecast comes with push h + 1.
    if (History.GetSize() <= h)
        return true;
    // A smaller H (a parameter changed) drops the surplus at once.
    while (History.GetSize() > h)
        History.Pop();

    SizeOutput();
    NIOData* out = OutputAt(0);
    const std::uint32_t room = PulseIO::ReadableFloats(out, out ? out->GetSize() : 0u);
    const std::uint32_t size = std::min(room, static_cast<std::uint32_t>(Input.size()));
    if (size == 0)
        return true;
    float* y = out->GetFloats();
    const std::uint32_t levels = NumLevels.Value();
    // Exact, as h was built as this spacing times levels + 1. The oldest index read is then d - 1,
    // so the unsigned subtraction below cannot wrap.
    const std::uint32_t d = static_cast<std::uint32_t>(h / (std::uint64_t{levels} + 1));
    const std::uint32_t newest = static_cast<std::uint32_t>(h) - 1;
    for (std::uint32_t p = 0; p < size; ++p) {
        CompensatedSum s;
        for (std::uint32_t c = 0; c <= levels; ++c) {
            // Entry 0 of the row is skipped. With 2 levels and d = 1, inputs 4, 9, 16 give 3 * 16
            // - 3 * 9 + 4 = 25, the next square.
            const std::int64_t k = (c % 2 == 0) ? Coefficients[c + 1] : -Coefficients[c + 1];
            s.AddProduct(k, History[newest - c * d][p]);
        }
        y[p] = PulseIO::ToFloat(s.Value());
    }
    return true;
}

}  // namespace GLIMO
