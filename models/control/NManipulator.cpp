#include "models/control/NManipulator.h"

#include <cstdint>

#include "models/pulse/NPulseIO.h"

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

bool NManipulator::SetPositive(float value)
{
    return value > 0.0f;
}

bool NManipulator::OnSetDefaults()
{
    EMFactor = 1.0f;
    Inductance = 1.0f;
    Resistance = 1.0f;
    return true;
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
        if (!PulseIO::FirstInput(PInputData, PInputSizes, InputTableCount, k, u))
            continue;
        I = PulseIO::ToFloat(decay * I + u / lts);
        y[i++] = I;
    }
    return true;
}

}  // namespace GLIMO
