/*
 * Checks which values a parameter's domain admits, how it words a refusal, and what happens to the
 * parameter and its component afterwards. A written value meets the domain first and then the
 * setter; a refusal keeps the old value and stores a reason under the parameter's name, which the
 * next accepted write clears. The later tests follow the same rule through defaults, the kernel's
 * own parameters and the text tree. The last one checks how a step failure deep in a tree of
 * components is reported by path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "KernelTestComponents.h"
#include "kernel/NDomain.h"
#include "kernel/NSource.h"
#include "utilities/UClassRegistry.h"
#include "utilities/USerStorage.h"

namespace GLIMO::test {
namespace {

constexpr float Inf = std::numeric_limits<float>::infinity();
const float NaN = std::numeric_limits<float>::quiet_NaN();

// A component with one parameter of each form the tests need.
class Ranged : public TestContainer {
public:
    static constexpr std::string_view TypeName = "GLIMO::test::Ranged";
    using TestContainer::TestContainer;
    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<Ranged>(name);
    }
    // Sets readiness directly, so the structural test need not prepare the component.
    void MarkReady() { SetReady(true); }

    // Below "Rate": a rule between two parameters, which a domain cannot say.
    bool SetBelowRate(float value)
    {
        // The negated form refuses an equal value, and would refuse NaN too, since every
        // comparison with NaN is false.
        if (!(value < Rate.Value())) {
            ExplainRefusal("должно быть меньше «Rate»");
            return false;
        }
        return true;
    }

    // No default is declared here, so a test that relies on "Rate" writes it first.
    NProperty<float, Ranged> Rate{"Rate", this, NDomain::Positive(), "rate"};
    NProperty<float, Ranged> Free{"Free", this, NDomain::DefaultFor<float>(), "free"};
    NProperty<float, Ranged> BelowRate{"BelowRate", this, NDomain::Within(0.0, 10.0),
                                       &Ranged::SetBelowRate, "below rate"};
    NProperty<float, Ranged> Size{"Size", this, NDomain::Structural(), "size"};
    NProperty<std::int32_t, Ranged> Count{"Count", this, NDomain::Count(1, 5), "count"};
    NCProperty<std::vector<float>, Ranged> List{"List", this, NDomain::AtLeast(0.0), nullptr,
                                                "list"};
    NProperty<float, Ranged> Gain{"Gain", this, NDomain::Positive(), 2.5f, "gain"};
    // The default of a list is given as a function that builds it, not as a plain value like that
    // of "Gain".
    NCProperty<std::vector<float>, Ranged> Weights{
        "Weights", this, NDomain::Finite(), [] { return std::vector<float>{1.0f, -2.0f}; },
        nullptr, "weights"};
};

TEST(NDomain, AdmitsOnlyFiniteValuesWithinItsBounds)
{
    struct Case {
        NDomain Domain;
        double Value;
        bool Admitted;
    };
    // The pairs sit on the edges: "at least 0.5" admits 0.5 while "above 0.5" does not, and a
    // count from 1 to 5 refuses 2.5 for not being whole although it lies between the bounds.
    // Without any domain even NaN and infinity pass.
    const Case cases[] = {
        {NDomain::Any(), NaN, true},          {NDomain::Any(), Inf, true},
        {NDomain::Finite(), NaN, false},      {NDomain::Finite(), -Inf, false},
        {NDomain::Finite(), -3e38, true},     {NDomain::Positive(), 0.0, false},
        {NDomain::Positive(), 1e-40, true},   {NDomain::AtLeast(0.5), 0.5, true},
        {NDomain::AtLeast(0.5), 0.49, false}, {NDomain::Above(0.5), 0.5, false},
        {NDomain::AtMost(2.0), 2.0, true},    {NDomain::AtMost(2.0), Inf, false},
        {NDomain::Within(1, 2), 2.0, true},   {NDomain::Within(1, 2), 2.01, false},
        {NDomain::AboveUpTo(1, 2), 1.0, false}, {NDomain::Count(1, 5), 2.5, false},
        {NDomain::Count(1, 5), 5.0, true},    {NDomain::Structural(), NaN, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Domain.Admits(c.Value), c.Admitted) << c.Domain.Describe() << " " << c.Value;
    // The check goes down through nested lists to the numbers, so one NaN inside refuses the
    // whole. An empty inner list holds nothing to refuse.
    EXPECT_FALSE(NDomain::AtLeast(0).AdmitsValue(std::vector<std::vector<float>>{{1.0f}, {NaN}}));
    EXPECT_TRUE(NDomain::AtLeast(0).AdmitsValue(std::vector<std::vector<float>>{{1.0f}, {}}));
}

TEST(NDomain, SaysWhatItAsksInTheWindowsLanguage)
{
    EXPECT_EQ(NDomain::Positive().Describe(), "должно быть конечным и больше 0");
    EXPECT_EQ(NDomain::Finite().Describe(), "должно быть конечным");
    EXPECT_EQ(NDomain::AtLeast(0.5).Describe(), "должно быть конечным и не меньше 0.5");
    EXPECT_EQ(NDomain::AtMost(2).Describe(), "должно быть конечным и не больше 2");
    // Bounds are written in the short general form, so a million reads 1e+06.
    EXPECT_EQ(NDomain::Within(-1e6, 1e6).Describe(), "должно быть конечным, от -1e+06 до 1e+06");
    EXPECT_EQ(NDomain::AboveUpTo(1, 10).Describe(),
              "должно быть конечным, больше 1 и не больше 10");
    EXPECT_EQ(NDomain::Count(1, 5).Describe(), "должно быть целым от 1 до 5");
    EXPECT_EQ(NDomain::Any().Describe(), "");
}

// The classic locale fixes the point as decimal mark whatever the program's global locale is, so
// that the comma can only separate elements.
std::istringstream TextOf(const std::string& text)
{
    std::istringstream is(text);
    is.imbue(std::locale::classic());
    return is;
}

// Every way a value comes in through the property: assigned, or loaded from the binary form
// (a text of NaN or inf does not read as a number, below).
TEST(NDomain, EveryWayInRefusesAValueOutsideTheDomainAndSaysWhy)
{
    Ranged r("R");
    r.Rate = 2.0f;
    // Each pass tries the bad value twice: assigned over 2, then loaded over 3. The accepted 3 in
    // between clears the first reason, so the reason found after the load must come from the load
    // itself.
    for (const float bad : {0.0f, -1.0f, NaN, Inf, -Inf}) {
        r.Rate = bad;
        EXPECT_EQ(r.Rate.Value(), 2.0f) << bad;
        EXPECT_EQ(r.RefusalReason("Rate"), "должно быть конечным и больше 0") << bad;
        r.Rate = 3.0f;
        EXPECT_EQ(r.RefusalReason("Rate"), "") << "a taken write forgets the refusal";

        Utilities::ser::USerStorage queue;
        queue << bad;
        // Loading goes by id, so the parameter is looked up by its name first.
        for (const NVariable& v : r.GetParameters())
            if (v.Name == "Rate")
                r.LoadParameter(v.Id, queue);
        EXPECT_EQ(r.Rate.Value(), 3.0f) << bad;
        EXPECT_FALSE(r.RefusalReason("Rate").empty()) << bad;
        r.Rate = 2.0f;
    }
    // A parameter declared with the domain its type gives still takes only finite numbers.
    r.Free = 1.0f;
    r.Free = NaN;
    EXPECT_EQ(r.Free.Value(), 1.0f);
    EXPECT_EQ(r.RefusalReason("Free"), "должно быть конечным");
    // Writing the value held is taken too.
    r.Free = 1.0f;
    EXPECT_EQ(r.RefusalReason("Free"), "");

    // A setter's own rule keeps the reason it gave.
    r.BelowRate = 1.0f;
    // The loop above left "Rate" at 2, so 1 was taken, while 5 fits the domain of 0 to 10 but is
    // not below 2. Only the setter can refuse it.
    r.BelowRate = 5.0f;
    EXPECT_EQ(r.BelowRate.Value(), 1.0f);
    EXPECT_EQ(r.RefusalReason("BelowRate"), "должно быть меньше «Rate»");
    EXPECT_EQ(r.RefusalMessage("BelowRate"), "«R», «BelowRate»: должно быть меньше «Rate»");
    // 11 breaks both rules, and the reason is the domain's: the domain is asked before the setter.
    r.BelowRate = 11.0f;
    EXPECT_EQ(r.RefusalReason("BelowRate"), "должно быть конечным, от 0 до 10");

    r.Count = 3;
    r.Count = 9;
    EXPECT_EQ(r.Count.Value(), 3);
    EXPECT_EQ(r.RefusalReason("Count"), "должно быть целым от 1 до 5");

    // A list's domain holds for every element.
    r.List = std::vector<float>{1.0f, 2.0f};
    // One bad element refuses the whole list; the good 1 in front of it is not taken on its own.
    r.List = std::vector<float>{1.0f, -2.0f};
    EXPECT_EQ(r.List.Value(), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(r.RefusalReason("List"), "должно быть конечным и не меньше 0");
    // An unknown name gives an empty reason, the same answer as for a parameter with no refusal.
    EXPECT_EQ(r.RefusalReason("NoSuchParameter"), "");
}

TEST(NDomain, AStructuralParameterThatChangesUnreadiesItsComponent)
{
    Ranged r("R");
    r.Size = 1.0f;
    r.MarkReady();
    r.Size = 1.0f;
    EXPECT_TRUE(r.IsReady()) << "an equal value changes nothing";
    // A refused value changes nothing, so the component stays ready.
    r.Size = NaN;
    EXPECT_TRUE(r.IsReady());
    r.Size = 2.0f;
    EXPECT_FALSE(r.IsReady());
}

// A default given in the declaration is what SetDefaults gives, with no line of the class's
// own hook.
TEST(NDomain, SetDefaultsGivesTheDeclaredDefault)
{
    Ranged r("R");
    ASSERT_TRUE(r.SetDefaults());
    EXPECT_EQ(r.Gain.Value(), 2.5f);
    EXPECT_EQ(r.Weights.Value(), (std::vector<float>{1.0f, -2.0f}));
    // Both values are moved away from their defaults, so the second SetDefaults must overwrite
    // what was set and not merely fill in what is empty.
    r.Gain = 7.0f;
    r.Weights = std::vector<float>{3.0f};
    ASSERT_TRUE(r.SetDefaults());
    EXPECT_EQ(r.Gain.Value(), 2.5f);
    EXPECT_EQ(r.Weights.Value(), (std::vector<float>{1.0f, -2.0f}));
    EXPECT_TRUE(r.FindParameter("Gain")->TakeDefault());
    EXPECT_TRUE(r.FindParameter("Weights")->TakeDefault());
    // TakeDefault returns false for a parameter declared without a default, which tells it apart
    // from "Gain" and "Weights".
    EXPECT_FALSE(r.FindParameter("Free")->TakeDefault());
    EXPECT_FALSE(r.FindParameter("List")->TakeDefault());
}

// The kernel's whole-number parameters say their bounds when they refuse a value, and
// keep the one they had.
TEST(NDomain, TheKernelsCountsRefuseWhatLiesOutsideTheirBounds)
{
    NSource source("Source");
    ASSERT_TRUE(source.SetDefaults());
    EXPECT_EQ(source.TimeStep.Value(), DefaultTimeStep);
    source.ActionPeriod = -1;
    EXPECT_EQ(source.ActionPeriod.Value(), 0);
    EXPECT_EQ(source.RefusalReason("ActionPeriod"), "должно быть конечным и не меньше 0");
    source.TimeStep = 0;
    EXPECT_EQ(source.TimeStep.Value(), DefaultTimeStep);
    EXPECT_EQ(source.RefusalReason("TimeStep"), "должно быть конечным и не меньше 1");
    source.TimeStep = 500;
    ASSERT_TRUE(source.SetDefaults());
    EXPECT_EQ(source.TimeStep.Value(), DefaultTimeStep);

    // One above the maximum is the smallest count that must be refused; the parameter keeps its
    // default of 1.
    source.NumInputs = NAConnector::MaxInputs + 1;
    EXPECT_EQ(source.NumInputs.Get(), 1u);
    EXPECT_EQ(source.RefusalReason("NumInputs"), "должно быть целым от 0 до 65536");
    source.NumOutputs = NAItem::MaxOutputs + 1;
    EXPECT_EQ(source.NumOutputs.Get(), 1u);
    EXPECT_EQ(source.RefusalReason("NumOutputs"), "должно быть целым от 0 до 65536");
}

// The parameter tree: a text that does not read as the value (a list that is not a list, a
// NaN) is refused, leaves the parameter as it was and says so.
TEST(NDomain, ATextThatIsNotAValueLeavesTheParameterAndSaysWhy)
{
    Ranged r("R");
    r.List = std::vector<float>{1.0f, 2.0f};
    r.Rate = 2.0f;
    // "5", "x" and "1,2" lack the braces; "{nan}" and "{1,x}" have them but hold something that
    // does not read as a finite number.
    for (const std::string text : {"5", "x", "{nan}", "{1,x}", "1,2"}) {
        // A fresh export on each pass means that only the text of "List" differs from what the
        // component holds.
        Utilities::UClassRegistry tree;
        ASSERT_TRUE(r.ExportToRegistry(&tree));
        Utilities::UClassRegistry* node = tree.ChildAt(0);
        // The keys are bound by reference, so the edit lands in the tree that is imported below.
        for (auto& [section, keys] : node->GetOwnData())
            if (keys.contains("List"))
                keys["List"] = text;
        EXPECT_FALSE(r.ImportFromRegistry(node, nullptr, true)) << text;
        EXPECT_EQ(r.List.Value(), (std::vector<float>{1.0f, 2.0f})) << text;
        // The reason says what the text must be.
        EXPECT_EQ(r.RefusalReason("List"), "текст «" + text +
                                               "» не читается как значение; нужно числа в фигурных "
                                               "скобках через запятую, например {0.5,2}");
    }
    // Text that does read goes through the same parameter, replaces the list and clears the reason
    // left by the loop.
    auto is = TextOf("{3,4}");
    EXPECT_TRUE(r.FindParameter("List")->LoadWholeText(is));
    EXPECT_EQ(r.List.Value(), (std::vector<float>{3.0f, 4.0f}));
    EXPECT_EQ(r.RefusalReason("List"), "");
}

// A failed step names the component that failed, however deep, and why.
TEST(NDomain, AFailedStepNamesTheComponentThatFailed)
{
    auto root = std::make_unique<TestHolder>("Root");
    auto* inner = new TestHolder("Inner");
    // The parent takes ownership; the raw pointers stay usable only while the root lives.
    ASSERT_NE(root->AddChild(std::unique_ptr<NAContainer>(inner)), InvalidId);
    auto* leaf = new TestContainer("Leaf");
    ASSERT_NE(inner->AddChild(std::unique_ptr<NAContainer>(leaf)), InvalidId);
    root->Activity = true;
    inner->Activity = true;
    leaf->Activity = true;
    // The failure text is reached through static functions, not through one component, so it is
    // cleared before each step to keep an earlier message from passing for a new one.
    NAContainer::ClearStepFailure();
    ASSERT_TRUE(root->Step());
    EXPECT_EQ(NAContainer::LastStepFailure(), "");

    leaf->StepResult = false;
    NAContainer::ClearStepFailure();
    EXPECT_FALSE(root->Step());
    EXPECT_EQ(NAContainer::LastStepFailure(), "«Root.Inner.Leaf»: шаг компонента не выполнен");

    // At a rate of its own, and under an owner at a rate of its own.
    for (NAContainer* rated : {static_cast<NAContainer*>(leaf), static_cast<NAContainer*>(inner)}) {
        rated->TimeStep = 2 * DefaultTimeStep;
        NAContainer::ClearStepFailure();
        EXPECT_FALSE(root->Step());
        EXPECT_EQ(NAContainer::LastStepFailure(),
                  "«Root.Inner.Leaf»: шаг компонента не выполнен");
    }
    inner->TimeStep = DefaultTimeStep;
    leaf->TimeStep = DefaultTimeStep;

    leaf->StepResult = true;
    leaf->PrepareResult = false;
    // Losing its readiness makes the leaf prepare again on the next step. Its step would now
    // succeed, so the failure can come only from the preparation, and the message says so.
    leaf->ClearReady();
    NAContainer::ClearStepFailure();
    EXPECT_FALSE(root->Step());
    EXPECT_EQ(NAContainer::LastStepFailure(), "«Root.Inner.Leaf»: не удалось подготовить к шагу");
}

}  // namespace
}  // namespace GLIMO::test
