#include "models/pulse/parts/NPulseSynapse.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "models/pulse/parts/NPulseChannel.h"
#include "models/pulse/parts/NPulseNeuron.h"

namespace GLIMO {

NPulseSynapse::NPulseSynapse(const std::string& name) : NConnector(name) {}

NPulseSynapse::~NPulseSynapse() = default;

std::unique_ptr<NAContainer> NPulseSynapse::CreateSame(const std::string& name) const
{
    return std::make_unique<NPulseSynapse>(name);
}

void NPulseSynapse::BindCounters()
{
    UnbindCounters();
    auto* channel = dynamic_cast<NPulseChannel*>(GetOwner());
    auto* neuron = dynamic_cast<NPulseNeuron*>(GetRootOwner());
    if (!channel || !neuron)
        return;
    const bool excitatory = channel->IsExcitatory();
    StepData.Counter = excitatory ? &neuron->NumActivePosInputs.Value()
                              : &neuron->NumActiveNegInputs.Value();
    StepData.Sums = neuron->GetHebbSums(excitatory);
}

void NPulseSynapse::UnbindCounters()
{
    LeavePairRun();
    StepData.Counter = nullptr;
    StepData.Sums = nullptr;
}

std::string NPulseSynapse::HalfStepConflict(const char* name, float tau, std::int32_t timeStep)
{
    if (TimeConstantFits(tau, timeStep))
        return {};
    return std::string("половина шага длиннее «") + name + "» " + ReasonNumber(tau) +
           ": нужно «TimeStep» не меньше " + ReasonNumber(std::ceil(0.5 / static_cast<double>(tau)));
}

std::string NPulseSynapse::TimeStepConflict(std::int32_t value) const
{
    std::string why = HalfStepConflict("SecretionTC", SecretionTC.Value(), value);
    return why.empty() ? HalfStepConflict("DissociationTC", DissociationTC.Value(), value) : why;
}

// The declared domain takes positive values; how short a one fits depends on "TimeStep".
bool NPulseSynapse::TakeTimeConstant(float value)
{
    if (!TimeConstantFits(value, TimeStep.Value())) {
        ExplainRefusal("должно быть не меньше половины шага: " +
                       ReasonNumber(0.5 / static_cast<double>(TimeStep.Value())) + " при «TimeStep» " +
                       std::to_string(TimeStep.Value()));
        return false;
    }
    SetReady(false);
    return true;
}

bool NPulseSynapse::SetInhibitionCoeff(float value)
{
    // The factor takes k + 1 here but k in the resistance setter; both are kept as they are.
    const float r = Resistance.Value();
    StepData.Transmitter.OutputFactor = (r > 0.0f) ? (value + 1.0f) * 4.0f / r : 0.0f;
    StepData.Transmitter.Inhibition = value;
    return true;
}

bool NPulseSynapse::SetResistance(float value)
{
    StepData.Transmitter.OutputFactor = StepData.Transmitter.Inhibition * 4.0f / value;
    return true;
}

bool NPulseSynapse::OnSetDefaults()
{
    // The parameters take their declared defaults.
    return true;
}

bool NPulseSynapse::OnPrepare()
{
    const float ts = static_cast<float>(TimeStepValue());
    StepData.Transmitter.SecretionSteps = SecretionTC.Value() * ts;
    StepData.Transmitter.DissociationSteps = DissociationTC.Value() * ts;
    BindCounters();
    return true;
}

// A run sets its parts' pointer to it only after it has moved their fields, and clears it
// before it moves them back: any change of pointers seen while the pointer is set is another's.
void NPulseSynapse::OnStepFloatsChanged()
{
    LeavePairRun();
}

void NPulseSynapse::OnParameterWritten(const Utilities::UIProperty& property)
{
    if (PairRun && NamesProperty(*this, RunParams<float>(), property))
        InvalidateStepPlan();
}

bool NPulseSynapse::OnRestart()
{
    PreOutput = 0.0f;
    return true;
}

bool NPulseSynapse::OnStep()
{
    float x = 0.0f;
    StepTransmitter(x);
    return true;
}

}  // namespace GLIMO
