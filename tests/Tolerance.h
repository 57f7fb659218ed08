#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

// Near-equality for results the tests cannot pin bit for bit. Each kind of tolerance keeps its
// own name, so that a call states which one it means and the arithmetic of a comparison never
// moves between float and double by overload resolution.
namespace GLIMO::test {

namespace detail {
inline ::testing::AssertionResult NearOrNot(bool near, double actual, double expected,
                                            double tolerance)
{
    if (near)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "actual " << actual << ", expected " << expected
                                         << " (tolerance " << tolerance << ")";
}
}  // namespace detail

// Within a fixed distance of the expected value.
inline ::testing::AssertionResult NearAbsolute(double actual, double expected, double tolerance)
{
    return detail::NearOrNot(std::fabs(actual - expected) <= tolerance, actual, expected,
                             tolerance);
}

// Within a fraction of the expected value's size: an expected zero must be met exactly.
inline ::testing::AssertionResult NearRelative(double actual, double expected, double relative)
{
    const double tolerance = relative * std::fabs(expected);
    return detail::NearOrNot(std::fabs(actual - expected) <= tolerance, actual, expected,
                             tolerance);
}

// Relative for expected values above one, absolute below: values near zero need no exact match.
inline ::testing::AssertionResult NearScaled(double actual, double expected, double relative)
{
    const double tolerance = relative * std::max(1.0, std::fabs(expected));
    return detail::NearOrNot(std::fabs(actual - expected) <= tolerance, actual, expected,
                             tolerance);
}

// NearScaled worked out in float, for comparisons against a float computation's own rounding.
inline ::testing::AssertionResult NearScaledFloat(float actual, float expected, float relative)
{
    const float tolerance = relative * std::max(1.0f, std::fabs(expected));
    return detail::NearOrNot(std::fabs(actual - expected) <= tolerance, actual, expected,
                             tolerance);
}

// As long as the expected list and each element within a fixed distance (in float) of its own.
inline ::testing::AssertionResult NearAbsolute(const std::vector<float>& actual,
                                               const std::vector<float>& expected,
                                               float tolerance = 1e-6f)
{
    bool same = actual.size() == expected.size();
    for (std::size_t i = 0; same && i < actual.size(); ++i)
        same = std::fabs(actual[i] - expected[i]) <= tolerance;
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not "
                                         << ::testing::PrintToString(expected);
}

}  // namespace GLIMO::test
