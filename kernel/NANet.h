#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/NADItem.h"
#include "kernel/NLinkTypes.h"

namespace GLIMO {

// A component that holds connectors, items and nets and makes and breaks the links between
// them, addressed by id paths or dotted name paths below the net.
class NANet : public NADItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::NANet";

    bool IsOfKind(NKind kind) const override
    {
        return kind == NKind::Net || NADItem::IsOfKind(kind);
    }

    explicit NANet(const std::string& name);
    ~NANet() override;

    bool AcceptsChild(const NAContainer* component) const override;
    // Copies the children as NAContainer does, then replays this net's links between the copies.
    bool CopyInto(NAContainer* target, NAStorage* storage, bool copyState) const override;

    virtual bool Link(const LinkSideT& item, const LinkSideT& connector);
    virtual bool LinkByPath(std::string_view itemPath, std::int32_t output,
                            std::string_view connectorPath, std::int32_t input);
    virtual bool LinkAll(const LinksListT& list);

    virtual bool UnlinkComponent(const Utilities::LongIdT& path);
    virtual bool Unlink(const Utilities::LongIdT& itemPath, const Utilities::LongIdT& connectorPath);
    // The numbers are not used: every link between the two breaks.
    virtual bool UnlinkByPath(std::string_view itemPath, std::int32_t output,
                              std::string_view connectorPath, std::int32_t input);
    virtual void UnlinkOutside(const NAContainer* net);
    virtual bool UnlinkAll(const LinksListT& list);
    virtual void UnlinkEverything();

    // Every link inside this net (sub-nets included, not their own outputs and inputs), with
    // paths relative to net.
    void CollectAllLinks(LinksListT& list, const NANet* net) const;

protected:
    bool OnChildAdded(NAContainer* child) override;
    // Links from the child's outputs to connectors outside this net break.
    bool OnChildRemoving(NAContainer* child) override;

private:
    static void UnlinkMember(NAContainer* member);
};

}  // namespace GLIMO
