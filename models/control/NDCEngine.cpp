#include "models/control/NDCEngine.h"

#include <cmath>

#include <cstdint>
#include <string>

#include "models/control/NControlNames.h"
#include "models/pulse/parts/NPulseIO.h"

namespace GLIMO {

namespace {

// Element 0 of the first input that holds one; 0 without such an input.
float FirstHeldInput(const NIOData* const* data, const std::uint32_t* sizes, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        float x = 0.0f;
        if (PulseIO::FirstInput(data, sizes, count, i, x))
            return x;
    }
    return 0.0f;
}

}  // namespace

NDCEngine::NDCEngine(const std::string& name) : NADItem(name)
{
    RequireOutputs(std::vector<std::uint32_t>(DCEngineOutput::Count, 1u));
    OutMoment = 0.0f;
}

NDCEngine::~NDCEngine() = default;

std::unique_ptr<NAContainer> NDCEngine::CreateSame(const std::string& name) const
{
    return std::make_unique<NDCEngine>(name);
}

bool NDCEngine::AcceptsChild(const NAContainer*) const
{
    return false;
}

// The step is I' = (1 - a) I - b E + b U and E' = E + c I' (less the load), with
// a = R / (L TS), b = 1 / (L TS), c = 1 / (Tm TS). Its matrix has determinant 1 - a and trace
// 2 - a - b c; by the Jury conditions both stay bounded only while 0 < a < 2 and
// 2 a + b c < 4, that is L > R / (2 TS) + 1 / (4 Tm TS^2) (the second implies the first).
// Below, the current swings wider at every step until it overflows. A parameter not yet set
// (0 at construction) bounds nothing.
bool NDCEngine::StepStaysBounded(double inductance, double resistance, double tm, double ts)
{
    if (!(inductance > 0.0) || !(resistance > 0.0) || !(tm > 0.0) || !(ts > 0.0))
        return true;
    const double a = resistance / (inductance * ts);
    const double bc = 1.0 / (inductance * ts) / (tm * ts);
    return 2.0 * a + bc < 4.0;
}

namespace {
// Each bound solves 2 R / (L TS) + 1 / (L Tm TS^2) < 4 for the one value that changes.
const char* const UnboundedStep = ": иначе ток растёт без предела (нужно «Inductance» больше "
                                  "«Resistance» / (2 «TimeStep») + 1 / (4 «Tm» «TimeStep»²))";

std::string OpenBound(const char* side, double bound)
{
    return std::string("должно быть ") + side + " " + ReasonNumber(bound) + UnboundedStep;
}
}  // namespace

bool NDCEngine::SetInductance(float value)
{
    const double r = Resistance.Value(), tm = Tm.Value(), ts = TimeStep.Value();
    if (StepStaysBounded(value, r, tm, ts))
        return true;
    ExplainRefusal(OpenBound("больше", r / (2.0 * ts) + 1.0 / (4.0 * tm * ts * ts)));
    return false;
}

bool NDCEngine::SetResistance(float value)
{
    const double l = Inductance.Value(), tm = Tm.Value(), ts = TimeStep.Value();
    if (StepStaysBounded(l, value, tm, ts))
        return true;
    ExplainRefusal(OpenBound("меньше", 2.0 * l * ts - 1.0 / (2.0 * tm * ts)));
    return false;
}

bool NDCEngine::SetTm(float value)
{
    const double l = Inductance.Value(), r = Resistance.Value(), ts = TimeStep.Value();
    if (StepStaysBounded(l, r, value, ts))
        return true;
    const double room = 4.0 * l * ts * ts - 2.0 * r * ts;
    ExplainRefusal(room > 0.0 ? OpenBound("больше", 1.0 / room)
                              : std::string("не подходит никакое значение") + UnboundedStep);
    return false;
}

std::string NDCEngine::TimeStepConflict(std::int32_t value) const
{
    const double l = Inductance.Value(), r = Resistance.Value(), tm = Tm.Value();
    if (StepStaysBounded(l, r, tm, static_cast<double>(value)))
        return {};
    // The least rate: the root of 4 L Tm TS^2 - 2 R Tm TS - 1 = 0.
    const double least = (2.0 * r * tm + std::sqrt(4.0 * r * r * tm * tm + 16.0 * l * tm)) / (8.0 * l * tm);
    return OpenBound("больше", least);
}

bool NDCEngine::OnSetDefaults()
{
    // The parameters take their declared defaults; the outputs are the connector's.
    NumOutputs = static_cast<std::uint32_t>(DCEngineOutput::Count);
    for (std::int32_t i = 0; i < DCEngineOutput::Count; ++i)
        ResizeOutput(i, 1u);
    return true;
}

bool NDCEngine::OnPrepare()
{
    return true;
}

bool NDCEngine::OnRestart()
{
    I = 0.0f;
    E = 0.0f;
    A = 0.0;
    W = 0.0f;
    return true;
}

bool NDCEngine::OnStep()
{
    const double ts = static_cast<double>(TimeStepValue());
    const double u = FirstHeldInput(PInputData, PInputSizes, InputTableCount);
    const double r = Resistance.Value();
    const double lts = static_cast<double>(Inductance.Value()) * ts;
    const double emf = EMFactor.Value();

    I = PulseIO::ToFloat((1.0 - r / lts) * I + (u - E) / lts);
    E = PulseIO::ToFloat(E + (I - OutMoment.Value() * r / emf) / (Tm.Value() * ts));
    const float speed = PulseIO::ToFloat(E / emf);
    // The rate comes from the increment itself, not from the difference of two large angles.
    const double increment = speed / (ReductionRate.Value() * ts);
    A += increment;
    W = PulseIO::ToFloat(ts * increment);

    PulseIO::PutOutput(this, DCEngineOutput::Speed, speed);
    PulseIO::PutOutput(this, DCEngineOutput::Angle, PulseIO::ToFloat(A));
    PulseIO::PutOutput(this, DCEngineOutput::AngleRate, W);
    return true;
}

}  // namespace GLIMO
