/*
 * Turns the value on the presynaptic input into a conductance by way of a transmitter level that
 * rises and decays. The setters check parameters and keep plain float copies for the step, while
 * prepare converts the time constants into step counts and looks up the neuron's counters. Each
 * step then counts the input, moves the level and writes the damped result.
 */
#include "models/pulse/NPulseSynapse.h"

#include "models/pulse/NPulseChannel.h"
#include "models/pulse/NPulseNeuron.h"

namespace GLIMO {

NPulseSynapse::NPulseSynapse(const std::string& name) : NConnector(name) {}

NPulseSynapse::~NPulseSynapse() = default;

std::unique_ptr<NAContainer> NPulseSynapse::CreateSame(const std::string& name) const
{
    return std::make_unique<NPulseSynapse>(name);
}

void NPulseSynapse::BindCounters()
{
    // Clearing first means a synapse outside a channel or a pulse neuron ends with null pointers,
    // not those of an earlier owner.
    UnbindCounters();
    auto* channel = dynamic_cast<NPulseChannel*>(GetOwner());
    auto* neuron = dynamic_cast<NPulseNeuron*>(GetRootOwner());
    if (!channel || !neuron)
        return;
    Channel = channel;
    PosCounter = &neuron->NumActivePosInputs.Value();
    NegCounter = &neuron->NumActiveNegInputs.Value();
    PosSums = neuron->GetHebbSums(true);
    NegSums = neuron->GetHebbSums(false);
}

void NPulseSynapse::UnbindCounters()
{
    Channel = nullptr;
    PosCounter = nullptr;
    NegCounter = nullptr;
    PosSums = nullptr;
    NegSums = nullptr;
}

bool NPulseSynapse::SetPulseAmplitude(float value)
{
    Amplitude = value;
    return true;
}

bool NPulseSynapse::SetSecretionTC(float value)
{
    // The negated test also rejects NaN; the step divides by a value derived from this one.
    if (!(value > 0.0f))
        return false;
    // SecretionSteps is derived in OnPrepare, so the new constant has no effect until that runs
    // again.
    Ready = false;
    return true;
}

bool NPulseSynapse::SetDissociationTC(float value)
{
    if (!(value > 0.0f))
        return false;
    Ready = false;
    return true;
}

bool NPulseSynapse::SetInhibitionCoeff(float value)
{
    // The factor takes k + 1 here but k in the resistance setter; both are kept as they are.
    const float r = Resistance.Value();
    OutputFactor = (r > 0.0f) ? (value + 1.0f) * 4.0f / r : 0.0f;
    Inhibition = value;
    return true;
}

bool NPulseSynapse::SetResistance(float value)
{
    if (!(value > 0.0f))
        return false;
    // With Inhibition 1 and a resistance of 1e8 this gives 4e-8, while SetInhibitionCoeff gives
    // 8e-8 for the same pair.
    OutputFactor = Inhibition * 4.0f / value;
    return true;
}

bool NPulseSynapse::OnSetDefaults()
{
    PulseAmplitude = 1.0f;
    SecretionTC = 0.001f;
    DissociationTC = 0.01f;
    InhibitionCoeff = 1.0f;
    Resistance = 1e8f;
    return true;
}

bool NPulseSynapse::OnPrepare()
{
    const float ts = static_cast<float>(TimeStep.Value());
    // A constant of 0.001 at a TimeStep of 2000 becomes 2 steps.
    SecretionSteps = SecretionTC.Value() * ts;
    DissociationSteps = DissociationTC.Value() * ts;
    BindCounters();
    return true;
}

bool NPulseSynapse::OnRestart()
{
    PreOutput = 0.0f;
    return true;
}

bool NPulseSynapse::OnStep()
{
    // A linked input counts once per step, whatever it carries.
    float x = 0.0f;
    const bool linked =
        PulseIO::FirstInput(PInputData, PInputSizes, InputCount, PresynapticInput, x);
    if (linked && PosCounter)
        *(Channel->IsExcitatory() ? PosCounter : NegCounter) += 1.0f;

    float& pre = PreOutput.Value();
    // With Amplitude 1 and SecretionSteps 2, an input of 1 lifts the level from 0 to 0.5, then to
    // 0.75.
    if (x > 0.0f)
        pre += (x / Amplitude - pre) / SecretionSteps;
    else
        pre -= pre / DissociationSteps;

    // With Inhibition 1 the damped product peaks at 0.25, when pre is 0.5, and falls again above
    // that.
    float out = pre * (1.0f - Inhibition * pre) * OutputFactor;
    // Also catches NaN, so a diverged transmitter level never reaches the channel.
    if (!(out >= 0.0f))
        out = 0.0f;
    if (GetOutputCount())
        PulseIO::SetFirst(POutputData[0], out);
    return true;
}

}  // namespace GLIMO
