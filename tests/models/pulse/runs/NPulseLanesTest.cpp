#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>

#include "models/pulse/runs/NPulseLanes.h"

// Every lane of every lane function gives the bits that the function gives on that lane's
// floats alone: ordinary values, -0, NaN, infinities and subnormals. Eight lanes run as the
// step runs them, compiled for AVX2, where the processor has it.

namespace {

using namespace GLIMO::PulseLanes;

constexpr std::size_t MaxArgs = 24;
constexpr std::size_t MaxResults = 8;
constexpr std::size_t MaxLanes = 8;
constexpr int Rounds = 300;

template <class L>
constexpr std::size_t Width = sizeof(L) / sizeof(float);

// One call's arguments and results, lane by lane.
struct Io {
    float In[MaxArgs][MaxLanes];
    float Out[MaxResults][MaxLanes];
};

// What a case sees: its lane arguments as L, its parameters as P (a float shared by every lane,
// or lanes), from the lanes of io that start at First.
template <class L, class P>
struct Call {
    Io& Data;
    std::size_t First;

    template <class V>
    PULSE_LANES_INLINE V Get(std::size_t a) const
    {
        V v;
        std::memcpy(&v, &Data.In[a][First], sizeof v);
        return v;
    }
    PULSE_LANES_INLINE L V(std::size_t a) const { return Get<L>(a); }
    PULSE_LANES_INLINE P K(std::size_t a) const { return Get<P>(a); }
    PULSE_LANES_INLINE void R(std::size_t r, L v) const
    {
        std::memcpy(&Data.Out[r][First], &v, sizeof v);
    }
};

// Eight lanes compiled as the step that uses them is: every call inlined, for AVX2.
#if PULSE_LANES_X86
template <class C, class F>
__attribute__((target("avx2"), flatten)) void RunWithAvx2(const C& call, const F& f)
{
    f(call);
}
#endif

template <class L, class P, class F>
void Run(Io& io, std::size_t first, const F& f)
{
    const Call<L, P> call{io, first};
#if PULSE_LANES_X86
    if constexpr (Width<L> == 8)
        RunWithAvx2(call, f);
    else
#endif
        f(call);
}

const float Inf = std::numeric_limits<float>::infinity();
// The NaN that the processor's own arithmetic makes, and so every NaN of a step. Where two
// NaNs of other bits meet, which one an operation keeps depends on the order of its operands,
// which the compiler may swap for + and *.
float ProcessorNaN()
{
    volatile float inf = Inf;
    return inf - inf;
}
const float NaN = ProcessorNaN();
const std::array Ordinary{1.0f,   -1.0f, 0.5f,    2.75f,   -3.5f,   0.1f,    1.0e-3f, 1.0e4f,
                          1.0e7f, -42.0f, 0.3333f, 7.0f,    -0.25f,  100.0f,  3.0e-5f, -6.0e3f};
const std::array Special{0.0f,
                         -0.0f,
                         NaN,
                         Inf,
                         -Inf,
                         std::numeric_limits<float>::denorm_min(),
                         -std::numeric_limits<float>::denorm_min(),
                         3.0e-39f,
                         -1.0e-40f,
                         std::numeric_limits<float>::min(),
                         std::numeric_limits<float>::max(),
                         -std::numeric_limits<float>::max()};

// Deterministic picks, a third of them special values.
struct Picks {
    std::uint32_t State = 12345u;

    std::uint32_t Next()
    {
        State = State * 1664525u + 1013904223u;
        return State >> 8;
    }
    float Any()
    {
        const std::uint32_t n = Next();
        if (n % 3 == 0)
            return Special[(n / 3) % Special.size()];
        return Ordinary[(n / 3) % Ordinary.size()];
    }
    // Above 0, or not (NaN among them), for the lanes of a branch that all go one way.
    float Positive() { return std::fabs(Ordinary[Next() % Ordinary.size()]); }
    float NotPositive()
    {
        const std::array values{0.0f, -0.0f, NaN, -Inf, -2.0f, -1.0e-40f};
        return values[Next() % values.size()];
    }
};

// Clang rewrites a - b as a + -b where that saves an operation, which keeps every number but
// the sign of a NaN (its IR leaves that open); there any NaN stands for any other.
bool SameBits(std::uint32_t got, std::uint32_t want)
{
#if defined(__clang__)
    const auto isNaN = [](std::uint32_t bits) { return (bits & 0x7FFFFFFFu) > 0x7F800000u; };
    if (isNaN(got) && isNaN(want))
        return true;
#endif
    return got == want;
}

std::string Describe(const Io& io, std::size_t args, std::size_t lane)
{
    std::ostringstream text;
    text << "lane " << lane << " of arguments";
    for (std::size_t a = 0; a < args; ++a)
        text << ' ' << io.In[a][lane];
    return text.str();
}

// The shape of a case: lane arguments first, then parameters, and the results it writes.
// Gated: the argument whose sign picks a branch; every third round all lanes take it, every
// third none.
struct Shape {
    std::size_t Args;
    std::size_t Params;
    std::size_t Results;
    std::size_t Gated = MaxArgs;
};

// f's results on lane type T for the arguments in io, each lane's equal to those on its floats
// alone; false after the first that is not.
template <class T, class F>
bool LanesGiveTheirFloats(const Io& io, const Shape& shape, bool laneParams, const F& f)
{
    Io lanes = io;
    if (laneParams)
        Run<T, T>(lanes, 0, f);
    else
        Run<T, float>(lanes, 0, f);
    for (std::size_t l = 0; l < Width<T>; ++l) {
        Io alone = io;
        Run<float, float>(alone, l, f);
        for (std::size_t r = 0; r < shape.Results; ++r) {
            const auto got = std::bit_cast<std::uint32_t>(lanes.Out[r][l]);
            const auto want = std::bit_cast<std::uint32_t>(alone.Out[r][l]);
            if (!SameBits(got, want)) {
                ADD_FAILURE() << "result " << r << " is " << lanes.Out[r][l] << " (0x" << std::hex
                              << got << "), its float form gives " << alone.Out[r][l] << " (0x"
                              << want << std::dec << "); " << (laneParams ? "lane" : "shared")
                              << " parameters, " << Describe(io, shape.Args + shape.Params, l);
                return false;
            }
        }
    }
    return true;
}

// f's results on lane type T, with parameters shared (a float) and, for lanes, one per lane,
// each equal to its results on the lane's floats.
template <class T, class F>
void ExpectEveryLaneAsItsFloats(const Shape& shape, const F& f)
{
    constexpr std::size_t width = Width<T>;
    Picks picks;
    for (const bool laneParams : {false, true}) {
        if (laneParams && width == 1)
            continue;
        for (int round = 0; round < Rounds; ++round) {
            Io io{};
            for (std::size_t a = 0; a < shape.Args + shape.Params; ++a) {
                const bool shared = a >= shape.Args && !laneParams;
                for (std::size_t l = 0; l < width; ++l) {
                    float v = shared && l > 0 ? io.In[a][0] : picks.Any();
                    if (a == shape.Gated && round % 3 == 0)
                        v = picks.Positive();
                    else if (a == shape.Gated && round % 3 == 1)
                        v = picks.NotPositive();
                    io.In[a][l] = v;
                }
            }
            if (!LanesGiveTheirFloats<T>(io, shape, laneParams, f))
                return;
        }
    }
}

template <class T>
class PulseLanesTest : public testing::Test {
protected:
    void SetUp() override
    {
#if PULSE_LANES_X86
        if (Width<T> == 8 && !__builtin_cpu_supports("avx2"))
            GTEST_SKIP() << "eight lanes step only with AVX2, which this processor lacks";
#endif
    }
};

using LaneTypes = testing::Types<float, Floats, WideFloats>;
class LaneNames {
public:
    template <class T>
    static std::string GetName(int)
    {
        return Width<T> == 1 ? "Float" : Width<T> == 4 ? "FourLanes" : "EightLanes";
    }
};
TYPED_TEST_SUITE(PulseLanesTest, LaneTypes, LaneNames);

TYPED_TEST(PulseLanesTest, Spread)
{
    ExpectEveryLaneAsItsFloats<TypeParam>({0, 1, 1}, [](const auto& c) PULSE_LANES_LAMBDA {
        using L = decltype(c.V(0));
        c.R(0, Spread<L>(c.K(0)));
    });
}

TYPED_TEST(PulseLanesTest, Choose)
{
    ExpectEveryLaneAsItsFloats<TypeParam>({3, 1, 2, 0}, [](const auto& c) PULSE_LANES_LAMBDA {
        const auto x = c.V(0);
        const auto a = c.V(1);
        const auto b = c.V(2);
        const auto k = c.K(3);
        c.R(0, Choose(
                   x > 0.0f, [&]() PULSE_LANES_LAMBDA { return a; },
                   [&]() PULSE_LANES_LAMBDA { return b; }));
        c.R(1, Choose(
                   x >= 0.0f, [&]() PULSE_LANES_LAMBDA { return a / b; },
                   [&]() PULSE_LANES_LAMBDA { return k; }));
    });
}

TYPED_TEST(PulseLanesTest, ChooseSparing)
{
    ExpectEveryLaneAsItsFloats<TypeParam>({3, 1, 2, 0}, [](const auto& c) PULSE_LANES_LAMBDA {
        const auto x = c.V(0);
        const auto a = c.V(1);
        const auto b = c.V(2);
        const auto k = c.K(3);
        c.R(0, ChooseSparing(
                   x > 0.0f, [&]() PULSE_LANES_LAMBDA { return a / b; },
                   [&]() PULSE_LANES_LAMBDA { return b - a; }));
        c.R(1, ChooseSparing(
                   x > 0.0f, [&]() PULSE_LANES_LAMBDA { return k; },
                   [&]() PULSE_LANES_LAMBDA { return a * k; }));
    });
}

TYPED_TEST(PulseLanesTest, SumOfOne)
{
    ExpectEveryLaneAsItsFloats<TypeParam>({1, 0, 1},
                                          [](const auto& c) PULSE_LANES_LAMBDA { c.R(0, SumOfOne(c.V(0))); });
}

// The transmitter's parameters from argument at on.
template <class C>
PULSE_LANES_INLINE auto TransmitterFrom(const C& c, std::size_t at)
{
    TransmitterT<decltype(c.K(0))> p;
    p.Amplitude = c.K(at);
    p.Inhibition = c.K(at + 1);
    p.SecretionSteps = c.K(at + 2);
    p.DissociationSteps = c.K(at + 3);
    p.OutputFactor = c.K(at + 4);
    return p;
}

TYPED_TEST(PulseLanesTest, Dissociated)
{
    ExpectEveryLaneAsItsFloats<TypeParam>({1, 5, 1}, [](const auto& c) PULSE_LANES_LAMBDA {
        c.R(0, Dissociated(c.V(0), TransmitterFrom(c, 1)));
    });
}

TYPED_TEST(PulseLanesTest, NextTransmitter)
{
    ExpectEveryLaneAsItsFloats<TypeParam>({2, 5, 1, 0}, [](const auto& c) PULSE_LANES_LAMBDA {
        c.R(0, NextTransmitter(c.V(0), c.V(1), TransmitterFrom(c, 2)));
    });
}

TYPED_TEST(PulseLanesTest, TransmitterOutput)
{
    ExpectEveryLaneAsItsFloats<TypeParam>({1, 5, 1}, [](const auto& c) PULSE_LANES_LAMBDA {
        c.R(0, TransmitterOutput(c.V(0), TransmitterFrom(c, 1)));
    });
}

TYPED_TEST(PulseLanesTest, Learn)
{
    ExpectEveryLaneAsItsFloats<TypeParam>({8, 10, 7}, [](const auto& c) PULSE_LANES_LAMBDA {
        using L = decltype(c.V(0));
        LearningStateT<L> s;
        s.G = c.V(0);
        s.Gd = c.V(1);
        s.Gs = c.V(2);
        s.Win = c.V(3);
        s.Wout = c.V(4);
        LearningT<decltype(c.K(0))> k;
        k.Min = c.K(8);
        k.Mout = c.K(9);
        k.Md = c.K(10);
        k.ActiveMs = c.K(11);
        k.Kmot = c.K(12);
        k.Kin = c.K(13);
        k.Kout = c.K(14);
        k.GdGain = c.K(15);
        k.GsGain = c.K(16);
        const WeightedT<L> weighted = Learn(s, c.V(5), c.V(6), c.V(7), k, c.K(17));
        c.R(0, s.G);
        c.R(1, s.Gd);
        c.R(2, s.Gs);
        c.R(3, s.Win);
        c.R(4, s.Wout);
        c.R(5, weighted.Gd);
        c.R(6, weighted.Gs);
    });
}

TYPED_TEST(PulseLanesTest, LearnedConductance)
{
    ExpectEveryLaneAsItsFloats<TypeParam>({2, 0, 1}, [](const auto& c) PULSE_LANES_LAMBDA {
        c.R(0, LearnedConductance(c.V(0), c.V(1)));
    });
}

TYPED_TEST(PulseLanesTest, ChannelDrive)
{
    ExpectEveryLaneAsItsFloats<TypeParam>({3, 5, 3}, [](const auto& c) PULSE_LANES_LAMBDA {
        ChannelT<decltype(c.K(0))> e;
        e.Capacity = c.K(3);
        e.Resistance = c.K(4);
        e.FBResistance = c.K(5);
        e.Conductance = c.K(6);
        e.FBConductance = c.K(7);
        const auto drive = ChannelDrive(c.V(0), c.V(1), c.V(2), e);
        c.R(0, drive.U);
        c.R(1, drive.Tau);
        c.R(2, drive.K);
    });
}

TYPED_TEST(PulseLanesTest, NextChannelOutput)
{
    ExpectEveryLaneAsItsFloats<TypeParam>({4, 1, 1}, [](const auto& c) PULSE_LANES_LAMBDA {
        using L = decltype(c.V(0));
        const ChannelDriveT<L> drive{c.V(1), c.V(2), c.V(3)};
        c.R(0, NextChannelOutput(c.V(0), drive, c.K(4)));
    });
}

// Where the step contracts it is taken as it is; elsewhere, or where it gives no finite value,
// the output goes to u / k, or keeps y, or 0: each lane on its own, lanes of either kind side
// by side, and lanes all of one kind, which compute one branch only.
TYPED_TEST(PulseLanesTest, RelaxedChannelOutputLeavesNoStepThatDiverges)
{
    const float max = std::numeric_limits<float>::max();
    struct Case {
        float Y, U, K, Steps;
        float Want;
        bool Stepped;
    };
    const Case cases[] = {
        // The step as it is.
        {0.5f, -1.0f, 1.0f, 100.0f, 0.5f + (-1.0f - 0.5f) / 100.0f, true},
        {1.0f, -0.0f, 1.0f, 1.0e11f, 1.0f + (-0.0f - 1.0f) / 1.0e11f, true},
        {1.0f, 0.0f, 20.0f, 10.0f, -1.0f, true},
        {1.0f, 1.0f, -1.0f, -100.0f, 1.0f + (1.0f + 1.0f) / -100.0f, true},
        {1.0f, 1.0f, 0.0f, 10.0f, 1.1f, true},
        {1.0f, 2.0f, 1.0f, Inf, 1.0f, true},
        // Beyond the bound, or NaN: the settled value.
        {0.0f, -1.0f, 1.0e13f, 100.0f, -1.0f / 1.0e13f, false},
        {3.0f, -0.0f, 1.0e13f, 100.0f, -0.0f, false},
        {1.0f, 0.0f, 20.000002f, 10.0f, 0.0f, false},
        {1.0f, 1.0f, -1.0f, 10.0f, -1.0f, false},
        {1.0f, 2.0f, 1.0f, 0.0f, 2.0f, false},
        {1.0f, 1.0f, 1.0f, NaN, 1.0f, false},
        {NaN, 1.0f, 1.0f, 100.0f, 1.0f, false},
        {max, max, 10.0f, 10.0f, max / 10.0f, false},
        // No finite settled value: y kept, else 0.
        {2.0f, max, 1.0e-3f, 1.0e-5f, 2.0f, false},
        {2.0f, 1.0f, NaN, 100.0f, 2.0f, false},
        {-5.0f, Inf, 1.0f, 100.0f, -5.0f, false},
        {2.0f, NaN, 1.0f, 100.0f, 2.0f, false},
        {Inf, 0.0f, 0.0f, 1.0f, 0.0f, false},
        {-Inf, 1.0f, Inf, 100.0f, 0.0f, false},
        {NaN, NaN, NaN, NaN, 0.0f, false},
    };
    const auto step = [](const auto& c) PULSE_LANES_LAMBDA {
        c.R(0, RelaxedChannelOutput(c.V(0), c.V(1), c.V(2), c.V(3)));
    };
    const Shape shape{4, 0, 1};
    const auto put = [&](Io& io, std::size_t lane, const Case& c) {
        io.In[0][lane] = c.Y;
        io.In[1][lane] = c.U;
        io.In[2][lane] = c.K;
        io.In[3][lane] = c.Steps;
    };
    if constexpr (Width<TypeParam> == 1) {
        for (const Case& c : cases) {
            Io io{};
            put(io, 0, c);
            Run<float, float>(io, 0, step);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(io.Out[0][0]), std::bit_cast<std::uint32_t>(c.Want))
                << io.Out[0][0] << " for " << Describe(io, 4, 0);
        }
        return;
    }
    constexpr std::size_t n = std::size(cases);
    Picks picks;
    for (int round = 0; round < Rounds; ++round) {
        // All stepped, none, or any.
        const int kind = round % 3;
        Io io{};
        for (std::size_t l = 0; l < Width<TypeParam>; ++l) {
            std::size_t at = picks.Next() % n;
            while (kind < 2 && cases[at].Stepped != (kind == 0))
                at = (at + 1) % n;
            put(io, l, cases[at]);
        }
        if (!LanesGiveTheirFloats<TypeParam>(io, shape, false, step))
            return;
    }
}

TYPED_TEST(PulseLanesTest, MembraneFeedback)
{
    ExpectEveryLaneAsItsFloats<TypeParam>({1, 1, 1}, [](const auto& c) PULSE_LANES_LAMBDA {
        MembraneT<decltype(c.K(0))> p;
        p.Gain = c.K(1);
        c.R(0, MembraneFeedback(c.V(0), p));
    });
}

}  // namespace
