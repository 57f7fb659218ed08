/*
 * Keeps, for each output of an item, the list of connectors that read it, in step with the inputs
 * those connectors hold. A link is made by having the reader attach its input and then making sure
 * it is listed; it is cut by having the reader empty its inputs and then dropping its entries. A
 * connector may stand in a list more than once, so work done per reader goes over a list without
 * repeats. Shrinking the outputs cuts the affected readers first, while the old lists and count
 * still hold.
 */
#include "kernel/NAItem.h"

#include <algorithm>
#include <string>

#include "kernel/NANet.h"

namespace GLIMO {

NAItem::NAItem(const std::string& name) : NAConnector(name) {}

NAItem::~NAItem()
{
    // Marked before the readers let go, so that ConnectReader refuses a new link to this item
    // meanwhile.
    MarkDying();
    TearDownReaders();
}

void NAItem::TearDownReaders()
{
    // The readers are whole (parts of a dying tree go after their owner's links are gone), so
    // each empties its own inputs; its hooks run only when it is not dying itself.
    for (NAConnector* reader : DistinctReaders())
        reader->DetachInputsFrom(this);
    // Only the contents go: one list per output remains, so indexes below OutputCount stay valid.
    for (auto& list : Readers)
        list.clear();
    OnReadersChanged();
}

// Each reader once, in order of first appearance. The result is a copy, so callers can disconnect
// readers while they loop over it.
std::vector<NAConnector*> NAItem::DistinctReaders() const
{
    std::vector<NAConnector*> readers;
    for (const auto& list : Readers) {
        for (NAConnector* reader : list) {
            if (std::find(readers.begin(), readers.end(), reader) == readers.end())
                readers.push_back(reader);
        }
    }
    return readers;
}

std::uint32_t NAItem::CountEntries(const NAConnector* connector, std::int32_t outIndex) const
{
    if (outIndex < 0 || static_cast<std::uint32_t>(outIndex) >= OutputCount)
        return 0;
    const auto& list = Readers[static_cast<std::uint32_t>(outIndex)];
    return static_cast<std::uint32_t>(std::count(list.begin(), list.end(), connector));
}

// An index outside the outputs lists nothing, yet OnReadersChanged still runs.
void NAItem::AddReader(NAConnector* connector, std::int32_t outIndex)
{
    if (outIndex >= 0 && static_cast<std::uint32_t>(outIndex) < OutputCount)
        Readers[static_cast<std::uint32_t>(outIndex)].push_back(connector);
    OnReadersChanged();
}

void NAItem::DropReader(const NAConnector* connector)
{
    for (auto& list : Readers)
        list.erase(std::remove(list.begin(), list.end(), connector), list.end());
    OnReadersChanged();
}

// The input index is a local copy here, so a slot that AttachInput writes back does not reach the
// caller.
bool NAItem::ConnectReader(NAConnector* connector, std::int32_t outIndex, std::int32_t inIndex)
{
    if (!connector || IsDying() || connector->IsDying())
        return false;
    if (!Prepare())
        return false;
    // Must be counted before attaching. If the connector had one entry and still has one
    // afterwards, AddReader makes it two; if attaching already made it two, nothing is added.
    const std::uint32_t before = CountEntries(connector, outIndex);
    if (!connector->AttachInput(this, outIndex, inIndex))
        return false;
    // A new attachment has listed the connector already; a renewed one is listed again.
    if (CountEntries(connector, outIndex) == before)
        AddReader(connector, outIndex);
    return true;
}

void NAItem::DisconnectReader(NAConnector* connector)
{
    if (!connector)
        return;
    // Preparing is skipped when either end is dying; the link is still cut on both sides.
    if (!IsDying() && !connector->IsDying())
        Prepare();
    connector->DetachInputsFrom(this);
    DropReader(connector);
}

// Takes the first match in each output's list. DisconnectReader edits that same list, so neither
// the iterator nor its element is used afterwards. The result is true even when no reader has the
// id.
bool NAItem::DisconnectReaderById(std::int32_t id)
{
    Prepare();
    for (std::uint32_t o = 0; o < OutputCount; ++o) {
        const auto& list = Readers[o];
        auto pos = std::find_if(list.begin(), list.end(),
                                [id](const NAConnector* r) { return r->GetId() == id; });
        if (pos != list.end())
            DisconnectReader(*pos);
    }
    return true;
}

void NAItem::DisconnectReadersOutside(const NAContainer* container)
{
    Prepare();
    for (NAConnector* reader : DistinctReaders()) {
        if (!reader->IsInside(container))
            DisconnectReader(reader);
    }
}

void NAItem::DisconnectAllReaders()
{
    Prepare();
    for (std::uint32_t o = 0; o < Readers.size(); ++o) {
        // Each disconnection drops every entry of that reader, so the list shrinks every turn.
        while (o < Readers.size() && !Readers[o].empty())
            DisconnectReader(Readers[o].back());
    }
}

void NAItem::RelinkReaders()
{
    // Every input that reads this item is attached again, whichever output list names its
    // reader, so no input keeps a buffer or size from before.
    for (NAConnector* reader : DistinctReaders()) {
        if (reader->IsDying())
            continue;
        for (std::uint32_t k = 0; k < reader->InputCount; ++k) {
            // A copy, because attaching or detaching below may rewrite this very slot.
            const CItemT input = reader->Inputs[k];
            if (input.Item != this)
                continue;
            // AttachInput takes the index by reference; a separate variable keeps the loop counter
            // out of its reach.
            std::int32_t index = static_cast<std::int32_t>(k);
            if (input.Index < 0 || static_cast<std::uint32_t>(input.Index) >= OutputCount)
                reader->DetachInput(index);
            else
                reader->AttachInput(this, input.Index, index);
        }
    }
}

void NAItem::NotifyReaders()
{
    Prepare();
    for (std::uint32_t o = 0; o < Readers.size(); ++o) {
        // The list is copied so that a reader may change its links while being notified. A
        // connector listed twice is notified twice.
        const std::vector<NAConnector*> readers = Readers[o];
        for (NAConnector* reader : readers) {
            if (!reader->IsDying())
                reader->OnInputNotify(this);
        }
    }
}

NAConnector* NAItem::ReaderAt(std::int32_t index, std::int32_t reader) const
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= OutputCount || reader < 0)
        return nullptr;
    const auto& list = Readers[static_cast<std::uint32_t>(index)];
    return static_cast<std::uint32_t>(reader) < list.size()
               ? list[static_cast<std::uint32_t>(reader)]
               : nullptr;
}

// One past the highest output that is read, not the number of outputs read: readers on outputs 0
// and 3 give 4.
std::uint32_t NAItem::ReadOutputCount() const
{
    std::uint32_t read = 0;
    for (std::uint32_t o = 0; o < OutputCount; ++o) {
        if (!Readers[o].empty())
            read = o + 1;
    }
    return read;
}

bool NAItem::SetNumOutputs(std::uint32_t count)
{
    // As with the inputs, defaults keep the outputs that are read.
    if (IsTakingDefaults())
        count = std::max(count, ReadOutputCount());
    // An unchanged count returns before the range check and leaves the item's ready state alone.
    if (count == OutputCount)
        return true;
    if (count > MaxOutputs || count < RequiredOutputCount()) {
        ExplainRefusal("должно быть от " + std::to_string(RequiredOutputCount()) + " (выходов, которые пишет шаг) до " +
                       std::to_string(MaxOutputs));
        return false;
    }
    if (count < OutputCount) {
        // Every connector that reads one of the outputs that go, or is listed for one, loses
        // all its links to this item before those buffers are freed.
        for (NAConnector* reader : DistinctReaders()) {
            bool affected = false;
            // Going from 4 outputs to 2, this looks for the reader in lists 2 and 3; the next loop
            // looks for inputs with index 2 or more, in case the lists do not name them.
            for (std::uint32_t o = count; o < OutputCount && !affected; ++o)
                affected = CountEntries(reader, static_cast<std::int32_t>(o)) > 0;
            for (std::uint32_t k = 0; k < reader->InputCount && !affected; ++k) {
                const CItemT& input = reader->Inputs[k];
                affected = input.Item == this && input.Index >= 0 &&
                           static_cast<std::uint32_t>(input.Index) >= count;
            }
            if (affected)
                DisconnectReader(reader);
        }
    }
    // The lists and the count change together, and only after the disconnections, which still need
    // the old ones. Ready is cleared last of all, since DisconnectReader may prepare the item
    // again.
    Readers.resize(count);
    OutputCount = count;
    OnReadersChanged();
    SetReady(false);
    OnOutputCountChanged();
    return true;
}

void NAItem::BeforeSetDefaults()
{
    // A live parameter that reshapes the item: set before the children take theirs.
    NumOutputs = 1;
    NAConnector::BeforeSetDefaults();
}

void NAItem::BeforePrepare()
{
    // Inputs resolve a buffer when they are attached, so attaching them again lets readers take up
    // what changed since the last prepare.
    RelinkReaders();
}

void NAItem::CollectOutputLinks(LinksListT& list, const NANet* net) const
{
    AddOutputLinks(list, nullptr, net);
}

// Descends through children that are items; any other child is passed over together with what lies
// below it.
void NAItem::CollectLinksTo(LinksListT& list, const NAContainer* target, const NANet* net) const
{
    if (!target)
        return;
    AddOutputLinks(list, target, net);
    for (std::uint32_t i = 0; i < ChildCount(); ++i) {
        if (const auto* item = dynamic_cast<const NAItem*>(ChildAt(i)))
            item->CollectLinksTo(list, target, net);
    }
}

void NAItem::AddOutputLinks(LinksListT& list, const NAContainer* target, const NANet* net) const
{
    const Utilities::LongIdT self = PathIdsFrom(net);
    if (self.empty())
        return;
    for (std::uint32_t o = 0; o < OutputCount; ++o) {
        for (const NAConnector* reader : Readers[o]) {
            // With a target given, only the target itself and connectors inside it count; a null
            // target lets every reader through.
            if (target && reader != target && !reader->IsInside(target))
                continue;
            const Utilities::LongIdT path = reader->PathIdsFrom(net);
            if (path.empty())
                continue;
            // The lists do not record which input reads the output, so the reader's inputs are
            // searched: if inputs 0 and 2 both read output 1, each gives a link.
            for (std::uint32_t k = 0; k < reader->InputCount; ++k) {
                const CItemT& input = reader->Inputs[k];
                if (input.Item == this && input.Index == static_cast<std::int32_t>(o))
                    AddLink(list, LinkSideT{self, static_cast<std::int32_t>(o)},
                            LinkSideT{path, static_cast<std::int32_t>(k)});
            }
        }
    }
}

}  // namespace GLIMO
