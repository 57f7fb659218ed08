#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "utilities/UProperty.h"

namespace GLIMO {

// The float arithmetic of the hot pulse parts' steps, written once over the lane type: a plain
// float for a part's own step, four lanes for a run that steps four parts at a time. A parameter
// comes as a float (shared by every lane) or as four lanes; GCC's vectors take `lanes op float`
// with the float in every lane, so each template serves both. The operations and their order
// are those of the parts' steps, so every lane gives the bits of its part stepped on its own.
namespace PulseLanes {

// Every function of the lanes is inlined where it is called, its lambdas too: a step compiled
// for AVX2 passes eight lanes in registers, where a call to code compiled without AVX would
// read them from memory. GCC fails the build where it cannot inline one.
#define PULSE_LANES_INLINE [[gnu::always_inline]] inline
#define PULSE_LANES_LAMBDA __attribute__((always_inline))

// On x86 a mask's lanes are tested at once and a long run may step eight lanes with AVX2.
// Elsewhere, or with LIFENET_PORTABLE_LANES, the same vector types take the compiler's own
// code for the processor at hand, and a run steps four lanes; the bits are the same.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__SSE__) && !defined(LIFENET_PORTABLE_LANES)
#define PULSE_LANES_X86 1
#else
#define PULSE_LANES_X86 0
#endif

using Floats = float __attribute__((vector_size(16)));
using Mask = std::int32_t __attribute__((vector_size(16)));
static_assert(sizeof(Floats) == sizeof(float) * 4, "a run steps four lanes");
// Two blocks of four side by side, for code compiled for AVX, where a division of eight lanes
// costs what one of four does.
using WideFloats = float __attribute__((vector_size(32)));
using WideMask = std::int32_t __attribute__((vector_size(32)));

// v in every lane of T, bit for bit (0 + v would turn -0 into +0).
template <class T>
PULSE_LANES_INLINE T Spread(float v)
{
    if constexpr (std::is_same_v<T, float>)
        return v;
    else if constexpr (sizeof(T) == sizeof(Floats))
        return T{v, v, v, v};
    else
        return T{v, v, v, v, v, v, v, v};
}
template <class T>
PULSE_LANES_INLINE T Spread(Floats v)
{
    return v;
}
template <class T>
PULSE_LANES_INLINE T Spread(WideFloats v)
{
    return v;
}

// A lane-wise branch: a float takes only the branch it needs, lanes compute both and each
// takes its own.
template <class A, class B>
PULSE_LANES_INLINE float Choose(bool taken, A&& a, B&& b)
{
    return taken ? a() : b();
}
template <class T, class M, class A, class B>
PULSE_LANES_INLINE T ChooseLanes(M taken, A&& a, B&& b)
{
    const T x = Spread<T>(a());
    const T y = Spread<T>(b());
    return taken ? x : y;
}
template <class A, class B>
PULSE_LANES_INLINE Floats Choose(Mask taken, A&& a, B&& b)
{
    return ChooseLanes<Floats>(taken, a, b);
}
template <class A, class B>
PULSE_LANES_INLINE WideFloats Choose(WideMask taken, A&& a, B&& b)
{
    return ChooseLanes<WideFloats>(taken, a, b);
}

// The lanes of a mask whose sign bit is set, lane 0 the lowest bit.
PULSE_LANES_INLINE int MaskBits(Mask m)
{
#if PULSE_LANES_X86
    return __builtin_ia32_movmskps(reinterpret_cast<Floats>(m));
#else
    return (m[0] < 0 ? 1 : 0) | (m[1] < 0 ? 2 : 0) | (m[2] < 0 ? 4 : 0) | (m[3] < 0 ? 8 : 0);
#endif
}

// The same choice for branches that cost more than the test (a division): lanes that all take
// one branch compute only that one. The lanes' results are those of Choose.
template <class A, class B>
PULSE_LANES_INLINE float ChooseSparing(bool taken, A&& a, B&& b)
{
    return taken ? a() : b();
}
template <class M, class A, class B>
PULSE_LANES_INLINE auto ChooseSparing(M taken, A&& a, B&& b)
{
    using T = decltype(Choose(taken, a, b));
    // Eight lanes fold to four: every lane of the fold is set (clear) when all eight are.
    Mask all;
    Mask any;
    if constexpr (sizeof(M) == sizeof(Mask)) {
        all = any = taken;
    } else {
        const Mask low = __builtin_shufflevector(taken, taken, 0, 1, 2, 3);
        const Mask high = __builtin_shufflevector(taken, taken, 4, 5, 6, 7);
        all = low & high;
        any = low | high;
    }
    if (MaskBits(all) == 0xF)
        return Spread<T>(a());
    if (MaskBits(any) == 0)
        return Spread<T>(b());
    return Choose(taken, a, b);
}

// |v|, bit for bit: the sign bit cleared (NaN stays NaN).
template <class T>
PULSE_LANES_INLINE T Magnitude(T v)
{
    if constexpr (std::is_same_v<T, float>) {
        return std::fabs(v);
    } else {
        using M = decltype(v < v);
        return reinterpret_cast<T>(reinterpret_cast<M>(v) & 0x7FFFFFFF);
    }
}

// Whether v is finite, lane by lane (NaN is not).
template <class T>
PULSE_LANES_INLINE auto IsFinite(T v)
{
    return Magnitude(v) <= std::numeric_limits<float>::max();
}

// A sum that starts from 0 and adds the one value: the sum of one input, or of one synapse's
// conductance (-0 gives +0).
template <class T>
PULSE_LANES_INLINE T SumOfOne(T value)
{
    return T{} + value;
}

// The sum of n floats, each read through its pointer (none where it is null), in one fixed
// order: float i goes into the (i % 8)-th of eight sums, each added to from 0 in order, and
// those are added as ((0 + 4) + (2 + 6)) + ((1 + 5) + (3 + 7)), so that eight chains of adds
// run side by side rather than one. A sum from 0 is never -0, so a missing float, added as 0,
// changes none.
PULSE_LANES_INLINE float SumInTree(const float* const* values, std::uint32_t n)
{
    constexpr std::uint32_t Ways = 8;
    float sums[Ways] = {};
    const auto at = [values](std::uint32_t i) PULSE_LANES_LAMBDA {
        return values[i] ? *values[i] : 0.0f;
    };
    // Every sum by a constant index, so that they stay in registers.
    [&]<std::uint32_t... W>(std::integer_sequence<std::uint32_t, W...>) PULSE_LANES_LAMBDA {
        std::uint32_t i = 0;
        for (; i + Ways <= n; i += Ways)
            ((sums[W] += at(i + W)), ...);
        ((sums[W] += i + W < n ? at(i + W) : 0.0f), ...);
    }(std::make_integer_sequence<std::uint32_t, Ways>{});
    return ((sums[0] + sums[4]) + (sums[2] + sums[6])) +
           ((sums[1] + sums[5]) + (sums[3] + sums[7]));
}

// ---- Transmitter of a pulse synapse

template <class T>
struct TransmitterStateT {
    using Lane = T;
    T PreOutput{};
};
template <class T>
struct TransmitterT {
    using Lane = T;
    T Amplitude{};
    T Inhibition{};
    // The time constants in steps.
    T SecretionSteps{};
    T DissociationSteps{};
    // Follows whichever of "InhibitionCoeff" and "Resistance" last took a changed value.
    T OutputFactor{};
};

template <class T, class P>
PULSE_LANES_INLINE T Dissociated(T pre, const TransmitterT<P>& p)
{
    return pre - pre / p.DissociationSteps;
}

// Released towards the scaled input while it is positive, dissociating otherwise.
template <class T, class P>
PULSE_LANES_INLINE T NextTransmitter(T x, T pre, const TransmitterT<P>& p)
{
    return ChooseSparing(
        x > 0.0f,
        [&]() PULSE_LANES_LAMBDA { return pre + (x / p.Amplitude - pre) / p.SecretionSteps; },
        [&]() PULSE_LANES_LAMBDA { return Dissociated(pre, p); });
}

// The conductance a transmitter level gives, damped by presynaptic inhibition; 0 when it is
// not at least 0, which catches NaN too, so a diverged level never reaches the channel.
template <class T, class P>
PULSE_LANES_INLINE T TransmitterOutput(T pre, const TransmitterT<P>& p)
{
    const T out = pre * (1.0f - p.Inhibition * pre) * p.OutputFactor;
    return Choose(
        out >= 0.0f, [&]() PULSE_LANES_LAMBDA { return out; },
        []() PULSE_LANES_LAMBDA { return T{}; });
}

// ---- Learning of a Hebbian synapse

template <class T>
struct LearningT {
    using Lane = T;
    T Min{};
    T Mout{};
    T Md{};
    T ActiveMs{};
    T Kmot{};
    T Kin{};
    T Kout{};
    T GdGain{};
    T GsGain{};
};
template <class T>
struct LearningStateT {
    using Lane = T;
    T G{};
    T Gd{};
    T Gs{};
    T Win{};
    T Wout{};
};
template <class T>
struct WeightedT {
    T Gd;
    T Gs;
};

// One learning step on presynaptic activity a, the neuron's pulse b and motivation m, with the
// time step ts; gives the weighted Gd and Gs that the synapse shows and sums.
template <class T, class P, class S>
PULSE_LANES_INLINE WeightedT<T> Learn(LearningStateT<T>& s, T a, T b, T m, const LearningT<P>& k,
                                      S ts)
{
    s.Win = s.Win + (k.Kin * a - k.Min * s.Win) / ts;
    s.Wout = s.Wout + (k.Kout * b - k.Mout * s.Wout) / ts;
    s.Gd = s.Gd + (s.Win * s.Wout - k.Md * s.Gd) / ts;
    s.Gs = s.Gs + (k.Kmot * m * s.Gd - k.ActiveMs * s.Gs) / ts;
    const WeightedT<T> weighted{k.GdGain * s.Gd, k.GsGain * s.Gs};
    s.G = weighted.Gd + weighted.Gs;
    return weighted;
}

// The transmitter's conductance scaled by the learned G.
template <class T>
PULSE_LANES_INLINE T LearnedConductance(T g, T conductance)
{
    return g * conductance;
}

// ---- Ion channel

template <class T>
struct ChannelT {
    using Lane = T;
    T Capacity{};
    T Resistance{};
    T FBResistance{};
    // 1 / Resistance and 1 / FBResistance, the same bits the step would compute.
    T Conductance{};
    T FBConductance{};
};

// What drives a channel's output in a step, from the mean input u, the membrane's feedback and
// the summed conductance g of the synapses: a fed channel relaxes through its feedback
// resistance.
template <class T>
struct ChannelDriveT {
    T U;
    T Tau;
    T K;
};
template <class T, class P>
PULSE_LANES_INLINE ChannelDriveT<T> ChannelDrive(T u, T feedback, T g, const ChannelT<P>& e)
{
    u = u - feedback;
    const auto fed = feedback != 0.0f;
    const T r = Choose(
        fed, [&]() PULSE_LANES_LAMBDA { return e.FBResistance; },
        [&]() PULSE_LANES_LAMBDA { return e.Resistance; });
    const T conductance =
        Choose(fed, [&]() PULSE_LANES_LAMBDA { return e.FBConductance; },
               [&]() PULSE_LANES_LAMBDA { return e.Conductance; });
    const T tau = e.Capacity / (conductance + g);
    const T k = g * r + 1.0f;
    return {u, tau, k};
}

// The time constant in steps, with the time step ts.
template <class T, class S>
PULSE_LANES_INLINE T ChannelSteps(const ChannelDriveT<T>& drive, S ts)
{
    return ts * drive.Tau;
}

// The output y after a step that relaxes it towards u, with k and the time constant in steps.
// The explicit step y (1 - k / steps) + u / steps contracts while 0 < k / steps < 2, that is
// (g R + 1)^2 < 2 R TS C, and diverges beyond: g is the synapses' summed conductance, an input,
// so no bound on the parameters keeps it there. The step is taken where |steps - k| <= |steps|
// (no division; it also holds at the two bounds, where y is not multiplied up, and, rounded,
// for k far below steps) and it gives a finite value. Elsewhere the output goes to where it
// would settle, u / k, or where that is not finite keeps its value, or else is 0.
template <class T>
PULSE_LANES_INLINE T RelaxedChannelOutput(T y, T u, T k, T steps)
{
    const T next = y + (u - y * k) / steps;
    const auto contracts = Magnitude(steps - k) <= Magnitude(steps);
    const auto finite = IsFinite(next);
    const decltype(contracts) stepped = contracts & finite;
    return ChooseSparing(
        stepped, [&]() PULSE_LANES_LAMBDA { return next; },
        [&]() PULSE_LANES_LAMBDA {
            const T settled = u / k;
            return Choose(
                IsFinite(settled), [&]() PULSE_LANES_LAMBDA { return settled; },
                [&]() PULSE_LANES_LAMBDA {
                    return Choose(
                        IsFinite(y), [&]() PULSE_LANES_LAMBDA { return y; },
                        []() PULSE_LANES_LAMBDA { return T{}; });
                });
        });
}

// The output y after the step, with the time step ts.
template <class T, class S>
PULSE_LANES_INLINE T NextChannelOutput(T y, const ChannelDriveT<T>& drive, S ts)
{
    return RelaxedChannelOutput(y, drive.U, drive.K, ChannelSteps(drive, ts));
}

// ---- Membrane

template <class T>
struct MembraneT {
    using Lane = T;
    T Gain{};
};

// The feedback from the sum of the membrane's inputs.
template <class T, class P>
PULSE_LANES_INLINE T MembraneFeedback(T sum, const MembraneT<P>& p)
{
    T feedback = sum;
    feedback *= p.Gain;
    return feedback;
}

}  // namespace PulseLanes

// One entry of a hot class's table of what a run copies: a field of one of the structs above
// (for the lane type T), the property whose accepted writes change it, and a second one when
// two do. A run that copied the field ends when either is written. The energy controller lists
// its parameters' fields the same way.
template <class Struct, class Property>
struct NRunField {
    typename Struct::Lane Struct::*Field;
    Property Owner;
    Property Also = nullptr;
};

// A hot class declares its float parameters once, as the rows of a list macro taking two row
// macros, in registration order: RUN(name, domain, default, target, field, line) for a parameter
// whose accepted writes change that field of the class's run struct, OWN(name, domain, default,
// [target,] line) for one that a run does not copy. The target is where an accepted value goes,
// as in NProperty's declaration: the owner's field that the step reads, or a setter with work to
// do (a derived value, a bound on other parameters); an OWN row without one keeps its value in
// the property alone. Inside the class (whose ParamOwner names it) the list with
// LIFENET_PULSE_RUN_PARAMETER and LIFENET_PULSE_PARAMETER declares the properties; in
// RunParams() the list with LIFENET_PULSE_RUN_ENTRY and LIFENET_PULSE_NO_RUN_ENTRY gives the
// table's rows, with E the table's entry type and P the run struct.
#define LIFENET_PULSE_RUN_PARAMETER(name, domain, defaultValue, target, field, line) \
    NProperty<float, ParamOwner> name{#name, this, domain, defaultValue, target, line};
#define LIFENET_PULSE_PARAMETER(name, domain, defaultValue, ...) \
    NProperty<float, ParamOwner> name{#name, this, domain, defaultValue, __VA_ARGS__};
#define LIFENET_PULSE_RUN_ENTRY(name, domain, defaultValue, target, field, line) \
    E{&P::field, &ParamOwner::name},
#define LIFENET_PULSE_NO_RUN_ENTRY(name, ...)

// Whether property is one that an entry of table names.
template <class Part, class Table, class Property>
bool NamesProperty(const Part& part, const Table& table, const Property& property)
{
    for (const auto& entry : table) {
        const Utilities::UIProperty* owner = &(part.*entry.Owner);
        if (owner == &property ||
            (entry.Also && static_cast<const Utilities::UIProperty*>(&(part.*entry.Also)) == &property))
            return true;
    }
    return false;
}

}  // namespace GLIMO
