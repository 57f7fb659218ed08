#include "models/control/NPac.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <limits>

#include "models/pulse/parts/NPulseIO.h"

namespace GLIMO {

namespace {

// The matrices are edited freely: an element that is missing reads as 0.
double At(const NPac::MatrixT& m, std::uint32_t i, std::uint32_t j)
{
    return i < m.size() && j < m[i].size() ? static_cast<double>(m[i][j]) : 0.0;
}

// A trace beyond the float range stays at its edge, so that it can still fall back.
float ClampToFloat(double value)
{
    constexpr double Largest = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value, -Largest, Largest));
}

}  // namespace

NPac::NPac(const std::string& name) : NADItem(name) {}

NPac::~NPac() = default;

std::unique_ptr<NAContainer> NPac::CreateSame(const std::string& name) const
{
    return std::make_unique<NPac>(name);
}

bool NPac::AcceptsChild(const NAContainer*) const
{
    return false;
}

// A trace steps as P := P (1 - 1 / (tau TS)) + target / (tau TS). With tau TS below 1 it
// overshoots its target at every step; at 0.5 it swings between 0 and twice the target for
// good, and below that ever wider until it overflows. So a positive time constant must last a
// step at least (1 / TS as a float, so that 0.0001 typed for 10000 steps a second is one
// step); one of 0 or below is taken as following the target at once.
bool NPac::TimeConstantsFit(const MatrixT& taus, std::int32_t timeStep)
{
    const float step = 1.0f / static_cast<float>(timeStep);
    for (const Utilities::Real& row : taus) {
        for (const float tau : row) {
            if (tau > 0.0f && tau < step)
                return false;
        }
    }
    return true;
}

bool NPac::SetTimeConstants(const MatrixT& value)
{
    if (TimeConstantsFit(value, TimeStep.Value()))
        return true;
    ExplainRefusal("каждая постоянная должна быть не больше 0 или не меньше шага: " +
                   ReasonNumber(1.0f / static_cast<float>(TimeStep.Value())) + " при «TimeStep» " +
                   std::to_string(TimeStep.Value()));
    return false;
}

std::string NPac::TimeStepConflict(std::int32_t value) const
{
    if (TimeConstantsFit(SecretionTC.Value(), value) && TimeConstantsFit(DissociationTC.Value(), value))
        return {};
    return "шаг длиннее одной из постоянных «SecretionTC» и «DissociationTC»";
}

bool NPac::OnPrepare()
{
    return true;
}

bool NPac::OnRestart()
{
    PreOutput = MatrixT{};
    return true;
}

bool NPac::OnStep()
{
    NIOData* out = OutputAt(0);
    std::uint32_t n = PulseIO::ReadableFloats(out, out ? out->GetSize() : 0u);
    if (InputTableCount == 0)
        n = 0;
    for (std::uint32_t i = 0; i < InputTableCount; ++i)
        n = std::min(n, PulseIO::ReadableFloats(PInputData[i], PInputSizes[i]));

    const MatrixT& amplitude = PulseAmplitude.Value();
    const MatrixT& secretion = SecretionTC.Value();
    const MatrixT& dissociation = DissociationTC.Value();
    const MatrixT& gain = Gain.Value();
    MatrixT& p = PreOutput.UncheckedValue();
    p.resize(InputTableCount);
    for (Utilities::Real& row : p)
        row.resize(n, 0.0f);
    if (n == 0)
        return true;

    const double ts = static_cast<double>(TimeStepValue());
    for (std::uint32_t i = 0; i < InputTableCount; ++i) {
        const float* x = PInputData[i]->GetFloats();
        for (std::uint32_t j = 0; j < n; ++j) {
            const double a = At(amplitude, i, j);
            const double tau = x[j] > 0.0f ? At(secretion, i, j) : At(dissociation, i, j);
            // Without an amplitude there is nothing to normalise by, and the trace falls to 0;
            // without a positive time constant it follows its target at once.
            const double target = a != 0.0 ? x[j] / a : 0.0;
            const double trace = p[i][j];
            p[i][j] = ClampToFloat(tau > 0.0 ? trace + (target - trace) / (tau * ts) : target);
        }
    }
    // In floats, so that equal traces of opposite gains cancel exactly.
    float* y = out->GetFloats();
    std::fill(y, y + n, 0.0f);
    for (std::uint32_t i = 0; i < InputTableCount; ++i) {
        for (std::uint32_t j = 0; j < n; ++j)
            y[j] += static_cast<float>(At(gain, i, j)) * p[i][j];
    }
    return true;
}

}  // namespace GLIMO
