/*
 * Multiplies each input element by a sign and a gain, and replaces elements of the opposite sign
 * with 0. Input i feeds output i, and the same two lists serve all the pairs. Nothing is carried
 * between steps: a handled element is written anew each time, whichever way the test goes.
 */
#include "models/pulse/sources/NSignumSeparator.h"

#include <algorithm>
#include <cstdint>

#include "models/pulse/parts/NPulseIO.h"

namespace GLIMO {

NSignumSeparator::NSignumSeparator(const std::string& name) : NADItem(name) {}

NSignumSeparator::~NSignumSeparator() = default;

std::unique_ptr<NAContainer> NSignumSeparator::CreateSame(const std::string& name) const
{
    return std::make_unique<NSignumSeparator>(name);
}

bool NSignumSeparator::AcceptsChild(const NAContainer*) const
{
    return false;
}

bool NSignumSeparator::OnSetDefaults()
{
    // The parameters take their declared defaults.
    return true;
}

bool NSignumSeparator::OnPrepare()
{
    return true;
}

bool NSignumSeparator::OnRestart()
{
    return true;
}

bool NSignumSeparator::OnStep()
{
    const std::vector<float>& sign = Sign.Value();
    const std::vector<float>& gain = Gain.Value();
    // Inputs or outputs without a partner are passed over: 3 inputs and 2 outputs make two pairs.
    const std::uint32_t pairs = std::min(InputCount, GetOutputCount());
    const std::uint32_t lists =
        static_cast<std::uint32_t>(std::min(sign.size(), gain.size()));
    for (std::uint32_t i = 0; i < pairs; ++i) {
        const NIOData* in = PInputData[i];
        NIOData* out = POutputData[i];
        const std::uint32_t n =
            std::min({PulseIO::ReadableFloats(out, out->GetSize()), MinInputSize, lists,
                      PulseIO::ReadableFloats(in, PInputSizes[i])});
        if (n == 0)
            continue;
        const float* x = in->GetFloats();
        float* y = out->GetFloats();
        for (std::uint32_t j = 0; j < n; ++j) {
            const float s = sign[j];
            // With sign -1 and gain 2, x = -3 passes and gives 6, while x = 3 gives 0. A NaN input
            // fails all three tests and also gives 0.
            const bool passes = (x[j] > 0.0f && s >= 0.0f) || (x[j] < 0.0f && s <= 0.0f)
                                || x[j] == 0.0f;
            y[j] = passes ? s * x[j] * gain[j] : 0.0f;
        }
    }
    return true;
}

}  // namespace GLIMO
