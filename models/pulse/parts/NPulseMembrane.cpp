/*
 * Turns the summed inputs of a membrane segment into one feedback value, and passes binding and
 * unbinding down to the channels it holds. The feedback stays in the step data, where the channels
 * read it. While a pair run steps the membrane, the run holds the feedback and a copy of the gain,
 * so changes that would make these stale invalidate the step plan.
 */
#include "models/pulse/parts/NPulseMembrane.h"

#include "models/pulse/parts/NPulseChannel.h"
#include "models/pulse/parts/NPulseIO.h"

namespace GLIMO {

NPulseMembrane::NPulseMembrane(const std::string& name) : NADItem(name) {}

NPulseMembrane::~NPulseMembrane() = default;

std::unique_ptr<NAContainer> NPulseMembrane::CreateSame(const std::string& name) const
{
    return std::make_unique<NPulseMembrane>(name);
}

bool NPulseMembrane::AcceptsChild(const NAContainer* component) const
{
    return dynamic_cast<const NPulseChannel*>(component) != nullptr;
}

void NPulseMembrane::BindParts()
{
    for (std::uint32_t i = 0; i < ChildCount(); ++i) {
        if (auto* channel = dynamic_cast<NPulseChannel*>(ChildAt(i)))
            channel->BindParts();
    }
}

void NPulseMembrane::UnbindNeuron()
{
    for (std::uint32_t i = 0; i < ChildCount(); ++i) {
        if (auto* channel = dynamic_cast<NPulseChannel*>(ChildAt(i)))
            channel->UnbindNeuron();
    }
}

bool NPulseMembrane::OnSetDefaults()
{
    // The parameters take their declared defaults.
    return true;
}

bool NPulseMembrane::OnPrepare()
{
    return true;
}

// A run marks its membranes only once it has moved their feedback and unmarks them first.
void NPulseMembrane::OnStepFloatsChanged()
{
    // Does nothing outside a run.
    LeavePairRun();
}

void NPulseMembrane::OnParameterWritten(const Utilities::UIProperty& property)
{
    // The run would go on with the old gain if the plan stood; a write to a property it does not
    // copy costs no new plan.
    if (InPairRun && NamesProperty(*this, RunParams<float>(), property))
        InvalidateStepPlan();
}

bool NPulseMembrane::OnRestart()
{
    Feedback = 0.0f;
    return true;
}

bool NPulseMembrane::OnStep()
{
    const NInputSum input = SumInputs();
    // Written straight to the field behind "Feedback", without going through the property.
    StepData.Feedback = PulseLanes::MembraneFeedback(input.Sum, StepData.Params);
    return true;
}

bool NPulseMembrane::OnChildAdded(NAContainer* child)
{
    // A channel can join after the membrane was bound, so it resolves its owner and neuron here
    // instead of waiting for the membrane's own BindParts.
    if (auto* channel = dynamic_cast<NPulseChannel*>(child))
        channel->BindParts();
    return true;
}

bool NPulseMembrane::OnChildRemoving(NAContainer* child)
{
    // Runs while the channel is being removed, so that it can let go of this membrane first.
    if (auto* channel = dynamic_cast<NPulseChannel*>(child))
        channel->LeaveMembrane();
    return true;
}

}  // namespace GLIMO
