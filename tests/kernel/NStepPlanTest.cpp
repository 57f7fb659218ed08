#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernel/NANet.h"

namespace GLIMO::test {
namespace {

class Node;

// What one tree shares: the log of every hook call and the random source its hooks draw on.
// Two trees built alike and drawing in the same order act alike as long as their hooks run in
// the same order.
struct World {
    std::vector<std::string> Log;
    std::mt19937 Random;
    Node* Root = nullptr;
    int Added = 0;
    bool Plain = false;
};

std::string PathText(const NAContainer& c)
{
    std::string text;
    for (std::int32_t id : c.PathIds())
        text.append("/").append(std::to_string(id));
    return text;
}

// A net whose own step, now and then, switches an "Activity", clears a ready flag, changes a
// "TimeStep" or adds a child somewhere in its tree, as model hooks may.
class Node : public NANet {
public:
    Node(const std::string& name, World* world) : NANet(name), W(world) {}

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<Node>(name, W);
    }
    bool AcceptsChild(const NAContainer* c) const override { return c != nullptr; }
    void ClearReady() { SetReady(false); }

    // The walk of the tree as the life cycle describes it, with the rate rule that the kernel
    // documents: a component earns its "TimeStep" at every owner step and runs once for each
    // owner "TimeStep" it has earned, its children stepping before each of its runs.
    bool PlainStep()
    {
        if (!Activity.Value())
            return true;
        if (!IsReady() && !Prepare())
            return false;
        if (!GetOwner() || TimeStep.Value() == GetOwnerTimeStep())
            return StepChildren() && OnStep();
        const std::int64_t ownerRate = std::max<std::int32_t>(GetOwnerTimeStep(), 1);
        std::int64_t credit = Credit + TimeStep.Value();
        bool ok = true;
        while (credit >= ownerRate) {
            credit -= ownerRate;
            if (!StepChildren() || !OnStep()) {
                ok = false;
                break;
            }
        }
        Credit = credit % ownerRate;
        return ok;
    }

    bool StepChildren()
    {
        for (std::uint32_t i = 0, n = ChildCount(); i < n && i < ChildCount(); ++i) {
            if (!static_cast<Node*>(ChildAt(i))->PlainStep())
                return false;
        }
        return true;
    }

    World* W;
    std::int64_t Credit = 0;

protected:
    bool OnPrepare() override { return Record("Prepare"); }
    bool OnRestart() override
    {
        Credit = 0;
        return Record("Restart");
    }
    bool OnStep() override
    {
        Record("Step");
        Act();
        return true;
    }

private:
    bool Record(const char* hook)
    {
        W->Log.push_back(PathText(*this) + ":" + hook);
        return true;
    }

    void Act();
};

void Collect(Node& node, std::vector<Node*>& all)
{
    all.push_back(&node);
    for (std::uint32_t i = 0; i < node.ChildCount(); ++i)
        Collect(*static_cast<Node*>(node.ChildAt(i)), all);
}

constexpr std::int32_t Rates[] = {DefaultTimeStep / 2, DefaultTimeStep, DefaultTimeStep,
                                  2 * DefaultTimeStep, 3 * DefaultTimeStep};

void Node::Act()
{
    std::uniform_int_distribution<int> percent(0, 99);
    const int roll = percent(W->Random);
    if (roll >= 16)
        return;
    std::vector<Node*> all;
    Collect(*W->Root, all);
    std::uniform_int_distribution<std::size_t> pick(0, all.size() - 1);
    Node* other = all[pick(W->Random)];
    if (roll < 5) {
        other->Activity = !other->Activity.Value();
    } else if (roll < 9) {
        other->ClearReady();
    } else if (roll < 12) {
        std::uniform_int_distribution<std::size_t> rate(0, std::size(Rates) - 1);
        other->TimeStep = Rates[rate(W->Random)];
    } else if (all.size() < 60) {
        // Never below a component whose children are being walked: those are the owners
        // above this one.
        Node* owner = IsInside(other) ? this : other;
        auto child = std::make_unique<Node>("Added" + std::to_string(W->Added++), W);
        Node* added = child.get();
        if (owner->AddChild(child) != InvalidId)
            added->Activity = true;
    }
}

// A random tree of up to four levels; most components active, at their owner's rate and
// ready, some not.
void Grow(Node& node, std::mt19937& random, int depth)
{
    std::uniform_int_distribution<int> children(0, depth < 3 ? 4 : 0);
    std::uniform_int_distribution<int> percent(0, 99);
    const int count = children(random);
    for (int i = 0; i < count; ++i) {
        auto child = std::make_unique<Node>("n", node.W);
        Node* added = child.get();
        if (node.AddChild(child) == InvalidId)
            continue;
        Grow(*added, random, depth + 1);
        if (percent(random) < 85)
            added->Activity = true;
        if (percent(random) < 15) {
            std::uniform_int_distribution<std::size_t> rate(0, std::size(Rates) - 1);
            added->TimeStep = Rates[rate(random)];
        }
        if (percent(random) < 15)
            added->ClearReady();
    }
}

struct Tree {
    World W;
    Node Root{"Root", &W};

    explicit Tree(std::uint32_t seed)
    {
        W.Random.seed(seed);
        W.Root = &Root;
        std::mt19937 shape(seed);
        Grow(Root, shape, 0);
        Root.Activity = true;
        W.Log.clear();
    }
};

// The step plan, with its ready checks, rate entries and walks that go on from the live tree
// after a hook changed it, calls every hook as the plain walk of the tree does.
TEST(StepPlan, CallsEveryHookAsThePlainWalkDoesOnRandomTreesThatChangeWhileTheyStep)
{
    constexpr std::uint32_t Trees = 3000;
    constexpr int Steps = 12;
    std::size_t calls = 0;
    for (std::uint32_t seed = 1; seed <= Trees; ++seed) {
        Tree planned(seed);
        Tree plain(seed);
        for (int step = 0; step < Steps; ++step) {
            const bool a = planned.Root.Step();
            const bool b = plain.Root.PlainStep();
            ASSERT_EQ(a, b) << "tree " << seed << " step " << step;
            ASSERT_EQ(planned.W.Log, plain.W.Log) << "tree " << seed << " step " << step;
            calls += planned.W.Log.size();
            planned.W.Log.clear();
            plain.W.Log.clear();
        }
    }
    // The trees do step, and their hooks do change them.
    EXPECT_GT(calls, Trees * Steps * 5u);
}


// A net that, when it makes runs, steps all its children from one entry of the plan.
class RunOwner : public NANet {
public:
    RunOwner(const std::string& name, std::vector<std::string>* log, bool makesRuns)
        : NANet(name), Log(log), MakesRuns(makesRuns)
    {
    }
    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<RunOwner>(name, Log, MakesRuns);
    }
    bool AcceptsChild(const NAContainer* c) const override { return c != nullptr; }

protected:
    NChildRun PlanChildRun(std::size_t first) override
    {
        if (!MakesRuns || first != 0 || ChildCount() == 0)
            return {};
        for (std::uint32_t i = 0; i < ChildCount(); ++i) {
            if (!IsPlainSubtree(*ChildAt(i)))
                return {};
        }
        return {ChildCount(), &StepRun, ChildAt(0)};
    }
    bool OnStep() override
    {
        Log->push_back(GetName() + ":Step");
        return true;
    }

private:
    static bool StepRun(NAContainer* first)
    {
        auto* owner = static_cast<RunOwner*>(first->GetOwner());
        owner->Log->push_back(owner->GetName() + ":Run");
        return true;
    }

    std::vector<std::string>* Log;
    bool MakesRuns;
};

// Whether plans take runs of children is chosen per tree: a plan takes none inside a tree that
// refuses them, whether it is made at the tree, above it or below it, while a sibling tree's
// runs stay; a change of mind takes effect in plans already made.
TEST(StepPlan, ATreeThatRefusesRunsOfChildrenGetsNoneInAnyPlanWhileItsSiblingKeepsThem)
{
    std::vector<std::string> log;
    RunOwner root("Root", &log, false);
    RunOwner* owners[2] = {};
    for (const char* name : {"A", "B"}) {
        auto owner = std::make_unique<RunOwner>(name, &log, true);
        for (const char* leaf : {"1", "2"}) {
            auto child = std::make_unique<RunOwner>(std::string(name).append(leaf), &log, true);
            ASSERT_NE(owner->AddChild(std::move(child)), InvalidId);
        }
        owners[name[0] - 'A'] = owner.get();
        ASSERT_NE(root.AddChild(std::move(owner)), InvalidId);
    }
    root.Activity = true;
    ASSERT_TRUE(root.Step());
    RunOwner* const a = owners[0];
    RunOwner* const b = owners[1];

    using Log = std::vector<std::string>;
    const Log walkA{"A1:Step", "A2:Step", "A:Step"};
    const Log walkB{"B1:Step", "B2:Step", "B:Step"};
    const Log runA{"A:Run", "A:Step"};
    const Log runB{"B:Run", "B:Step"};
    auto join = [](std::initializer_list<Log> parts) {
        Log all;
        for (const Log& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    struct Case {
        bool RootRuns, ARuns, BRuns;
        NAContainer* Stepped;
        Log Expected;
    };
    const Case cases[] = {
        {true, true, true, &root, join({runA, runB, {"Root:Step"}})},
        {true, false, true, &root, join({walkA, runB, {"Root:Step"}})},
        {true, false, true, b, runB},
        {true, false, true, a, walkA},
        {false, true, true, &root, join({walkA, walkB, {"Root:Step"}})},
        {false, true, true, b, walkB},
        {false, true, true, a, walkA},
        {true, true, false, b, walkB},
        {true, true, true, &root, join({runA, runB, {"Root:Step"}})},
        {true, true, true, a, runA},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        root.SetChildRuns(c.RootRuns);
        a->SetChildRuns(c.ARuns);
        b->SetChildRuns(c.BRuns);
        for (int step = 0; step < 2; ++step) {
            log.clear();
            ASSERT_TRUE(c.Stepped->Step());
            EXPECT_EQ(log, c.Expected) << "case " << i << " step " << step;
        }
    }
}

}  // namespace
}  // namespace GLIMO::test
