#pragma once

#include <functional>
#include <map>
#include <string>

#include "utilities/UTree.h"

namespace Utilities {

// Parameter name to value text.
using URegData = std::map<std::string, std::string, std::less<>>;
// Section name (the class that declares the parameters) to its parameters.
using UClassRegData = std::map<std::string, URegData, std::less<>>;

// The parameter tree that models export into and the windows show and edit.
using UClassRegistry = UTree<UClassRegData>;

extern template class UTree<UClassRegData>;

}  // namespace Utilities
