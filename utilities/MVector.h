#pragma once

#include <cmath>

namespace Math {

// A point or direction in space; a life neuron's position among other things.
template <typename T>
struct MVectorT {
    T x{}, y{}, z{};

    MVectorT() = default;
    MVectorT(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    bool operator==(const MVectorT&) const = default;
    MVectorT operator-(const MVectorT& o) const { return {x - o.x, y - o.y, z - o.z}; }
    T Length() const
    {
        return static_cast<T>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y +
                                        static_cast<double>(z) * z));
    }
};

using MVector = MVectorT<float>;

}  // namespace Math
