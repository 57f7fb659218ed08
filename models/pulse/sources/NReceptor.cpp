/*
 * Rescales input values into output 0, walking the inputs as one flat sequence. Each value may
 * first widen the input range and is then mapped with the range as it stands at that moment, so
 * early elements of a step can be scaled by a narrower range than later ones. The widened limits
 * are written back to the parameters and so serve the following steps too.
 */
#include "models/pulse/sources/NReceptor.h"

#include <cmath>
#include <limits>

#include "models/pulse/parts/NPulseIO.h"

namespace GLIMO {

NReceptor::NReceptor(const std::string& name) : NSource(name) {}

NReceptor::~NReceptor() = default;

std::unique_ptr<NAContainer> NReceptor::CreateSame(const std::string& name) const
{
    return std::make_unique<NReceptor>(name);
}

bool NReceptor::AcceptsChild(const NAContainer*) const
{
    return false;
}

bool NReceptor::OnSetDefaults()
{
    // The parameters take their declared defaults.
    return NSource::OnSetDefaults();
}

bool NReceptor::OnPrepare()
{
    return true;
}

bool NReceptor::OnRestart()
{
    return NSource::OnRestart();
}

bool NReceptor::OnStep()
{
    // Set before the output check, so GetOutputSpan is up to date even when there is no output to
    // write.
    OutputSpan = MaxOutputRange.Value() - MinOutputRange.Value();
    if (GetOutputCount() == 0)
        return true;
    NIOData* out = POutputData[0];
    const std::uint32_t count = PulseIO::ReadableFloats(out, out->GetSize());
    float* y = out->GetFloats();
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < InputCount && n < count; ++i) {
        const NIOData* in = PInputData[i];
        const std::uint32_t size = PulseIO::ReadableFloats(in, PInputSizes[i]);
        if (size == 0)
            continue;
        const float* values = in->GetFloats();
        // n runs on across the inputs while j starts anew: an input of 3 floats followed by one of
        // 2 fills elements 0 to 4.
        for (std::uint32_t j = 0; j < size && n < count; ++j, ++n) {
            const float x = values[j];
            if (InputAdaptationMode.Value() == 1) {
                if (x < MinInputRange.Value())
                    MinInputRange = x;
                if (x > MaxInputRange.Value())
                    MaxInputRange = x;
            }
            InputSpan = MaxInputRange.Value() - MinInputRange.Value();
            // A zero span cannot be divided by. This ends the whole step, so this element and the
            // ones after it keep their content.
            if (InputSpan == 0.0f)
                return true;
            // With the default ranges, x = 5 gives c = 5 × 0.1 / 10 = 0.05; the saturating shape
            // then yields 2 - exp(-0.05), about 1.049.
            const float c = (x - MinInputRange.Value()) * OutputSpan / InputSpan;
            const float gain = Gain.Value();
            switch (OutputAdaptationMode.Value()) {
            case 0:
                y[n] = gain * c;
                break;
            case 1:
                y[n] = PulseIO::ToFloat(gain * (SumCoeff.Value()
                                       - std::exp(static_cast<double>(-ExpCoeff.Value() * c))));
                break;
            case 2:
                y[n] = PulseIO::ToFloat(gain * std::exp(static_cast<double>(-ExpCoeff.Value() * c)));
                break;
            default:
                break;
            }
        }
    }
    return true;
}

}  // namespace GLIMO
