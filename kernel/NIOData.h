#pragma once

#include <cstdint>

namespace GLIMO {

// One output buffer: Size elements of ElementSize bytes each. The object itself stays put for
// the life of its output, so readers may keep a pointer to it; the bytes move when it is resized.
// Small buffers (most outputs hold one float) keep their bytes inside the object, so a step that
// reads or writes one touches a single cache line and no separate heap block.
class NIOData {
public:
    // Largest byte size a buffer takes, so that offsets fit a 32-bit signed integer.
    static constexpr std::uint32_t MaxByteSize = 0x7FFFFFFFu;
    // Buffers of at most this many bytes live inside the object.
    static constexpr std::uint32_t InlineBytes = 4;

    NIOData() = default;
    NIOData(const NIOData& other);
    NIOData& operator=(const NIOData& other);
    ~NIOData() { Release(); }

    // Whether size elements of elementSize bytes stay within MaxByteSize.
    static bool CanHold(std::uint32_t size, std::uint32_t elementSize);

    // Keeps the first elements; added elements are zero. False, with nothing changed, for a
    // size that cannot be held.
    bool Resize(std::uint32_t size);
    bool Assign(std::uint32_t size, const void* value);
    // A new element size keeps the element count, not the contents (which become zero).
    bool SetElementSize(std::uint32_t bytes);
    // Every element takes the ElementSize bytes at value; a null value zeroes every byte.
    void Fill(const void* value);

    std::uint32_t GetSize() const { return Size; }
    std::uint32_t GetByteSize() const { return ByteSize; }
    std::uint32_t GetElementSize() const { return ElementSize; }
    // Null while the buffer holds no byte.
    unsigned char* GetData() { return Data; }
    const unsigned char* GetData() const { return Data; }
    // The elements as 32-bit floats, the form of every model output of the system.
    float* GetFloats() { return reinterpret_cast<float*>(Data); }
    const float* GetFloats() const { return reinterpret_cast<const float*>(Data); }

private:
    // Points the buffer at bytes zero-filled storage of its own (inline or a new heap block)
    // and copies the first `keep` bytes of the old contents; false when no block can be had.
    bool Reallocate(std::uint32_t bytes, std::uint32_t keep);
    bool OnHeap() const { return Data && Data != Inline; }
    void Release();

    // Inline, a heap block the buffer owns, or null; 24 bytes in all, so that the buffers of an
    // item with several outputs take few cache lines.
    unsigned char* Data = nullptr;
    std::uint32_t ByteSize = 0;
    std::uint32_t Size = 0;
    std::uint32_t ElementSize = 4;
    alignas(float) unsigned char Inline[InlineBytes] = {};
};

}  // namespace GLIMO
