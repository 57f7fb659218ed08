/*
 * Steps a first-order element and keeps the cached pointers that let it do so without look-ups.
 * Each step sums the synapses' conductances, averages the inputs, reads the membrane's feedback
 * through a stored address and moves output 0 on from its last value. The child hooks keep the
 * synapse list, the table the step walks and the synapses' counters on the neuron in agreement.
 * Changes to the table, the membrane binding or a copied parameter also end a pair run, which
 * steps the channel from copies.
 */
#include "models/pulse/parts/NPulseChannel.h"

#include <algorithm>
#include <cmath>

#include "models/pulse/parts/NPulseHebbSynapse.h"
#include "models/pulse/parts/NPulseIO.h"
#include "models/pulse/parts/NPulseLTZone.h"
#include "models/pulse/parts/NPulseMembrane.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/parts/NPulseNeuron.h"
#include "models/pulse/parts/NPulseSynapse.h"

namespace GLIMO {

NPulseChannel::NPulseChannel(const std::string& name) : NADItem(name) {}

NPulseChannel::~NPulseChannel() = default;

std::unique_ptr<NAContainer> NPulseChannel::CreateSame(const std::string& name) const
{
    return std::make_unique<NPulseChannel>(name);
}

bool NPulseChannel::AcceptsChild(const NAContainer* component) const
{
    return dynamic_cast<const NPulseSynapse*>(component) != nullptr;
}

// The reciprocal is stored with the value so that the two never disagree; 1e7 gives a conductance
// of 1e-7. There is no check for 0 here: the property's positive domain has to keep it out.
bool NPulseChannel::SetResistance(float value)
{
    Electrical.Params.Resistance = value;
    Electrical.Params.Conductance = 1.0f / value;
    return true;
}

bool NPulseChannel::SetFBResistance(float value)
{
    Electrical.Params.FBResistance = value;
    Electrical.Params.FBConductance = 1.0f / value;
    return true;
}

bool NPulseChannel::SetType(float value)
{
    Electrical.Type = value;
    // The synapses count on the neuron by the channel's sign (rebinding them ends a run that
    // copied their counters).
    for (NPulseSynapse* synapse : Synapses)
        synapse->BindCounters();
    return true;
}

bool NPulseChannel::LinkSynapses(NPulseSynapse* synapse)
{
    // A channel whose root owner is not a pulse neuron has nothing to link to, which counts as
    // success.
    auto* neuron = dynamic_cast<NPulseNeuron*>(GetRootOwner());
    if (!neuron)
        return true;

    std::vector<const NPulseHebbSynapse*> targets;
    if (synapse) {
        if (auto* hebb = dynamic_cast<const NPulseHebbSynapse*>(synapse))
            targets.push_back(hebb);
    } else {
        for (const NPulseSynapse* child : Synapses) {
            if (auto* hebb = dynamic_cast<const NPulseHebbSynapse*>(child))
                targets.push_back(hebb);
        }
    }
    // Also reached when the synapse given is not a Hebbian one.
    if (targets.empty())
        return true;

    bool ok = true;
    if (const NPulseLTZone* zone = neuron->GetLTZone()) {
        const LinkSideT pulse{zone->PathIdsFrom(neuron), LTZoneOutput::Pulse};
        for (const NPulseHebbSynapse* hebb : targets) {
            const LinkSideT input{hebb->PathIdsFrom(neuron), NPulseHebbSynapse::PostsynapticInput};
            // Link stands before ok, so one failed link is reported but does not keep the
            // remaining synapses from being linked.
            ok = neuron->Link(pulse, input) && ok;
        }
    }
    if (const auto motivation = neuron->MotivationSource(IsExcitatory())) {
        for (const NPulseHebbSynapse* hebb : targets) {
            const LinkSideT input{hebb->PathIdsFrom(neuron), NPulseHebbSynapse::MotivationInput};
            ok = neuron->Link(*motivation, input) && ok;
        }
    }
    return ok;
}

void NPulseChannel::BindMembrane()
{
    // The run is left before the pointers it was built on change. Feedback holds the address of
    // the membrane's own value, so it has to be taken again whenever the owner changes.
    LeavePairRun();
    Membrane = dynamic_cast<const NPulseMembrane*>(GetOwner());
    Feedback = Membrane ? &Membrane->Feedback.Value() : nullptr;
}

void NPulseChannel::BindParts()
{
    BindMembrane();
    for (NPulseSynapse* synapse : Synapses)
        synapse->BindCounters();
}

void NPulseChannel::UnbindNeuron()
{
    for (NPulseSynapse* synapse : Synapses)
        synapse->UnbindCounters();
}

void NPulseChannel::LeaveMembrane()
{
    // With both pointers cleared, a later step takes the feedback as 0 instead of reading a
    // membrane that may be gone.
    Membrane = nullptr;
    Feedback = nullptr;
    UnbindNeuron();
}

bool NPulseChannel::OnSetDefaults()
{
    // The parameters take their declared defaults.
    return true;
}

bool NPulseChannel::OnPrepare()
{
    BindMembrane();
    return true;
}

// As in the synapse: a run's own moves happen while the pointer is clear.
void NPulseChannel::OnStepFloatsChanged()
{
    LeavePairRun();
}

void NPulseChannel::OnParameterWritten(const Utilities::UIProperty& property)
{
    // Only parameters the run has copied make its plan stale; Type is not among them, and its
    // setter rebinds the synapses instead.
    if (PairRun && NamesProperty(*this, RunParams<float>(), property))
        InvalidateStepPlan();
}

bool NPulseChannel::OnRestart()
{
    for (std::uint32_t i = 0; i < GetOutputCount(); ++i)
        PulseIO::SetAll(POutputData[i], 0.0f);
    return true;
}

bool NPulseChannel::OnStep()
{
    float g = 0.0f;
    for (std::size_t i = 0; i < SynapseTableCount; ++i)
        g += SynapseTable[i]->GetConductance();

    // The drive is the mean, not the sum: three inputs adding up to 0.6 give 0.2, and no input at
    // all gives 0.
    const NInputSum input = SumInputs();
    // A division by 1 gives its dividend exactly, so a channel fed by one value skips it.
    float u = input.Count == 1 ? input.Sum
              : input.Count    ? input.Sum / static_cast<float>(input.Count)
                               : 0.0f;
    const float feedback = Feedback ? *Feedback : 0.0f;
    const auto drive = PulseLanes::ChannelDrive(u, feedback, g, Electrical.Params);

    float* output = OutputFloat(0);
    if (!output)
        return true;
    // The output buffer is the channel's only memory of its last value, which is why a restart has
    // to zero it.
    float& y = *output;
    const float ts = static_cast<float>(TimeStepValue());
    y = PulseLanes::NextChannelOutput(y, drive, ts);
    return true;
}

// Has to follow every change to the list, since growth may move the vector's block and leave the
// table dangling. Two synapses are copied inside the object; a third switches the table to the
// vector itself.
void NPulseChannel::RefreshSynapseTable()
{
    LeavePairRun();
    SynapseTableCount = Synapses.size();
    if (SynapseTableCount > InlineSynapses) {
        SynapseTable = Synapses.data();
        return;
    }
    std::copy(Synapses.begin(), Synapses.end(), InlineSynapseTable);
    SynapseTable = InlineSynapseTable;
}

bool NPulseChannel::OnChildAdded(NAContainer* child)
{
    auto* synapse = dynamic_cast<NPulseSynapse*>(child);
    if (!synapse)
        return true;
    Synapses.push_back(synapse);
    RefreshSynapseTable();
    synapse->BindCounters();
    // The result is dropped, so a link that fails does not refuse the synapse.
    LinkSynapses(synapse);
    return true;
}

bool NPulseChannel::OnChildRemoving(NAContainer* child)
{
    auto* synapse = dynamic_cast<NPulseSynapse*>(child);
    auto pos = std::find(Synapses.begin(), Synapses.end(), synapse);
    if (synapse && pos != Synapses.end()) {
        Synapses.erase(pos);
        RefreshSynapseTable();
        synapse->UnbindCounters();
    }
    return true;
}

}  // namespace GLIMO
