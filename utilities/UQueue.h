#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <vector>

namespace Utilities {

// A first-in first-out queue in a ring over a growable array. A pop never moves an element,
// an emptied queue starts again at slot 0, and a full one doubles.
template <typename T>
class UQueue {
public:
    UQueue() = default;
    UQueue(const UQueue&) = delete;
    UQueue& operator=(const UQueue&) = delete;

    void Push(const T& element)
    {
        if (Size == 0) {
            if (Capacity == 0) {
                Buffer.resize(InitialCapacity);
                Capacity = InitialCapacity;
            }
            Head = 0;
            Tail = 0;
        } else {
            ++Tail;
            if (Tail == Capacity && Size == Capacity) {
                Buffer.resize(static_cast<std::size_t>(Capacity) * 2);
                Tail = Capacity;
                Capacity *= 2;
            } else if (Tail == Capacity) {
                Tail = 0;
            }
            if (Tail == Head)
                Regrow(Capacity * 2);
        }
        ++Size;
        Buffer[Tail] = element;
    }

    // As n pushes of the elements in order; into free room after the tail in one copy.
    void Push(const T* elements, std::uint32_t n)
    {
        if (n == 0)
            return;
        if (Size == 0 && n <= Capacity) {
            Head = 0;
            Tail = n - 1;
            std::copy(elements, elements + n, Buffer.begin());
            Size = n;
            return;
        }
        if (Size != 0 && Head <= Tail && n < Capacity - Tail) {
            std::copy(elements, elements + n, Buffer.begin() + Tail + 1);
            Tail += n;
            Size += n;
            return;
        }
        for (std::uint32_t i = 0; i < n; ++i)
            Push(elements[i]);
    }

    // The elements in order, appended to out.
    void CopyTo(std::vector<T>& out) const
    {
        ForSpans([&](const T* first, const T* last) { out.insert(out.end(), first, last); });
    }

    // Whether the queue holds exactly these elements, in order.
    bool Holds(const T* elements, std::size_t n) const
    {
        if (n != Size)
            return false;
        bool same = true;
        ForSpans([&](const T* first, const T* last) {
            same = same && std::equal(first, last, elements);
            elements += last - first;
        });
        return same;
    }

    // An empty queue has no front: it hands out a default element instead of a stale slot.
    T& Front()
    {
        if (Size == 0) {
            Missing = T{};
            return Missing;
        }
        return Buffer[Head];
    }

    void Pop()
    {
        if (Size == 0)
            return;
        if (++Head == Capacity)
            Head = 0;
        --Size;
    }

    // As up to n calls of Front and Pop: the front elements go to out, and their count is
    // returned.
    std::uint32_t Pop(T* out, std::uint32_t n)
    {
        n = std::min(n, Size);
        for (std::uint32_t left = n; left > 0;) {
            const std::uint32_t run = std::min(left, Capacity - Head);
            out = std::copy(Buffer.begin() + Head, Buffer.begin() + Head + run, out);
            Head += run;
            if (Head == Capacity)
                Head = 0;
            Size -= run;
            left -= run;
        }
        return n;
    }

    bool Empty() const { return Size == 0; }
    std::uint32_t GetSize() const { return Size; }
    std::uint32_t GetCapacity() const { return Capacity; }
    void Clear() { Size = 0; }

    // Held elements are laid out again from slot 0, so a queue that is not empty keeps its
    // contents and order.
    void SetCapacity(std::uint32_t n)
    {
        if (Size >= n)
            return;
        if (Size == 0) {
            Buffer.assign(n, T{});
            Buffer.shrink_to_fit();
            Capacity = n;
            return;
        }
        std::vector<T> ring(n);
        for (std::uint32_t i = 0; i < Size; ++i)
            ring[i] = (*this)[i];
        Buffer = std::move(ring);
        Capacity = n;
        Head = 0;
        Tail = Size - 1;
    }

    T& operator[](std::uint32_t i)
    {
        assert(i < Size);
        std::uint32_t slot = Head + i;
        if (slot >= Capacity)
            slot -= Capacity;
        return Buffer[slot];
    }

    static constexpr std::uint32_t InitialCapacity = 1024;

private:
    // The contents as one or two spans of the ring, front first.
    template <typename F>
    void ForSpans(F f) const
    {
        if (Size == 0)
            return;
        const T* data = Buffer.data();
        const std::uint32_t end = Capacity - Head;
        if (Size <= end) {
            f(data + Head, data + Head + Size);
        } else {
            f(data + Head, data + Capacity);
            f(data, data + (Size - end));
        }
    }

    // The contents wrap round the end of a full ring: copy them out in order.
    void Regrow(std::uint32_t newCapacity)
    {
        std::vector<T> ring(newCapacity);
        std::uint32_t k = 0;
        for (std::uint32_t slot = Head; slot < Capacity; ++slot)
            ring[k++] = Buffer[slot];
        for (std::uint32_t slot = 0; slot < Head; ++slot)
            ring[k++] = Buffer[slot];
        Buffer = std::move(ring);
        Head = 0;
        Tail = Capacity;
        Capacity = newCapacity;
    }

    std::vector<T> Buffer;
    std::uint32_t Size = 0;
    std::uint32_t Capacity = 0;
    std::uint32_t Head = 0;
    std::uint32_t Tail = 0;
    T Missing{};
};

}  // namespace Utilities
