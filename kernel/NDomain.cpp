/*
 * Puts a value domain into a Russian phrase saying which values it accepts, empty when every value
 * will do.
 */
#include "kernel/NDomain.h"

#include <cstdio>

namespace GLIMO {

std::string ReasonNumber(double v)
{
    char text[32];
    // %g keeps six significant digits, so 65536 prints in full but 1048576 becomes 1.04858e+06.
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

namespace {

std::string Number(double v)
{
    return ReasonNumber(v);
}

}  // namespace

std::string NDomain::Describe() const
{
    switch (Form) {
    case NForm::Any:
        return {};
    case NForm::Finite:
    case NForm::Structural:
        return "должно быть конечным";
    case NForm::Count:
        return "должно быть целым от " + Number(Low) + " до " + Number(High);
    case NForm::Range:
        break;
    }
    // A side without a bound is left out of the phrase: an open Low of 0 with no upper bound gives
    // "должно быть конечным и больше 0".
    const bool low = Low > -Unbounded;
    const bool high = High < Unbounded;
    const std::string lowText = (LowOpen ? "больше " : "не меньше ") + Number(Low);
    const std::string highText = (HighOpen ? "меньше " : "не больше ") + Number(High);
    // Only two closed bounds can use the short "от … до" form, which would hide that an open bound
    // is excluded.
    if (low && high && !LowOpen && !HighOpen)
        return "должно быть конечным, от " + Number(Low) + " до " + Number(High);
    if (low && high)
        return "должно быть конечным, " + lowText + " и " + highText;
    if (low)
        return "должно быть конечным и " + lowText;
    if (high)
        return "должно быть конечным и " + highText;
    return "должно быть конечным";
}

}  // namespace GLIMO
