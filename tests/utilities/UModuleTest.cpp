/*
 * Checks which hooks a module's drivers call, in what order, and what a failing hook leaves
 * behind. A recording subclass appends one letter per hook call to a log, so a test drives the
 * module and compares the log with the expected chain. The log keeps growing from call to call, so
 * a test that wants one driver's chain alone clears it first.
 */
#include <gtest/gtest.h>

#include <string>

#include "utilities/UModule.h"

namespace {

// Records every hook call; each hook's result can be set.
class Recorder : public Utilities::UModule {
public:
    std::string Log;
    bool DefaultsOk = true, PrepareOk = true, RestartOk = true, StepOk = true;

    void ClearReady() { SetReady(false); }

protected:
    bool OnSetDefaults() override { Log += "D"; return DefaultsOk; }
    bool OnPrepare() override { Log += "P"; return PrepareOk; }
    bool OnRestart() override { Log += "R"; return RestartOk; }
    bool OnStep() override { Log += "S"; return StepOk; }
};

TEST(UModule, FirstStepPreparesAndRestartsThenStepsOnly)
{
    Recorder m;
    EXPECT_FALSE(m.IsReady());
    EXPECT_TRUE(m.Step());
    EXPECT_EQ(m.Log, "PRS");
    EXPECT_TRUE(m.IsReady());
    EXPECT_TRUE(m.Step());
    EXPECT_EQ(m.Log, "PRSS");
}

TEST(UModule, DriversChainExactly)
{
    struct Case {
        const char* name;
        bool startReady;
        bool (Utilities::UModule::*driver)();
        const char* log;
    };
    const Case cases[] = {
        {"prepare unready", false, &Utilities::UModule::Prepare, "PR"},
        {"prepare ready", true, &Utilities::UModule::Prepare, ""},
        {"restart unready", false, &Utilities::UModule::Restart, "PR"},
        {"restart ready", true, &Utilities::UModule::Restart, "R"},
        {"defaults unready", false, &Utilities::UModule::SetDefaults, "DPR"},
        {"defaults ready", true, &Utilities::UModule::SetDefaults, "DPR"},
        {"step ready", true, &Utilities::UModule::Step, "S"},
    };
    for (const auto& c : cases) {
        Recorder m;
        // The ready start is reached through Prepare itself, which logs "PR", so the log must be
        // cleared before the driver under test runs.
        if (c.startReady)
            m.Prepare();
        m.Log.clear();
        EXPECT_TRUE((m.*c.driver)()) << c.name;
        EXPECT_EQ(m.Log, c.log) << c.name;
        EXPECT_TRUE(m.IsReady()) << c.name;
    }
}

TEST(UModule, ClearedReadyFlagPreparesAgainOnNextStep)
{
    Recorder m;
    m.Step();
    m.ClearReady();
    m.Log.clear();
    EXPECT_TRUE(m.Step());
    EXPECT_EQ(m.Log, "PRS");
}

TEST(UModule, FailingDefaultsStopsTheChain)
{
    Recorder m;
    m.Prepare();
    m.DefaultsOk = false;
    m.Log.clear();
    // The module was ready before this call; the refused defaults take that away, and neither "P"
    // nor "R" follows.
    EXPECT_FALSE(m.SetDefaults());
    EXPECT_EQ(m.Log, "D");
    EXPECT_FALSE(m.IsReady());
}

TEST(UModule, FailingPrepareNeverSteps)
{
    Recorder m;
    m.PrepareOk = false;
    EXPECT_FALSE(m.Step());
    EXPECT_EQ(m.Log, "P");
    EXPECT_FALSE(m.IsReady());
}

TEST(UModule, FailingFirstRestartLeavesReadyAndNextStepSteps)
{
    Recorder m;
    m.RestartOk = false;
    // Readiness hangs on the prepare hook, not on the restart hook. The next Step therefore logs
    // only "S" and succeeds, although RestartOk is still false.
    EXPECT_FALSE(m.Step());
    EXPECT_EQ(m.Log, "PR");
    EXPECT_TRUE(m.IsReady());
    EXPECT_TRUE(m.Step());
    EXPECT_EQ(m.Log, "PRS");
}

}  // namespace
