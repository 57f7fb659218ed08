#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/NADItem.h"
#include "utilities/UQueue.h"
#include "utilities/UTypes.h"

namespace GLIMO {

// Predicts its input vector (every input's elements in input order) "PredictionTime" seconds
// ahead from a history of past inputs, by the alternating binomial weights of "NumLevels":
// out = sum over c = 0..N of (-1)^c C(N+1, c+1) x(t - c D), D = "PredictionTime" * "TimeStep"
// steps, which is exact for a polynomial input of degree N. It stays silent until the history
// holds H = D (N + 1) entries; output 0 takes the size of the input.
class NMExtrapolator : public NADItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::NMExtrapolator";
    // The coefficients C(N+1, k) fit a signed 64-bit integer up to this N.
    static constexpr std::uint32_t MaxNumLevels = 65;
    // Most history entries, each a vector of its own (a million take some 50 MB with their
    // ring doubled): parameters that ask for more are refused.
    static constexpr std::uint64_t MaxHistory = std::uint64_t{1} << 20;
    // Most input elements the history holds together (128 MB): a step with a wider input than
    // this allows fails rather than fill memory.
    static constexpr std::uint64_t MaxHistoryFloats = std::uint64_t{1} << 25;

    explicit NMExtrapolator(const std::string& name);
    ~NMExtrapolator() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    bool AcceptsChild(const NAContainer* component) const override;

    // Past their domains: refuse values that make the history longer than MaxHistory.
    bool SetPredictionTime(std::int32_t value);
    // An accepted value computes the coefficient row.
    bool SetNumLevels(std::uint32_t value);
    // Says why the history would be too long, after the bound the value breaks; false.
    bool RefuseLongHistory(const std::string& bound);

    // C(N+1, k) for k = 0 to N+1.
    const std::vector<std::int64_t>& GetCoefficients() const { return Coefficients; }
    std::uint32_t GetHistorySize() const { return History.GetSize(); }
    // H for these values and the object's "TimeStep"; 0 when it exceeds MaxHistory.
    std::uint64_t HistoryBound(std::int32_t predictionTime, std::uint32_t numLevels) const;
    // The same at another "TimeStep".
    static std::uint64_t HistoryBound(std::int32_t predictionTime, std::uint32_t numLevels,
                                      std::int32_t timeStep);

    // "PredictionTime" first: its default bounds the history before "NumLevels" takes its own.
    NProperty<std::int32_t, NMExtrapolator> PredictionTime{
        "PredictionTime", this, NDomain::AtLeast(1), 1, &NMExtrapolator::SetPredictionTime,
        "how far ahead the input is predicted, s"};
    NProperty<std::uint32_t, NMExtrapolator> NumLevels{
        "NumLevels", this, NDomain::Count(2, MaxNumLevels), 4u, &NMExtrapolator::SetNumLevels,
        "number of past inputs, \"PredictionTime\" apart, that the prediction weighs by "
        "binomial coefficients; a new value recomputes them"};

protected:
    // A rate at which the history would exceed MaxHistory could never step.
    std::string TimeStepConflict(std::int32_t value) const override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;

private:
    std::string HistoryTooLong() const;
    // Output 0 holds one element per input element.
    void SizeOutput();

    std::vector<std::int64_t> Coefficients;
    Utilities::UQueue<Utilities::Real> History;
    Utilities::Real Input;
};

}  // namespace GLIMO
