/*
 * Checks that a sum adds its inputs element by element over the length of the shortest one, and
 * that it has a single output again after a restart even when three were asked for.
 */
#include <gtest/gtest.h>

#include "FixedSignal.h"
#include "models/control/NSum.h"

namespace GLIMO::test {
namespace {

TEST(NSum, OutputTakesTheSmallestInputSize)
{
    NSum sum("Sum");
    sum.SetDefaults();
    sum.Activity = true;
    ASSERT_TRUE(sum.Step());
    EXPECT_EQ(sum.GetNumOutputs(), 1u);
    EXPECT_EQ(sum.OutputSizeAt(0), 0u);

    FixedSignal three("Three", 3);
    FixedSignal two("Two", 2);
    three.Set({1.0f, 2.0f, 3.0f});
    two.Set({10.0f, 20.0f});
    ASSERT_TRUE(Feed(three, sum, 0));
    ASSERT_TRUE(Feed(two, sum, 1));
    ASSERT_TRUE(sum.Step());
    // Sizes 3 and 2 give 2, so the 3.0 has no partner and is left out.
    ASSERT_EQ(sum.OutputSizeAt(0), 2u);
    EXPECT_EQ(OutputValue(sum, 0, 0), 11.0f);
    EXPECT_EQ(OutputValue(sum, 0, 1), 22.0f);

    // Every step starts from zeros.
    ASSERT_TRUE(sum.Step());
    EXPECT_EQ(OutputValue(sum, 0, 1), 22.0f);
    sum.NumOutputs = 3u;
    ASSERT_TRUE(sum.Restart());
    EXPECT_EQ(sum.GetNumOutputs(), 1u);
}

}  // namespace
}  // namespace GLIMO::test
