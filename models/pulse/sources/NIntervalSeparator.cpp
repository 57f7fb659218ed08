/*
 * Filters one input vector into one output vector on each step, with a rule and a pair of limits
 * chosen per element. The code keeps no state of its own: what the two one-sided rules hold over
 * is the earlier content of output 0. Preparing and restarting do no work here, so the step alone
 * handles data.
 */
#include "models/pulse/sources/NIntervalSeparator.h"

#include <algorithm>

#include "models/pulse/parts/NPulseIO.h"

namespace GLIMO {

NIntervalSeparator::NIntervalSeparator(const std::string& name) : NADItem(name) {}

NIntervalSeparator::~NIntervalSeparator() = default;

std::unique_ptr<NAContainer> NIntervalSeparator::CreateSame(const std::string& name) const
{
    return std::make_unique<NIntervalSeparator>(name);
}

bool NIntervalSeparator::AcceptsChild(const NAContainer*) const
{
    return false;
}

bool NIntervalSeparator::OnSetDefaults()
{
    // The parameters take their declared defaults.
    return true;
}

bool NIntervalSeparator::OnPrepare()
{
    return true;
}

bool NIntervalSeparator::OnRestart()
{
    return true;
}

bool NIntervalSeparator::OnStep()
{
    if (InputCount == 0 || GetOutputCount() == 0)
        return true;
    const std::vector<float>& lo = MinRange.Value();
    const std::vector<float>& hi = MaxRange.Value();
    const std::vector<std::int32_t>& mode = Mode.Value();
    const NIOData* in = PInputData[0];
    NIOData* out = POutputData[0];
    // The shortest of the six lengths bounds the loop: with the default one-element lists only
    // element 0 is handled, however long the input is. Output elements from n on are not written.
    const std::uint32_t n = std::min(
        {PulseIO::ReadableFloats(out, out->GetSize()), MinInputSize,
         PulseIO::ReadableFloats(in, PInputSizes[0]), static_cast<std::uint32_t>(lo.size()),
         static_cast<std::uint32_t>(hi.size()), static_cast<std::uint32_t>(mode.size())});
    if (n == 0)
        return true;
    const float* x = in->GetFloats();
    float* y = out->GetFloats();
    for (std::uint32_t i = 0; i < n; ++i) {
        // Both limits count as inside, while the one-sided rules below are strict: with limits 0
        // and 1, x = 1 passes under PassInside but not under PassBelowMax.
        const bool inside = lo[i] <= x[i] && x[i] <= hi[i];
        switch (mode[i]) {
        case PassInside:
            y[i] = inside ? x[i] : 0.0f;
            break;
        case PassInsideFromMin:
            y[i] = inside ? x[i] - lo[i] : 0.0f;
            break;
        case PassAboveMin:
            if (x[i] > lo[i])
                y[i] = x[i];
            break;
        case PassBelowMax:
            if (x[i] < hi[i])
                y[i] = x[i];
            break;
        default:
            // The element check keeps other modes out of the list.
            break;
        }
    }
    return true;
}

}  // namespace GLIMO
