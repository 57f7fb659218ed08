#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "ProgramFixture.h"
#include "utilities/UClassRegistry.h"
#include "utilities/USerStorage.h"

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


// Assigns a float parameter through its property, as the parameter tree does, and tells
// whether it now holds the value.
bool TakesFloat(NAContainer& object, const std::string& name, float value)
{
    Utilities::UIProperty* property = object.FindParameter(name);
    if (!property)
        return false;
    Utilities::ser::USerStorage in;
    in << value;
    property->LoadBinary(in);
    Utilities::ser::USerStorage out;
    property->SaveBinary(out);
    float held = 0.0f;
    out >> held;
    return std::memcmp(&held, &value, sizeof held) == 0;
}

// Values with which the step cannot stay finite are refused, the old value kept; the values
// just inside each bound are taken and the object then steps with finite outputs. Every case
// starts from the sample's defaults ("TimeStep" 10000).
TEST(ProgramLibraries, SettersRefuseWhatTheStepCannotKeepFinite)
{
    constexpr float Inf = std::numeric_limits<float>::infinity();
    const float NaN = std::nanf("");
    struct Case {
        const char* Class;
        const char* Parameter;
        float Value;
        bool Taken;
    };
    const Case cases[] = {
        // Range-checked setters take no value that is not finite.
        {"NVesplin", "En", Inf, false},
        {"NVesplin", "Pdmax", Inf, false},
        {"NVesplin", "Emax", Inf, false},
        {"NVesplin", "MaxPotentialGradient", Inf, false},
        {"NVesplin", "Qsummax", Inf, false},
        {"NPChannel", "Resistance", Inf, false},
        {"NPChannel", "FBResistance", Inf, false},
        {"NPChannel", "Capacity", Inf, false},
        {"NPNeuronChannel", "Resistance", Inf, false},
        {"NPNeuronHebbChannel", "Resistance", Inf, false},
        {"NPSynapse", "Resistance", Inf, false},
        {"NPHebbSynapse", "Resistance", Inf, false},
        {"NPSynapse", "SecretionTC", Inf, false},
        // A transmitter level swings ever wider with a time constant below half a step.
        {"NPSynapse", "SecretionTC", 1e-5f, false},
        {"NPSynapse", "SecretionTC", 4.9e-5f, false},
        {"NPSynapse", "SecretionTC", 5e-5f, true},
        {"NPSynapse", "DissociationTC", 4.9e-5f, false},
        {"NPSynapse", "DissociationTC", 5e-5f, true},
        {"NPHebbSynapse", "DissociationTC", 4.9e-5f, false},
        {"NDCEngine", "Resistance", Inf, false},
        {"NDCEngine", "Tm", NaN, false},
        {"NManipulator", "Resistance", Inf, false},
        {"NPGenerator", "Frequency", Inf, false},
        {"NPGenerator", "FrequencyDeviation", Inf, false},
        {"NSinusGenerator", "Frequency", Inf, false},
        {"NSinusGenerator", "Frequency", 5.0f, true},
        // The wear-out threshold overflows beyond "Khp0" 4.44 (NaN at 2.1e9); it is held
        // within the 1e10 that a wear-out below 0.05 gives.
        {"NVesplin", "Khp0", 2.1e9f, false},
        {"NVesplin", "Khp0", 1.2f, false},
        {"NVesplin", "Khp0", 1.15f, true},
        {"NVesplin", "Khp0", -1e30f, true},
        // A decay rate m of the Hebbian traces holds only while 0 <= m <= 2 "TimeStep".
        {"NPHebbSynapse", "Min", 2.1e9f, false},
        {"NPHebbSynapse", "Min", 20001.0f, false},
        {"NPHebbSynapse", "Min", 20000.0f, true},
        {"NPHebbSynapse", "Min", 0.0f, true},
        {"NPHebbSynapse", "Min", -1.0f, false},
        {"NPHebbSynapse", "Mout", 3e4f, false},
        {"NPHebbSynapse", "Md", 3e4f, false},
        {"NPHebbSynapse", "ActiveMs", 3e4f, false},
        {"NPHebbSynapse", "ActiveMs", NaN, false},
        // The engine's current swings wider at every step unless
        // L > R / (2 TS) + 1 / (4 Tm TS^2): 5.0025e-5 with R 1 and Tm 0.1.
        {"NDCEngine", "Inductance", 1e-5f, false},
        {"NDCEngine", "Inductance", 5.0e-5f, false},
        {"NDCEngine", "Inductance", 5.01e-5f, true},
        {"NDCEngine", "Resistance", 1999.0f, true},
        {"NDCEngine", "Resistance", 2000.0f, false},
        {"NDCEngine", "Tm", 1e-9f, false},
        // The manipulator's (L 1, R 1) holds while R <= 2 L TS.
        {"NManipulator", "Inductance", 1e-5f, false},
        {"NManipulator", "Inductance", 4.9e-5f, false},
        {"NManipulator", "Inductance", 5.1e-5f, true},
        {"NManipulator", "Resistance", 20000.0f, true},
        {"NManipulator", "Resistance", 20001.0f, false},
    };
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Class << " " << c.Parameter << " " << c.Value);
        NAContainer* object = program.Storage.ObtainObject(c.Class);
        ASSERT_NE(object, nullptr);
        const auto before = ParameterTexts(*object);
        EXPECT_EQ(TakesFloat(*object, c.Parameter, c.Value), c.Taken);
        if (!c.Taken) {
            EXPECT_EQ(ParameterTexts(*object), before);
        } else {
            ASSERT_TRUE(object->Prepare());
            ASSERT_TRUE(object->Restart());
            for (int i = 0; i < 20000; ++i)
                object->Step();
            EXPECT_EQ(FirstNonFiniteOutput(*object), "");
        }
        program.Storage.ReleaseObject(object);
    }
}

// A "TimeStep" is refused where it would put an accepted rate-bound parameter outside its
// bound, so the pair the setters checked stays sound.
TEST(ProgramLibraries, TimeStepKeepsTheRateBoundsOfTheParameters)
{
    struct Case {
        const char* Class;
        std::int32_t TimeStep;
        bool Taken;
    };
    const Case cases[] = {
        {"NPSynapse", 500, true},     // "SecretionTC" 0.001 lasts half a step at 500
        {"NPSynapse", 499, false},
        {"NPHebbSynapse", 500, true},
        {"NPHebbSynapse", 499, false},
        {"NManipulator", 1, true},    // R 1 <= 2 L TS with L 1
        {"NDCEngine", 10000, true},
        {"NDCEngine", 5, false},      // L 0.1 against 1 / 10 + 1 / 10
        {"NPac", 20, true},           // "SecretionTC" 0.05 lasts one step at 20
        {"NPac", 19, false},
    };
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Class << " " << c.TimeStep);
        NAContainer* object = program.Storage.ObtainObject(c.Class);
        ASSERT_NE(object, nullptr);
        object->TimeStep = c.TimeStep;
        EXPECT_EQ(object->TimeStep.Value(), c.Taken ? c.TimeStep : 10000);
        // Defaults set the rate first, whatever the parameters held.
        ASSERT_TRUE(object->SetDefaults());
        EXPECT_EQ(object->TimeStep.Value(), 10000);
        program.Storage.ReleaseObject(object);
    }

    // The Hebbian rates bound the rate too, once the time constants allow a low one.
    NAContainer* hebb = program.Storage.ObtainObject("NPHebbSynapse");
    ASSERT_NE(hebb, nullptr);
    ASSERT_TRUE(TakesFloat(*hebb, "SecretionTC", 1.0f));
    ASSERT_TRUE(TakesFloat(*hebb, "DissociationTC", 1.0f));
    hebb->TimeStep = 4;  // "Min" 10 > 2 * 4
    EXPECT_EQ(hebb->TimeStep.Value(), 10000);
    hebb->TimeStep = 5;
    EXPECT_EQ(hebb->TimeStep.Value(), 5);
    program.Storage.ReleaseObject(hebb);
}

}  // namespace
}  // namespace GLIMO::test
