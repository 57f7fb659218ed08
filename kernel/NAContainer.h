#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "kernel/NComponentArena.h"
#include "kernel/NProperty.h"
#include "utilities/UClassRegistry.h"
#include "utilities/UModule.h"
#include "utilities/UProperty.h"
#include "utilities/USerStorage.h"
#include "utilities/UTypes.h"

namespace GLIMO {

class NAStorage;
class NStepPlan;

// No component; child ids start at 1.
inline constexpr std::int32_t InvalidId = 0;
// Steps per model second of every component unless a user edits it.
inline constexpr std::int32_t DefaultTimeStep = 10000;
// How many times its owner's rate a component may step at, so that one model step stays short.
inline constexpr std::int64_t MaxRateRatio = 1000;
// Whether a component at rate may sit below an owner at ownerRate.
constexpr bool WithinRateRatio(std::int32_t rate, std::int32_t ownerRate)
{
    return static_cast<std::int64_t>(rate) <= MaxRateRatio * ownerRate;
}

// One entry of a parameter or state table. Ids follow the order of registration, base classes
// first, so all objects of one class have equal tables.
struct NVariable {
    // The name the property was built with, a literal that lives as long as the program: the
    // tables of every component copy it, and a view moves in the sorted table for free.
    std::string_view Name;
    std::int32_t Id = InvalidId;
    Utilities::UIProperty* Property = nullptr;
};

// Kept sorted by name (byte order), the order in which copies and exports walk it.
using NVariableTable = std::vector<NVariable>;

// A step of a table's fill, as EnterVariable keeps them.
struct NTableFill;

// Raised by Release when the owner of a storage object refuses to give it up.
class NReleaseRefused : public std::runtime_error {
public:
    explicit NReleaseRefused(const std::string& componentName);
};

// A named component of the model tree: it owns its ordered children, refers to its owner, root
// owner and storage, and holds the tables of its named parameters and state variables.
// Components are never copied or moved as objects; CopyInto and Clone copy parameters, state
// and children.
class NAContainer : public Utilities::UModule {
public:
    static constexpr std::string_view TypeName = "GLIMO::NAContainer";

    explicit NAContainer(const std::string& name);
    NAContainer(const NAContainer&) = delete;
    NAContainer& operator=(const NAContainer&) = delete;
    NAContainer(NAContainer&&) = delete;
    NAContainer& operator=(NAContainer&&) = delete;
    ~NAContainer() override;

    // Every component, of whatever class, lives in the component arena.
    static void* operator new(std::size_t bytes) { return ComponentArena::Allocate(bytes); }
    static void operator delete(void* place, std::size_t bytes) noexcept
    {
        ComponentArena::Release(place, bytes);
    }

    // ---- Life cycle: every class inherits these drivers and puts its work into the hooks.
    // A step skips an inactive subtree, prepares what is not ready where the walk enters it,
    // steps the children in order of addition and then runs the own hook: once per owner step
    // when "TimeStep" equals the owner's; otherwise the component gains its "TimeStep" in credit
    // at every owner step and runs once for each owner "TimeStep" of credit (twice the owner's
    // rate runs twice per owner step, half of it every second one). Restart clears the credit.
    bool SetDefaults() final;
    bool Prepare() final;
    bool Restart() final;
    bool Step() final;

    // ---- Identity.
    virtual std::unique_ptr<NAContainer> CreateSame(const std::string& name) const = 0;
    const std::string& GetName() const { return Name.Value(); }
    std::int32_t GetId() const { return Id.Value(); }
    NAContainer* GetOwner() const { return Owner; }
    NAContainer* GetRootOwner() const { return RootOwner; }
    NAStorage* GetStorage() const { return Storage; }
    // Set by the storage that hands the object out, cleared when it forgets it.
    void SetStorage(NAStorage* storage) { Storage = storage; }
    // True when container is the owner or any ancestor; a null container is above everything.
    bool IsInside(const NAContainer* container) const;
    std::int32_t GetOwnerTimeStep() const { return OwnerTimeStep; }
    std::int32_t GetStepCounter() const { return StepCounter; }
    std::int32_t GetLastChildId() const { return LastChildId; }

    // ---- Children.
    virtual bool AcceptsChild(const NAContainer* component) const;
    // Adopts a component the caller owns: on success the pointer is emptied, on refusal the
    // caller keeps the component (with the name and id it was given).
    std::int32_t AddChild(std::unique_ptr<NAContainer>& component);
    // The same for a component the caller hands over for good: a refused one is destroyed.
    std::int32_t AddChild(std::unique_ptr<NAContainer>&& component) { return AddChild(component); }
    template <std::derived_from<NAContainer> T>
        requires(!std::same_as<T, NAContainer>)
    std::int32_t AddChild(std::unique_ptr<T>& component)
    {
        std::unique_ptr<NAContainer> held(component.release());
        const std::int32_t id = AddChild(held);
        component.reset(static_cast<T*>(held.release()));
        return id;
    }
    template <std::derived_from<NAContainer> T>
        requires(!std::same_as<T, NAContainer>)
    std::int32_t AddChild(std::unique_ptr<T>&& component)
    {
        std::unique_ptr<NAContainer> held(component.release());
        return AddChild(held);
    }
    // Adopts an ownerless object that its storage keeps (ownership passes from the storage and
    // goes back to it on refusal), or gives the id of a component that is already a child.
    // InvalidId for any other component, which has an owner that is not this one or belongs to
    // whoever holds it.
    std::int32_t AddChild(NAContainer* component);

    // Takes a child out without destroying it and hands it to the caller; null when it is not a
    // child or the removal is refused.
    std::unique_ptr<NAContainer> ExtractChild(NAContainer* child);
    // With release the child is destroyed (one from a storage leaves it as it goes); without,
    // a child from a storage goes back into its keeping. A child that no storage holds can only
    // be taken out with release or through ExtractChild, since nobody would own it.
    bool RemoveChild(NAContainer* child, bool release);
    bool RemoveChildById(std::int32_t id, bool release);
    // Every child leaves and is released; ids are not given again.
    void RemoveAllChildren();
    // The owner's RemoveChild without release; true at the root.
    bool DetachFromOwner();

    virtual std::string MakeFreeName(const std::string& prefix) const;
    // LastChildId + 1; InvalidId once the ids are used up.
    virtual std::int32_t NextChildId() const;
    bool IsNameFree(std::string_view name) const;
    // Only this component or one above it may be named: others could die before it.
    bool SetRootOwner(NAContainer* root, std::int32_t depth);
    bool RenameChild(std::string_view oldName, std::string_view newName);
    void AddChildName(std::string_view name, std::int32_t id);
    void RemoveChildName(std::string_view name);

    // ---- Look-up (null when nothing matches).
    virtual NAContainer* ChildById(std::int32_t id) const;
    std::int32_t ChildIdByName(std::string_view name) const;
    NAContainer* ChildByName(std::string_view name) const;
    NAContainer* ChildAt(std::uint32_t index) const;
    std::uint32_t ChildCount() const { return static_cast<std::uint32_t>(Children.size()); }
    NAContainer* ChildByIdPath(const Utilities::LongIdT& path) const;
    NAContainer* ChildByPath(std::string_view path) const;

    // ---- Paths.
    std::string PathName(const NAContainer* ancestor) const;
    Utilities::LongIdT PathIds() const;
    Utilities::LongIdT PathIdsFrom(const NAContainer* ancestor) const;
    // The kernel's kinds that the lists below pick: a kind answers for itself, so the base
    // need not know its subclasses.
    enum class NKind { Connector, Item, Net };
    virtual bool IsOfKind(NKind /*kind*/) const { return false; }
    virtual void ListConnectors(std::vector<Utilities::LongIdT>& list, std::int32_t depth,
                                const NAContainer* container) const;
    virtual void ListItems(std::vector<Utilities::LongIdT>& list, std::int32_t depth,
                           const NAContainer* container) const;
    virtual void ListNets(std::vector<Utilities::LongIdT>& list, std::int32_t depth,
                          const NAContainer* container) const;

    // ---- Copying and disposal.
    virtual std::unique_ptr<NAContainer> Clone(const std::string& name, NAStorage* storage,
                                               bool copyState) const;
    virtual bool CopyInto(NAContainer* target, NAStorage* storage, bool copyState) const;
    virtual bool CopyChildrenInto(NAContainer* target, NAStorage* storage) const;
    // A storage object goes back to its storage and is deleted (NReleaseRefused when its owner
    // will not let it go); a child of no storage is deleted. An ownerless object outside a
    // storage belongs to whoever holds it and is left alone.
    virtual void Release();

    // ---- Parameter tree.
    // Writes this component's node below parent (its name, ": " and the class name the storage
    // knows it by; one section per declaring class, one key per parameter) and then its subtree.
    bool ExportToRegistry(Utilities::UClassRegistry* parent) const;
    // This component's own payload of its node as ExportToRegistry writes it, without children.
    void ExportParameters(Utilities::UClassRegData& data) const;
    // Reads the name and the parameter values of this component and its children from node,
    // through their setters. Unless paramsOnly, children without a node are released and nodes
    // without a child make one of their class from storage (this component's own when null).
    // Refused values keep the old ones silently; false when a text did not read as a value of
    // its parameter (it was not assigned) or a structural import has no storage.
    bool ImportFromRegistry(Utilities::UClassRegistry* node, NAStorage* storage, bool paramsOnly);

    // ---- Parameter and state tables. The table keeps a view of the name, so it must outlive
    // the component (a literal, as in every property's declaration).
    std::int32_t RegisterParameter(std::string_view name, Utilities::UIProperty* property);
    std::int32_t RegisterState(std::string_view name, Utilities::UIProperty* property);
    const NVariableTable& GetParameters() const { return Parameters; }
    const NVariableTable& GetStates() const { return States; }
    Utilities::UIProperty* FindParameter(std::string_view name) const;
    Utilities::UIProperty* ParameterById(std::int32_t id) const;
    Utilities::UIProperty* FindState(std::string_view name) const;
    Utilities::UIProperty* StateById(std::int32_t id) const;
    // The class under which the parameter tree files a property, e.g. "NAContainer".
    static std::string PropertySection(const Utilities::UIProperty& property);

    virtual Utilities::ser::USerStorage& SaveParameter(std::int32_t id,
                                                       Utilities::ser::USerStorage& queue) const;
    // False when no parameter has the id, or the queue holds only part of its value (which then
    // changes nothing); true once the value was read whole, taken or refused.
    virtual bool LoadParameter(std::int32_t id, Utilities::ser::USerStorage& queue);
    virtual bool CopyParametersInto(NAContainer* target) const;
    virtual Utilities::ser::USerStorage& SaveState(std::int32_t id,
                                                   Utilities::ser::USerStorage& queue) const;
    // As LoadParameter.
    virtual bool LoadState(std::int32_t id, Utilities::ser::USerStorage& queue);
    virtual bool CopyStateInto(NAContainer* target) const;

    // ---- Refusals and failures, for callers to read after the fact.
    // Empty when the parameter's last write was taken (or none was made); otherwise why it was
    // refused, as the windows say it (e.g. «должно быть конечным и больше 0»).
    std::string RefusalReason(std::string_view parameter) const;
    // The same with the component's path and the parameter's name in front.
    std::string RefusalMessage(std::string_view parameter) const;
    // What the last failed step of this thread met: the failed component's path and why; empty
    // after a step that went through, and before the first one. Cleared by ClearStepFailure.
    static std::string LastStepFailure();
    static void ClearStepFailure();

    // ---- Setters of the five parameters.
    // Below 1, above MaxRateRatio times the owner's, or below a MaxRateRatio-th of a child's:
    // refused. AddChild refuses a child that fits its new owner's rate no better.
    bool SetTimeStep(std::int32_t value);
    bool SetActivity(bool value);
    bool SetName(const std::string& value);
    // A child takes only ids above its owner's last one, and never the last id there is.
    bool SetId(std::int32_t value);

protected:
    // Hook after a child is attached; false undoes the addition.
    virtual bool OnChildAdded(NAContainer* child);
    // Hook before a child is taken out; false refuses the removal.
    virtual bool OnChildRemoving(NAContainer* child);

    // Steps the kernel's own classes put in front of the drivers; model classes use the hooks.
    virtual void BeforeSetDefaults() {}
    virtual void BeforePrepare() {}
    virtual void BeforeRestart() {}

    // After the setter took a new "TimeStep", for classes that keep a copy beside their own
    // step fields.
    virtual void OnTimeStepSet(std::int32_t /*value*/) {}
    // Why a new "TimeStep" would put the class's parameters outside the bounds its step needs,
    // as the refusal says it; empty when it keeps them within.
    virtual std::string TimeStepConflict(std::int32_t /*value*/) const { return {}; }
    // After any named parameter of this component took a value, however it came (assigned,
    // imported, copied, loaded): the one place where whatever mirrors a parameter learns of it.
    virtual void OnParameterWritten(const Utilities::UIProperty& /*property*/) {}
    friend void NotifyParameterWritten(NAContainer* owner, const Utilities::UIProperty& property);
    friend void NoteParameterWrite(NAContainer* owner, const Utilities::UIProperty& property,
                                   const NDomain& domain, bool admitted, bool taken, bool changed);
    // For a setter about to refuse a value for a reason its parameter's domain does not tell
    // (one that depends on other parameters): the reason the refusal keeps.
    void ExplainRefusal(std::string why);
    // For a hook about to fail a step or a prepare: notes this component and why, and gives
    // false to return.
    bool FailStep(std::string_view why) const;

    // ---- The seam of the step plan (kernel/NStepPlan.h), for classes that take part in it.
    //
    // A class may hand the plan its own step hook as a plain function, so that a step calls it
    // without reading the object's virtual table; taken only for objects of exactly that class.
    // LIFENET_DIRECT_STEP declares it.
    using DirectStepT = bool (*)(NAContainer*);
    struct NDirectStep {
        DirectStepT Function = nullptr;
        const std::type_info* Class = nullptr;
    };
    virtual NDirectStep GetDirectStep() const { return {}; }
    // The function through which a plan runs component's own hook: its direct step, or a
    // virtual call.
    static DirectStepT PlanStepOf(const NAContainer& component);

    // An owner may step a run of its children, each with its whole subtree, from one entry of
    // the plan. Asked at each child the plan is about to append: how many children from there
    // it takes (0 for none), the step the entry calls and the component it passes. It may take
    // only children for which IsPlainSubtree holds. A step that changes the tree, an
    // "Activity" or a "TimeStep" must do so in the component it passes and step nothing after
    // it: the walk then goes on from the live tree after that component. Not asked in a tree
    // that takes no runs (SetChildRuns).
    struct NChildRun {
        std::size_t Count = 0;
        DirectStepT Step = nullptr;
        NAContainer* Component = nullptr;
    };
    virtual NChildRun PlanChildRun(std::size_t /*first*/) { return {}; }
    // Active, ready and at its owner's rate, as is every active component below it.
    static bool IsPlainSubtree(const NAContainer& component);
    // Called on the component and every owner above it whenever a plan that may hold them is
    // invalidated, before anything else changes: an owner that steps runs of its children gives
    // them back to the walk here.
    virtual void OnPlanInvalidated() {}
    // Whether runs of children made for a plan hold their state now.
    virtual bool HasChildRuns() const { return false; }
    // For a component whose step reads values that a plan holds copies of.
    void InvalidateStepPlan() { InvalidatePlan(); }

    // Where the fields that a step of this component reads begin, and where the most derived
    // class's own step fields begin when they lie apart from those (null when they do not);
    // the plan walk fetches StepFieldsBytes (two cache lines) of each a few components ahead.
    static constexpr std::size_t StepFieldsBytes = 128;
    virtual const void* StepFieldsAddress() const { return this; }
    virtual const void* ClassStepFieldsAddress() const { return nullptr; }
    // Data items that read more inputs than their own fields point at: the walk fetches their
    // table of input pointers too, once their own fields have arrived. StepInputTable says
    // where the item keeps the table's address and its length; the walk reads both there
    // when it fetches, and reaches them from the step fields by at most 255 bytes.
    virtual bool FetchesStepInputs() const { return false; }
    struct NStepInputTable {
        const float* const* const* Table = nullptr;
        const std::uint32_t* Count = nullptr;
    };
    virtual NStepInputTable StepInputTable() const { return {}; }

public:
    // Off: plans of this component and of every component below it take no runs of children,
    // and step those part by part (the reference that tests check runs against). On by
    // default; a change makes every plan that holds the subtree again.
    void SetChildRuns(bool on);
    bool TakesChildRuns() const { return !RefusesChildRuns; }

protected:
    // The plan checks only the components that were not ready when it was made.
    void OnReadyCleared() override { InvalidatePlan(); }

    // Set on a whole subtree when its destruction begins: no hook of it runs any more, and no
    // link is made to it.
    bool IsDying() const { return Dying; }
    // True while SetDefaults of this component runs.
    bool IsTakingDefaults() const { return TakingDefaults; }
    void MarkDying();

private:
    // The plan walks the tree and calls the hooks of the components it holds.
    friend class NStepPlan;

    // Notes that a step or a prepare failed here, unless a failure further in was noted first.
    void NoteStepFailed(std::string_view why) const;
    void NoteRefusal(const Utilities::UIProperty& property, std::string why);

    // allRead turns false when a text does not read as its parameter's value.
    bool ImportNode(Utilities::UClassRegistry* node, NAStorage* storage, bool paramsOnly,
                    bool& allRead);

    struct NChildName {
        std::string Name;
        std::int32_t Id = InvalidId;
    };

    std::unique_ptr<NAContainer> TakeOut(NAContainer* child, bool askOwner);
    void ClearOuterRootOwners();
    // Marks every plan that may hold this component out of date, its own and those above.
    void InvalidatePlan();
    bool IsRated() const { return Owner && TimeStep.Value() != OwnerTimeStep; }
    bool SubtreeAtRate() const;
    std::vector<std::unique_ptr<NAContainer>>::iterator FindChild(const NAContainer* child);

    // The tables come first: the properties below register in them as they are built.
    NVariableTable Parameters;
    NVariableTable States;
    // The same properties in the order of their ids, for the look-ups by id of every copy.
    std::vector<Utilities::UIProperty*> ParametersById;
    std::vector<Utilities::UIProperty*> StatesById;
    // How far each table's fill has come along the fills seen before; null before the first.
    NTableFill* ParametersFill = nullptr;
    NTableFill* StatesFill = nullptr;
    std::vector<NChildName> ChildIds;
    std::vector<std::unique_ptr<NAContainer>> Children;
    NAContainer* Owner = nullptr;
    NAContainer* RootOwner = nullptr;
    NAStorage* Storage = nullptr;
    std::int32_t LastChildId = 0;
    // The parameters whose last write was refused, with why; made at the first refusal.
    struct NRefusals;
    std::unique_ptr<NRefusals> Refusals;

public:
    // Parameter ids 1 to 5 in every component. "Activity" and "TimeStep" change through their
    // setters only (not through Value()): the setters keep the step plan current.
    NProperty<std::int32_t, NAContainer> TimeStep{
        "TimeStep", this, NDomain::AtLeast(1), DefaultTimeStep, &NAContainer::SetTimeStep,
        "steps per second of model time; the component's own step runs when it equals its "
        "owner's"};
    NProperty<bool, NAContainer> Activity{
        "Activity", this, NDomain::Any(), &NAContainer::SetActivity,
        "whether the component and its subtree step; passed to every child, then the component "
        "restarts"};
    NProperty<std::string, NAContainer> Name{
        "Name", this, NDomain::Any(), &NAContainer::SetName,
        "the component's name, not empty and unique among its owner's children"};
    NProperty<std::string, NAContainer> Class{
        "Class", this, NDomain::Any(), nullptr,
        "the registered class name, written by the storage when it hands the object out"};
    NProperty<std::int32_t, NAContainer> Id{
        "Id", this, NDomain::Any(), &NAContainer::SetId,
        "the id among the owner's children, above every id the owner gave before"};

private:
    // Under the step rule: whole owner steps not yet used up by a component slower or faster
    // than its owner.
    std::int32_t StepCounter = 0;
    std::int32_t OwnerTimeStep = DefaultTimeStep;
    // Made at the first step of this component on its own: the walk of its active subtree.
    std::unique_ptr<NStepPlan> Plan;
    bool Preparing = false;
    bool Dying = false;
    bool TakingDefaults = false;
    bool RefusesChildRuns = false;
};

}  // namespace GLIMO

// Inside a component class: gives the step plan the class's OnStep as a plain function.
#define LIFENET_DIRECT_STEP(ClassName)                                                        \
    NDirectStep GetDirectStep() const override                                                \
    {                                                                                         \
        return {[](NAContainer* c) { return static_cast<ClassName*>(c)->ClassName::OnStep(); }, \
                &typeid(ClassName)};                                                          \
    }
