#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KernelTestComponents.h"

namespace GLIMO::test {
namespace {

// Net N holds item A, net B (holding item C) and item D, in that order of addition.
class TreeOfFour : public ::testing::Test {
protected:
    void SetUp() override
    {
        A = AddNew<TestItem>(N, "A", &Log);
        B = AddNew<TestNet>(N, "B", &Log);
        C = AddNew<TestItem>(*B, "C", &Log);
        D = AddNew<TestItem>(N, "D", &Log);
        ASSERT_TRUE(A && B && C && D);
        N.Activity = true;
        Log.clear();
    }

    // The hooks of one kind, in the order they ran.
    HookLog Only(const std::string& hook) const
    {
        HookLog picked;
        for (const std::string& entry : Log) {
            if (entry.size() > hook.size() && entry.ends_with(":" + hook))
                picked.push_back(entry.substr(0, entry.size() - hook.size() - 1));
        }
        return picked;
    }

    HookLog Log;
    TestNet N{"N", &Log};
    TestItem* A = nullptr;
    TestNet* B = nullptr;
    TestItem* C = nullptr;
    TestItem* D = nullptr;
};

TEST_F(TreeOfFour, PhasesRunChildrenFirstInOrderOfAddition)
{
    ASSERT_TRUE(N.SetDefaults());
    EXPECT_EQ(Log, (HookLog{"A:SetDefaults", "C:SetDefaults", "B:SetDefaults", "D:SetDefaults",
                            "N:SetDefaults"}));
    EXPECT_FALSE(N.IsReady());

    Log.clear();
    ASSERT_TRUE(N.Prepare());
    EXPECT_EQ(Only("Prepare"), (HookLog{"A", "C", "B", "D", "N"}));
    // A prepare ends in a restart, and the owner's restart restarts the children again.
    EXPECT_EQ(Log.back(), "N:Restart");
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "C:Restart"), 3);

    Log.clear();
    ASSERT_TRUE(N.Restart());
    EXPECT_EQ(Log, (HookLog{"A:Restart", "C:Restart", "B:Restart", "D:Restart", "N:Restart"}));
    for (const NAContainer* c : {static_cast<NAContainer*>(&N), static_cast<NAContainer*>(A),
                                 static_cast<NAContainer*>(C)})
        EXPECT_EQ(c->GetStepCounter(), 0);

    Log.clear();
    ASSERT_TRUE(N.Step());
    ASSERT_TRUE(N.Step());
    EXPECT_EQ(Log, (HookLog{"A:Step", "C:Step", "B:Step", "D:Step", "N:Step", "A:Step", "C:Step",
                            "B:Step", "D:Step", "N:Step"}));
}

TEST_F(TreeOfFour, AnInactiveSubtreeIsNeitherPreparedNorStepped)
{
    B->Activity = false;
    EXPECT_FALSE(C->Activity.Value());
    C->Activity = true;
    B->ClearReady();
    C->ClearReady();
    Log.clear();

    ASSERT_TRUE(N.Step());
    EXPECT_EQ(Only("Step"), (HookLog{"A", "D", "N"}));
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "C:Prepare"), 0);
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "B:Prepare"), 0);

    // Switched back on, the subtree steps again from the next step.
    B->Activity = true;
    Log.clear();
    ASSERT_TRUE(N.Step());
    EXPECT_EQ(Only("Step"), (HookLog{"A", "C", "B", "D", "N"}));

    N.Activity = false;
    for (const NAContainer* c : {static_cast<NAContainer*>(A), static_cast<NAContainer*>(B),
                                 static_cast<NAContainer*>(C), static_cast<NAContainer*>(D)})
        EXPECT_FALSE(c->Activity.Value());
    Log.clear();
    EXPECT_TRUE(N.Step());
    EXPECT_TRUE(Log.empty());
}

TEST_F(TreeOfFour, AFailingStepEndsTheWholeStep)
{
    ASSERT_TRUE(N.Step());
    C->StepResult = false;
    Log.clear();
    EXPECT_FALSE(N.Step());
    EXPECT_EQ(Only("Step"), (HookLog{"A", "C"}));

    C->StepResult = true;
    A->PrepareResult = false;
    A->ClearReady();
    Log.clear();
    EXPECT_FALSE(N.Step());
    EXPECT_TRUE(Only("Step").empty());
    EXPECT_FALSE(A->IsReady());
}

TEST_F(TreeOfFour, TimeStepRulesAndRates)
{
    C->TimeStep = 0;
    EXPECT_EQ(C->TimeStep.Value(), DefaultTimeStep);

    // Twice the owner's rate runs twice per owner step, half of it every second owner step.
    C->TimeStep = 2 * DefaultTimeStep;
    D->TimeStep = DefaultTimeStep / 2;
    ASSERT_TRUE(N.Restart());
    A->Steps = C->Steps = D->Steps = 0;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(N.Step());
    EXPECT_EQ(A->Steps, 4);
    EXPECT_EQ(C->Steps, 8);
    EXPECT_EQ(D->Steps, 2);

    // Raising the owner's rate passes down to its children; a child at its owner's rate steps
    // as often as the owner does, twice per step of N.
    B->TimeStep = 2 * DefaultTimeStep;
    EXPECT_EQ(C->GetOwnerTimeStep(), 2 * DefaultTimeStep);
    C->Steps = 0;
    ASSERT_TRUE(N.Step());
    EXPECT_EQ(C->Steps, 2);

    // An owner slower than its own owner takes its children along: at a tenth of N's rate,
    // B and C step once in ten steps of N, C before B.
    B->TimeStep = DefaultTimeStep / 10;
    C->TimeStep = DefaultTimeStep / 10;
    ASSERT_TRUE(N.Restart());
    A->Steps = B->Steps = C->Steps = 0;
    Log.clear();
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(N.Step());
    EXPECT_EQ(A->Steps, 20);
    EXPECT_EQ(B->Steps, 2);
    EXPECT_EQ(C->Steps, 2);
    const HookLog steps = Only("Step");
    const auto c = std::find(steps.begin(), steps.end(), "C");
    ASSERT_NE(c, steps.end());
    EXPECT_EQ(*std::next(c), "B");
}

// A child typed at 2147483647 steps per second under an owner at 10000 ran its hook 214,748
// times per owner step, and a tick never ended.
TEST_F(TreeOfFour, RatesFartherThanAThousandTimesTheOwnersAreRefused)
{
    struct Case {
        const char* Name;
        std::int32_t Owner;  // B
        std::int32_t Child;  // C
        bool Taken;          // the child's value, set after the owner's
    };
    const Case cases[] = {
        {"last int", DefaultTimeStep, 2147483647, false},
        {"a thousand times", DefaultTimeStep, 1000 * DefaultTimeStep, true},
        {"one more", DefaultTimeStep, 1000 * DefaultTimeStep + 1, false},
        {"slow owner", 10, 10001, false},
        {"slow child", DefaultTimeStep, 1, true},
    };
    for (const Case& c : cases) {
        C->TimeStep = DefaultTimeStep;
        B->TimeStep = c.Owner;
        ASSERT_EQ(B->TimeStep.Value(), c.Owner) << c.Name;
        C->TimeStep = c.Child;
        EXPECT_EQ(C->TimeStep.Value(), c.Taken ? c.Child : DefaultTimeStep) << c.Name;
    }
    // Nor may an owner slow down below a thousandth of a child, nor a fast one join.
    B->TimeStep = DefaultTimeStep;
    C->TimeStep = 1000 * DefaultTimeStep;
    B->TimeStep = DefaultTimeStep - 1;
    EXPECT_EQ(B->TimeStep.Value(), DefaultTimeStep);
    auto fast = std::make_unique<TestItem>("Fast", &Log);
    fast->TimeStep = 2147483647;
    EXPECT_EQ(N.AddChild(fast), InvalidId);
    EXPECT_NE(fast, nullptr);

    C->Steps = 0;
    ASSERT_TRUE(N.Step());
    EXPECT_EQ(C->Steps, 1000);
}

// "Set" on an unchanged "NumInputs" cleared the ready flag, so the next step prepared and
// restarted the component; so did importing an unedited tree.
TEST_F(TreeOfFour, ASetterGivenTheValueItHoldsLeavesTheComponentReady)
{
    A->NumOutputs = 2;
    ASSERT_TRUE(A->ResizeOutput(1, 3));
    ASSERT_TRUE(N.Step());
    const std::vector<std::pair<const char*, std::function<void()>>> sets{
        {"NumInputs", [this] { A->NumInputs = A->NumInputs.Get(); }},
        {"NumOutputs", [this] { A->NumOutputs = A->NumOutputs.Get(); }},
        {"OutputSize", [this] { A->OutputSize = A->OutputSize.Get(); }},
        {"DataOutputSize", [this] { A->DataOutputSize = A->DataOutputSize.Get(); }},
        {"TimeStep", [this] { A->TimeStep = A->TimeStep.Value(); }},
        {"Activity", [this] { A->Activity = A->Activity.Value(); }},
    };
    for (const auto& [name, set] : sets) {
        Log.clear();
        set();
        EXPECT_TRUE(A->IsReady()) << name;
        ASSERT_TRUE(N.Step());
        EXPECT_EQ(Only("Prepare"), HookLog{}) << name;
        EXPECT_EQ(Only("Restart"), HookLog{}) << name;
    }
    // A new value still prepares again.
    A->NumInputs = A->NumInputs.Get() + 1;
    EXPECT_FALSE(A->IsReady());
}

TEST_F(TreeOfFour, ChangesMadeDuringAStepTakeEffectAsInTheTreeWalk)
{
    ASSERT_TRUE(N.Step());

    // A later sibling switched off does not step; one made unready is prepared first.
    A->StepAction = [this] {
        B->Activity = false;
        D->ClearReady();
    };
    Log.clear();
    ASSERT_TRUE(N.Step());
    EXPECT_EQ(Only("Step"), (HookLog{"A", "D", "N"}));
    auto prepared = std::find(Log.begin(), Log.end(), "D:Prepare");
    ASSERT_NE(prepared, Log.end());
    EXPECT_LT(prepared - Log.begin(), std::find(Log.begin(), Log.end(), "D:Step") - Log.begin());

    // A component removed before the walk reaches it is gone from the step.
    B->Activity = true;
    A->StepAction = [this] {
        B->RemoveChild(C, true);
        C = nullptr;
    };
    Log.clear();
    ASSERT_TRUE(N.Step());
    EXPECT_EQ(Only("Step"), (HookLog{"A", "B", "D", "N"}));

    // A child added in the owner's own hook takes its first step in the next step.
    A->StepAction = nullptr;
    TestItem* late = nullptr;
    N.StepAction = [this, &late] {
        if (!late)
            late = AddNew<TestItem>(N, "Late", &Log);
        late->Activity = true;
    };
    Log.clear();
    ASSERT_TRUE(N.Step());
    EXPECT_EQ(Only("Step"), (HookLog{"A", "B", "D", "N"}));
    Log.clear();
    ASSERT_TRUE(N.Step());
    EXPECT_EQ(Only("Step"), (HookLog{"A", "B", "D", "Late", "N"}));
}

TEST(NLifeCycle, SwitchingActivityOnPreparesAndRestarts)
{
    HookLog log;
    TestNet net("Net", &log);
    AddNew<TestItem>(net, "A", &log);
    net.Activity = true;
    EXPECT_TRUE(net.IsReady());
    EXPECT_EQ(log.back(), "Net:Restart");

    // A refused restart refuses the value; the children keep it.
    net.RestartResult = false;
    net.Activity = false;
    EXPECT_TRUE(net.Activity.Value());
    EXPECT_FALSE(net.ChildAt(0)->Activity.Value());
}

// An item class whose hook the plan calls as a plain function, and a subclass of it that
// overrides the hook without saying so.
class DirectItem : public TestItem {
public:
    using TestItem::TestItem;
    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<DirectItem>(name, Log);
    }

protected:
    bool OnStep() override
    {
        Log->push_back(GetName() + ":Direct");
        return true;
    }
    LIFENET_DIRECT_STEP(DirectItem)
};

class DerivedItem : public DirectItem {
public:
    using DirectItem::DirectItem;

protected:
    bool OnStep() override
    {
        Log->push_back(GetName() + ":Derived");
        return true;
    }
};

TEST(StepPlan, PlainFunctionHooksRunOnlyForTheirOwnClassAndReadyLossIsSeen)
{
    HookLog log;
    TestNet net("N", &log);
    auto* direct = AddNew<DirectItem>(net, "A", &log);
    auto* derived = AddNew<DerivedItem>(net, "B", &log);
    ASSERT_TRUE(direct && derived);
    net.Activity = true;
    ASSERT_TRUE(net.Step());
    log.clear();
    ASSERT_TRUE(net.Step());
    EXPECT_EQ(log, (HookLog{"A:Direct", "B:Derived", "N:Step"}));

    // Unready after the plan was made: prepared before its next hook, and only then.
    direct->ClearReady();
    log.clear();
    ASSERT_TRUE(net.Step());
    EXPECT_EQ(log, (HookLog{"A:Prepare", "A:Restart", "A:Direct", "B:Derived", "N:Step"}));
    log.clear();
    ASSERT_TRUE(net.Step());
    EXPECT_EQ(log, (HookLog{"A:Direct", "B:Derived", "N:Step"}));
}

TEST(StepPlan, LargePlansStepEveryComponentOnceInOrder)
{
    // More components than the plan walk takes without fetching ahead.
    HookLog log;
    TestNet net("N", &log);
    constexpr int Count = 2500;
    const auto name = [](int i) { return std::to_string(i).append("I"); };
    std::vector<TestItem*> items;
    for (int i = 0; i < Count; ++i) {
        items.push_back(AddNew<TestItem>(net, name(i), &log));
        ASSERT_NE(items.back(), nullptr);
        items.back()->SetDefaults();
    }
    // Readers of more outputs than their tables inside the object hold, the last of them
    // one of the last entries.
    for (int reader : {20, Count - 1}) {
        for (int input = 0; input < 8; ++input)
            ASSERT_TRUE(items[static_cast<std::size_t>(input)]->ConnectReader(
                items[static_cast<std::size_t>(reader)], 0, input));
    }
    net.Activity = true;
    ASSERT_TRUE(net.Step());
    log.clear();
    ASSERT_TRUE(net.Step());
    ASSERT_EQ(log.size(), static_cast<std::size_t>(Count) + 1);
    for (int i = 0; i < Count; ++i)
        EXPECT_EQ(log[static_cast<std::size_t>(i)], name(i).append(":Step"));
    EXPECT_EQ(log.back(), "N:Step");
}

}  // namespace
}  // namespace GLIMO::test
