#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kernel/NConnector.h"
#include "kernel/NProperty.h"
#include "models/pulse/parts/NPulseIO.h"
#include "models/pulse/runs/NPulseLanes.h"

namespace GLIMO {

class NPulseChannel;
class NPulsePairRun;
struct NHebbSumsT;

// The synapse's parameters, declared once (see LIFENET_PULSE_RUN_PARAMETER); the time
// constants reach the run as steps, and the output factor follows whichever of
// "InhibitionCoeff" and "Resistance" last took a changed value.
#define LIFENET_PULSE_SYNAPSE_PARAMETERS(RUN, OWN)                                                 \
    RUN(PulseAmplitude, NDomain::Within(1e-6, 1e6), 1.0f, StepData.Transmitter.Amplitude,         \
        Amplitude, "amplitude of a presynaptic pulse, which the input is divided by")             \
    RUN(SecretionTC, NDomain::Positive(), 0.001f, &NPulseSynapse::TakeTimeConstant,                \
        SecretionSteps,                                                                            \
        "time constant of transmitter secretion while the input is positive, at least half a "    \
        "step, s")                                                                                 \
    RUN(DissociationTC, NDomain::Positive(), 0.01f, &NPulseSynapse::TakeTimeConstant,              \
        DissociationSteps,                                                                         \
        "time constant of transmitter dissociation while the input is not positive, at least "    \
        "half a step, s")                                                                          \
    RUN(InhibitionCoeff, NDomain::Within(-1e6, 1e6), 1.0f, &NPulseSynapse::SetInhibitionCoeff,     \
        Inhibition,                                                                                \
        "presynaptic inhibition coefficient k; a write sets the output factor to (k + 1) * 4 / "  \
        "\"Resistance\" (0 while that is not above 0), so the factor follows whichever of the "    \
        "two was set last")                                                                        \
    OWN(Resistance, NDomain::AtLeast(1e-6), 1e8f, &NPulseSynapse::SetResistance,                   \
        "resistance R; a write sets the output factor to \"InhibitionCoeff\" * 4 / R, so the "     \
        "factor follows whichever of the two was set last")

// Turns the pulses on input 0 into a conductance on output 0: transmitter is released towards
// the scaled input while it is positive and dissociates otherwise, and the output is damped by
// presynaptic inhibition. Inside a channel of a pulse neuron it counts itself on the neuron in
// every step.
class NPulseSynapse : public NConnector {
public:
    static constexpr std::string_view TypeName = "GLIMO::NPulseSynapse";
    static constexpr std::int32_t PresynapticInput = 0;

    explicit NPulseSynapse(const std::string& name);
    ~NPulseSynapse() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;

    // Element 0 of output 0, the conductance that the channel sums.
    float GetConductance() const { return PulseIO::FirstOutput(this, 0); }
    float GetOutputFactor() const { return StepData.Transmitter.OutputFactor; }
    float GetSecretionSteps() const { return StepData.Transmitter.SecretionSteps; }
    float GetDissociationSteps() const { return StepData.Transmitter.DissociationSteps; }

    // Resolves, from the owner and the root owner as they are now, the channel that holds this
    // synapse and the neuron it counts on. Called when the synapse is prepared, whenever it,
    // its channel or its membrane joins a new owner, and when its channel changes sign, so the
    // step finds nothing by itself.
    void BindCounters();
    // Stops all counting; called before the synapse, its channel or its membrane leaves.
    void UnbindCounters();

    // A level steps as P (1 - 1 / (tau TS)) plus its drive: below half a step it swings ever
    // wider until it overflows (at half a step it swings for good, as a Hebbian rate of
    // 2 TS does). Judged on the steps as prepare computes them, in floats.
    static bool TimeConstantFits(float tau, std::int32_t timeStep)
    {
        return tau > 0.0f && std::isfinite(tau) && tau * static_cast<float>(timeStep) >= 0.5f;
    }
    std::string TimeStepConflict(std::int32_t value) const override;
    // Why tau does not last half a step at timeStep; empty when it does.
    static std::string HalfStepConflict(const char* name, float tau, std::int32_t timeStep);

    bool SetInhibitionCoeff(float value);
    bool SetResistance(float value);

protected:
    // Both time constants' setter: refuses one too short for "TimeStep", saying the bound.
    bool TakeTimeConstant(float value);

    // What the step reads and writes, side by side rather than spread over the property
    // objects, as the last fields, so that a derived class's own step fields follow: the
    // parameters are kept here as they are accepted, prepare derives the rest.
    struct StepT {
        PulseLanes::TransmitterStateT<float> State;
        PulseLanes::TransmitterT<float> Transmitter;
        // Resolved by BindCounters, all null while the synapse counts nothing: the neuron's
        // count of active inputs of the channel's sign, and the life neuron's summary sums of
        // that sign for Hebbian synapses (null in any other neuron).
        float* Counter = nullptr;
        const NHebbSumsT* Sums = nullptr;
    };

public:
    using ParamOwner = NPulseSynapse;
    LIFENET_PULSE_SYNAPSE_PARAMETERS(LIFENET_PULSE_RUN_PARAMETER, LIFENET_PULSE_PARAMETER)

    NStateField<float, NPulseSynapse> PreOutput{"PreOutput", this, StepData.State.PreOutput,
                                                "transmitter level"};

    // What a run of membranes copies of the transmitter, for the lane type T: one entry for
    // each field, with the property whose writes change it (the declared rows, then the factor).
    template <class T>
    static constexpr auto RunParams()
    {
        using P = PulseLanes::TransmitterT<T>;
        using E = NRunField<P, NProperty<float, NPulseSynapse> NPulseSynapse::*>;
        return std::array{
            LIFENET_PULSE_SYNAPSE_PARAMETERS(LIFENET_PULSE_RUN_ENTRY, LIFENET_PULSE_NO_RUN_ENTRY)
            // Follows both.
            E{&P::OutputFactor, &NPulseSynapse::InhibitionCoeff, &NPulseSynapse::Resistance},
        };
    }
    template <class T>
    static constexpr auto RunState()
    {
        using S = PulseLanes::TransmitterStateT<T>;
        using E = NRunField<S, NStateField<float, NPulseSynapse> NPulseSynapse::*>;
        return std::array{E{&S::PreOutput, &NPulseSynapse::PreOutput}};
    }

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;
    LIFENET_DIRECT_STEP(NPulseSynapse)
    const void* ClassStepFieldsAddress() const override { return &StepData; }

    // Reads input 0 and writes output 0; true when input 0 is linked. The Hebbian synapse
    // builds its step on it (defined below, so that its step takes it in).
    bool StepTransmitter(float& x);

    alignas(64) StepT StepData;

    // The run that steps this synapse and holds its state while it lasts; anything that
    // changes what it copied ends it.
    NPulsePairRun* PairRun = nullptr;
    void LeavePairRun()
    {
        if (PairRun)
            InvalidateStepPlan();
    }
    void OnStepFloatsChanged() override;
    void OnParameterWritten(const Utilities::UIProperty& property) override;
    friend class NPulsePairRun;
};

inline bool NPulseSynapse::StepTransmitter(float& x)
{
    // A linked input counts once per step, whatever it carries.
    const float* input = InputFloat(PresynapticInput);
    x = input ? *input : 0.0f;
    const bool linked = input != nullptr;
    if (linked && StepData.Counter)
        *StepData.Counter += 1.0f;

    float& pre = StepData.State.PreOutput;
    pre = PulseLanes::NextTransmitter(x, pre, StepData.Transmitter);
    const float out = PulseLanes::TransmitterOutput(pre, StepData.Transmitter);
    if (float* output = OutputFloat(0))
        *output = out;
    return linked;
}

static_assert(sizeof(PulseLanes::TransmitterT<float>) ==
                  NPulseSynapse::RunParams<float>().size() * sizeof(float),
              "a run copies every transmitter parameter");

#undef LIFENET_PULSE_SYNAPSE_PARAMETERS

}  // namespace GLIMO
