#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "kernel/NProperty.h"
#include "kernel/NSource.h"

namespace GLIMO {

// A train of rectangular pulses: "Amplitude" for "PulseLength" seconds, then a pause that
// makes "Frequency" pulses per model second, or, with a "FrequencyDeviation", a pause drawn for
// a random frequency within "Frequency" ± "FrequencyDeviation". Outputs (PulseGeneratorOutput
// in NPulseNames.h): 0 the pulse signal, 1 the frequency in use.
class NPulseGenerator : public NSource {
public:
    static constexpr std::string_view TypeName = "GLIMO::NPulseGenerator";
    // The draws are integers from 0 to this, whatever the platform's own generator gives.
    static constexpr std::int32_t RandomMax = 32767;

    explicit NPulseGenerator(const std::string& name);
    ~NPulseGenerator() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    // Channels may be parked here; the generator does not use them.
    bool AcceptsChild(const NAContainer* component) const override;

    // Every later restart seeds this generator's engine with seed instead of the clock, so a
    // run can be repeated exactly.
    void FixSeed(std::uint32_t seed);
    void SeedFromClock();

    // Both restart the generator before the new value is stored.
    bool SetFrequency(float value);
    bool SetFrequencyDeviation(float value);

    NProperty<float, NPulseGenerator> Frequency{
        "Frequency", this, NDomain::AtLeast(0.0), 0.0f, &NPulseGenerator::SetFrequency,
        "pulse frequency; 0 silences the generator and a change restarts it, Hz"};
    NProperty<float, NPulseGenerator> PulseLength{"PulseLength", this, NDomain::Positive(), 0.001f,
                                                  "pulse duration, s"};
    NProperty<float, NPulseGenerator> Amplitude{"Amplitude", this, NDomain::Within(-1e6, 1e6), 1.0f,
                                                "pulse height"};
    // The draw computes 2 × "FrequencyDeviation" × r in floats, r up to RandomMax: from 1e38
    // that overflowed.
    NProperty<float, NPulseGenerator> FrequencyDeviation{
        "FrequencyDeviation", this, NDomain::Within(0.0, 1e6), 0.0f,
        &NPulseGenerator::SetFrequencyDeviation,
        "half-width of the range from which every pause draws its frequency; 0 keeps the "
        "frequency fixed and a change restarts the generator, Hz"};

    NStateProperty<std::int32_t, NPulseGenerator> PulseCounter{
        "PulseCounter", this, nullptr,
        "while positive the steps left in the current pulse; otherwise minus the steps left in "
        "the current pause"};
    NStateProperty<float, NPulseGenerator> RandomFrequency{
        "RandomFrequency", this, nullptr, "frequency drawn for the current pause, Hz"};

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;
    LIFENET_DIRECT_STEP(NPulseGenerator)

private:
    std::int32_t Draw();
    void WriteOutput(std::int32_t index, float value);

    std::mt19937 Engine;
    std::optional<std::uint32_t> FixedSeed;
    // Seeding the engine costs more than many steps, and a copy restarts a generator once per
    // parameter it takes: a restart keeps its seed here and the first draw sows it.
    struct PendingSeed {
        bool FromClock = false;
        std::array<std::uint32_t, 4> Words{};
    };
    std::optional<PendingSeed> Pending;
};

}  // namespace GLIMO
