/*
 * Generates a sine wave from a running time that a restart sets to zero and each step advances by
 * one step length. The phase is worked out from that time alone, so changing the counter shifts
 * the wave.
 */
#include "models/pulse/sources/NSinusGenerator.h"

#include <cmath>

#include "models/pulse/parts/NPulseIO.h"

namespace GLIMO {

namespace {
constexpr double TwoPi = 6.283185307179586;
}  // namespace

NSinusGenerator::NSinusGenerator(const std::string& name) : NSource(name) {}

NSinusGenerator::~NSinusGenerator() = default;

std::unique_ptr<NAContainer> NSinusGenerator::CreateSame(const std::string& name) const
{
    return std::make_unique<NSinusGenerator>(name);
}

bool NSinusGenerator::OnSetDefaults()
{
    // The parameters take their declared defaults.
    return NSource::OnSetDefaults();
}

bool NSinusGenerator::OnPrepare()
{
    return true;
}

bool NSinusGenerator::OnRestart()
{
    TimeCounter = 0.0f;
    return NSource::OnRestart();
}

bool NSinusGenerator::OnStep()
{
    // The time advances before the sine is taken: at 1000 steps a second the first sample after a
    // restart belongs to 0.001 s, not 0.
    TimeCounter = static_cast<float>(double(TimeCounter.Value()) + 1.0 / double(TimeStep.Value()));
    const float v = static_cast<float>(
        double(Amplitude.Value()) *
        std::sin(TwoPi * double(Frequency.Value()) * double(TimeCounter.Value())));
    if (GetOutputCount() > 0)
        PulseIO::SetAll(POutputData[0], v);
    return true;
}

}  // namespace GLIMO
