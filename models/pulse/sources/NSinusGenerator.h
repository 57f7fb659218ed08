#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kernel/NProperty.h"
#include "kernel/NSource.h"

namespace GLIMO {

// "Amplitude" × sin(2π × "Frequency" × t) on every element of output 0, t being the model
// seconds since the last restart ("TimeCounter").
class NSinusGenerator : public NSource {
public:
    static constexpr std::string_view TypeName = "GLIMO::NSinusGenerator";

    explicit NSinusGenerator(const std::string& name);
    ~NSinusGenerator() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;

    NProperty<float, NSinusGenerator> Amplitude{"Amplitude", this, NDomain::Within(-1e6, 1e6), 1.0f,
                                                "amplitude of the sine wave"};
    NProperty<float, NSinusGenerator> Frequency{"Frequency", this, NDomain::Positive(), 1.0f,
                                                "frequency of the sine wave, Hz"};
    // A parameter, as it always was, though the step advances it.
    NProperty<float, NSinusGenerator> TimeCounter{
        "TimeCounter", this, NDomain::Finite(),
        "model time since the last restart, advanced by every step and kept by the defaults, s"};

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;
};

}  // namespace GLIMO
