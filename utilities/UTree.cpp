#include "utilities/UTree.h"

#include <algorithm>

namespace Utilities {

bool IsValidTreeNodeName(std::string_view name)
{
    if (name.find_first_not_of(' ') == std::string_view::npos)
        return false;
    return name.find(TreePathSeparator) == std::string_view::npos;
}

bool TreeNodeNameLess(std::string_view a, std::string_view b)
{
    // As unsigned bytes, so names in Cyrillic (UTF-8) sort after the Latin ones.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) {
                                            return static_cast<unsigned char>(x)
                                                < static_cast<unsigned char>(y);
                                        });
}

}  // namespace Utilities
