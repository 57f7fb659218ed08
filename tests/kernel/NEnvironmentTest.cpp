/*
 * Drives an environment through its life: attach a storage, add and load libraries, create a
 * model, step it, restart it and select components in it. Libraries put class samples into the
 * storage, models are made from those samples, and a replaced or refused model leaves no object
 * there. Model time is shared by the whole program, so the tests set it before they depend on it.
 * Its own test checks that long runs and changes of rate do not make it drift.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KernelTestComponents.h"
#include "kernel/NBCLLibrary.h"
#include "kernel/NClassNames.h"
#include "kernel/NEnvironment.h"
#include "kernel/NItem.h"
#include "kernel/NModel.h"
#include "kernel/NModelTime.h"
#include "kernel/NStorage.h"

namespace GLIMO::test {
namespace {

using Names = std::vector<std::string>;

// A library that can only load after the base classes: it assembles a sample from them.
class AssemblyLibrary : public NLibrary {
public:
    AssemblyLibrary() : NLibrary(u"AssemblyLibrary", u"1.0") {}

protected:
    // The sample is built from objects of classes already in the storage. Without the net class
    // the method registers nothing, which is why this library has to come after the base one.
    void MakeSamples(NStorage& storage) override
    {
        NAContainer* net = storage.ObtainObject(ClassNames::Net);
        if (!net)
            return;
        net->AddChild(storage.ObtainObject(ClassNames::Item));
        RegisterSample("NItemNet", net);
    }
};

class NEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The time is global and may hold what an earlier test left.
        SetModelTime(0.0f);
        ASSERT_TRUE(Environment.AttachStorage(&Storage));
        ASSERT_TRUE(Environment.AddLibrary(&Bcl));
        ASSERT_TRUE(Environment.LoadLibraries());
    }

    // Members are destroyed in reverse order, so the environment goes first, while the storage and
    // the library it was given still exist.
    NStorage Storage;
    NBCLLibrary Bcl;
    NEnvironment Environment;
};

TEST(NEnvironment, LoadsLibrariesInOrderOfAddition)
{
    NStorage storage;
    NBCLLibrary bcl;
    NBCLLibrary bclAgain;
    AssemblyLibrary assembly;
    NEnvironment environment;
    EXPECT_FALSE(environment.HasStorage());
    EXPECT_FALSE(environment.LoadLibraries());
    EXPECT_FALSE(environment.AttachStorage(nullptr));
    ASSERT_TRUE(environment.AttachStorage(&storage));
    // Attaching the storage already attached counts as success.
    EXPECT_TRUE(environment.AttachStorage(&storage));
    EXPECT_TRUE(environment.HasStorage());

    EXPECT_FALSE(environment.AddLibrary(nullptr));
    ASSERT_TRUE(environment.AddLibrary(&bcl));
    // This is a different object of a library already added, so it is not the address alone that
    // makes a duplicate.
    EXPECT_FALSE(environment.AddLibrary(&bclAgain));
    ASSERT_TRUE(environment.AddLibrary(&assembly));

    const Names once = {"NConnector", "NNet",      "NModel", "NNeuron",
                        "NSource",    "NReceiver", "NItem",  "NItemNet"};
    ASSERT_TRUE(environment.LoadLibraries());
    EXPECT_EQ(environment.GetLoadedClassNames(), once);
    EXPECT_TRUE(environment.GetFailedClassNames().empty());
    NAContainer* assembled = storage.ObtainObject("NItemNet");
    ASSERT_NE(assembled, nullptr);
    EXPECT_EQ(assembled->ChildCount(), 1u);

    // A reload empties the storage first, objects out included; the names are listed again.
    ASSERT_TRUE(environment.NewModel(ClassNames::Model));
    ASSERT_TRUE(environment.LoadLibraries());
    EXPECT_EQ(environment.GetModel(), nullptr);
    Names twice = once;
    // The list of names is not cleared by a reload; it grows from 8 entries to 16.
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(environment.GetLoadedClassNames(), twice);
    EXPECT_EQ(storage.ObjectCount(), 1u);  // the part of the assembled sample
    // The first load registered eight classes, so the first class of the second load gets 9: ids
    // are not handed out again after the storage is emptied.
    EXPECT_EQ(storage.ClassIdOf(ClassNames::Connector), 9);
}

TEST_F(NEnvironmentTest, NewModelTakesOnlyModelsAndLeavesNothingBehind)
{
    ASSERT_TRUE(Environment.NewModel(ClassNames::Model));
    NModel* first = Environment.GetModel();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Activity.Value());
    EXPECT_EQ(first->GetName(), "Model");
    EXPECT_EQ(Storage.ObjectCount(), 1u);

    // A second model replaces the first, which goes back to the storage.
    ASSERT_TRUE(Environment.NewModel(ClassNames::Model));
    EXPECT_NE(Environment.GetModel(), nullptr);
    EXPECT_EQ(Storage.ObjectCount(), 1u);

    // A net is no model: no model, and no object left in the storage.
    EXPECT_FALSE(Environment.NewModel(ClassNames::Net));
    EXPECT_EQ(Environment.GetModel(), nullptr);
    EXPECT_EQ(Storage.ObjectCount(), 0u);
    EXPECT_FALSE(Environment.NewModel("NNoSuchClass"));

    NEnvironment bare;
    EXPECT_FALSE(bare.NewModel(ClassNames::Model));
    // Releasing when there is no model succeeds.
    EXPECT_TRUE(bare.ReleaseModel());
}

TEST_F(NEnvironmentTest, StepsAdvanceModelTimeOnlyWhenTheModelSteps)
{
    // No model: nothing steps and the time stays.
    SetModelTime(3.0f);
    EXPECT_FALSE(Environment.Step());
    // Without a model even Restart leaves the time at 3 instead of setting it to 0.
    EXPECT_FALSE(Environment.Restart());
    EXPECT_EQ(ModelTime(), 3.0f);

    ASSERT_TRUE(Environment.NewModel(ClassNames::Model));
    NModel* model = Environment.GetModel();
    auto* item = AddNew<TestItem>(*model, "Item");
    ASSERT_NE(item, nullptr);
    item->Activity = true;
    // Model and item both run at 1000 steps a second, so each step of the environment steps the
    // item once and adds 0.001 s.
    model->TimeStep = 1000;
    item->TimeStep = 1000;

    // The first step prepares the environment, which restarts the time, then steps once.
    ASSERT_TRUE(Environment.Step());
    // The time stood at 3, so 0.001 shows that it was reset before this step was counted.
    EXPECT_EQ(ModelTime(), 0.001f);
    EXPECT_EQ(item->Steps, 1);
    // With the first step these make 1000 steps of 0.001 s, and the time must be exactly 1, with
    // no rounding left over.
    for (int i = 0; i < 999; ++i)
        ASSERT_TRUE(Environment.Step());
    EXPECT_EQ(ModelTime(), 1.0f);
    EXPECT_EQ(*ModelTimeAddress(), 1.0f);

    // A failed model step keeps the time, and says which component failed.
    EXPECT_EQ(Environment.StepFailure(), "");
    item->StepResult = false;
    EXPECT_FALSE(Environment.Step());
    EXPECT_EQ(ModelTime(), 1.0f);
    EXPECT_EQ(Environment.StepFailure(),
              "«" + item->PathName(nullptr) + "»: шаг компонента не выполнен");

    // Restart resets the time, even when the model's restart fails.
    item->RestartResult = false;
    // The call reports the item's failure, yet the time is already back at 0.
    EXPECT_FALSE(Environment.Restart());
    EXPECT_EQ(ModelTime(), 0.0f);
    item->RestartResult = true;
    item->StepResult = true;
    ASSERT_TRUE(Environment.Restart());
    ASSERT_TRUE(Environment.Step());
    EXPECT_EQ(ModelTime(), 0.001f);
    // A step that succeeds clears the failure text of the earlier one.
    EXPECT_EQ(Environment.StepFailure(), "");

    ASSERT_TRUE(Environment.SetDefaults());
    EXPECT_EQ(ModelTime(), 0.0f);
}

// A float sum of 1/10000 reads 99.3 s at a true 100 s and stops growing at 2048 s.
TEST(NModelTime, StaysExactOverLongRunsAndRateChanges)
{
    SetModelTime(0.0f);
    // 20,000,000 steps at 10,000 a second make 2000 s.
    for (int i = 0; i < 20'000'000; ++i)
        AdvanceModelTime(10000);
    EXPECT_NEAR(ModelTime(), 2000.0f, 0.001f);
    EXPECT_DOUBLE_EQ(ExactModelTime(), 2000.0);

    SetModelTime(0.0f);
    for (int i = 0; i < 1000; ++i)
        AdvanceModelTime(1000);
    // 1000 steps of 1/1000 s give 1 s and 1000 steps of 1/10000 s add 0.1 s, so the total must be
    // 1.1 across the change of rate.
    for (int i = 0; i < 1000; ++i)
        AdvanceModelTime(10000);
    // A rate of zero adds nothing to the time.
    AdvanceModelTime(0);
    EXPECT_DOUBLE_EQ(ExactModelTime(), 1.1);
    EXPECT_EQ(ModelTime(), 1.1f);

    ASSERT_TRUE(SetModelTime(5.0f));
    EXPECT_EQ(ModelTime(), 5.0f);
    // One step at 4 a second adds 0.25 s to the time set by hand, so counting goes on from that
    // value.
    AdvanceModelTime(4);
    EXPECT_EQ(ModelTime(), 5.25f);
    // Puts the shared time back to zero for whatever test runs next.
    SetModelTime(0.0f);
}

TEST_F(NEnvironmentTest, SelectsComponentsBelowTheModelAndKeepsOneDrawingPerNet)
{
    EXPECT_EQ(Environment.SelectComponent("LifeControl"), nullptr);
    ASSERT_TRUE(Environment.NewModel(ClassNames::Model));
    NAContainer* net = Storage.ObtainObject(ClassNames::Net);
    net->Name = "LifeControl";
    ASSERT_NE(Environment.GetModel()->AddChild(net), InvalidId);
    NAContainer* item = Storage.ObtainObject(ClassNames::Item);
    ASSERT_NE(net->AddChild(item), InvalidId);

    EXPECT_EQ(Environment.SelectComponent("LifeControl"), net);
    // The path is separated by dots and starts below the model, whose own name is not part of it.
    EXPECT_EQ(Environment.SelectComponent("LifeControl.Item"), item);
    EXPECT_EQ(Environment.GetCurrentComponent(), item);
    // A path that leads nowhere also drops the current selection; the item selected before does
    // not stay.
    EXPECT_EQ(Environment.SelectComponent("LifeControl.Nothing"), nullptr);
    EXPECT_EQ(Environment.GetCurrentComponent(), nullptr);

    // Drawings are only referred to, never used here.
    int first = 0;
    int second = 0;
    auto* drawingA = reinterpret_cast<NGraphics*>(&first);
    auto* drawingB = reinterpret_cast<NGraphics*>(&second);
    const Utilities::LongIdT path = net->PathIds();
    EXPECT_EQ(Environment.RegisterGraphics(path, nullptr), nullptr);
    EXPECT_EQ(Environment.RegisterGraphics(path, drawingA), drawingA);
    // The first drawing registered for a path stays, and the call returns it, so a caller must go
    // on with the returned drawing and not with the one it passed.
    EXPECT_EQ(Environment.RegisterGraphics(path, drawingB), drawingA);
    EXPECT_EQ(Environment.GraphicsOf(path), drawingA);
    EXPECT_EQ(Environment.GraphicsOf({}), nullptr);
}

}  // namespace
}  // namespace GLIMO::test
