#pragma once

#include <compare>
#include <cstdint>
#include <map>

#include "utilities/UTypes.h"

namespace GLIMO {

// One end of a link: a component's id path relative to a net, and the output number on an
// item end or the input number on a connector end.
struct LinkSideT {
    Utilities::LongIdT Id;
    std::int32_t Index = -1;

    // Paths compare element by element (a proper prefix first), then the numbers.
    auto operator<=>(const LinkSideT&) const = default;
    bool operator==(const LinkSideT&) const = default;
};

// (item end, connector end).
struct LinkT {
    LinkSideT Item;
    LinkSideT Connector;

    bool operator==(const LinkT&) const = default;
};

// Item end to connector end; the links of one output sit together.
using LinksListT = std::multimap<LinkSideT, LinkSideT>;

// Adds a link unless the list already holds that pair; true when it was added.
bool AddLink(LinksListT& list, const LinkSideT& item, const LinkSideT& connector);

}  // namespace GLIMO
