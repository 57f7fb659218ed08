#pragma once

#include <cmath>
#include <limits>

namespace GLIMO::PulseMath {

// std::exp of a float, bit for bit. Where the C library's result underflows to zero or
// overflows to infinity it takes a slow path that sets errno, and a controller whose summed
// feeling is large asks for such arguments at every step: these are the results it gives there.
inline float Exp(float x)
{
    // exp(-104) is below half the smallest subnormal, exp(89) above the largest float.
    if (x < -104.0f)
        return 0.0f;
    if (x > 89.0f)
        return std::numeric_limits<float>::infinity();
    return std::exp(x);
}

}  // namespace GLIMO::PulseMath
