/*
 * Keeps a connector's numbered inputs in step with the reader lists of the items they read.
 * Attaching grows the inputs if needed, prepares the connector, fills and binds the input, then
 * lets a hook refuse; detaching unbinds, calls its hook, then clears the input. Count changes go
 * through ResizeInputs, which keeps InputCount equal to the array's size. Hooks may change the
 * inputs, so indexes are checked again after them.
 */
#include "kernel/NAConnector.h"

#include <algorithm>

#include "kernel/NAItem.h"
#include "kernel/NANet.h"

namespace GLIMO {

NAConnector::NAConnector(const std::string& name) : NAContainer(name) {}

NAConnector::~NAConnector()
{
    // Marked before the links go, so that AttachInput refuses any new one from here on.
    MarkDying();
    TearDownInputs();
}

void NAConnector::TearDownInputs()
{
    for (CItemT& input : Inputs) {
        if (input.Item)
            input.Item->DropReader(this);
        input = CItemT{};
    }
}

bool NAConnector::GrowInputs(std::uint32_t count)
{
    // Where Ready is not kept, the Prepare call in AttachInput prepares and restarts the connector
    // before the link is made.
    return ResizeInputs(count, KeepsStateWhenLinked());
}

bool NAConnector::AttachInput(NAItem* item, std::int32_t outIndex, std::int32_t& inIndex)
{
    if (!item || IsDying() || item->IsDying())
        return false;
    // A negative inIndex counts as outside, so asking for the first free input also needs
    // AutoNumInputs.
    const bool inside = inIndex >= 0 && static_cast<std::uint32_t>(inIndex) < InputCount;
    if (!inside && !AutoNumInputs.Value())
        return false;
    if (outIndex < 0 || static_cast<std::uint32_t>(outIndex) >= item->GetNumOutputs())
        return false;

    // With inputs 0 to 2 all linked, free ends at 3, the count grows to 4 and inIndex becomes 3.
    if (inIndex < 0) {
        std::uint32_t free = 0;
        while (free < InputCount && Inputs[free].Item)
            ++free;
        if (free == InputCount && !GrowInputs(InputCount + 1))
            return false;
        inIndex = static_cast<std::int32_t>(free);
    } else if (!inside && !GrowInputs(static_cast<std::uint32_t>(inIndex) + 1)) {
        return false;
    }

    if (!Prepare())
        return false;
    // The prepare may have run hooks that changed the inputs.
    if (static_cast<std::uint32_t>(inIndex) >= InputCount)
        return false;

    CItemT& input = Inputs[static_cast<std::uint32_t>(inIndex)];
    // Already reading this item: only the output number changes and the input is bound again,
    // without the attach hook.
    if (input.Item == item) {
        input.Index = outIndex;
        BindInput(inIndex);
        return true;
    }
    // An input that reads another item is not taken over; it has to be detached first.
    if (input.Item)
        return false;

    input = CItemT{item, outIndex};
    // An input never reads an item that does not list it, whoever made the attachment: the
    // item's end is what clears the input when the item goes.
    const bool addedEntry = item->CountEntries(this, outIndex) == 0;
    if (addedEntry)
        item->AddReader(this, outIndex);
    BindInput(inIndex);
    if (OnInputAttached(item))
        return true;

    // Refused by the hook: nothing of the attachment stays.
    if (static_cast<std::uint32_t>(inIndex) < InputCount) {
        UnbindInput(inIndex);
        Inputs[static_cast<std::uint32_t>(inIndex)] = CItemT{};
    }
    // Another input may read the same item, and then the reader entry has to stay.
    if (!ReadsItem(item))
        item->DropReader(this);
    return false;
}

void NAConnector::DetachInput(std::int32_t index)
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= InputCount)
        return;
    NAItem* item = Inputs[static_cast<std::uint32_t>(index)].Item;
    if (!item)
        return;
    // Unbinding and the hook both run while the input still names its item.
    UnbindInput(index);
    if (!IsDying())
        OnInputDetached(item);
    // The hook may have shrunk the inputs, which leaves nothing at this index to clear.
    if (static_cast<std::uint32_t>(index) >= InputCount)
        return;
    Inputs[static_cast<std::uint32_t>(index)] = CItemT{};
    // The item's list keeps this connector only while some input still reads the item.
    if (!ReadsItem(item))
        item->DropReader(this);
}

void NAConnector::DetachInputsFrom(NAItem* item)
{
    if (!item)
        return;
    // One item may feed several inputs, so the walk goes on after a match; InputCount is read anew
    // since a detach hook can change it.
    for (std::uint32_t i = 0; i < InputCount; ++i) {
        if (Inputs[i].Item == item)
            DetachInput(static_cast<std::int32_t>(i));
    }
}

void NAConnector::DetachAllInputs()
{
    for (std::uint32_t i = 0; i < InputCount; ++i) {
        if (NAItem* item = Inputs[i].Item)
            item->DisconnectReader(this);
    }
}

void NAConnector::DetachInputsOutside(const NAContainer* container)
{
    for (std::uint32_t i = 0; i < InputCount; ++i) {
        NAItem* item = Inputs[i].Item;
        // A null container counts as holding everything, so nothing is detached for it.
        if (item && !item->IsInside(container))
            item->DisconnectReader(this);
    }
}

CItemT NAConnector::InputAt(std::int32_t index) const
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= InputCount)
        return CItemT{};
    return Inputs[static_cast<std::uint32_t>(index)];
}

std::pair<std::int32_t, std::int32_t> NAConnector::FindInputOf(const NAItem* item) const
{
    if (item) {
        for (std::uint32_t i = 0; i < InputCount; ++i) {
            // Input 2 reading output 5 gives {5, 2}: the output number comes first.
            if (Inputs[i].Item == item)
                return {Inputs[i].Index, static_cast<std::int32_t>(i)};
        }
    }
    return {-1, -1};
}

bool NAConnector::ReadsItem(const NAItem* item) const
{
    return FindInputOf(item).second >= 0;
}

bool NAConnector::SetNumInputs(std::uint32_t count)
{
    // A count set directly clears Ready on any change, even in a class that keeps its state when
    // linked.
    return ResizeInputs(count, false);
}

bool NAConnector::CloseInputGaps()
{
    // Inputs A, empty, B, C become A, B, C with a count of 3. The item, output and order stay, so
    // no attach or detach hook runs; only the bindings move, undone at the old number and made at
    // the new one.
    std::uint32_t to = 0;
    for (std::uint32_t from = 0; from < InputCount; ++from) {
        if (!Inputs[from].Item)
            continue;
        if (from != to) {
            UnbindInput(static_cast<std::int32_t>(from));
            Inputs[to] = Inputs[from];
            Inputs[from] = CItemT{};
            BindInput(static_cast<std::int32_t>(to));
        }
        ++to;
    }
    return ResizeInputs(to, KeepsStateWhenLinked());
}

bool NAConnector::ResizeInputs(std::uint32_t count, bool keepReady)
{
    if (count > MaxInputs)
        return false;
    // Defaults change values, not the wiring: the inputs that are linked stay.
    if (IsTakingDefaults())
        count = std::max(count, LinkedInputCount());
    // The count it has already: nothing to prepare again, and the state stays.
    if (count == InputCount)
        return true;
    // Going from 5 inputs to 2 disconnects inputs 2, 3 and 4 while they are still in the array,
    // before the resize discards them.
    for (std::uint32_t i = count; i < InputCount; ++i) {
        if (NAItem* item = Inputs[i].Item)
            item->DisconnectReader(this);
    }
    Inputs.resize(count);
    InputCount = count;
    if (!keepReady)
        SetReady(false);
    // Called once the array and InputCount agree, so an override can size its tables by either.
    OnInputCountChanged();
    return true;
}

bool NAConnector::OnInputAttached(NAItem*)
{
    return true;
}

void NAConnector::OnInputDetached(NAItem*) {}

void NAConnector::OnInputNotify(NAItem*) {}

// SetDefaults raises the defaults flag before this call, so with inputs 0 and 3 linked the count
// becomes 4, not 1.
void NAConnector::BeforeSetDefaults()
{
    // A live parameter that reshapes the connector: set before the children take theirs.
    NumInputs = 1;
}

std::uint32_t NAConnector::LinkedInputCount() const
{
    std::uint32_t linked = 0;
    for (std::uint32_t i = 0; i < InputCount; ++i) {
        if (Inputs[i].Item)
            linked = i + 1;
    }
    return linked;
}

void NAConnector::CollectInputLinks(LinksListT& list, const NANet* net) const
{
    // Empty when the connector is not below net; a link is listed only when both its ends have a
    // path from there.
    const Utilities::LongIdT self = PathIdsFrom(net);
    if (self.empty())
        return;
    for (std::uint32_t i = 0; i < InputCount; ++i) {
        const CItemT& input = Inputs[i];
        if (!input.Item)
            continue;
        Utilities::LongIdT item = input.Item->PathIdsFrom(net);
        if (item.empty())
            continue;
        AddLink(list, LinkSideT{std::move(item), input.Index},
                LinkSideT{self, static_cast<std::int32_t>(i)});
    }
}

}  // namespace GLIMO
