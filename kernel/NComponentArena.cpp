/*
 * Hands out component memory in 64-byte steps from 2 MiB blocks. A request takes the place last
 * freed in its size class, else the unused tail of the current block, else a newly mapped block.
 * Large requests, and all requests in sanitizer builds, go to aligned operator new, and Release
 * finds the same route from the byte count alone. One mutex guards the pool's lists, block
 * pointers and counters.
 */
#include "kernel/NComponentArena.h"

#include <sys/mman.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define LIFENET_ARENA_POOLED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Nested instead of joined with &&, because a preprocessor without __has_feature could not parse
// the call.
#define LIFENET_ARENA_POOLED 0
#endif
#endif
#ifndef LIFENET_ARENA_POOLED
#define LIFENET_ARENA_POOLED 1
#endif

namespace GLIMO::ComponentArena {

namespace {

// One huge page on x86-64, so that a block is a single translation entry when the system
// grants one.
constexpr std::size_t BlockBytes = std::size_t{2} << 20;
// One free list per multiple of 64 bytes up to the limit: 32768 / 64 = 512 lists.
constexpr std::size_t ClassCount = MaxPooledBytes / PlaceAlignment;

constexpr std::size_t RoundUp(std::size_t bytes)
{
    // 100 becomes 163 / 64 * 64 = 128, while 64 stays 64.
    return (bytes + PlaceAlignment - 1) / PlaceAlignment * PlaceAlignment;
}

// The link lies inside the freed place itself, so the lists need no memory of their own; even the
// smallest place, 64 bytes, has room for it.
struct FreePlace {
    FreePlace* Next;
};

class Arena {
public:
    void* Allocate(std::size_t bytes)
    {
        // Zero counts as one byte, otherwise the list index below would wrap around. A request of
        // 100 bytes rounds to 128 and uses list 1.
        const std::size_t rounded = RoundUp(bytes == 0 ? 1 : bytes);
        std::lock_guard<std::mutex> lock(Mutex);
        FreePlace*& head = FreeLists[rounded / PlaceAlignment - 1];
        void* place = nullptr;
        if (head) {
            place = head;
            head = head->Next;
        } else {
            // Both pointers start as null, so the first request maps a block. A tail too small for
            // the request is given up when the new block replaces it.
            if (static_cast<std::size_t>(BlockEnd - Next) < rounded)
                NewBlock();
            place = Next;
            Next += rounded;
        }
        InUse += rounded;
        return place;
    }

    void Release(void* place, std::size_t bytes) noexcept
    {
        const std::size_t rounded = RoundUp(bytes == 0 ? 1 : bytes);
        std::lock_guard<std::mutex> lock(Mutex);
        FreePlace*& head = FreeLists[rounded / PlaceAlignment - 1];
        // The object must already be destroyed, as the link overwrites its first bytes. The block
        // itself stays mapped.
        head = new (place) FreePlace{head};
        InUse -= rounded;
    }

    UsageT Usage()
    {
        std::lock_guard<std::mutex> lock(Mutex);
        return {InUse, Reserved};
    }

private:
    void NewBlock()
    {
        // Twice the size, so that an aligned block can be cut out of it and the rest returned.
        const std::size_t mapped = 2 * BlockBytes;
        void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            throw std::bad_alloc();
        auto* begin = static_cast<unsigned char*>(raw);
        const auto address = reinterpret_cast<std::uintptr_t>(begin);
        // mmap promises only page alignment. If the address lies 0.5 MiB past a 2 MiB boundary,
        // 1.5 MiB is skipped and 0.5 MiB remains behind the block; the outer remainder makes the
        // skip 0 when already aligned.
        auto* aligned = begin + ((BlockBytes - address % BlockBytes) % BlockBytes);
        if (aligned > begin)
            munmap(begin, static_cast<std::size_t>(aligned - begin));
        unsigned char* const end = aligned + BlockBytes;
        if (end < begin + mapped)
            munmap(end, static_cast<std::size_t>(begin + mapped - end));
        // Only a hint: without huge pages the block still works with ordinary ones.
        madvise(aligned, BlockBytes, MADV_HUGEPAGE);
        Next = aligned;
        BlockEnd = end;
        Reserved += BlockBytes;
    }

    std::mutex Mutex;
    std::array<FreePlace*, ClassCount> FreeLists{};
    unsigned char* Next = nullptr;
    unsigned char* BlockEnd = nullptr;
    std::size_t InUse = 0;
    std::size_t Reserved = 0;
};

// Never destroyed: components of static objects may go after every other static.
Arena& TheArena()
{
    static Arena* const arena = new Arena;
    return *arena;
}

}  // namespace

bool IsPooled() { return LIFENET_ARENA_POOLED != 0; }

void* Allocate(std::size_t bytes)
{
    if (!IsPooled() || bytes > MaxPooledBytes)
        return ::operator new(bytes, std::align_val_t{PlaceAlignment});
    return TheArena().Allocate(bytes);
}

void Release(void* place, std::size_t bytes) noexcept
{
    if (!place)
        return;
    // Repeats the test in Allocate, so a different byte count could put a heap place into a free
    // list.
    if (!IsPooled() || bytes > MaxPooledBytes) {
        ::operator delete(place, std::align_val_t{PlaceAlignment});
        return;
    }
    TheArena().Release(place, bytes);
}

UsageT GetUsage()
{
    if (!IsPooled())
        return {};
    return TheArena().Usage();
}

}  // namespace GLIMO::ComponentArena
