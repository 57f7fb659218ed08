#include "models/pulse/sources/NFrequencyReceiver.h"

#include <algorithm>

#include "models/pulse/parts/NPulseIO.h"

namespace GLIMO {

NFrequencyReceiver::NFrequencyReceiver(const std::string& name) : NReceiver(name) {}

NFrequencyReceiver::~NFrequencyReceiver() = default;

std::unique_ptr<NAContainer> NFrequencyReceiver::CreateSame(const std::string& name) const
{
    return std::make_unique<NFrequencyReceiver>(name);
}

bool NFrequencyReceiver::AcceptsChild(const NAContainer*) const
{
    return false;
}

bool NFrequencyReceiver::SetBinShape(float)
{
    SetReady(false);
    return true;
}

bool NFrequencyReceiver::OnSetDefaults()
{
    // The parameters take their declared defaults.
    return true;
}

bool NFrequencyReceiver::OnPrepare()
{
    return true;
}

bool NFrequencyReceiver::OnRestart()
{
    BinEdges.clear();
    BinCounts.clear();
    const float right = RightRange.Value();
    const float step = FrequencyStep.Value();
    float f = LeftRange.Value();
    while (right > f && BinEdges.size() < MaxBins) {
        BinEdges.push_back(f);
        BinCounts.push_back(0.0f);
        // A step of 0, or one too small to move f, would never reach the right limit.
        const float next = f + step;
        if (!(next > f))
            break;
        f = next;
    }
    PulseTime = -1.0f;
    PeriodTime = -1.0f;
    PulseCounter = 0u;
    return true;
}

void NFrequencyReceiver::Count(float frequency)
{
    if (!(LeftRange.Value() <= frequency && frequency <= RightRange.Value()))
        return;
    // The edges rise strictly, so the bin is the last edge not above the frequency.
    const auto above = std::upper_bound(BinEdges.begin(), BinEdges.end(), frequency);
    if (above != BinEdges.begin())
        BinCounts[static_cast<std::size_t>(above - BinEdges.begin()) - 1] += 1.0f;
    ++PulseCounter;
}

bool NFrequencyReceiver::OnStep()
{
    const float dt = 1.0f / static_cast<float>(TimeStep.Value());
    const std::uint32_t limit = OutputSizeAt(0);
    std::uint32_t handled = 0;
    for (std::uint32_t i = 0; i < InputCount && handled < limit; ++i) {
        float x = 0.0f;
        if (!PulseIO::FirstInput(PInputData, PInputSizes, InputCount, i, x))
            continue;
        ++handled;
        if (x > 0.0f) {
            if (PulseTime != -1.0f) {
                PulseTime += dt;
                continue;
            }
            // A rising edge: the first one starts the timing, each later one ends a period.
            if (PeriodTime != -1.0f) {
                // A period of no time (a pulse right after a one-step pulse) is no frequency.
                if (PeriodTime > 0.0f)
                    Count(1.0f / PeriodTime);
                PeriodTime = -1.0f;
            }
            PulseTime = 0.0f;
            return true;
        }
        if (PulseTime != -1.0f) {
            PeriodTime = PulseTime;
            PulseTime = -1.0f;
        } else if (PeriodTime >= 0.0f) {
            PeriodTime += dt;
        }
    }
    return true;
}

}  // namespace GLIMO
