#pragma once

#include <cstdint>
#include <limits>

#include "kernel/NADItem.h"
#include "kernel/NIOData.h"

// Per-step reads and writes of the float buffers that the pulse parts exchange. A buffer is
// read as floats only as far as its bytes reach, whatever element size a user gave it, so an
// edited "DataOutputSize" cannot make a hook read or write past a buffer.
namespace GLIMO::PulseIO {

// A double beyond the float range becomes the infinity of its sign, as the hardware gives it,
// without the undefined conversion.
inline float ToFloat(double value)
{
    constexpr double Largest = std::numeric_limits<float>::max();
    if (value > Largest)
        return std::numeric_limits<float>::infinity();
    if (value < -Largest)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// Floats readable from a buffer whose reader recorded `recorded` elements.
inline std::uint32_t ReadableFloats(const NIOData* buffer, std::uint32_t recorded)
{
    return buffer ? buffer->ReadableFloats(recorded) : 0u;
}

// Element 0 of input `index`, when the input exists and holds at least one float.
inline bool FirstInput(const NIOData* const* data, const std::uint32_t* sizes, std::uint32_t count,
                       std::uint32_t index, float& value)
{
    if (index >= count)
        return false;
    const NIOData* buffer = data[index];
    if (ReadableFloats(buffer, sizes[index]) == 0)
        return false;
    value = buffer->GetFloats()[0];
    return true;
}

// Element 0 of an item's output; 0 when there is no such output or it holds no float.
inline float FirstOutput(const NADItem* item, std::int32_t index)
{
    if (index < 0)
        return 0.0f;
    const float* value = item->OutputFloat(static_cast<std::uint32_t>(index));
    return value ? *value : 0.0f;
}

// Writes element 0 of an item's output when there is such an output and it holds a float.
inline void PutOutput(const NADItem* item, std::int32_t index, float value)
{
    if (index < 0)
        return;
    if (float* output = item->OutputFloat(static_cast<std::uint32_t>(index)))
        *output = value;
}

// Writes element 0 of an output buffer that can hold it.
inline void SetFirst(NIOData* buffer, float value)
{
    if (buffer && buffer->GetByteSize() >= 4u)
        buffer->GetFloats()[0] = value;
}

// Every float of an output buffer.
inline void SetAll(NIOData* buffer, float value)
{
    if (!buffer)
        return;
    float* values = buffer->GetFloats();
    const std::uint32_t n = buffer->GetByteSize() / 4u;
    for (std::uint32_t j = 0; j < n; ++j)
        values[j] = value;
}

}  // namespace GLIMO::PulseIO
