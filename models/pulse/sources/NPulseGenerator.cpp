/*
 * Produces a rectangular pulse train by counting steps in one signed counter, positive during a
 * pulse and zero or negative during a pause. A restart loads the counter and leaves a seed
 * waiting; each step moves the counter by one and, when it runs out, switches phase and loads the
 * next length. While the frequency is not 0, the pulse output is written only at these switches
 * and relies on keeping its value in between, whereas the frequency output is written on every
 * step.
 */
#include "models/pulse/sources/NPulseGenerator.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "models/pulse/parts/NPulseChannel.h"
#include "models/pulse/parts/NPulseIO.h"
#include "models/pulse/NPulseNames.h"

namespace GLIMO {

namespace {

// trunc(v) as a step count. Lengths derived from extreme frequencies or pulse lengths are held
// at the range of an int rather than overflowing it; a NaN gives no steps.
std::int32_t StepCount(float v)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for a value an
    // int cannot hold.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483648.0f)
        return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0f)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

}  // namespace

NPulseGenerator::NPulseGenerator(const std::string& name) : NSource(name) {}

NPulseGenerator::~NPulseGenerator() = default;

std::unique_ptr<NAContainer> NPulseGenerator::CreateSame(const std::string& name) const
{
    return std::make_unique<NPulseGenerator>(name);
}

bool NPulseGenerator::AcceptsChild(const NAContainer* component) const
{
    return dynamic_cast<const NPulseChannel*>(component) != nullptr;
}

void NPulseGenerator::FixSeed(std::uint32_t seed)
{
    FixedSeed = seed;
}

void NPulseGenerator::SeedFromClock()
{
    FixedSeed.reset();
}

bool NPulseGenerator::SetFrequency(float)
{
    return Restart();
}

bool NPulseGenerator::SetFrequencyDeviation(float)
{
    return Restart();
}

std::int32_t NPulseGenerator::Draw()
{
    if (Pending) {
        // A clock seed mixes all four words through seed_seq; a fixed seed hands its single word
        // to the engine directly, so equal seeds give equal sequences.
        if (Pending->FromClock) {
            std::seed_seq seeds(Pending->Words.begin(), Pending->Words.end());
            Engine.seed(seeds);
        } else {
            Engine.seed(Pending->Words[0]);
        }
        Pending.reset();
    }
    // The top 15 bits of the engine's 32.
    return static_cast<std::int32_t>(Engine() >> 17);
}

void NPulseGenerator::WriteOutput(std::int32_t index, float value)
{
    // The cast turns a negative index into a very large one, so one comparison rejects both ends
    // of the range.
    if (static_cast<std::uint32_t>(index) < GetOutputCount())
        PulseIO::SetAll(POutputData[index], value);
}

bool NPulseGenerator::OnSetDefaults()
{
    // The parameters take their declared defaults; the outputs are set here.
    NumOutputs = 2u;
    OutputSize = std::vector<std::uint32_t>{1, 1};
    return NSource::OnSetDefaults();
}

bool NPulseGenerator::OnPrepare()
{
    return true;
}

bool NPulseGenerator::OnRestart()
{
    if (FixedSeed) {
        Pending = PendingSeed{false, {*FixedSeed, 0, 0, 0}};
    } else {
        // Generators restarted within one clock tick still draw apart.
        const auto ticks = static_cast<std::uint64_t>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count());
        const auto self = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(this));
        Pending = PendingSeed{true,
                              {static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32),
                               static_cast<std::uint32_t>(self), static_cast<std::uint32_t>(self >> 32)}};
    }
    PulseCounter = StepCount(static_cast<float>(TimeStep.Value()) * PulseLength.Value());
    // Until the first pause is drawn, the frequency output reports this value even with a
    // deviation set.
    RandomFrequency = Frequency.Value();
    return NSource::OnRestart();
}

bool NPulseGenerator::OnStep()
{
    const float frequency = Frequency.Value();
    // This return also keeps the divisions by frequency below from a zero divisor. The counter
    // stays where it stands.
    if (frequency == 0.0f) {
        for (std::uint32_t i = 0; i < GetOutputCount(); ++i)
            PulseIO::SetAll(POutputData[i], 0.0f);
        return true;
    }

    const float ts = static_cast<float>(TimeStep.Value());
    const float deviation = FrequencyDeviation.Value();
    // A reference into the state property, so the changes below are what the next step finds.
    std::int32_t& counter = PulseCounter.Value();
    if (counter > 0) {
        --counter;
        if (counter <= 0) {
            if (deviation == 0.0f) {
                // The minus sign sends the next step into the pause branch: 1000 steps a second at
                // 10 Hz give -100, counted up by one per step.
                counter = StepCount(-ts / frequency);
            } else {
                // With frequency 10 and deviation 2, a draw of 0 gives 8 and a draw of RandomMax
                // gives 12, so both ends can occur.
                const float random = frequency - deviation +
                                     2.0f * deviation * static_cast<float>(Draw()) /
                                         static_cast<float>(RandomMax);
                RandomFrequency.Value() = random;
                // A deviation as large as the frequency or larger can draw zero or less, which has
                // no period. The counter is then 0, and the next step starts a pulse at once.
                counter = random > 0.0f ? StepCount(-ts / random) : 0;
            }
            WriteOutput(PulseGeneratorOutput::Pulse, 0.0f);
        }
    } else {
        ++counter;
        // A pause ends from -1, which becomes 0, and equally from 0, which becomes 1.
        if (counter >= 0) {
            counter = StepCount(ts * PulseLength.Value());
            WriteOutput(PulseGeneratorOutput::Pulse, Amplitude.Value());
        }
    }
    WriteOutput(PulseGeneratorOutput::Frequency,
               deviation == 0.0f ? frequency : RandomFrequency.Value());
    return true;
}

}  // namespace GLIMO
