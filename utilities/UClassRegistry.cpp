/*
 * Compiles the parameter tree's template once, as its extern declaration requires.
 */
#include "utilities/UClassRegistry.h"

namespace Utilities {

template class UTree<UClassRegData>;

}  // namespace Utilities
