#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kernel/NConnector.h"
#include "kernel/NProperty.h"
#include "models/pulse/NPulseIO.h"

namespace GLIMO {

class NPulseChannel;
class NPulsePairRun;
struct NHebbSumsT;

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
    float GetOutputFactor() const { return StepData.OutputFactor; }
    float GetSecretionSteps() const { return StepData.SecretionSteps; }
    float GetDissociationSteps() const { return StepData.DissociationSteps; }

    // Resolves, from the owner and the root owner as they are now, the channel that holds this
    // synapse and the neuron it counts on. Called when the synapse is prepared, whenever it,
    // its channel or its membrane joins a new owner, and when its channel changes sign, so the
    // step finds nothing by itself.
    void BindCounters();
    // Stops all counting; called before the synapse, its channel or its membrane leaves.
    void UnbindCounters();

    bool SetPulseAmplitude(float value);
    bool SetSecretionTC(float value);
    bool SetDissociationTC(float value);
    bool SetInhibitionCoeff(float value);
    bool SetResistance(float value);

protected:
    // What the step reads and writes, side by side rather than spread over the property
    // objects, as the last fields, so that a derived class's own step fields follow: the
    // setters keep the parameters here as they accept them, prepare derives the rest.
    struct StepT {
        float PreOutput = 0.0f;
        float Amplitude = 0.0f;
        float Inhibition = 0.0f;
        // The time constants in steps.
        float SecretionSteps = 0.0f;
        float DissociationSteps = 0.0f;
        // Follows whichever of "InhibitionCoeff" and "Resistance" last took a changed value.
        float OutputFactor = 0.0f;
        // Resolved by BindCounters, all null while the synapse counts nothing: the neuron's
        // count of active inputs of the channel's sign, and the life neuron's summary sums of
        // that sign for Hebbian synapses (null in any other neuron).
        float* Counter = nullptr;
        const NHebbSumsT* Sums = nullptr;
    };

public:
    NProperty<float, NPulseSynapse> PulseAmplitude{"PulseAmplitude", this,
                                                   &NPulseSynapse::SetPulseAmplitude};
    NProperty<float, NPulseSynapse> SecretionTC{"SecretionTC", this,
                                                &NPulseSynapse::SetSecretionTC};
    NProperty<float, NPulseSynapse> DissociationTC{"DissociationTC", this,
                                                   &NPulseSynapse::SetDissociationTC};
    NProperty<float, NPulseSynapse> InhibitionCoeff{"InhibitionCoeff", this,
                                                    &NPulseSynapse::SetInhibitionCoeff};
    NProperty<float, NPulseSynapse> Resistance{"Resistance", this, &NPulseSynapse::SetResistance};

    NStateField<float, NPulseSynapse> PreOutput{"PreOutput", this, StepData.PreOutput};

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

    float& pre = StepData.PreOutput;
    if (x > 0.0f)
        pre += (x / StepData.Amplitude - pre) / StepData.SecretionSteps;
    else
        pre -= pre / StepData.DissociationSteps;

    float out = pre * (1.0f - StepData.Inhibition * pre) * StepData.OutputFactor;
    // Also catches NaN, so a diverged transmitter level never reaches the channel.
    if (!(out >= 0.0f))
        out = 0.0f;
    if (float* output = OutputFloat(0))
        *output = out;
    return linked;
}

}  // namespace GLIMO
