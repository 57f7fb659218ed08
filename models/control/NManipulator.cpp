/*
 * Integrates one current from the voltages on the inputs and refuses parameter values that would
 * make the explicit step diverge. Both setters and TimeStepConflict go through StepStaysBounded,
 * each testing its new value against the other two as they stand, so the change that would break
 * the bound is the one refused. OnRestart zeroes the current, and OnStep carries it from input to
 * input and from step to step.
 */
#include "models/control/NManipulator.h"

#include <cmath>

#include <cstdint>
#include <string>

#include "models/pulse/parts/NPulseIO.h"

namespace GLIMO {

NManipulator::NManipulator(const std::string& name) : NADItem(name) {}

NManipulator::~NManipulator() = default;

std::unique_ptr<NAContainer> NManipulator::CreateSame(const std::string& name) const
{
    return std::make_unique<NManipulator>(name);
}

bool NManipulator::AcceptsChild(const NAContainer*) const
{
    return false;
}

// Each advance is I := (1 - R / (L TS)) I + U / (L TS), bounded only while
// |1 - R / (L TS)| <= 1, that is L >= R / (2 TS); below, the current swings wider at every
// advance until it overflows. A parameter not yet set (0 at construction) bounds nothing.
bool NManipulator::StepStaysBounded(double inductance, double resistance, double ts)
{
    // The negated comparisons make NaN count as not yet set. A refusal therefore implies three
    // positive values, which keeps the divisions in the refusal texts away from a zero divisor.
    if (!(inductance > 0.0) || !(resistance > 0.0) || !(ts > 0.0))
        return true;
    // R = 10 at 1000 steps a second needs L of at least 0.005.
    return resistance <= 2.0 * inductance * ts;
}

namespace {
const char* const UnboundedStep = ": иначе ток растёт без предела (нужно «Inductance» не меньше "
                                  "«Resistance» / (2 «TimeStep»))";
}

bool NManipulator::SetInductance(float value)
{
    const double ts = static_cast<double>(TimeStep.Value());
    if (StepStaysBounded(value, Resistance.Value(), ts))
        return true;
    ExplainRefusal("должно быть не меньше " + ReasonNumber(Resistance.Value() / (2.0 * ts)) + UnboundedStep);
    return false;
}

bool NManipulator::SetResistance(float value)
{
    const double ts = static_cast<double>(TimeStep.Value());
    if (StepStaysBounded(Inductance.Value(), value, ts))
        return true;
    ExplainRefusal("должно быть не больше " + ReasonNumber(2.0 * Inductance.Value() * ts) + UnboundedStep);
    return false;
}

std::string NManipulator::TimeStepConflict(std::int32_t value) const
{
    if (StepStaysBounded(Inductance.Value(), Resistance.Value(), static_cast<double>(value)))
        return {};
    // Rounded up because the time step is a whole number: R = 5 and L = 1 give 2.5, reported as 3.
    return "должно быть не меньше " +
           ReasonNumber(std::ceil(Resistance.Value() / (2.0 * Inductance.Value()))) + UnboundedStep;
}

bool NManipulator::OnPrepare()
{
    return true;
}

bool NManipulator::OnRestart()
{
    I = 0.0f;
    return true;
}

bool NManipulator::OnStep()
{
    NIOData* out = OutputAt(0);
    const std::uint32_t room = PulseIO::ReadableFloats(out, out ? out->GetSize() : 0u);
    if (room == 0)
        return true;
    float* y = out->GetFloats();
    const double lts = static_cast<double>(Inductance.Value()) * TimeStepValue();
    const double decay = 1.0 - Resistance.Value() / lts;
    std::uint32_t i = 0;
    for (std::uint32_t k = 0; k < InputTableCount && i < room; ++k) {
        float u = 0.0f;
        // A skipped input takes no output element: if input 1 is empty, input 2 lands in y[1].
        if (!PulseIO::FirstInput(PInputData, PInputSizes, InputTableCount, k, u))
            continue;
        I = PulseIO::ToFloat(decay * I + u / lts);
        y[i++] = I;
    }
    return true;
}

}  // namespace GLIMO
