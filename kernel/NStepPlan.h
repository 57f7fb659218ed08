#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/NAContainer.h"

namespace GLIMO {

// The flat plan that a component's Step walks: the post-order of its active subtree, one entry
// where the walk enters a component (a ready check), one where it runs its hook, or both in one
// for a component without children. The rate rule is decided when the plan is made, so a ready
// component at its owner's rate costs one call. It is made again only after the tree, an
// "Activity" or a "TimeStep" below changed; a hook that changes them ends the walk, which goes
// on from the live tree. Made only for components that are stepped on their own (the model
// roots); everything else reaches the plan through the seam NAContainer declares.
class NStepPlan {
public:
    using DirectStepT = NAContainer::DirectStepT;

    explicit NStepPlan(NAContainer& root) : Root(root) {}
    NStepPlan(const NStepPlan&) = delete;
    NStepPlan& operator=(const NStepPlan&) = delete;

    // NAContainer::Step: the plan of component, made at its first step and again when it is
    // out of date, walked; a hook that steps the component again gets the plain walk. Here
    // rather than in the component, so that the walk is compiled into it.
    static bool StepOnItsOwn(NAContainer& component);
    // Something the plan holds may be gone: it is made again before the next walk.
    void Invalidate() { Dirty = true; }

    // NAContainer::IsPlainSubtree and NAContainer::PlanStepOf.
    static bool IsPlainSubtree(const NAContainer& component);
    static DirectStepT StepOf(const NAContainer& component);

private:
    // The plain walk of component's subtree, and the rate rule, which both walks follow.
    static bool StepTree(NAContainer& component);
    static bool StepChildren(NAContainer& component);
    // The hook alone, for the root, whose children the plan holds.
    static bool RunOwnStep(NAContainer& component);
    // Notes the component as the one whose step failed (unless one further in was) and gives
    // false.
    static bool Failed(const NAContainer& component);
    // withChildren: the children step before each run of the hook (everywhere but the root).
    static bool RunRatedStep(NAContainer& component, bool withChildren);

    // What the walk reads of an entry: the call, and for the walk that fetches ahead, the
    // component's step fields, its class's own ones as an offset from them, and where (from
    // the step fields) it keeps the address and the length of its table of input pointers,
    // 0 when it reads no more inputs than its own fields point at.
    struct PlanEntry {
        DirectStepT Step;
        NAContainer* Component;
        const unsigned char* StepFields;
        std::int32_t ClassFieldsOffset;
        std::uint8_t Flags;
        std::uint8_t InputTableAt;
        std::uint8_t InputCountAt;
    };
    // Two entries to a cache line.
    static_assert(sizeof(PlanEntry) == 32);

    // How many entries ahead the walk fetches, in plans of more entries than PrefetchFromEntries;
    // the tables of input pointers come later, once the fields they are read from have arrived.
    static constexpr std::size_t PrefetchAhead = 8;
    static constexpr std::size_t PrefetchInputsAhead = 4;
    static constexpr std::size_t PrefetchFromEntries = 1500;
    static_assert(PrefetchInputsAhead <= PrefetchAhead, "the inert entries cover both");
    static constexpr std::size_t CacheLine = 64;
    static_assert(NAContainer::StepFieldsBytes == 2 * CacheLine, "the walk fetches two lines");

    static constexpr std::uint8_t ChecksReady = 1;
    static constexpr std::uint8_t Rated = 2;
    static constexpr std::uint8_t Enters = ChecksReady;
    static constexpr std::uint8_t RunsHook = 4;
    static constexpr std::uint8_t RunsRatedHook = RunsHook | Rated;

    void Build();
    // runs: whether no component from there up refuses runs of children.
    void Append(NAContainer& component, bool runs);
    void AppendChildren(NAContainer& owner, bool runs);
    static PlanEntry MakeEntry(const NAContainer& component, DirectStepT step, std::uint8_t flags,
                               bool fetchesInputs);
    static bool VirtualStep(NAContainer* component) { return component->OnStep(); }
    bool Run();
    template <bool Prefetch>
    bool Walk();
    // Finishes the step as the plain walk would from the point after done.
    bool ResumeAfter(NAContainer* done);

    // How many entries the walk steps: those past them are inert.
    std::size_t Length() const { return Entries.size() - PrefetchAhead; }

    NAContainer& Root;
    // Followed by PrefetchAhead inert entries that the walk only fetches from, so that it need
    // not count what is left; held at its length, as it lasts until the tree changes.
    std::vector<PlanEntry> Entries;
    bool Dirty = true;
    // A component checked for readiness in the plan is ready now: the next step takes a plan
    // without the check.
    bool Stale = false;
    bool Stepping = false;
};

}  // namespace GLIMO
