#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kernel/NSource.h"

namespace GLIMO {

// Maps input values from an input range onto an output range, shaped linearly
// ("OutputAdaptationMode" 0), saturating (1) or decaying (2). With "InputAdaptationMode" 1 the
// input range widens to every value it sees. Every element of every input counts, in order, one
// per element of output 0.
class NReceptor : public NSource {
public:
    static constexpr std::string_view TypeName = "GLIMO::NReceptor";

    explicit NReceptor(const std::string& name);
    ~NReceptor() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    bool AcceptsChild(const NAContainer* component) const override;

    float GetInputSpan() const { return InputSpan; }
    float GetOutputSpan() const { return OutputSpan; }

    NProperty<float, NReceptor> Gain{"Gain", this, NDomain::Positive(), 1.0f, nullptr};
    NProperty<float, NReceptor> MinInputRange{"MinInputRange", this, NDomain::Finite(), 0.0f,
                                              nullptr};
    NProperty<float, NReceptor> MaxInputRange{"MaxInputRange", this, NDomain::Finite(), 10.0f,
                                              nullptr};
    NProperty<float, NReceptor> MinOutputRange{"MinOutputRange", this, NDomain::Finite(), 0.0f,
                                               nullptr};
    NProperty<float, NReceptor> MaxOutputRange{"MaxOutputRange", this, NDomain::Finite(), 0.1f,
                                               nullptr};
    NProperty<float, NReceptor> ExpCoeff{"ExpCoeff", this, NDomain::Finite(), 1.0f, nullptr};
    NProperty<float, NReceptor> SumCoeff{"SumCoeff", this, NDomain::Finite(), 2.0f, nullptr};
    NProperty<std::int32_t, NReceptor> InputAdaptationMode{"InputAdaptationMode", this,
                                                           NDomain::Any(), 1, nullptr};
    NProperty<std::int32_t, NReceptor> OutputAdaptationMode{"OutputAdaptationMode", this,
                                                            NDomain::Any(), 1, nullptr};

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;
    LIFENET_DIRECT_STEP(NReceptor)

private:
    float InputSpan = 0.0f;
    float OutputSpan = 0.0f;
};

}  // namespace GLIMO
