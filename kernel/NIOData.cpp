#include "kernel/NIOData.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace GLIMO {

namespace {
std::unique_ptr<unsigned char[]> Allocate(std::uint32_t bytes)
{
    if (bytes == 0)
        return nullptr;
    return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[bytes]());
}
}  // namespace

NIOData::NIOData(const NIOData& other)
    : Data(other.ByteSize ? std::make_unique<unsigned char[]>(other.ByteSize) : nullptr),
      Size(other.Size), ByteSize(other.ByteSize), ElementSize(other.ElementSize)
{
    if (ByteSize)
        std::memcpy(Data.get(), other.Data.get(), ByteSize);
}

NIOData& NIOData::operator=(const NIOData& other)
{
    if (this != &other) {
        NIOData copy(other);
        Data = std::move(copy.Data);
        Size = copy.Size;
        ByteSize = copy.ByteSize;
        ElementSize = copy.ElementSize;
    }
    return *this;
}

bool NIOData::CanHold(std::uint32_t size, std::uint32_t elementSize)
{
    return static_cast<std::uint64_t>(size) * elementSize <= MaxByteSize;
}

bool NIOData::Resize(std::uint32_t size)
{
    if (size == Size)
        return true;
    if (!CanHold(size, ElementSize))
        return false;
    if (size == 0) {
        Data.reset();
        Size = 0;
        ByteSize = 0;
        return true;
    }
    const std::uint32_t bytes = size * ElementSize;
    std::unique_ptr<unsigned char[]> block = Allocate(bytes);
    if (!block)
        return false;
    if (Data)
        std::memcpy(block.get(), Data.get(), std::min(bytes, ByteSize));
    Data = std::move(block);
    Size = size;
    ByteSize = bytes;
    return true;
}

bool NIOData::Assign(std::uint32_t size, const void* value)
{
    if (!Resize(size))
        return false;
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
    const std::uint32_t total = Size * bytes;
    std::unique_ptr<unsigned char[]> block = Allocate(total);
    if (total && !block)
        return false;
    Data = std::move(block);
    ElementSize = bytes;
    ByteSize = total;
    return true;
}

void NIOData::Fill(const void* value)
{
    if (!Data)
        return;
    if (!value) {
        std::memset(Data.get(), 0, ByteSize);
        return;
    }
    for (std::uint32_t i = 0; i < Size; ++i)
        std::memcpy(Data.get() + static_cast<std::size_t>(i) * ElementSize, value, ElementSize);
}

}  // namespace GLIMO
