#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ProgramFixture.h"
#include "utilities/UClassRegistry.h"

namespace GLIMO::test {
namespace {

// Every class of every library of the program: a copy from the storage survives set defaults,
// prepare, restart and a thousand steps with finite outputs, and its parameters (edited, so
// that the copy differs from the sample) come back equal through the parameter tree, both into
// itself and into a fresh copy. It catches the class nobody wrote a test for.
TEST(ProgramLibraries, EveryRegisteredClassRunsAndRoundTripsItsParameters)
{
    // A life neuron without its zone and controller fails every step, by design, and so does a
    // perceptron that reads nothing.
    const std::set<std::string> failsAlone{"NPLifeNeuron", "NCRPerseptron"};

    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    NStorage& storage = program.Storage;
    const Names& classes = program.Environment.GetLoadedClassNames();
    ASSERT_EQ(classes.size(), 62u);
    for (const std::string& className : classes) {
        SCOPED_TRACE(className);
        NAContainer* object = storage.ObtainObject(className);
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->SetDefaults());
        ASSERT_TRUE(object->Prepare());
        ASSERT_TRUE(object->Restart());
        const bool stepsAlone = !failsAlone.contains(className);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(object->Step(), stepsAlone) << "step " << i;
        EXPECT_EQ(FirstNonFiniteOutput(*object), "");

        object->TimeStep = 4000;
        const auto before = TreeTexts(*object);
        Utilities::UClassRegistry tree;
        ASSERT_TRUE(object->ExportToRegistry(&tree));
        ASSERT_TRUE(object->ImportFromRegistry(tree.ChildAt(0), nullptr, true));
        EXPECT_EQ(TreeTexts(*object), before);

        NAContainer* fresh = storage.ObtainObject(className);
        ASSERT_NE(fresh, nullptr);
        ASSERT_TRUE(fresh->ImportFromRegistry(tree.ChildAt(0), nullptr, true));
        EXPECT_EQ(TreeTexts(*fresh), before);
        storage.ReleaseObject(fresh);
        storage.ReleaseObject(object);
    }
    EXPECT_EQ(ObjectsOut(storage), 0u);
}

}  // namespace
}  // namespace GLIMO::test
