/*
 * Declares a source that rescales its inputs, with ranges, shape coefficients and mode switches as
 * parameters. The input limits double as running state, since the step rewrites them while
 * adaptation is on. The two spans are by-products of the step, kept for the getters.
 */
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

    // Set only when the step handles an input element, so a change of the limits shows here after
    // the next such step. It reads 0 until then.
    float GetInputSpan() const { return InputSpan; }
    // Refreshed at the start of every step, with or without inputs; 0 before the first one.
    float GetOutputSpan() const { return OutputSpan; }

    // Applied after the shaping, not inside the exponent; being positive, it cannot flip the sign
    // of the result.
    NProperty<float, NReceptor> Gain{"Gain", this, NDomain::Positive(), 1.0f,
                                     "factor of every output value"};
    // The step only ever lowers this limit: from the default range, an input of -3 moves it to -3
    // and makes the span 13.
    NProperty<float, NReceptor> MinInputRange{
        "MinInputRange", this, NDomain::Finite(), 0.0f,
        "lower end of the input range; the step lowers it to a smaller input while "
        "\"InputAdaptationMode\" is 1"};
    // Equal limits give a zero span, at which the step stops without writing.
    NProperty<float, NReceptor> MaxInputRange{
        "MaxInputRange", this, NDomain::Finite(), 10.0f,
        "upper end of the input range; the step raises it to a larger input while "
        "\"InputAdaptationMode\" is 1"};
    NProperty<float, NReceptor> MinOutputRange{"MinOutputRange", this, NDomain::Finite(), 0.0f,
                                               "lower end of the output range"};
    // Nothing orders the two ends: a value below "MinOutputRange" makes the output span negative
    // and turns the sign of the mapped value.
    NProperty<float, NReceptor> MaxOutputRange{"MaxOutputRange", this, NDomain::Finite(), 0.1f,
                                               "upper end of the output range"};
    // With the default ranges and coefficient, the exponent runs from 0 down to -0.1.
    NProperty<float, NReceptor> ExpCoeff{
        "ExpCoeff", this, NDomain::Finite(), 1.0f,
        "factor of the mapped value in the exponent of the saturating and decaying shapes"};
    // At the lower input limit the exponential is 1, so the saturating shape starts at "Gain" ×
    // ("SumCoeff" - 1), which is 1 by default.
    NProperty<float, NReceptor> SumCoeff{
        "SumCoeff", this, NDomain::Finite(), 2.0f,
        "value from which the saturating shape subtracts its exponential"};
    NProperty<std::int32_t, NReceptor> InputAdaptationMode{
        "InputAdaptationMode", this, NDomain::Any(), 1,
        "1 widens the input range to every input seen; other values keep it"};
    // The input range still adapts under a value that writes nothing, because the widening comes
    // before the choice of shape.
    NProperty<std::int32_t, NReceptor> OutputAdaptationMode{
        "OutputAdaptationMode", this, NDomain::Any(), 1,
        "shape of the output: 0 linear, 1 saturating, 2 decaying; other values write nothing"};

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
