#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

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
    return buffer ? std::min(recorded, buffer->GetByteSize() / 4u) : 0u;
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

struct InputSumT {
    float Sum = 0.0f;
    std::uint32_t Count = 0;
};

// Every element of every input, added in input order.
inline InputSumT SumInputs(const NIOData* const* data, const std::uint32_t* sizes,
                           std::uint32_t count)
{
    InputSumT total;
    for (std::uint32_t i = 0; i < count; ++i) {
        const NIOData* buffer = data[i];
        const std::uint32_t n = ReadableFloats(buffer, sizes[i]);
        if (n == 0)
            continue;
        const float* values = buffer->GetFloats();
        // Most buffers hold one float: no loop set-up for them.
        if (n == 1) {
            total.Sum += values[0];
            total.Count += 1;
            continue;
        }
        for (std::uint32_t j = 0; j < n; ++j)
            total.Sum += values[j];
        total.Count += n;
    }
    return total;
}

// Element 0 of an output buffer; 0 when it holds no float.
inline float FirstFloat(const NIOData* buffer)
{
    return (buffer && buffer->GetByteSize() >= 4u) ? buffer->GetFloats()[0] : 0.0f;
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
