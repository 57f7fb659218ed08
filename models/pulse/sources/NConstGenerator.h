#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kernel/NProperty.h"
#include "kernel/NSource.h"

namespace GLIMO {

// Holds "Amplitude" on every element of output 0. The output is written only in the first
// step after a restart or after the amplitude changed; the resting inputs of the pulse
// neurons come from two of these (amplitudes +1 and −1).
class NConstGenerator : public NSource {
public:
    static constexpr std::string_view TypeName = "GLIMO::NConstGenerator";

    explicit NConstGenerator(const std::string& name);
    ~NConstGenerator() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;

    bool IsOutputPending() const { return OutputPending; }

    bool SetAmplitude(float value);

    NProperty<float, NConstGenerator> Amplitude{
        "Amplitude", this, NDomain::Within(-1e6, 1e6), 100.0f, &NConstGenerator::SetAmplitude,
        "value held on every element of output 0; a change is written at the next step"};

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;
    LIFENET_DIRECT_STEP(NConstGenerator)

private:
    bool OutputPending = false;
};

}  // namespace GLIMO
