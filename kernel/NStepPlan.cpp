#include "kernel/NStepPlan.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <typeinfo>

#include "kernel/NFlagScope.h"

namespace GLIMO {

namespace {

// Whether component or one above it refuses runs of children in its plans.
bool RefusesRuns(const NAContainer& component)
{
    for (const NAContainer* c = &component; c; c = c->GetOwner()) {
        if (!c->TakesChildRuns())
            return true;
    }
    return false;
}
}  // namespace

bool NStepPlan::StepOnItsOwn(NAContainer& component)
{
    if (!component.Activity.Value())
        return true;
    // Stepped on its own, not from the plan of a model above it: a run above that holds its
    // state gives the state back first, so that it steps its own fields, not stale ones.
    if (component.Owner) {
        for (const NAContainer* c = component.Owner; c; c = c->Owner) {
            if (c->HasChildRuns()) {
                component.InvalidatePlan();
                break;
            }
        }
    }
    if (!component.IsReady() && !component.Prepare())
        return false;
    if (!component.Plan)
        component.Plan = std::make_unique<NStepPlan>(component);
    NStepPlan& plan = *component.Plan;
    if (plan.Stepping)
        return StepTree(component);
    if (plan.Dirty || plan.Stale)
        plan.Build();
    const NFlagScope walking(plan.Stepping);
    return plan.Run();
}

// ---------------------------------------------------------------------------------------------
// Making the plan

bool NStepPlan::IsPlainSubtree(const NAContainer& component)
{
    return component.Activity.Value() && component.IsReady() && !component.IsRated() &&
           component.SubtreeAtRate();
}

NStepPlan::DirectStepT NStepPlan::StepOf(const NAContainer& component)
{
    const NAContainer::NDirectStep direct = component.GetDirectStep();
    if (direct.Function && direct.Class && *direct.Class == typeid(component))
        return direct.Function;
    return &VirtualStep;
}

NStepPlan::PlanEntry NStepPlan::MakeEntry(const NAContainer& component, DirectStepT step,
                                          std::uint8_t flags, bool fetchesInputs)
{
    const auto* fields = static_cast<const unsigned char*>(component.StepFieldsAddress());
    const auto* own = static_cast<const unsigned char*>(component.ClassStepFieldsAddress());
    // Both lie inside this object; fetching the first fields twice is what a class without
    // fields of its own costs.
    const std::ptrdiff_t offset = own ? own - fields : 0;
    const bool fits = offset >= INT32_MIN && offset <= INT32_MAX;
    std::uint8_t tableAt = 0;
    std::uint8_t countAt = 0;
    if (fetchesInputs) {
        const NAContainer::NStepInputTable inputs = component.StepInputTable();
        if (inputs.Table && inputs.Count) {
            const auto* table = reinterpret_cast<const unsigned char*>(inputs.Table);
            const auto* count = reinterpret_cast<const unsigned char*>(inputs.Count);
            const std::ptrdiff_t tableOffset = table - fields;
            const std::ptrdiff_t countOffset = count - fields;
            // Where the fields lie too far from the step fields, the walk leaves the table be.
            if (tableOffset > 0 && tableOffset <= UINT8_MAX && countOffset > 0 &&
                countOffset <= UINT8_MAX) {
                tableAt = static_cast<std::uint8_t>(tableOffset);
                countAt = static_cast<std::uint8_t>(countOffset);
            }
        }
    }
    const std::int32_t classOffset = fits ? static_cast<std::int32_t>(offset) : 0;
    return {step,  const_cast<NAContainer*>(&component), fields, classOffset,
            flags, tableAt, countAt};
}

void NStepPlan::AppendChildren(NAContainer& owner, bool runs)
{
    for (std::size_t i = 0; i < owner.Children.size(); ++i) {
        if (runs) {
            const NAContainer::NChildRun run = owner.PlanChildRun(i);
            if (run.Count && run.Step && run.Component) {
                Entries.push_back(MakeEntry(*run.Component, run.Step, RunsHook, false));
                i += run.Count - 1;
                continue;
            }
        }
        NAContainer& child = *owner.Children[i];
        if (child.Activity.Value())
            Append(child, runs && child.TakesChildRuns());
    }
}

void NStepPlan::Append(NAContainer& component, bool runs)
{
    // A ready component can only become unready by clearing the flag, which invalidates
    // every plan above it, so only the unready ones need a check.
    const std::uint8_t check = component.IsReady() ? 0 : ChecksReady;
    const std::uint8_t hook = component.IsRated() ? RunsRatedHook : RunsHook;
    const DirectStepT step = StepOf(component);
    const bool fetches = component.FetchesStepInputs();
    // A component at a rate of its own takes its children along, so they are no entries.
    if (component.Children.empty() || component.IsRated()) {
        Entries.push_back(
            MakeEntry(component, step, static_cast<std::uint8_t>(check | hook), fetches));
        return;
    }
    // The ready check stands where the walk enters the component, before its children step.
    if (check)
        Entries.push_back(MakeEntry(component, step, Enters, false));
    AppendChildren(component, runs);
    Entries.push_back(MakeEntry(component, step, hook, fetches));
}

void NStepPlan::Build()
{
    Entries.clear();
    AppendChildren(Root, !RefusesRuns(Root));
    Entries.push_back(
        MakeEntry(Root, StepOf(Root), Root.IsRated() ? RunsRatedHook : RunsHook, false));
    alignas(CacheLine) static const unsigned char InertFields[NAContainer::StepFieldsBytes] = {};
    Entries.insert(Entries.end(), PrefetchAhead,
                   PlanEntry{nullptr, nullptr, InertFields, 0, 0, 0, 0});
    Entries.shrink_to_fit();
    Dirty = false;
    Stale = false;
}

// ---------------------------------------------------------------------------------------------
// Walking it

bool NStepPlan::Run()
{
    // Only plans whose components outgrow the caches gain by fetching ahead.
    return Length() > PrefetchFromEntries ? Walk<true>() : Walk<false>();
}

template <bool Prefetch>
bool NStepPlan::Walk()
{
    const PlanEntry* entry = Entries.data();
    const PlanEntry* const end = entry + Length();
    for (; entry != end; ++entry) {
        // The fields of a component a few entries on are on their way while this one steps.
        if (Prefetch) {
            const PlanEntry& ahead = entry[PrefetchAhead];
            const unsigned char* own = ahead.StepFields + ahead.ClassFieldsOffset;
            __builtin_prefetch(ahead.StepFields);
            __builtin_prefetch(ahead.StepFields + CacheLine);
            __builtin_prefetch(own);
            __builtin_prefetch(own + CacheLine);
            // The input table lies on the heap, apart from everything else a step reads.
            // Fetching the inputs it points at as well, two entries later, measured slower.
            const PlanEntry& reader = entry[PrefetchInputsAhead];
            if (reader.InputTableAt) {
                const unsigned char* fields = reader.StepFields;
                const auto* table = reinterpret_cast<const unsigned char*>(
                    *reinterpret_cast<const float* const* const*>(fields + reader.InputTableAt));
                const std::uint32_t count =
                    *reinterpret_cast<const std::uint32_t*>(fields + reader.InputCountAt);
                __builtin_prefetch(table);
                __builtin_prefetch(table + std::size_t{count} * sizeof(const float*) - 1);
            }
        }
        NAContainer* const c = entry->Component;
        const std::uint8_t flags = entry->Flags;
        // A ready component at its owner's rate is the common entry: one call.
        if (flags == RunsHook) {
            if (!entry->Step(c))
                return Failed(*c);
        } else {
            if (flags & ChecksReady) {
                Stale = true;
                // An unready component is prepared where the walk enters it, as the plain
                // walk would; the rest of this step then takes the plain walk.
                if (!c->IsReady())
                    return StepTree(*c) && ResumeAfter(c);
            }
            if (flags == Enters)
                continue;
            if (!((flags & Rated) ? RunRatedStep(*c, c != &Root) : entry->Step(c)))
                return Failed(*c);
        }
        // The hook changed the tree, an "Activity" or a "TimeStep": the plan may name
        // components that are gone, so the step goes on from the live tree.
        if (Dirty)
            return ResumeAfter(c);
    }
    return true;
}

bool NStepPlan::ResumeAfter(NAContainer* done)
{
    // The later siblings on every level up to the root, each owner's own hook after them.
    for (NAContainer* node = done; node != &Root;) {
        NAContainer* owner = node->Owner;
        if (!owner)
            return true;
        // The later siblings step one by one, so runs of them give their state back first.
        if (owner->HasChildRuns())
            owner->InvalidatePlan();
        auto pos = owner->FindChild(node);
        if (pos != owner->Children.end()) {
            for (std::size_t i = static_cast<std::size_t>(pos - owner->Children.begin()) + 1;
                 i < owner->Children.size(); ++i) {
                if (!StepTree(*owner->Children[i]))
                    return false;
            }
        }
        // An owner below the root was entered at its owner's rate (one at a rate of its own
        // has no entries inside): its hook runs once, whatever a hook below made of its rate.
        if (!(owner == &Root ? RunOwnStep(*owner) : (owner->OnStep() || Failed(*owner))))
            return false;
        node = owner;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The plain walk and the rate rule

bool NStepPlan::StepTree(NAContainer& component)
{
    if (!component.Activity.Value())
        return true;
    if (!component.IsReady() && !component.Prepare())
        return false;
    // The rate found on entering holds for this step: a hook below that changes it changes
    // the next one.
    if (component.IsRated())
        return RunRatedStep(component, true) || Failed(component);
    return StepChildren(component) && (component.OnStep() || Failed(component));
}

bool NStepPlan::StepChildren(NAContainer& component)
{
    // The plain walk steps the children one by one, so runs of them give their state back
    // first, and the plans that held the runs are made again: a walk that goes on from the
    // live tree after a hook changed it reaches components whose runs are still there.
    if (component.HasChildRuns())
        component.InvalidatePlan();
    // Children added during the walk take their first step in the next one.
    auto& children = component.Children;
    for (std::size_t i = 0, n = children.size(); i < n && i < children.size(); ++i) {
        if (!StepTree(*children[i]))
            return false;
    }
    return true;
}

bool NStepPlan::RunOwnStep(NAContainer& component)
{
    return (component.IsRated() ? RunRatedStep(component, false) : component.OnStep()) ||
           Failed(component);
}

bool NStepPlan::Failed(const NAContainer& component)
{
    component.NoteStepFailed("шаг компонента не выполнен");
    return false;
}

// A component whose "TimeStep" differs from its owner's earns its own "TimeStep" in credit at
// every owner step and runs its hook once for every owner "TimeStep" of credit it holds: twice
// the owner's rate runs twice per owner step, half of it once every second owner step. Its
// children step before each run, as they would at the owner's rate: children stepping at
// every owner step under a hook that runs once in many would live on what it last gave them.
bool NStepPlan::RunRatedStep(NAContainer& component, bool withChildren)
{
    const std::int64_t ownerRate = std::max<std::int32_t>(component.OwnerTimeStep, 1);
    std::int64_t credit =
        static_cast<std::int64_t>(component.StepCounter) + component.TimeStep.Value();
    bool ok = true;
    while (credit >= ownerRate) {
        credit -= ownerRate;
        if ((withChildren && !StepChildren(component)) || !component.OnStep()) {
            ok = false;
            break;
        }
    }
    component.StepCounter = static_cast<std::int32_t>(credit % ownerRate);
    return ok;
}

}  // namespace GLIMO
