/*
 * Checks the numeric behaviour of a DC engine model and a manipulator model by feeding them
 * constant signals and comparing current, speed and angle with hand-computed steps. A test builds
 * a component with default parameters, connects a signal to an input index, steps it and reads the
 * outputs or the internal state. Steps build on the state left by earlier ones, so the order of
 * Set, Step and Restart decides the expected numbers. Settings are then given unusable values to
 * see which value they end up holding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "FixedSignal.h"
#include "models/control/NControlNames.h"
#include "models/control/NDCEngine.h"
#include "models/control/NManipulator.h"
#include "tests/Tolerance.h"

namespace GLIMO::test {
namespace {

// The tests' expected numbers rest on the defaults applied here, among them 0.1 for both Tm and
// Inductance.
std::unique_ptr<NDCEngine> MakeEngine()
{
    auto engine = std::make_unique<NDCEngine>("Engine");
    engine->SetDefaults();
    engine->Activity = true;
    return engine;
}

TEST(NDCEngine, FirstStepAndStepResponse)
{
    FixedSignal voltage("Voltage");
    auto engine = MakeEngine();
    ASSERT_TRUE(Feed(voltage, *engine, 0));
    // Set after the connection is made, so the step has to pick up the source's present value.
    voltage.Set(1.0f);
    ASSERT_TRUE(engine->Step());
    // With a step of 1e-4 s, the values chain within one step: current 1e-4 * 1 / 0.1 = 0.001,
    // speed 1e-4 * 0.001 / 0.1 = 1e-6, angle 1e-4 * 1e-6 = 1e-10, and rate 1e-10 / 1e-4 = 1e-6.
    EXPECT_TRUE(NearRelative(engine->GetCurrent(), 0.001, 1e-6));
    EXPECT_TRUE(NearRelative(OutputValue(*engine, DCEngineOutput::Speed), 1e-6, 1e-5));
    EXPECT_TRUE(NearRelative(OutputValue(*engine, DCEngineOutput::Angle), 1e-10, 1e-5));
    EXPECT_TRUE(NearRelative(OutputValue(*engine, DCEngineOutput::AngleRate), 1e-6, 1e-5));

    // Without a load the speed settles at U / "EMFactor", and so does the angle rate.
    engine->EMFactor = 2.0f;
    // 100000 steps cover 10 s, long enough for the transient to die out.
    for (int i = 0; i < 100000; ++i)
        ASSERT_TRUE(engine->Step());
    EXPECT_TRUE(NearRelative(OutputValue(*engine, DCEngineOutput::Speed), 0.5, 1e-4));
    EXPECT_TRUE(NearRelative(OutputValue(*engine, DCEngineOutput::AngleRate), 0.5, 1e-4));

    ASSERT_TRUE(engine->Restart());
    EXPECT_EQ(engine->GetAngle(), 0.0);
    EXPECT_EQ(engine->GetCurrent(), 0.0);
}

// A float angle advanced by 1e-4 per step stops at 2048 and reads a rate of 0 from there on.
TEST(NDCEngine, AngleStillAdvancesAfterThreeThousandSeconds)
{
    FixedSignal voltage("Voltage");
    auto engine = MakeEngine();
    ASSERT_TRUE(Feed(voltage, *engine, 0));
    voltage.Set(1.0f);
    const int steps = 3000 * 10000;
    // ASSERT_TRUE leaves the test at the first failed step, so a broken engine does not report
    // millions of failures.
    for (int i = 0; i < steps; ++i)
        ASSERT_TRUE(engine->Step());
    // The float current and EMF settle within their last places of the steady state.
    EXPECT_TRUE(NearRelative(engine->GetAngle(), 3000.0, 1e-4));
    EXPECT_TRUE(NearRelative(OutputValue(*engine, DCEngineOutput::AngleRate), 1.0, 1e-4));
    // The difference needs a double: between 2048 and 4096 neighbouring floats lie 2^-12, about
    // 2.44e-4, apart, so an advance of 1e-4 is under half a spacing and would round away.
    const double before = engine->GetAngle();
    ASSERT_TRUE(engine->Step());
    EXPECT_TRUE(NearRelative(engine->GetAngle() - before, 1e-4, 1e-3));
    EXPECT_FLOAT_EQ(OutputValue(*engine, DCEngineOutput::Angle),
                    static_cast<float>(engine->GetAngle()));
}

TEST(NDCEngine, NoInputAndParameterChecks)
{
    FixedSignal empty("Empty", 0);
    auto engine = MakeEngine();
    ASSERT_TRUE(Feed(empty, *engine, 0));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(engine->Step());
    for (std::int32_t o = 0; o < DCEngineOutput::Count; ++o)
        EXPECT_EQ(OutputValue(*engine, o), 0.0f);

    // An empty first input gives way to the next one that holds an element.
    FixedSignal voltage("Voltage");
    ASSERT_TRUE(Feed(voltage, *engine, 1));
    voltage.Set(1.0f);
    ASSERT_TRUE(engine->Restart());
    ASSERT_TRUE(engine->Step());
    EXPECT_TRUE(NearRelative(engine->GetCurrent(), 0.001, 1e-6));

    // NAN fails every ordered comparison, so a check that only refuses value <= 0 would let it
    // through.
    for (float bad : {0.0f, -1.0f, NAN}) {
        engine->Tm = bad;
        engine->Inductance = bad;
        engine->ReductionRate = bad;
    }
    EXPECT_EQ(engine->Tm.Value(), 0.1f);
    EXPECT_EQ(engine->Inductance.Value(), 0.1f);
    EXPECT_EQ(engine->ReductionRate.Value(), 1.0f);
    // The moment is signed, so unlike the parameters above it keeps a negative value.
    engine->OutMoment = -3.0f;
    EXPECT_EQ(engine->OutMoment.Value(), -3.0f);

    // It writes three outputs: fewer are refused rather than written past.
    engine->NumOutputs = 2u;
    EXPECT_EQ(engine->GetNumOutputs(), 3u);
    engine->OutputSize = std::vector<std::uint32_t>{1, 0, 1};
    EXPECT_EQ(engine->GetOutputSize(), (std::vector<std::uint32_t>{1, 1, 1}));
}

std::unique_ptr<NManipulator> MakeManipulator(std::uint32_t elements)
{
    auto manipulator = std::make_unique<NManipulator>("Manipulator");
    manipulator->SetDefaults();
    manipulator->OutputSize = std::vector<std::uint32_t>{elements};
    manipulator->Activity = true;
    return manipulator;
}

TEST(NManipulator, AdvancesOnceForEveryInputWithinItsOutput)
{
    FixedSignal first("First");
    FixedSignal second("Second");
    first.Set(1.0f);
    second.Set(2.0f);

    auto one = MakeManipulator(1);
    ASSERT_TRUE(Feed(first, *one, 0));
    ASSERT_TRUE(Feed(second, *one, 1));
    ASSERT_TRUE(one->Step());
    // Only the first input counts here; had the second also advanced the current, the result would
    // be about 0.0003.
    EXPECT_FLOAT_EQ(OutputValue(*one, 0), 0.0001f);

    auto two = MakeManipulator(2);
    ASSERT_TRUE(Feed(first, *two, 0));
    ASSERT_TRUE(Feed(second, *two, 1));
    ASSERT_TRUE(two->Step());
    const float i1 = 0.0001f;
    // Both inputs advance one shared current in turn, so the second starts from i1: 0.9999 *
    // 0.0001 + 0.0002 = 0.00029999.
    const float i2 = static_cast<float>((1.0 - 1e-4) * i1 + 2.0 / 1e4);
    EXPECT_FLOAT_EQ(OutputValue(*two, 0, 0), i1);
    EXPECT_FLOAT_EQ(OutputValue(*two, 0, 1), i2);
    EXPECT_FLOAT_EQ(two->GetCurrent(), i2);

    // An output without elements takes no advance and nothing is written.
    auto none = MakeManipulator(0);
    ASSERT_TRUE(Feed(first, *none, 0));
    ASSERT_TRUE(none->Step());
    EXPECT_EQ(none->GetCurrent(), 0.0f);
    none->NumOutputs = 0u;
    ASSERT_TRUE(none->Step());
    EXPECT_EQ(none->GetCurrent(), 0.0f);

    one->Resistance = 0.0f;
    EXPECT_EQ(one->Resistance.Value(), 1.0f);
}

}  // namespace
}  // namespace GLIMO::test
