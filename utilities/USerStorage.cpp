/*
 * Turns values into bytes at the tail of a queue and takes them back from its front. Four-byte
 * numbers pass through PushWord and PopWord, strings and containers put a 32-bit count ahead of
 * their elements, and composite values chain the simpler operators. Reads must therefore follow
 * the types and order of the writes. A read that runs short still returns normally: it sets a mark
 * on the queue that stays through later reads until TakeShortRead clears it.
 */
#include "utilities/USerStorage.h"

#include <algorithm>
#include <bit>

namespace Utilities::ser {

namespace {

// Shifts fix the byte order whatever the host's: 0x01020304 goes in as 04 03 02 01.
void PushWord(USerStorage& q, std::uint32_t bits)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                    static_cast<unsigned char>(bits >> 16),
                                    static_cast<unsigned char>(bits >> 24)};
    q.Push(bytes, 4);
}

// Bytes that do not arrive keep the target's previous content.
std::uint32_t PopWord(USerStorage& q, std::uint32_t bits)
{
    unsigned char bytes[4];
    const std::uint32_t arrived = q.Pop(bytes, 4);
    if (arrived < 4)
        q.MarkShortRead();
    // Bytes fill from the low end: with bits 0x11223344 and only AA BB left in the queue, the
    // result is 0x1122BBAA.
    for (std::uint32_t i = 0; i < arrived; ++i) {
        const std::uint32_t shift = 8 * i;
        bits = (bits & ~(0xFFu << shift)) | (static_cast<std::uint32_t>(bytes[i]) << shift);
    }
    return bits;
}

// How many elements a claimed count may give a container that now holds `current`.
std::size_t AffordableCount(std::uint32_t claimed, std::size_t current, USerStorage& q,
                            std::size_t minElementBytes)
{
    // A count that does not grow the container allocates nothing, so it passes unchecked; missing
    // bytes then show up in the element reads.
    if (claimed <= current)
        return claimed;
    const std::size_t affordable = q.GetSize() / minElementBytes;
    if (claimed > affordable)
        q.MarkShortRead();
    // With 12 bytes left and 4 per element, a claim of 1000 gives 3 to an empty container, while
    // one that holds 5 stays at 5: an excessive claim never shrinks it.
    return std::max(current, std::min<std::size_t>(claimed, affordable));
}

template <typename V>
USerStorage& WriteSequence(USerStorage& q, const V& items)
{
    q << static_cast<std::uint32_t>(items.size());
    for (const auto& item : items)
        q << item;
    return q;
}

template <typename V>
USerStorage& ReadVectorOver(USerStorage& q, V& items, std::size_t minElementBytes)
{
    // Starting from the present size keeps the vector's length when no byte of the count arrives.
    std::uint32_t count = static_cast<std::uint32_t>(items.size());
    q >> count;
    items.resize(AffordableCount(count, items.size(), q, minElementBytes));
    // Elements are read in place, so those the queue cannot fill keep their old values.
    for (auto& item : items)
        q >> item;
    return q;
}

}  // namespace

USerStorage& operator<<(USerStorage& q, bool value)
{
    q.Push(value ? 1 : 0);
    return q;
}

USerStorage& operator<<(USerStorage& q, char value)
{
    q.Push(static_cast<unsigned char>(value));
    return q;
}

USerStorage& operator<<(USerStorage& q, std::int32_t value)
{
    PushWord(q, static_cast<std::uint32_t>(value));
    return q;
}

USerStorage& operator<<(USerStorage& q, std::uint32_t value)
{
    PushWord(q, value);
    return q;
}

USerStorage& operator<<(USerStorage& q, float value)
{
    PushWord(q, std::bit_cast<std::uint32_t>(value));
    return q;
}

USerStorage& operator<<(USerStorage& q, const std::string& value)
{
    q << static_cast<std::uint32_t>(value.size());
    q.Push(reinterpret_cast<const unsigned char*>(value.data()), static_cast<std::uint32_t>(value.size()));
    return q;
}

USerStorage& operator<<(USerStorage& q, const FloatIntPair& value) { return q << value.first << value.second; }
USerStorage& operator<<(USerStorage& q, const Math::MVector& value) { return q << value.x << value.y << value.z; }
USerStorage& operator<<(USerStorage& q, const std::vector<float>& value) { return WriteSequence(q, value); }
USerStorage& operator<<(USerStorage& q, const std::vector<std::int32_t>& value) { return WriteSequence(q, value); }
USerStorage& operator<<(USerStorage& q, const std::vector<std::uint32_t>& value) { return WriteSequence(q, value); }
USerStorage& operator<<(USerStorage& q, const std::vector<Real>& value) { return WriteSequence(q, value); }
USerStorage& operator<<(USerStorage& q, const FloatList& value) { return WriteSequence(q, value); }

USerStorage& operator>>(USerStorage& q, bool& value)
{
    // Front on an empty queue hands out a default element, which would overwrite the value.
    if (q.Empty()) {
        q.MarkShortRead();
    } else {
        // Any byte other than zero reads as true.
        value = q.Front() != 0;
        q.Pop();
    }
    return q;
}

USerStorage& operator>>(USerStorage& q, char& value)
{
    if (q.Empty()) {
        q.MarkShortRead();
    } else {
        value = static_cast<char>(q.Front());
        q.Pop();
    }
    return q;
}

USerStorage& operator>>(USerStorage& q, std::int32_t& value)
{
    value = static_cast<std::int32_t>(PopWord(q, static_cast<std::uint32_t>(value)));
    return q;
}

USerStorage& operator>>(USerStorage& q, std::uint32_t& value)
{
    value = PopWord(q, value);
    return q;
}

USerStorage& operator>>(USerStorage& q, float& value)
{
    // The old value goes in as bits too, so a float with no bytes left comes back unchanged.
    value = std::bit_cast<float>(PopWord(q, std::bit_cast<std::uint32_t>(value)));
    return q;
}

USerStorage& operator>>(USerStorage& q, std::string& value)
{
    std::uint32_t count = 0;
    q >> count;
    // Unlike a vector, a string keeps none of its old content: a missing count leaves it empty.
    // The size is capped at the bytes left, so the Pop below fills all of it.
    value.assign(AffordableCount(count, 0, q, 1), '\0');
    q.Pop(reinterpret_cast<unsigned char*>(value.data()), static_cast<std::uint32_t>(value.size()));
    return q;
}

USerStorage& operator>>(USerStorage& q, FloatIntPair& value) { return q >> value.first >> value.second; }
USerStorage& operator>>(USerStorage& q, Math::MVector& value) { return q >> value.x >> value.y >> value.z; }
USerStorage& operator>>(USerStorage& q, std::vector<float>& value) { return ReadVectorOver(q, value, 4); }
USerStorage& operator>>(USerStorage& q, std::vector<std::int32_t>& value) { return ReadVectorOver(q, value, 4); }
USerStorage& operator>>(USerStorage& q, std::vector<std::uint32_t>& value) { return ReadVectorOver(q, value, 4); }
// Each inner vector needs at least its own count.
USerStorage& operator>>(USerStorage& q, std::vector<Real>& value) { return ReadVectorOver(q, value, 4); }

USerStorage& operator>>(USerStorage& q, FloatList& value)
{
    std::uint32_t count = 0;
    q >> count;
    value.clear();
    // Taken once before the loop, because each read shrinks the queue. Four bytes per float are
    // assured for all n, so no read in the loop runs short.
    const std::size_t n = AffordableCount(count, 0, q, 4);
    for (std::size_t i = 0; i < n; ++i) {
        float item = 0;
        q >> item;
        value.push_back(item);
    }
    return q;
}

}  // namespace Utilities::ser
