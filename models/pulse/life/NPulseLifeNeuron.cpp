/*
 * Extends the pulse neuron with one energy controller and with outputs for the sums and means of
 * its Hebbian conductances. The controller is held by a plain pointer, set when it joins as a
 * child and cleared when it leaves, at which point the owning life network is told to forget it
 * too. A step needs both the controller and the low-threshold zone: the base neuron steps first,
 * then the controller's threshold is handed to the zone, and the accumulated sums are published
 * and zeroed.
 */
#include "models/pulse/life/NPulseLifeNeuron.h"

#include <cstdint>
#include <typeinfo>
#include <vector>

#include "models/pulse/life/NLifeNames.h"
#include "models/pulse/life/NLifeNet.h"
#include "models/pulse/parts/NPulseIO.h"
#include "models/pulse/parts/NPulseLTZone.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/runs/NPulsePairRun.h"
#include "models/pulse/parts/NVesplin.h"

namespace GLIMO {

NPulseLifeNeuron::NPulseLifeNeuron(const std::string& name) : NPulseNeuron(name)
{
    RequireOutputs(std::vector<std::uint32_t>(LifeNeuronOutput::Count, 1u));
    // Both groups are given in the order Gd, Gs, G, positive before negative, the order in which
    // OnStep publishes them.
    SetHebbSums({&SummaryPosGd.Value(), &SummaryPosGs.Value(), &SummaryPosG.Value()},
                {&SummaryNegGd.Value(), &SummaryNegGs.Value(), &SummaryNegG.Value()});
}

NPulseLifeNeuron::~NPulseLifeNeuron() = default;

std::unique_ptr<NAContainer> NPulseLifeNeuron::CreateSame(const std::string& name) const
{
    return std::make_unique<NPulseLifeNeuron>(name);
}

// Decides by class only; a second controller is turned away later, in OnChildAdded.
bool NPulseLifeNeuron::AcceptsChild(const NAContainer* component) const
{
    return NPulseNeuron::AcceptsChild(component) ||
           dynamic_cast<const NVesplin*>(component) != nullptr;
}

bool NPulseLifeNeuron::OnSetDefaults()
{
    if (!NPulseNeuron::OnSetDefaults())
        return false;
    // The count is set whole: this class never has fewer than its fifteen outputs, so the
    // pulse neuron's three are refused above.
    NumOutputs = static_cast<std::uint32_t>(LifeNeuronOutput::Count);
    OutputSize = std::vector<std::uint32_t>(LifeNeuronOutput::Count, 1u);
    return true;
}

bool NPulseLifeNeuron::OnPrepare()
{
    return NPulseNeuron::OnPrepare();
}

bool NPulseLifeNeuron::OnRestart()
{
    if (!NPulseNeuron::OnRestart())
        return false;
    SummaryPosGd = 0.0f;
    SummaryPosGs = 0.0f;
    SummaryPosG = 0.0f;
    SummaryNegGd = 0.0f;
    SummaryNegGs = 0.0f;
    SummaryNegG = 0.0f;
    return true;
}

bool NPulseLifeNeuron::OnStep()
{
    NPulseLTZone* zone = GetLTZone();
    // Tested before the base neuron steps, so a neuron lacking either part fails without having
    // advanced.
    if (!zone || !Vesplin)
        return false;
    if (!NPulseNeuron::OnStep())
        return false;

    // The controller has stepped already; its threshold applies from the next step.
    const NIOData* thresholds = Vesplin->OutputAt(VesplinOutput::Thresholds);
    const std::uint32_t element = VesplinOutput::ThresholdLifeElement;
    // The buffer must reach past the wanted element: element 1, for example, would need 8 bytes. A
    // missing or shorter buffer gives a threshold of 0.
    zone->SetThresholdFromStep((thresholds && thresholds->GetByteSize() >= (element + 1) * 4u)
                                   ? thresholds->GetFloats()[element]
                                   : 0.0f);

    if (GetOutputCount() < static_cast<std::uint32_t>(LifeNeuronOutput::Count))
        return true;
    // The divisors of the means below. They are read after the base step.
    const float positive = PulseIO::FirstOutput(this, PulseNeuronOutput::ActivePosInputs);
    const float negative = PulseIO::FirstOutput(this, PulseNeuronOutput::ActiveNegInputs);
    // Writes straight into OutputHomes while the buffers are known to lie there; lower indices,
    // and every index once a buffer has moved, go through PutOutput.
    auto put = [this](std::int32_t index, float value) {
        if (OutputsAtHome && static_cast<std::uint32_t>(index) >= InlineOutputBuffers)
            OutputHomes[static_cast<std::uint32_t>(index) - InlineOutputBuffers] = value;
        else
            PulseIO::PutOutput(this, index, value);
    };
    // Relies on each mean being numbered directly after its sum. A sum of 6 over 3 active inputs
    // publishes 6 and 2; with no active input the mean is 0 instead of a division by zero. Zeroing
    // the sum lets the next step accumulate afresh.
    auto publish = [&put](std::int32_t index, float& sum, float count) {
        put(index, sum);
        put(index + 1, count != 0.0f ? sum / count : 0.0f);
        sum = 0.0f;
    };
    publish(LifeNeuronOutput::PosGd, Summary.PosGd, positive);
    publish(LifeNeuronOutput::PosGs, Summary.PosGs, positive);
    publish(LifeNeuronOutput::PosG, Summary.PosG, positive);
    publish(LifeNeuronOutput::NegGd, Summary.NegGd, negative);
    publish(LifeNeuronOutput::NegGs, Summary.NegGs, negative);
    publish(LifeNeuronOutput::NegG, Summary.NegG, negative);
    return true;
}

float* NPulseLifeNeuron::OutputValueHomes(std::size_t first, std::size_t count)
{
    // The first test also keeps the unsigned subtraction from wrapping. The whole range must fit
    // in the homes, otherwise none of it is placed there.
    if (first < InlineOutputBuffers || first - InlineOutputBuffers + count > HomedOutputs)
        return nullptr;
    return &OutputHomes[first - InlineOutputBuffers];
}

void NPulseLifeNeuron::OnStepFloatsChanged()
{
    NPulseNeuron::OnStepFloatsChanged();
    // A buffer grown past one float, or given a larger element, leaves its home for the heap.
    bool atHome = GetOutputCount() >= static_cast<std::uint32_t>(LifeNeuronOutput::Count);
    // Compares actual addresses, and a single buffer found elsewhere turns the direct writes off
    // for all of them. Without this, OnStep would write to a home that its output no longer reads.
    for (std::uint32_t i = 0; atHome && i < HomedOutputs; ++i)
        atHome = OutputFloat(InlineOutputBuffers + i) == &OutputHomes[i];
    OutputsAtHome = atHome;
}

std::optional<LinkSideT> NPulseLifeNeuron::MotivationSource(bool excitatory) const
{
    if (!Vesplin)
        return {};
    // The path is relative to this neuron, so the caller has to resolve it from here.
    return LinkSideT{Vesplin->PathIdsFrom(this),
                     excitatory ? VesplinOutput::WearOutExcess : VesplinOutput::EnergyDeficit};
}

NPulseNeuron::NRunLead NPulseLifeNeuron::RunLeadAt(std::uint32_t index,
                                                  std::span<NPulseMembrane* const> before) const
{
    // The run calls the controller's own step directly, so only that exact class leads.
    if (!Vesplin || ChildAt(index) != Vesplin || typeid(*Vesplin) != typeid(NVesplin) ||
        !NPulsePairRun::ReadsNoneOf(*Vesplin, before))
        return {};
    return {Vesplin, &NVesplin::StepLeadingRun, &Vesplin->PairRun};
}

bool NPulseLifeNeuron::OnChildAdded(NAContainer* child)
{
    auto* controller = dynamic_cast<NVesplin*>(child);
    // A second controller is refused before the base class sees the child, so there is nothing to
    // undo.
    if (controller && Vesplin)
        return false;
    if (!NPulseNeuron::OnChildAdded(child))
        return false;
    // Stored only after the base class has accepted the child, so a refused controller leaves no
    // pointer behind.
    if (controller)
        Vesplin = controller;
    return true;
}

bool NPulseLifeNeuron::OnChildRemoving(NAContainer* child)
{
    if (!NPulseNeuron::OnChildRemoving(child))
        return false;
    // Reached only once the base class has agreed to the removal, so a refusal leaves the neuron
    // with its controller.
    if (child == Vesplin) {
        Vesplin = nullptr;
        // The network sums its controllers through pointers; this one must not stay among them.
        if (auto* net = dynamic_cast<NLifeNet*>(GetOwner()))
            net->ForgetVesplin(child);
    }
    return true;
}

}  // namespace GLIMO
