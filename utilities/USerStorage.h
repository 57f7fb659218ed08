#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "utilities/MVector.h"
#include "utilities/UQueue.h"
#include "utilities/UTypes.h"

namespace Utilities::ser {

// The byte queue that carries every binary value: little-endian, no tags, no terminators,
// so a reader must know what comes next.
class USerStorage : public UQueue<unsigned char> {};

USerStorage& operator<<(USerStorage& q, bool value);
USerStorage& operator<<(USerStorage& q, char value);
USerStorage& operator<<(USerStorage& q, std::int32_t value);
USerStorage& operator<<(USerStorage& q, std::uint32_t value);
USerStorage& operator<<(USerStorage& q, float value);
USerStorage& operator<<(USerStorage& q, const std::string& value);
USerStorage& operator<<(USerStorage& q, const FloatIntPair& value);
USerStorage& operator<<(USerStorage& q, const Math::MVector& value);
USerStorage& operator<<(USerStorage& q, const std::vector<float>& value);
USerStorage& operator<<(USerStorage& q, const std::vector<std::int32_t>& value);
USerStorage& operator<<(USerStorage& q, const std::vector<std::uint32_t>& value);
USerStorage& operator<<(USerStorage& q, const std::vector<Real>& value);
USerStorage& operator<<(USerStorage& q, const FloatList& value);

// A reader that meets an empty queue takes nothing more; a count read from the queue never
// grows a container past what the bytes left can fill.
USerStorage& operator>>(USerStorage& q, bool& value);
USerStorage& operator>>(USerStorage& q, char& value);
USerStorage& operator>>(USerStorage& q, std::int32_t& value);
USerStorage& operator>>(USerStorage& q, std::uint32_t& value);
USerStorage& operator>>(USerStorage& q, float& value);
USerStorage& operator>>(USerStorage& q, std::string& value);
USerStorage& operator>>(USerStorage& q, FloatIntPair& value);
USerStorage& operator>>(USerStorage& q, Math::MVector& value);
USerStorage& operator>>(USerStorage& q, std::vector<float>& value);
USerStorage& operator>>(USerStorage& q, std::vector<std::int32_t>& value);
USerStorage& operator>>(USerStorage& q, std::vector<std::uint32_t>& value);
USerStorage& operator>>(USerStorage& q, std::vector<Real>& value);
USerStorage& operator>>(USerStorage& q, FloatList& value);

}  // namespace Utilities::ser
