/*
 * Makes, breaks, lists and copies the links between components below a net. Each operation
 * resolves both ends of a link to objects and lets the item at the output end change its own lists
 * of readers, so no link is stored here. Link lists are keyed by the output end, which lets a
 * replay treat all links of one output as a group. Copying builds on the rest: children are copied
 * first, the target's links are cleared, and the original's links are then collected and replayed.
 */
#include "kernel/NANet.h"

namespace GLIMO {

bool AddLink(LinksListT& list, const LinkSideT& item, const LinkSideT& connector)
{
    // One output may feed several inputs, so only entries under the same output end are compared.
    // After {A, 0} to {B, 1}, the same pair again gives false, while {A, 0} to {B, 2} is added.
    const auto range = list.equal_range(item);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == connector)
            return false;
    }
    list.emplace(item, connector);
    return true;
}

NANet::NANet(const std::string& name) : NADItem(name) {}

NANet::~NANet() = default;

bool NANet::AcceptsChild(const NAContainer* component) const
{
    // A null component fails the cast and is refused like one of the wrong kind.
    return dynamic_cast<const NAConnector*>(component) != nullptr;
}

bool NANet::OnChildAdded(NAContainer*)
{
    return true;
}

bool NANet::OnChildRemoving(NAContainer* child)
{
    if (auto* item = dynamic_cast<NAItem*>(child))
        item->DisconnectReadersOutside(this);
    return true;
}

bool NANet::Link(const LinkSideT& item, const LinkSideT& connector)
{
    // A path that leads nowhere and one that leads to a component of the wrong kind both end as
    // null here, so both give false before anything is changed.
    auto* source = dynamic_cast<NAItem*>(ChildByIdPath(item.Id));
    auto* reader = dynamic_cast<NAConnector*>(ChildByIdPath(connector.Id));
    if (!source || !reader)
        return false;
    return source->ConnectReader(reader, item.Index, connector.Index);
}

bool NANet::LinkByPath(std::string_view itemPath, std::int32_t output,
                       std::string_view connectorPath, std::int32_t input)
{
    auto* source = dynamic_cast<NAItem*>(ChildByPath(itemPath));
    auto* reader = dynamic_cast<NAConnector*>(ChildByPath(connectorPath));
    if (!source || !reader)
        return false;
    return source->ConnectReader(reader, output, input);
}

bool NANet::LinkAll(const LinksListT& list)
{
    // A link that fails does not stop the others. False therefore means that at least one link was
    // not made, while those that succeeded stay in place.
    bool ok = true;
    for (auto it = list.begin(); it != list.end();) {
        const auto range = list.equal_range(it->first);
        auto* source = dynamic_cast<NAItem*>(ChildByIdPath(it->first.Id));
        if (!source) {
            ok = false;
        } else {
            for (auto link = range.first; link != range.second; ++link) {
                auto* reader = dynamic_cast<NAConnector*>(ChildByIdPath(link->second.Id));
                if (!reader || !source->ConnectReader(reader, it->first.Index, link->second.Index))
                    ok = false;
            }
        }
        // Jumps past the whole group of this output. Stepping by one entry would connect the rest
        // of the group again: a group of three would be replayed three times.
        it = range.second;
    }
    return ok;
}

void NANet::UnlinkMember(NAContainer* member)
{
    // An item is a connector too, so it has to be tested first; taken as a plain connector it
    // would lose its inputs but keep its readers.
    if (auto* item = dynamic_cast<NAItem*>(member)) {
        item->DisconnectAllReaders();
        item->DetachAllInputs();
    } else if (auto* connector = dynamic_cast<NAConnector*>(member)) {
        connector->DetachAllInputs();
    }
}

bool NANet::UnlinkComponent(const Utilities::LongIdT& path)
{
    NAContainer* member = ChildByIdPath(path);
    // UnlinkMember does nothing for other kinds, so the check here is what gives false. True means
    // that the component was found, even if it had no links.
    if (!dynamic_cast<NAConnector*>(member))
        return false;
    UnlinkMember(member);
    return true;
}

bool NANet::Unlink(const Utilities::LongIdT& itemPath, const Utilities::LongIdT& connectorPath)
{
    auto* source = dynamic_cast<NADItem*>(ChildByIdPath(itemPath));
    auto* reader = dynamic_cast<NAConnector*>(ChildByIdPath(connectorPath));
    if (!source || !reader)
        return false;
    // Only the reader is passed, so every link between the two breaks, whichever output and input
    // it joins. True says that both ends were found, not that a link existed.
    source->DisconnectReader(reader);
    return true;
}

bool NANet::UnlinkByPath(std::string_view itemPath, std::int32_t, std::string_view connectorPath,
                         std::int32_t)
{
    auto* source = dynamic_cast<NADItem*>(ChildByPath(itemPath));
    auto* reader = dynamic_cast<NAConnector*>(ChildByPath(connectorPath));
    if (!source || !reader)
        return false;
    source->DisconnectReader(reader);
    return true;
}

void NANet::UnlinkOutside(const NAContainer* net)
{
    for (std::uint32_t i = 0; i < ChildCount(); ++i) {
        if (auto* item = dynamic_cast<NADItem*>(ChildAt(i)))
            item->DisconnectReadersOutside(net);
    }
}

bool NANet::UnlinkAll(const LinksListT& list)
{
    bool ok = true;
    for (const auto& [itemEnd, connectorEnd] : list) {
        auto* source = dynamic_cast<NAItem*>(ChildByIdPath(itemEnd.Id));
        auto* reader = dynamic_cast<NAConnector*>(ChildByIdPath(connectorEnd.Id));
        if (!source || !reader) {
            ok = false;
            continue;
        }
        // Indices in the list play no part: an entry for output 0 of an item also breaks the link
        // from its output 1 to the same connector. Later entries for that pair still count as
        // success.
        source->DisconnectReader(reader);
    }
    return ok;
}

void NANet::UnlinkEverything()
{
    for (std::uint32_t i = 0; i < ChildCount(); ++i) {
        NAContainer* member = ChildAt(i);
        // A net is also an item, so it is tested first to reach its members. The links of the
        // sub-net's own inputs and outputs are not broken by this branch.
        if (auto* net = dynamic_cast<NANet*>(member))
            net->UnlinkEverything();
        else
            UnlinkMember(member);
    }
}

void NANet::CollectAllLinks(LinksListT& list, const NANet* net) const
{
    for (std::uint32_t i = 0; i < ChildCount(); ++i) {
        const NAContainer* member = ChildAt(i);
        // Passing the same net down keeps paths from every depth relative to one root; with the
        // sub-net as root they could not be replayed from the outer net.
        if (const auto* sub = dynamic_cast<const NANet*>(member)) {
            sub->CollectAllLinks(list, net);
        } else if (const auto* item = dynamic_cast<const NAItem*>(member)) {
            item->CollectInputLinks(list, net);
            item->CollectOutputLinks(list, net);
        } else if (const auto* connector = dynamic_cast<const NAConnector*>(member)) {
            connector->CollectInputLinks(list, net);
        }
    }
}

namespace {

// The id path in `copy` of what `path` names in `source`, where copy's subtree was copied from
// source's child by child: copies take their originals' places in order, though not always
// their ids. The path as it is where the two differ in shape.
Utilities::LongIdT PathInCopy(const NAContainer& source, const NAContainer& copy,
                              const Utilities::LongIdT& path)
{
    Utilities::LongIdT result;
    result.reserve(path.size());
    const NAContainer* from = &source;
    const NAContainer* to = &copy;
    for (std::int32_t id : path) {
        const std::uint32_t count = from->ChildCount();
        // Places no longer correspond once the counts differ. The whole original path is returned,
        // and the steps already translated are dropped.
        if (to->ChildCount() != count)
            return path;
        std::uint32_t k = 0;
        // The id gives the place in the source, and the place gives the child in the copy. With
        // ids 3 and 7 in the source and 1 and 2 in the copy, path {7} finds k = 1 and becomes {2}.
        while (k < count && from->ChildAt(k)->GetId() != id)
            ++k;
        if (k == count)
            return path;
        from = from->ChildAt(k);
        to = to->ChildAt(k);
        result.push_back(to->GetId());
    }
    return result;
}

// Whether every component below copy has the id of the one it was copied from.
bool SameIds(const NAContainer& source, const NAContainer& copy)
{
    // The comparison goes place by place at every depth, since a single differing id can lead a
    // path to another component.
    const std::uint32_t count = source.ChildCount();
    if (copy.ChildCount() != count)
        return false;
    for (std::uint32_t k = 0; k < count; ++k) {
        if (source.ChildAt(k)->GetId() != copy.ChildAt(k)->GetId() ||
            !SameIds(*source.ChildAt(k), *copy.ChildAt(k)))
            return false;
    }
    return true;
}

}  // namespace

bool NANet::CopyInto(NAContainer* target, NAStorage* storage, bool copyState) const
{
    auto* net = dynamic_cast<NANet*>(target);
    if (!net)
        return false;
    if (!NAContainer::CopyInto(target, storage, copyState))
        return false;
    // Has to come after the children are copied and before the replay, so that the target ends up
    // with this net's links and none left from before.
    net->UnlinkEverything();
    LinksListT links;
    CollectAllLinks(links, this);
    // With equal ids the collected paths hold in the copy as they are, so translation is skipped.
    // A false result from the replay leaves the copied children and the links already made in
    // place.
    if (SameIds(*this, *net))
        return net->LinkAll(links);
    // Links are replayed by what each copy was made from, not by ids, which differ here.
    LinksListT copied;
    for (const auto& [item, connector] : links) {
        AddLink(copied, LinkSideT{PathInCopy(*this, *net, item.Id), item.Index},
                LinkSideT{PathInCopy(*this, *net, connector.Id), connector.Index});
    }
    return net->LinkAll(copied);
}

}  // namespace GLIMO
