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
    ~NIOData() { Release(); }

    // Whether size elements of elementSize bytes stay within MaxByteSize.
    static bool CanHold(std::uint32_t size, std::uint32_t elementSize);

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
    // The floats a reader that recorded `recorded` elements may read, whatever the element
    // size: no more than the bytes reach.
    std::uint32_t ReadableFloats(std::uint32_t recorded) const
    {
        const std::uint32_t room = ByteSize / 4u;
        return recorded < room ? recorded : room;
    }

protected:
    // What moves the bytes. An output's readers keep pointers into them, so only the data item
    // that owns an output, which renews its readers, changes its size; buffers of no output
    // are NIOBuffer, which offers these to whoever holds it.
    NIOData& operator=(const NIOData& other);
    // Keeps the first elements; added elements are zero. False, with nothing changed, for a
    // size that cannot be held.
    bool Resize(std::uint32_t size);
    bool Assign(std::uint32_t size, const void* value);
    // A new element size keeps the element count, not the contents (which become zero).
    bool SetElementSize(std::uint32_t bytes);

private:
    friend class NADItem;

    // Gives an empty buffer InlineBytes of storage elsewhere for its small contents, which
    // must outlive it: an item keeps the values of its first outputs side by side there.
    void PlaceInline(unsigned char* home);
    // Moves that storage, with the contents when they live there.
    void MoveInline(unsigned char* home);

    // Points the buffer at bytes zero-filled storage of its own (inline or a new heap block)
    // and copies the first `keep` bytes of the old contents; false when no block can be had.
    bool Reallocate(std::uint32_t bytes, std::uint32_t keep);
    bool OnHeap() const { return Data && Data != Home; }
    void Release();

    // Home, a heap block the buffer owns, or null.
    unsigned char* Data = nullptr;
    // Where contents of at most InlineBytes live: Inline unless placed elsewhere. Copies and
    // assignments keep their own.
    unsigned char* Home = Inline;
    std::uint32_t ByteSize = 0;
    std::uint32_t Size = 0;
    std::uint32_t ElementSize = 4;
    alignas(float) unsigned char Inline[InlineBytes] = {};
};

// A buffer that belongs to no output, so that nothing keeps pointers into it: its holder
// resizes and assigns it freely.
class NIOBuffer : public NIOData {
public:
    NIOBuffer() = default;
    NIOBuffer(const NIOBuffer& other) = default;
    NIOBuffer& operator=(const NIOBuffer& other) = default;
    ~NIOBuffer() = default;

    using NIOData::Assign;
    using NIOData::Resize;
    using NIOData::SetElementSize;
};

struct NInputSum {
    float Sum = 0.0f;
    std::uint32_t Count = 0;
};

// Every float of the buffers an item reads, added in input order: as far as each reader's
// recorded size and each buffer's bytes reach.
inline NInputSum SumInputBuffers(const NIOData* const* data, const std::uint32_t* sizes,
                                 std::uint32_t count)
{
    NInputSum total;
    for (std::uint32_t i = 0; i < count; ++i) {
        const NIOData* buffer = data[i];
        const std::uint32_t n = buffer ? buffer->ReadableFloats(sizes[i]) : 0u;
        if (n == 0)
            continue;
        const float* values = buffer->GetFloats();
        for (std::uint32_t j = 0; j < n; ++j)
            total.Sum += values[j];
        total.Count += n;
    }
    return total;
}

}  // namespace GLIMO
