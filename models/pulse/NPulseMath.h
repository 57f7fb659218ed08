#pragma once

#include <bit>
#include <cstdint>
#include <limits>

namespace GLIMO::PulseMath {

namespace ExpDetail {

// 2^(j/32) for j = 0..31 as the nearest double and the rest, correct to 2^-105 relative.
struct TwoPart {
    double Hi;
    double Lo;
};
inline constexpr TwoPart Powers[32] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80d0p-59},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57},
    {0x1.9c49182a3f090p+0, 0x1.c7c46b071f2bep-56},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54},
    {0x1.f50765b6e4540p+0, 0x1.9d3e12dd8a18bp-54},
};

inline constexpr double InvStep = 0x1.71547652b82fep+5;  // 32 / ln 2
// ln 2 / 32 in two parts; the first has 37 bits, so that k times it is exact for |k| < 2^16.
inline constexpr double StepHi = 0x1.62e42fefa0000p-6;
inline constexpr double StepLo = 0x1.cf79abc9e3b3ap-45;
// Adding it rounds a double below 2^51 in size to an integer, in the low bits of the sum.
inline constexpr double Shifter = 0x1.8p52;
// Below this size the result and every scale on the way are normal doubles.
inline constexpr double FastLimit = 708.0;

// exp(x) = 2^m y: y = 2^(j/32) exp(r), x = (32 m + j) ln 2 / 32 + r, |r| <= ln 2 / 64.
inline std::int64_t Scaled(double x, double& y)
{
    const double shifted = x * InvStep + Shifter;
    const double k = shifted - Shifter;
    // The low bits of the shifted sum hold k + 2^51.
    const std::int64_t ki =
        static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(shifted) & ((1ull << 52) - 1)) -
        (std::int64_t{1} << 51);
    const double r = (x - k * StepHi) - k * StepLo;
    const TwoPart& t = Powers[ki & 31];
    // exp(r) - 1 by its series to r^6: the next term is below 2^-58 of the result.
    const double r2 = r * r;
    const double p = r + r2 * (0.5 + r * (1.0 / 6.0)) +
                     (r2 * r2) * ((1.0 / 24.0 + r * (1.0 / 120.0)) + r2 * (1.0 / 720.0));
    y = t.Hi + (t.Hi * p + t.Lo);
    return ki >> 5;
}

// Results that overflow, underflow or come out subnormal; rare, so out of line.
[[gnu::noinline, gnu::cold]] inline double Edge(double x)
{
    if (x != x)
        return x + x;
    // Beyond these the result is infinity or rounds to 0; between them the scaling below
    // overflows or underflows as the true result does.
    if (x > 710.0)
        return std::numeric_limits<double>::infinity();
    if (x < -746.0)
        return 0.0;
    double y = 0.0;
    const std::int64_t m = Scaled(x, y);
    // Two steps of scale, so that each is a normal double; a subnormal result rounds twice,
    // the first time at 2^-53 of it, within 1 ulp of the true result.
    const std::int64_t first = m > 0 ? m - 1 : m + 600;
    const double s1 = std::bit_cast<double>(static_cast<std::uint64_t>(first + 1023) << 52);
    const double s2 = m > 0 ? 2.0 : 0x1p-600;
    return (y * s1) * s2;
}

}  // namespace ExpDetail

// exp in double, within 0.56 ulp of the true result wherever that is a normal double (a
// subnormal one within 1), with the library's results at the edges: NaN for NaN, infinity
// where the result overflows, 0 where it underflows. The same code serves a part's own step and a
// run, so both give the same bits; it calls nothing and branches only at the edges.
inline double Exp(double x)
{
    if (!(x < ExpDetail::FastLimit && x > -ExpDetail::FastLimit))
        return ExpDetail::Edge(x);
    double y = 0.0;
    const std::int64_t m = ExpDetail::Scaled(x, y);
    return y * std::bit_cast<double>(static_cast<std::uint64_t>(m + 1023) << 52);
}

}  // namespace GLIMO::PulseMath
