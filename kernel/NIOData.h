#pragma once

#include <cstdint>
#include <memory>

namespace GLIMO {

// One output buffer: Size elements of ElementSize bytes each. The object itself stays put for
// the life of its output, so readers may keep a pointer to it; the bytes move when it is resized.
class NIOData {
public:
    // Largest byte size a buffer takes, so that offsets fit a 32-bit signed integer.
    static constexpr std::uint32_t MaxByteSize = 0x7FFFFFFFu;

    NIOData() = default;
    NIOData(const NIOData& other);
    NIOData& operator=(const NIOData& other);
    ~NIOData() = default;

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
    unsigned char* GetData() { return Data.get(); }
    const unsigned char* GetData() const { return Data.get(); }
    // The elements as 32-bit floats, the form of every model output of the system.
    float* GetFloats() { return reinterpret_cast<float*>(Data.get()); }
    const float* GetFloats() const { return reinterpret_cast<const float*>(Data.get()); }

private:
    std::unique_ptr<unsigned char[]> Data;
    std::uint32_t Size = 0;
    std::uint32_t ByteSize = 0;
    std::uint32_t ElementSize = 4;
};

}  // namespace GLIMO
