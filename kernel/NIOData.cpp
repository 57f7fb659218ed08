/*
 * Manages the bytes behind a buffer and keeps the element count, element size and byte count in
 * agreement. Resizing, assigning, copying and changing the element size all go through Reallocate,
 * which chooses between the small Home storage and a heap block. Callers update the counts only
 * once it has succeeded, so a refused change leaves an existing buffer as it was.
 */
#include "kernel/NIOData.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace GLIMO {

NIOData::NIOData(const NIOData& other) : Size(other.Size), ElementSize(other.ElementSize)
{
    // A copy that cannot get its block stays empty rather than pointing at nothing.
    if (Reallocate(other.ByteSize, 0)) {
        if (ByteSize)
            std::memcpy(Data, other.Data, ByteSize);
    } else {
        Size = 0;
    }
}

NIOData& NIOData::operator=(const NIOData& other)
{
    if (this != &other) {
        if (!Reallocate(other.ByteSize, 0))
            return *this;
        if (ByteSize)
            std::memcpy(Data, other.Data, ByteSize);
        Size = other.Size;
        ElementSize = other.ElementSize;
    }
    return *this;
}

bool NIOData::CanHold(std::uint32_t size, std::uint32_t elementSize)
{
    // Multiplied in 64 bits: 0x40000000 elements of 4 bytes would wrap to 0 in 32 bits and pass
    // the test.
    return static_cast<std::uint64_t>(size) * elementSize <= MaxByteSize;
}

void NIOData::PlaceInline(unsigned char* home)
{
    // Only an empty buffer moves its home, so no contents are left behind.
    if (!Data && home)
        Home = home;
}

void NIOData::MoveInline(unsigned char* home)
{
    if (!home || home == Home)
        return;
    // Contents on the heap stay put and only Home changes; contents in the old home must move with
    // it, or Data would point at storage no longer used.
    if (Data == Home) {
        std::memcpy(home, Home, InlineBytes);
        Data = home;
    }
    Home = home;
}

void NIOData::Release()
{
    if (OnHeap())
        delete[] Data;
    Data = nullptr;
}

bool NIOData::Reallocate(std::uint32_t bytes, std::uint32_t keep)
{
    // Never copies more than the old or the new storage holds: going from 12 bytes to 4, or from 4
    // to 12, keeps 4 at most.
    keep = std::min({keep, bytes, ByteSize});
    if (bytes == 0) {
        Release();
        ByteSize = 0;
        return true;
    }
    if (bytes <= InlineBytes) {
        // Inline bytes stay where they are; a heap block is copied before it goes.
        if (OnHeap())
            std::memcpy(Home, Data, keep);
        // Home may still hold earlier values, so everything past the kept bytes is cleared.
        std::memset(Home + keep, 0, InlineBytes - keep);
        Release();
        Data = Home;
        ByteSize = bytes;
        return true;
    }
    // The new block is obtained before the old one is released, so a failure loses nothing; the
    // trailing parentheses zero it, which makes added elements zero.
    auto* block = new (std::nothrow) unsigned char[bytes]();
    if (!block)
        return false;
    if (keep)
        std::memcpy(block, Data, keep);
    Release();
    Data = block;
    ByteSize = bytes;
    return true;
}

bool NIOData::Resize(std::uint32_t size)
{
    if (size == Size)
        return true;
    if (!CanHold(size, ElementSize))
        return false;
    if (!Reallocate(size * ElementSize, ByteSize))
        return false;
    Size = size;
    return true;
}

bool NIOData::Assign(std::uint32_t size, const void* value)
{
    if (!Resize(size))
        return false;
    // The value is read after the resize, so it must not point into this buffer's own bytes, which
    // may have moved.
    Fill(value);
    return true;
}

bool NIOData::SetElementSize(std::uint32_t bytes)
{
    if (bytes == 0)
        return false;
    if (bytes == ElementSize)
        return true;
    if (!CanHold(Size, bytes))
        return false;
    // With no elements this only releases storage, and the new element size takes effect at the
    // next Resize.
    if (!Reallocate(Size * bytes, 0))
        return false;
    ElementSize = bytes;
    return true;
}

void NIOData::Fill(const void* value)
{
    if (!Data)
        return;
    if (!value) {
        std::memset(Data, 0, ByteSize);
        return;
    }
    for (std::uint32_t i = 0; i < Size; ++i)
        std::memcpy(Data + static_cast<std::size_t>(i) * ElementSize, value, ElementSize);
}

}  // namespace GLIMO
