#pragma once

#include <cstdint>
#include <list>
#include <utility>
#include <vector>

namespace Utilities {

// Element type of list-valued parameters.
using Real = std::vector<float>;

// Path of component ids from a container down to one of its descendants, one id per level.
using LongIdT = std::vector<std::int32_t>;

// The pair of a float and an int that some parameters hold.
using FloatIntPair = std::pair<float, std::int32_t>;

using FloatList = std::list<float>;

}  // namespace Utilities
