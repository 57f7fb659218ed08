#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/NModel.h"
#include "models/pulse/parts/NVesplin.h"
#include "tests/app/LifeNetFixture.h"

namespace {

using lifenet::test::LifeNetFixture;

std::vector<float> Energies(const GLIMO::NLifeNet& net)
{
    std::vector<float> energies;
    for (std::int32_t i = 0; i < net.VesplinCount(); ++i)
        energies.push_back(net.VesplinAt(i)->Energy.Value());
    return energies;
}

}  // namespace

// The model's "TimeStep" at the largest int leaves the network at its own rate, a step in
// 214,748 of the model's: its neurons and sensors step with it, not at every model step on an
// energy share that the network hands out once in that many. Back at the network's rate the
// population lives on as a run that never changed it.
TEST(LifeNetRate, AModelFarFasterThanTheNetworkCarriesTheWholeNetworkAtItsRate)
{
    LifeNetFixture program(GLIMO::LifeNetworkOptions{});
    GLIMO::NLifeNet& net = *program.Net;
    GLIMO::NModel& model = *program.Environment.GetModel();
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(program.Environment.Step());
    const std::vector<float> before = Energies(net);
    ASSERT_EQ(before.size(), 9u);

    model.TimeStep = 2147483647;
    ASSERT_EQ(model.TimeStep.Value(), 2147483647);
    // Two steps of the network.
    constexpr std::int32_t PerNetworkStep = 2147483647 / 10000 + 1;
    for (std::int32_t i = 0; i < 2 * PerNetworkStep; ++i)
        ASSERT_TRUE(program.Environment.Step());
    const std::vector<float> crawled = Energies(net);
    ASSERT_EQ(crawled.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(crawled[i], before[i], 0.01f * before[i]) << i;

    model.TimeStep = 10000;
    ASSERT_EQ(model.TimeStep.Value(), 10000);
    for (int i = 0; i < 5 * 10000; ++i)
        ASSERT_TRUE(program.Environment.Step());
    EXPECT_EQ(net.VesplinCount(), 9);
    for (std::int32_t i = 0; i < net.VesplinCount(); ++i) {
        EXPECT_TRUE(net.VesplinAt(i)->Activity.Value()) << i;
        EXPECT_GT(net.VesplinAt(i)->Energy.Value(), 0.0f) << i;
        EXPECT_GT(net.VesplinAt(i)->Feel.Value(), 0.0f) << i;
    }
}
