#include "models/control/NDCEngine.h"

#include <cstdint>

#include "models/control/NControlNames.h"
#include "models/pulse/NPulseIO.h"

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

bool NDCEngine::SetPositive(float value)
{
    return value > 0.0f;
}

bool NDCEngine::OnSetDefaults()
{
    EMFactor = 1.0f;
    Inductance = 0.1f;
    Resistance = 1.0f;
    Tm = 0.1f;
    ReductionRate = 1.0f;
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
