#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "utilities/MVector.h"
#include "utilities/UQueue.h"
#include "utilities/UTypes.h"

namespace Utilities::ser {

// The byte queue that carries every binary value: little-endian, no tags, no terminators,
// so a reader must know what comes next.
class USerStorage : public UQueue<unsigned char> {
public:
    // Whether a reader ran out of bytes, or met a count that the bytes left cannot fill, since
    // the last call; the call forgets it. A load asks before and after its value's read, so that
    // a value read only in part is not taken.
    bool TakeShortRead()
    {
        const bool was = ShortRead;
        ShortRead = false;
        return was;
    }
    void MarkShortRead() { ShortRead = true; }

private:
    bool ShortRead = false;
};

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
// grows a container past what the bytes left can fill. Either marks the read short.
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

// Whether two values save to the same bytes, as a copy tells whether its target took a value:
// floats by their bits, so -0 is not 0 and a NaN is itself.
inline bool SameForm(bool a, bool b) { return a == b; }
inline bool SameForm(char a, char b) { return a == b; }
inline bool SameForm(std::int32_t a, std::int32_t b) { return a == b; }
inline bool SameForm(std::uint32_t a, std::uint32_t b) { return a == b; }
inline bool SameForm(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
inline bool SameForm(const std::string& a, const std::string& b) { return a == b; }
inline bool SameForm(const FloatIntPair& a, const FloatIntPair& b)
{
    return SameForm(a.first, b.first) && a.second == b.second;
}
inline bool SameForm(const Math::MVector& a, const Math::MVector& b)
{
    return SameForm(a.x, b.x) && SameForm(a.y, b.y) && SameForm(a.z, b.z);
}
// Containers by their sizes and then their elements (a vector of vectors through itself).
template <typename T>
bool SameForm(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const T& x, const T& y) {
               return SameForm(x, y);
           });
}
template <typename T>
bool SameForm(const std::list<T>& a, const std::list<T>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const T& x, const T& y) {
               return SameForm(x, y);
           });
}

}  // namespace Utilities::ser
