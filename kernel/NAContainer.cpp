#include "kernel/NAContainer.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "kernel/NAStorage.h"
#include "kernel/NFlagScope.h"
#include "kernel/NStepPlan.h"

namespace GLIMO {

using Utilities::LongIdT;
using Utilities::UIProperty;
using Utilities::ser::USerStorage;

// Objects of one class register the same names, literals, in the same order, so the tables of
// all of them fill alike. Each fill seen once is kept as a path of steps, each with the place its
// name took in the sorted table: a later fill that follows the path finds that place without a
// search through the names.
struct NTableFill {
    std::string_view Name;
    std::size_t Position = 0;
    std::vector<std::unique_ptr<NTableFill>> Next;
};

namespace {

std::int32_t EnterVariable(NVariableTable& table, std::vector<UIProperty*>& byId,
                           NTableFill*& fill, NTableFill& start, std::string_view name,
                           UIProperty* property, std::size_t usualSize)
{
    if (!property)
        return InvalidId;
    // Every component fills its tables anew, a copy too: from one entry up they would grow
    // five times. Parameter tables end between 10 and 32 entries, most state tables below 8.
    if (table.capacity() == 0) {
        table.reserve(usualSize);
        byId.reserve(usualSize);
    }
    // The steps are only ever added to, so a fill's place stays valid.
    NTableFill& at = fill ? *fill : start;
    NTableFill* step = nullptr;
    for (const auto& next : at.Next) {
        // The same literal is found by its address; an equal name elsewhere is the same name.
        if (next->Name.size() == name.size() &&
            (next->Name.data() == name.data() || next->Name == name)) {
            step = next.get();
            break;
        }
    }
    if (!step) {
        auto pos = std::lower_bound(table.begin(), table.end(), name,
                                    [](const NVariable& v, std::string_view n) { return v.Name < n; });
        if (pos != table.end() && pos->Name == name)
            return InvalidId;
        auto next = std::make_unique<NTableFill>();
        next->Name = name;
        next->Position = static_cast<std::size_t>(pos - table.begin());
        step = next.get();
        at.Next.push_back(std::move(next));
    }
    // Nothing is ever taken out of a table, so its ids are exactly 1 to its size.
    const auto id = static_cast<std::int32_t>(table.size() + 1);
    table.insert(table.begin() + static_cast<std::ptrdiff_t>(step->Position),
                 NVariable{name, id, property});
    byId.push_back(property);
    fill = step;
    return id;
}

NTableFill& ParameterFills()
{
    static NTableFill start;
    return start;
}

NTableFill& StateFills()
{
    static NTableFill start;
    return start;
}

UIProperty* VariableById(const std::vector<UIProperty*>& byId, std::int32_t id)
{
    return id >= 1 && static_cast<std::size_t>(id) <= byId.size() ? byId[id - 1] : nullptr;
}

UIProperty* VariableByName(const NVariableTable& table, std::string_view name)
{
    auto pos = std::lower_bound(table.begin(), table.end(), name,
                                [](const NVariable& v, std::string_view n) { return v.Name < n; });
    return (pos != table.end() && pos->Name == name) ? pos->Property : nullptr;
}

// The one queue through which all copies pass; each copied value is taken out whole before the
// target's setters run, so a copy made from inside a setter finds it empty.
USerStorage& CopyQueue()
{
    static USerStorage queue;
    return queue;
}

// Whether the target's parameter holds the source's value, by their saved forms.
bool HoldsSourceValue(const NAContainer& source, const NAContainer& target, const NVariable& v)
{
    if (const UIProperty* to = target.ParameterById(v.Id)) {
        if (const std::optional<bool> same = to->HoldsValueOf(*v.Property))
            return *same;
    }
    USerStorage& queue = CopyQueue();
    // One buffer per comparison under way, kept for the next: no setter runs while it is used.
    static std::vector<unsigned char> form;
    queue.Clear();
    source.SaveParameter(v.Id, queue);
    form.clear();
    queue.CopyTo(form);
    queue.Clear();
    target.SaveParameter(v.Id, queue);
    const bool same = queue.Holds(form.data(), form.size());
    queue.Clear();
    return same;
}

bool CopyTable(const NAContainer& source, NAContainer& target, const NVariableTable& table,
               bool parameters)
{
    USerStorage& queue = CopyQueue();
    auto copy = [&](const NVariable& v) {
        // Straight across where both are of one kind, as through the queue otherwise.
        UIProperty* to = parameters ? target.ParameterById(v.Id) : target.StateById(v.Id);
        if (to && to->CopyValueFrom(*v.Property))
            return true;
        queue.Clear();
        bool taken = false;
        if (parameters) {
            source.SaveParameter(v.Id, queue);
            taken = target.LoadParameter(v.Id, queue);
        } else {
            source.SaveState(v.Id, queue);
            taken = target.LoadState(v.Id, queue);
        }
        // Bytes the target did not take (no such id, another type) must not reach the next value.
        queue.Clear();
        return taken;
    };
    bool ok = true;
    std::vector<const NVariable*> refused;
    for (const NVariable& v : table) {
        ok = copy(v) && ok;
        if (parameters && !HoldsSourceValue(source, target, v))
            refused.push_back(&v);
    }
    // A setter may judge its value against another parameter that the name order copies later
    // (a history bound against "TimeStep"): what was refused is passed again while that takes
    // more of them, so any set the source could hold reaches the target.
    bool progress = true;
    while (progress && !refused.empty()) {
        progress = false;
        for (auto it = refused.begin(); it != refused.end();) {
            copy(**it);
            if (HoldsSourceValue(source, target, **it)) {
                it = refused.erase(it);
                progress = true;
            } else {
                ++it;
            }
        }
    }
    return ok;
}

void ListKind(NAContainer::NKind kind, const NAContainer& self, std::vector<LongIdT>& list,
              std::int32_t depth, const NAContainer* container,
              void (NAContainer::*next)(std::vector<LongIdT>&, std::int32_t,
                                        const NAContainer*) const)
{
    std::vector<const NAContainer*> byName;
    for (std::uint32_t i = 0; i < self.ChildCount(); ++i)
        byName.push_back(self.ChildAt(i));
    std::sort(byName.begin(), byName.end(), [](const NAContainer* a, const NAContainer* b) {
        return a->GetName() < b->GetName();
    });
    for (const NAContainer* child : byName) {
        if (child->IsOfKind(kind)) {
            LongIdT path = child->PathIdsFrom(container);
            if (!path.empty())
                list.push_back(std::move(path));
        }
        if (depth != 0)
            (child->*next)(list, depth < 0 ? -1 : depth - 1, container);
    }
}

}  // namespace

namespace {
thread_local NDeclarationRecord* LiveRecord = nullptr;
}  // namespace

std::int32_t RegisterNamedProperty(NAContainer* owner, std::string_view name, UIProperty* property,
                                   NTableKind table)
{
    // A property made where a noted one lived starts with no line of its own.
    NoteDeclaration(property, {}, nullptr);
    if (!owner)
        return InvalidId;
    return table == NTableKind::Parameters ? owner->RegisterParameter(name, property)
                                           : owner->RegisterState(name, property);
}

struct NDeclarationRecord::NEntries {
    std::unordered_map<const UIProperty*, NDeclaration> ByProperty;
};

NDeclarationRecord::NDeclarationRecord()
    : Entries(std::make_unique<NEntries>()), Outer(LiveRecord)
{
    LiveRecord = this;
}

NDeclarationRecord::~NDeclarationRecord()
{
    LiveRecord = Outer;
}

NDeclaration NDeclarationRecord::Of(const UIProperty& property) const
{
    const auto it = Entries->ByProperty.find(&property);
    return it == Entries->ByProperty.end() ? NDeclaration{} : it->second;
}

void NoteDeclaration(const UIProperty* property, std::string_view line, const NDomain* domain)
{
    if (LiveRecord)
        LiveRecord->Entries->ByProperty[property] = NDeclaration{line, domain};
}

void NotifyParameterWritten(NAContainer* owner, const UIProperty& property)
{
    if (owner)
        owner->OnParameterWritten(property);
}

struct NAContainer::NRefusals {
    std::vector<std::pair<const UIProperty*, std::string>> Entries;
    // Told by a setter as it refuses, taken by the write that called it.
    std::string Pending;
};

void NoteParameterWrite(NAContainer* owner, const UIProperty& property, const NDomain& domain,
                        bool admitted, bool taken, bool changed)
{
    if (!owner)
        return;
    if (changed && domain.IsStructural())
        owner->SetReady(false);
    if (taken) {
        if (NAContainer::NRefusals* r = owner->Refusals.get()) {
            r->Pending.clear();
            std::erase_if(r->Entries, [&](const auto& e) { return e.first == &property; });
        }
        return;
    }
    std::string why;
    if (!admitted)
        why = domain.Describe();
    else if (owner->Refusals && !owner->Refusals->Pending.empty())
        why = std::move(owner->Refusals->Pending);
    else
        why = "компонент не принимает это значение";
    owner->NoteRefusal(property, std::move(why));
}

void NAContainer::NoteRefusal(const UIProperty& property, std::string why)
{
    if (!Refusals)
        Refusals = std::make_unique<NRefusals>();
    Refusals->Pending.clear();
    for (auto& entry : Refusals->Entries) {
        if (entry.first == &property) {
            entry.second = std::move(why);
            return;
        }
    }
    Refusals->Entries.emplace_back(&property, std::move(why));
}

void NAContainer::ExplainRefusal(std::string why)
{
    if (!Refusals)
        Refusals = std::make_unique<NRefusals>();
    Refusals->Pending = std::move(why);
}

std::string NAContainer::RefusalReason(std::string_view parameter) const
{
    const UIProperty* property = FindParameter(parameter);
    if (!property || !Refusals)
        return {};
    for (const auto& entry : Refusals->Entries) {
        if (entry.first == property)
            return entry.second;
    }
    return {};
}

std::string NAContainer::RefusalMessage(std::string_view parameter) const
{
    std::string why = RefusalReason(parameter);
    if (why.empty())
        return why;
    return "«" + PathName(nullptr) + "», «" + std::string(parameter) + "»: " + why;
}

namespace {

// One step at a time runs on a thread, so the innermost failure is the one the step met.
struct NStepFailureNote {
    bool Noted = false;
    std::string Text;
};
thread_local NStepFailureNote LastFailure;

}  // namespace

std::string NAContainer::LastStepFailure()
{
    return LastFailure.Text;
}

void NAContainer::ClearStepFailure()
{
    LastFailure.Noted = false;
    LastFailure.Text.clear();
}

void NAContainer::NoteStepFailed(std::string_view why) const
{
    if (LastFailure.Noted)
        return;
    LastFailure.Noted = true;
    LastFailure.Text = "«" + PathName(nullptr) + "»: " + std::string(why);
}

bool NAContainer::FailStep(std::string_view why) const
{
    NoteStepFailed(why);
    return false;
}

NReleaseRefused::NReleaseRefused(const std::string& componentName)
    : std::runtime_error("The owner of \"" + componentName + "\" refuses to release it")
{
}

// ---------------------------------------------------------------------------------------------
// Construction and destruction

NAContainer::NAContainer(const std::string& name)
{
    Name = name;
    TimeStep.TakeDefault();
}

NAContainer::~NAContainer()
{
    MarkDying();
    RemoveAllChildren();
    if (Storage)
        Storage->ForgetObject(this);
}

void NAContainer::MarkDying()
{
    if (Dying)
        return;
    Dying = true;
    for (auto& child : Children)
        child->MarkDying();
}

// ---------------------------------------------------------------------------------------------
// Tables

std::int32_t NAContainer::RegisterParameter(std::string_view name, UIProperty* property)
{
    return EnterVariable(Parameters, ParametersById, ParametersFill, ParameterFills(), name, property, 32);
}

std::int32_t NAContainer::RegisterState(std::string_view name, UIProperty* property)
{
    return EnterVariable(States, StatesById, StatesFill, StateFills(), name, property, 8);
}

UIProperty* NAContainer::FindParameter(std::string_view name) const
{
    return VariableByName(Parameters, name);
}

UIProperty* NAContainer::ParameterById(std::int32_t id) const
{
    return VariableById(ParametersById, id);
}

UIProperty* NAContainer::FindState(std::string_view name) const
{
    return VariableByName(States, name);
}

UIProperty* NAContainer::StateById(std::int32_t id) const
{
    return VariableById(StatesById, id);
}

std::string NAContainer::PropertySection(const UIProperty& property)
{
    std::string text = property.GetOwnerTypeName();
    if (text.find("GLIMO::") != std::string::npos)
        text.erase(0, 7);
    const std::size_t star = text.rfind('*');
    if (star != std::string::npos)
        text.erase(star == 0 ? 0 : star - 1);
    return text;
}

USerStorage& NAContainer::SaveParameter(std::int32_t id, USerStorage& queue) const
{
    if (const UIProperty* p = ParameterById(id))
        p->SaveBinary(queue);
    return queue;
}

bool NAContainer::LoadParameter(std::int32_t id, USerStorage& queue)
{
    UIProperty* p = ParameterById(id);
    return p && p->LoadBinary(queue);
}

bool NAContainer::CopyParametersInto(NAContainer* target) const
{
    return target && CopyTable(*this, *target, Parameters, true);
}

USerStorage& NAContainer::SaveState(std::int32_t id, USerStorage& queue) const
{
    if (const UIProperty* p = StateById(id))
        p->SaveBinary(queue);
    return queue;
}

bool NAContainer::LoadState(std::int32_t id, USerStorage& queue)
{
    UIProperty* p = StateById(id);
    return p && p->LoadBinary(queue);
}

bool NAContainer::CopyStateInto(NAContainer* target) const
{
    return target && CopyTable(*this, *target, States, false);
}

// ---------------------------------------------------------------------------------------------
// Setters

bool NAContainer::SetTimeStep(std::int32_t value)
{
    // Defaults set the rate before the parameters it bounds.
    if (!TakingDefaults) {
        std::string conflict = TimeStepConflict(value);
        if (!conflict.empty()) {
            ExplainRefusal(std::move(conflict));
            return false;
        }
    }
    // The rate rule runs a hook once per owner step for every owner "TimeStep" of credit: a
    // rate far above its owner's would make one step of the model last for ever.
    if (Owner && !WithinRateRatio(value, Owner->TimeStep.Value())) {
        ExplainRefusal("должно быть не больше " + std::to_string(MaxRateRatio * Owner->TimeStep.Value()) +
                       ": не больше " + std::to_string(MaxRateRatio) + " «TimeStep» владельца «" +
                       Owner->GetName() + "»");
        return false;
    }
    for (const auto& child : Children) {
        if (!WithinRateRatio(child->TimeStep.Value(), value)) {
            const std::int64_t least = (child->TimeStep.Value() + MaxRateRatio - 1) / MaxRateRatio;
            ExplainRefusal("должно быть не меньше " + std::to_string(least) + ": «TimeStep» части «" +
                           child->GetName() + "» не больше чем в " + std::to_string(MaxRateRatio) +
                           " раз выше");
            return false;
        }
    }
    OwnerTimeStep = Owner ? Owner->TimeStep.Value() : value;
    OnTimeStepSet(value);
    for (auto& child : Children) {
        child->OwnerTimeStep = value;
        // A child's own plan holds the rate rule of its root entry.
        if (child->Plan)
            child->Plan->Invalidate();
    }
    InvalidatePlan();
    return true;
}

bool NAContainer::SetActivity(bool value)
{
    for (std::size_t i = 0; i < Children.size(); ++i)
        Children[i]->Activity = value;
    InvalidatePlan();
    return Restart();
}

bool NAContainer::SetName(const std::string& value)
{
    if (value.empty()) {
        ExplainRefusal("имя не может быть пустым");
        return false;
    }
    if (!Owner)
        return true;
    if (!Owner->IsNameFree(value)) {
        ExplainRefusal("имя уже носит другая часть «" + Owner->GetName() + "»");
        return false;
    }
    Owner->RenameChild(Name.Value(), value);
    return true;
}

bool NAContainer::SetId(std::int32_t value)
{
    if (!Owner)
        return true;
    // After the last id the owner could hand out no other.
    if (value <= Owner->LastChildId || value == std::numeric_limits<std::int32_t>::max()) {
        ExplainRefusal("должно быть больше последнего номера части «" + Owner->GetName() + "» (" +
                       std::to_string(Owner->LastChildId) + ") и меньше 2147483647");
        return false;
    }
    Owner->AddChildName(Name.Value(), value);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Children

bool NAContainer::IsInside(const NAContainer* container) const
{
    if (!container)
        return true;
    for (const NAContainer* c = Owner; c; c = c->Owner) {
        if (c == container)
            return true;
    }
    return false;
}

bool NAContainer::AcceptsChild(const NAContainer*) const
{
    return false;
}

bool NAContainer::OnChildAdded(NAContainer*)
{
    return true;
}

bool NAContainer::OnChildRemoving(NAContainer*)
{
    return true;
}

std::vector<std::unique_ptr<NAContainer>>::iterator NAContainer::FindChild(const NAContainer* child)
{
    return std::find_if(Children.begin(), Children.end(),
                        [child](const auto& c) { return c.get() == child; });
}

std::int32_t NAContainer::AddChild(std::unique_ptr<NAContainer>& component)
{
    NAContainer* c = component.get();
    if (!c || Dying || c->Dying)
        return InvalidId;
    // A component above this one would end up owning itself.
    if (c->Owner || c == this || IsInside(c))
        return InvalidId;
    if (!AcceptsChild(c) || !WithinRateRatio(c->TimeStep.Value(), TimeStep.Value()))
        return InvalidId;
    if (!IsNameFree(c->Name.Value()))
        c->Name = MakeFreeName(c->Name.Value());
    const std::int32_t id = NextChildId();
    if (id == InvalidId)
        return InvalidId;

    c->Id = id;
    c->Owner = this;
    AddChildName(c->Name.Value(), c->Id.Value());
    Children.push_back(std::move(component));
    c->OwnerTimeStep = TimeStep.Value();
    if (RootOwner)
        c->SetRootOwner(RootOwner, -1);
    c->InvalidatePlan();

    if (OnChildAdded(c))
        return c->Id.Value();

    // Refused: the component leaves as it came, keeping its new name and id.
    auto pos = FindChild(c);
    if (pos != Children.end()) {
        RemoveChildName(c->Name.Value());
        component = std::move(*pos);
        Children.erase(pos);
        c->Owner = nullptr;
        c->ClearOuterRootOwners();
        c->InvalidatePlan();
        InvalidatePlan();
    }
    return InvalidId;
}

std::int32_t NAContainer::AddChild(NAContainer* component)
{
    if (!component)
        return InvalidId;
    if (component->Owner == this)
        return component->Id.Value();
    if (component->Owner || !component->Storage)
        return InvalidId;
    NAStorage* storage = component->Storage;
    std::unique_ptr<NAContainer> held = storage->TakeObject(component);
    if (!held)
        return InvalidId;
    const std::int32_t id = AddChild(held);
    if (held)
        storage->KeepObject(std::move(held));
    return id;
}

std::unique_ptr<NAContainer> NAContainer::TakeOut(NAContainer* child, bool askOwner)
{
    if (!child || child->Owner != this)
        return nullptr;
    if (askOwner && !Dying && !OnChildRemoving(child))
        return nullptr;
    // The hook may have moved things; the child is found again.
    auto pos = FindChild(child);
    if (pos == Children.end())
        return nullptr;
    std::unique_ptr<NAContainer> held = std::move(*pos);
    Children.erase(pos);
    RemoveChildName(child->Name.Value());
    child->Owner = nullptr;
    child->ClearOuterRootOwners();
    child->InvalidatePlan();
    InvalidatePlan();
    return held;
}

std::unique_ptr<NAContainer> NAContainer::ExtractChild(NAContainer* child)
{
    return TakeOut(child, true);
}

bool NAContainer::RemoveChild(NAContainer* child, bool release)
{
    if (!child || child->Owner != this)
        return false;
    if (!release && !child->Storage)
        return false;
    std::unique_ptr<NAContainer> held = TakeOut(child, true);
    if (!held)
        return false;
    if (!release) {
        NAStorage* storage = held->Storage;
        storage->KeepObject(std::move(held));
    }
    return true;
}

bool NAContainer::RemoveChildById(std::int32_t id, bool release)
{
    NAContainer* child = ChildById(id);
    return child && RemoveChild(child, release);
}

void NAContainer::RemoveAllChildren()
{
    // Moved out first, so that nothing the leaving children trigger walks a changing list.
    std::vector<std::unique_ptr<NAContainer>> leaving = std::move(Children);
    Children.clear();
    ChildIds.clear();
    InvalidatePlan();
    for (auto& child : leaving) {
        // The owner may keep pointers to its children; it hears of each one that goes, though
        // it cannot keep it.
        if (!Dying)
            OnChildRemoving(child.get());
        child->Owner = nullptr;
        child.reset();
    }
}

bool NAContainer::DetachFromOwner()
{
    return !Owner || Owner->RemoveChild(this, false);
}

std::string NAContainer::MakeFreeName(const std::string& prefix) const
{
    const std::string stem = prefix.empty() ? std::string("n") : prefix;
    for (std::uint64_t n = 2;; ++n) {
        std::string candidate = stem + std::to_string(n);
        if (IsNameFree(candidate))
            return candidate;
    }
}

std::int32_t NAContainer::NextChildId() const
{
    if (LastChildId == std::numeric_limits<std::int32_t>::max())
        return InvalidId;
    return LastChildId + 1;
}

bool NAContainer::IsNameFree(std::string_view name) const
{
    return std::none_of(Children.begin(), Children.end(),
                        [name](const auto& c) { return c->Name.Value() == name; });
}

bool NAContainer::SetRootOwner(NAContainer* root, std::int32_t depth)
{
    if (root == RootOwner)
        return true;
    if (root && root != this && !IsInside(root))
        return false;
    RootOwner = root;
    if (depth != 0) {
        for (auto& child : Children) {
            if (!child->RootOwner)
                child->SetRootOwner(root, depth < 0 ? -1 : depth - 1);
        }
    }
    return true;
}

void NAContainer::ClearOuterRootOwners()
{
    // Called on a component that has just left its owner: every root owner in its subtree that
    // lies outside the subtree is cleared, so nothing refers to a unit it no longer belongs to.
    std::vector<NAContainer*> pending{this};
    while (!pending.empty()) {
        NAContainer* node = pending.back();
        pending.pop_back();
        NAContainer* root = node->RootOwner;
        if (root && root != this && !root->IsInside(this))
            node->RootOwner = nullptr;
        for (auto& child : node->Children)
            pending.push_back(child.get());
    }
}

bool NAContainer::RenameChild(std::string_view oldName, std::string_view newName)
{
    auto byName = [](const NChildName& e, std::string_view n) { return e.Name < n; };
    auto pos = std::lower_bound(ChildIds.begin(), ChildIds.end(), oldName, byName);
    if (pos == ChildIds.end() || pos->Name != oldName)
        return false;
    const std::int32_t id = pos->Id;
    ChildIds.erase(pos);
    pos = std::lower_bound(ChildIds.begin(), ChildIds.end(), newName, byName);
    if (pos != ChildIds.end() && pos->Name == newName)
        pos->Id = id;
    else
        ChildIds.insert(pos, NChildName{std::string(newName), id});
    return true;
}

void NAContainer::AddChildName(std::string_view name, std::int32_t id)
{
    auto pos = std::lower_bound(ChildIds.begin(), ChildIds.end(), name,
                                [](const NChildName& e, std::string_view n) { return e.Name < n; });
    if (pos != ChildIds.end() && pos->Name == name)
        pos->Id = id;
    else
        ChildIds.insert(pos, NChildName{std::string(name), id});
    if (id > LastChildId)
        LastChildId = id;
}

void NAContainer::RemoveChildName(std::string_view name)
{
    auto pos = std::lower_bound(ChildIds.begin(), ChildIds.end(), name,
                                [](const NChildName& e, std::string_view n) { return e.Name < n; });
    if (pos != ChildIds.end() && pos->Name == name)
        ChildIds.erase(pos);
}

// ---------------------------------------------------------------------------------------------
// Look-up and paths

NAContainer* NAContainer::ChildById(std::int32_t id) const
{
    if (id == InvalidId)
        return nullptr;
    for (const auto& child : Children) {
        if (child->Id.Value() == id)
            return child.get();
    }
    return nullptr;
}

std::int32_t NAContainer::ChildIdByName(std::string_view name) const
{
    auto pos = std::lower_bound(ChildIds.begin(), ChildIds.end(), name,
                                [](const NChildName& e, std::string_view n) { return e.Name < n; });
    return (pos != ChildIds.end() && pos->Name == name) ? pos->Id : InvalidId;
}

NAContainer* NAContainer::ChildByName(std::string_view name) const
{
    return ChildById(ChildIdByName(name));
}

NAContainer* NAContainer::ChildAt(std::uint32_t index) const
{
    return index < Children.size() ? Children[index].get() : nullptr;
}

NAContainer* NAContainer::ChildByIdPath(const LongIdT& path) const
{
    if (path.empty())
        return nullptr;
    const NAContainer* node = this;
    for (std::int32_t id : path) {
        node = node->ChildById(id);
        if (!node)
            return nullptr;
    }
    return const_cast<NAContainer*>(node);
}

NAContainer* NAContainer::ChildByPath(std::string_view path) const
{
    const NAContainer* node = this;
    for (;;) {
        const std::size_t dot = path.find('.');
        const std::string_view segment = path.substr(0, dot);
        if (segment.empty())
            return nullptr;
        node = node->ChildByName(segment);
        if (!node)
            return nullptr;
        if (dot == std::string_view::npos)
            return const_cast<NAContainer*>(node);
        path.remove_prefix(dot + 1);
    }
}

std::string NAContainer::PathName(const NAContainer* ancestor) const
{
    std::vector<const NAContainer*> chain;
    const NAContainer* node = this;
    for (; node && node != ancestor; node = node->Owner)
        chain.push_back(node);
    if (ancestor && !node)
        return {};
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin())
            path += '.';
        path += (*it)->Name.Value();
    }
    return path;
}

LongIdT NAContainer::PathIds() const
{
    return PathIdsFrom(nullptr);
}

LongIdT NAContainer::PathIdsFrom(const NAContainer* ancestor) const
{
    LongIdT ids;
    const NAContainer* node = this;
    for (; node && node != ancestor; node = node->Owner)
        ids.push_back(node->Id.Value());
    if (ancestor && !node)
        return {};
    std::reverse(ids.begin(), ids.end());
    return ids;
}

void NAContainer::ListConnectors(std::vector<LongIdT>& list, std::int32_t depth,
                                 const NAContainer* container) const
{
    ListKind(NKind::Connector, *this, list, depth, container, &NAContainer::ListConnectors);
}

void NAContainer::ListItems(std::vector<LongIdT>& list, std::int32_t depth,
                            const NAContainer* container) const
{
    ListKind(NKind::Item, *this, list, depth, container, &NAContainer::ListItems);
}

void NAContainer::ListNets(std::vector<LongIdT>& list, std::int32_t depth,
                           const NAContainer* container) const
{
    ListKind(NKind::Net, *this, list, depth, container, &NAContainer::ListNets);
}

// ---------------------------------------------------------------------------------------------
// Copying and disposal

std::unique_ptr<NAContainer> NAContainer::Clone(const std::string& name, NAStorage* storage,
                                                bool copyState) const
{
    NAStorage* s = storage ? storage : Storage;
    if (s) {
        NAContainer* obtained = s->ObtainObject(s->ClassOfObject(this), this);
        if (!obtained)
            return nullptr;
        obtained->Name = name;
        return s->TakeObject(obtained);
    }
    std::unique_ptr<NAContainer> copy = CreateSame(name);
    if (!copy)
        return nullptr;
    CopyInto(copy.get(), nullptr, copyState);
    copy->Name = name;
    return copy;
}

bool NAContainer::CopyInto(NAContainer* target, NAStorage* storage, bool copyState) const
{
    if (!target)
        return false;
    if (!CopyParametersInto(target))
        return false;
    if (copyState && !CopyStateInto(target))
        return false;
    return CopyChildrenInto(target, storage);
}

bool NAContainer::CopyChildrenInto(NAContainer* target, NAStorage* storage) const
{
    // Replacing the children of this component or of one above it would destroy the source.
    if (!target || target == this || IsInside(target))
        return false;

    for (std::size_t i = 0; i < target->Children.size();) {
        NAContainer* existing = target->Children[i].get();
        if (ChildById(existing->Id.Value())) {
            ++i;
            continue;
        }
        if (!target->RemoveChild(existing, true))
            return false;
    }

    // A copy that could not keep its original's id has a new one, which a later original may
    // have too: only the target's own children of that id make way, never a copy made here.
    // Copies go to the end, after whatever is left of the target's own.
    std::size_t made = 0;
    for (std::size_t i = 0; i < Children.size(); ++i) {
        const NAContainer* child = Children[i].get();
        const std::size_t own = target->Children.size() - std::min(made, target->Children.size());
        for (std::size_t k = 0; k < own; ++k) {
            NAContainer* same = target->Children[k].get();
            if (same->Id.Value() != child->Id.Value())
                continue;
            if (!target->RemoveChild(same, true))
                return false;
            break;
        }
        std::unique_ptr<NAContainer> copy = child->Clone(child->Name.Value(), storage, false);
        if (!copy)
            return false;
        NAContainer* added = copy.get();
        if (target->AddChild(copy) == InvalidId)
            return false;
        ++made;
        added->Id = child->Id.Value();
        target->AddChildName(added->Name.Value(), added->Id.Value());
    }
    return true;
}

void NAContainer::Release()
{
    if (Storage) {
        if (Owner && !Owner->RemoveChild(this, false))
            throw NReleaseRefused(Name.Value());
        // The storage keeps this object now and deletes it.
        Storage->ReleaseObject(this);
        return;
    }
    if (Owner) {
        // Deleted whatever the owner's hook says, as destruction would do.
        std::unique_ptr<NAContainer> held = Owner->TakeOut(this, true);
        if (!held && Owner)
            held = Owner->TakeOut(this, false);
    }
}

// ---------------------------------------------------------------------------------------------
// Life cycle

bool NAContainer::SetDefaults()
{
    NFlagScope defaults(TakingDefaults);
    BeforeSetDefaults();
    SetReady(false);
    for (std::size_t i = 0; i < Children.size(); ++i) {
        if (!Children[i]->SetDefaults())
            return false;
    }
    if (Storage) {
        const NAContainer* sample = Storage->SampleOf(Storage->ClassOfObject(this));
        if (sample && sample != this) {
            const std::string name = Name.Value();
            const bool activity = Activity.Value();
            sample->CopyParametersInto(this);
            Name = name;
            Activity = activity;
            return true;
        }
    }
    // The defaults that declarations give, base classes first ("TimeStep" before the
    // parameters it bounds); the hooks may change them.
    for (UIProperty* property : ParametersById) {
        if (property)
            property->TakeDefault();
    }
    return OnSetDefaults();
}

bool NAContainer::Prepare()
{
    if (IsReady())
        return true;
    if (Dying)
        return false;
    // Linking prepares the reader, and readers can lead back here (a zone feeds a membrane that
    // feeds a channel that feeds the zone): the inner call reports success and the outer one
    // finishes the work.
    if (Preparing)
        return true;
    bool ok = true;
    {
        NFlagScope preparing(Preparing);
        BeforePrepare();
        for (std::size_t i = 0; i < Children.size() && ok; ++i)
            ok = Children[i]->Prepare();
        if (ok && !(ok = OnPrepare()))
            NoteStepFailed("не удалось подготовить к шагу");
        SetReady(ok);
    }
    if (!ok)
        return false;
    return Restart();
}

bool NAContainer::Restart()
{
    if (!IsReady())
        return Prepare();
    BeforeRestart();
    for (std::size_t i = 0; i < Children.size(); ++i) {
        if (!Children[i]->Restart())
            return false;
    }
    if (!OnRestart())
        return false;
    StepCounter = 0;
    return true;
}

bool NAContainer::Step()
{
    return NStepPlan::StepOnItsOwn(*this);
}

// ---------------------------------------------------------------------------------------------
// The seam of the step plan

void NAContainer::InvalidatePlan()
{
    for (NAContainer* c = this; c; c = c->Owner) {
        if (c->Plan)
            c->Plan->Invalidate();
        c->OnPlanInvalidated();
    }
}

bool NAContainer::SubtreeAtRate() const
{
    for (const auto& child : Children) {
        if (child->Activity.Value() &&
            (!child->IsReady() || child->IsRated() || !child->SubtreeAtRate()))
            return false;
    }
    return true;
}

bool NAContainer::IsPlainSubtree(const NAContainer& component)
{
    return NStepPlan::IsPlainSubtree(component);
}

NAContainer::DirectStepT NAContainer::PlanStepOf(const NAContainer& component)
{
    return NStepPlan::StepOf(component);
}

void NAContainer::SetChildRuns(bool on)
{
    if (RefusesChildRuns == !on)
        return;
    RefusesChildRuns = !on;
    // Runs made below give their state back, and every plan that holds a part of the subtree,
    // those of components below included, is made again by the new choice.
    std::vector<NAContainer*> pending{this};
    while (!pending.empty()) {
        NAContainer* node = pending.back();
        pending.pop_back();
        if (node->HasChildRuns())
            node->InvalidatePlan();
        if (node->Plan)
            node->Plan->Invalidate();
        for (auto& child : node->Children)
            pending.push_back(child.get());
    }
    InvalidatePlan();
}

}  // namespace GLIMO
