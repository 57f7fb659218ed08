#pragma once

#include <cstddef>

// Where model components live. A step walks every component of a network, so components of one
// network are packed side by side in large blocks that the system may back with huge pages,
// away from the small strings and vectors they own: a step then touches few pages and few
// translation entries however large the network grows. Freed places are kept per size and
// taken again by the next component of that size.
//
// Builds with AddressSanitizer take every component from the ordinary heap instead, so that
// its checks see them.
namespace GLIMO::ComponentArena {

// Cache-line aligned; throws std::bad_alloc when no memory can be had.
void* Allocate(std::size_t bytes);
// bytes as given to Allocate.
void Release(void* place, std::size_t bytes) noexcept;

struct UsageT {
    // Bytes of the components alive now, as their places were rounded up.
    std::size_t BytesInUse = 0;
    // Bytes taken from the system for components, in use or kept for reuse.
    std::size_t BytesReserved = 0;
};
UsageT GetUsage();

// False when components come from the ordinary heap (sanitizer builds).
bool IsPooled();

// Largest component that the blocks hold; larger ones come from the ordinary heap.
inline constexpr std::size_t MaxPooledBytes = 32 * 1024;
inline constexpr std::size_t PlaceAlignment = 64;

}  // namespace GLIMO::ComponentArena
