/*
 * Steps a synapse whose conductance is learned from the coincidence of its inputs. Each step lets
 * the base class advance the transmitter, then updates the learning traces, rescales the base
 * conductance with the result and publishes the learning variables. The constants and the traces
 * sit in two plain structs that the properties expose, so a step reads them directly; a pair run
 * works on copies, which is why some parameter writes have to void the step plan.
 */
#include "models/pulse/parts/NPulseHebbSynapse.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "models/pulse/parts/NPulseChannel.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/parts/NPulseNeuron.h"

namespace GLIMO {

NPulseHebbSynapse::NPulseHebbSynapse(const std::string& name) : NPulseSynapse(name) {}

NPulseHebbSynapse::~NPulseHebbSynapse() = default;

std::unique_ptr<NAContainer> NPulseHebbSynapse::CreateSame(const std::string& name) const
{
    return std::make_unique<NPulseHebbSynapse>(name);
}

bool NPulseHebbSynapse::OnSetDefaults()
{
    NumOutputs = static_cast<std::uint32_t>(HebbSynapseOutput::Count);
    OutputSize = std::vector<std::uint32_t>(static_cast<std::size_t>(HebbSynapseOutput::Count), 1u);
    // The learning constants take their declared defaults.
    return NPulseSynapse::OnSetDefaults();
}

// The first conflict found is the one reported, and the base class's comes before the decay rates.
std::string NPulseHebbSynapse::TimeStepConflict(std::int32_t value) const
{
    std::string why = NPulseSynapse::TimeStepConflict(value);
    const std::pair<const char*, float> rates[] = {
        {"Min", Learning.Min}, {"Mout", Learning.Mout}, {"Md", Learning.Md}, {"ActiveMs", Learning.ActiveMs}};
    for (const auto& [name, rate] : rates) {
        if (!why.empty())
            break;
        // The named minimum is the smallest whole step that fits: a rate of 10 with "TimeStep" 4
        // fails as 10 > 8, and ceil(10 / 2) = 5 gives the limit 10.
        if (!DecayRateFits(rate, value))
            why = std::string("«") + name + "» " + ReasonNumber(rate) +
                  " больше двух «TimeStep»: нужно «TimeStep» не меньше " + ReasonNumber(std::ceil(rate / 2.0));
    }
    return why;
}

bool NPulseHebbSynapse::OnPrepare()
{
    return NPulseSynapse::OnPrepare();
}

bool NPulseHebbSynapse::OnRestart()
{
    Win = 0.0f;
    Wout = 0.0f;
    Gd = 0.0f;
    Gs = 0.0f;
    G = 0.0f;
    return NPulseSynapse::OnRestart();
}

void NPulseHebbSynapse::OnParameterWritten(const Utilities::UIProperty& property)
{
    NPulseSynapse::OnParameterWritten(property);
    // "PassiveMs" is not among the run parameters, so writing it leaves the plan standing.
    if (PairRun && NamesProperty(*this, RunParams<float>(), property))
        InvalidateStepPlan();
}

bool NPulseHebbSynapse::OnStep()
{
    // The transmitter step reads input 0 as the learning does.
    float a = 0.0f;
    const float* post = nullptr;
    // Without a transmitter step or a postsynaptic input, the traces and the learning outputs keep
    // their last values, and the step still succeeds.
    if (!StepTransmitter(a) || !(post = InputFloat(PostsynapticInput)))
        return true;
    const float b = *post;
    const float* motivation = InputFloat(MotivationInput);
    const float m = motivation ? *motivation : 1.0f;

    const float ts = static_cast<float>(TimeStepValue());
    LearningStateT& state = LearningState;
    const auto weighted = PulseLanes::Learn(state, a, b, m, Learning, ts);
    const float g = state.G;

    // Scales the output in place, so it has to run once per step and after the transmitter step.
    if (float* base = OutputFloat(HebbSynapseOutput::Conductance))
        *base = PulseLanes::LearnedConductance(g, *base);
    PulseIO::PutOutput(this, HebbSynapseOutput::G, g);
    // These two outputs carry the weighted values, while the state fields of the same names show
    // the traces themselves.
    PulseIO::PutOutput(this, HebbSynapseOutput::Gd, weighted.Gd);
    PulseIO::PutOutput(this, HebbSynapseOutput::Gs, weighted.Gs);
    PulseIO::PutOutput(this, HebbSynapseOutput::Win, state.Win);
    PulseIO::PutOutput(this, HebbSynapseOutput::Wout, state.Wout);

    // Adds rather than assigns, since the sums are shared with the neuron's other synapses.
    if (const NHebbSumsT* sums = StepData.Sums) {
        *sums->Gs += weighted.Gs;
        *sums->Gd += weighted.Gd;
        *sums->G += g;
    }
    return true;
}

}  // namespace GLIMO
