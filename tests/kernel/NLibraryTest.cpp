/*
 * Checks how a library registers sample objects with a storage, and that the registered classes
 * can be obtained, run and copied. LoadInto has the library make its samples and offer them to the
 * storage under class names; empty or taken names are refused, and the library keeps separate
 * lists of loaded and failed names. A scripted library provokes the refusals, and one test
 * examines NSource's own parameters without a storage.
 */
#include <gtest/gtest.h>

#include <locale>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/NBCLLibrary.h"
#include "kernel/NClassNames.h"
#include "kernel/NConnector.h"
#include "kernel/NItem.h"
#include "kernel/NModel.h"
#include "kernel/NNet.h"
#include "kernel/NNeuron.h"
#include "kernel/NReceiver.h"
#include "kernel/NSource.h"
#include "tests/ParameterTexts.h"
#include "kernel/NStorage.h"

namespace GLIMO::test {
namespace {

using Names = std::vector<std::string>;

TEST(NBCLLibrary, LoadsItsSevenSamplesInOrderAndASecondLoadRegistersNone)
{
    NBCLLibrary library;
    EXPECT_EQ(library.GetName(), u"BCLLibrary");
    EXPECT_EQ(library.GetVersion(), u"1.0");
    EXPECT_EQ(library.LoadInto(nullptr), 0);

    NStorage storage;
    const Names order = {"NConnector", "NNet", "NModel", "NNeuron", "NSource", "NReceiver", "NItem"};
    ASSERT_EQ(library.LoadInto(&storage), 7);
    EXPECT_EQ(library.GetLoadedClassNames(), order);
    EXPECT_TRUE(library.GetFailedClassNames().empty());

    // Each sample is of its class, carries its sample name and is switched off.
    const struct {
        std::string_view className;
        const char* sampleName;
        // A lambda without captures converts to this plain function pointer. The dynamic_cast
        // would also accept a subclass.
        bool (*isOfClass)(const NAContainer*);
    } samples[] = {
        {ClassNames::Connector, "Input", [](const NAContainer* c) { return dynamic_cast<const NConnector*>(c) != nullptr; }},
        {ClassNames::Net, "Net", [](const NAContainer* c) { return dynamic_cast<const NNet*>(c) != nullptr; }},
        {ClassNames::Model, "Model", [](const NAContainer* c) { return dynamic_cast<const NModel*>(c) != nullptr; }},
        {ClassNames::Neuron, "Neuron", [](const NAContainer* c) { return dynamic_cast<const NNeuron*>(c) != nullptr; }},
        {ClassNames::Source, "Source", [](const NAContainer* c) { return dynamic_cast<const NSource*>(c) != nullptr; }},
        {ClassNames::Receiver, "Receiver", [](const NAContainer* c) { return dynamic_cast<const NReceiver*>(c) != nullptr; }},
        {ClassNames::Item, "Item", [](const NAContainer* c) { return dynamic_cast<const NItem*>(c) != nullptr; }},
    };
    for (std::size_t i = 0; i < std::size(samples); ++i) {
        const std::int32_t id = storage.ClassIdOf(samples[i].className);
        // Class ids count from 1 in order of registration, so NConnector has 1 and NItem, at index
        // 6, has 7.
        EXPECT_EQ(id, static_cast<std::int32_t>(i + 1)) << samples[i].className;
        const NAContainer* sample = storage.SampleOf(id);
        ASSERT_NE(sample, nullptr) << samples[i].className;
        EXPECT_TRUE(samples[i].isOfClass(sample)) << samples[i].className;
        EXPECT_EQ(sample->GetName(), samples[i].sampleName);
        EXPECT_FALSE(sample->Activity.Value());
    }

    // The names are taken: every sample is refused and deleted, and the lists are refilled.
    EXPECT_EQ(library.LoadInto(&storage), 0);
    EXPECT_TRUE(library.GetLoadedClassNames().empty());
    EXPECT_EQ(library.GetFailedClassNames(), order);
    EXPECT_EQ(storage.ClassCount(), 7u);
}

// A library that registers what a test asks of it.
class ScriptedLibrary : public NLibrary {
public:
    ScriptedLibrary() : NLibrary(u"ScriptedLibrary", u"0.1") {}

    // Static, because the count has to outlive the objects whose destruction it counts; the test
    // resets it before loading.
    static inline int Destroyed = 0;
    class Counted : public NItem {
    public:
        using NItem::NItem;
        ~Counted() override { ++Destroyed; }
    };

protected:
    void MakeSamples(NStorage& storage) override
    {
        MakeSample<Counted>("", "Nameless");
        MakeSample<Counted>("NCounted", "Counted");
        MakeSample<Counted>("NCounted", "Again");
        // An assembly of parts from the storage, refused when its name is taken.
        for (const char* name : {"NPair", "NPair"}) {
            // The parts come from the storage, so NNet and NItem must be registered there before
            // this library loads.
            NAContainer* pair = storage.ObtainObject(ClassNames::Net);
            ASSERT_NE(pair, nullptr);
            pair->AddChild(storage.ObtainObject(ClassNames::Item));
            pair->AddChild(storage.ObtainObject(ClassNames::Item));
            // The pair is handed over here: accepted, it becomes the sample; refused, it returns
            // to the storage with its parts.
            RegisterSample(name, pair);
        }
    }
};

TEST(NLibrary, RefusedSamplesAreDeletedAndListedByName)
{
    NStorage storage;
    NBCLLibrary bcl;
    ASSERT_EQ(bcl.LoadInto(&storage), 7);

    ScriptedLibrary library;
    ScriptedLibrary::Destroyed = 0;
    // Five registrations are tried. The empty name fails, the first NCounted and the first NPair
    // are taken, and the second of each is refused, so two are loaded.
    EXPECT_EQ(library.LoadInto(&storage), 2);
    EXPECT_EQ(library.GetLoadedClassNames(), (Names{"NCounted", "NPair"}));
    // The nameless sample is deleted and recorded nowhere.
    EXPECT_EQ(library.GetFailedClassNames(), (Names{"NCounted", "NPair"}));
    // Nameless and Again are gone, while Counted lives on as the storage's sample.
    EXPECT_EQ(ScriptedLibrary::Destroyed, 2);

    // Only the parts of the registered assembly are still out; the refused one went back.
    EXPECT_EQ(storage.ObjectCount(), 2u);
    NAContainer* pair = storage.ObtainObject("NPair");
    ASSERT_NE(pair, nullptr);
    // The obtained pair has two children of its own: the sample's structure is copied along with
    // it.
    EXPECT_EQ(pair->ChildCount(), 2u);
}

TEST(NSource, ParametersFollowTheDataItemsAndTheCounterRestartsFromThePeriod)
{
    NSource source("Source");
    // Ids follow the order of registration, base classes first, so ten parameters come before
    // NSource's own two.
    EXPECT_EQ(source.FindParameter("ActionPeriod"), source.ParameterById(11));
    EXPECT_EQ(source.FindParameter("ActionCounter"), source.ParameterById(12));
    EXPECT_EQ(NAContainer::PropertySection(source.ActionPeriod), "NSource");

    ASSERT_TRUE(source.SetDefaults());
    EXPECT_EQ(source.ActionPeriod.Value(), 0);
    source.ActionPeriod = 5;
    ASSERT_TRUE(source.Restart());
    EXPECT_EQ(source.ActionCounter.Value(), 5);

    // A negative period is refused and the 5 stays, so the SetDefaults after it has a value other
    // than 0 to reset.
    source.ActionPeriod = -1;
    EXPECT_EQ(source.ActionPeriod.Value(), 5);
    ASSERT_TRUE(source.SetDefaults());
    EXPECT_EQ(source.ActionPeriod.Value(), 0);
}

// Every class of the library survives the life cycle and a thousand steps, and a copy through
// the storage carries every parameter.
TEST(NBCLLibrary, EverySampleRunsAndCopiesItsParameters)
{
    NStorage storage;
    NBCLLibrary library;
    ASSERT_EQ(library.LoadInto(&storage), 7);
    for (const std::string& className : library.GetLoadedClassNames()) {
        NAContainer* object = storage.ObtainObject(className);
        ASSERT_NE(object, nullptr) << className;
        ASSERT_TRUE(object->SetDefaults()) << className;
        ASSERT_TRUE(object->Prepare()) << className;
        ASSERT_TRUE(object->Restart()) << className;
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(object->Step()) << className;

        // Set on this object alone, so that the copy must take its values from the object and not
        // from the class's sample for the texts to agree.
        object->TimeStep = 4000;
        NAContainer* copy = storage.ObtainObject(storage.ClassIdOf(className), object);
        ASSERT_NE(copy, nullptr) << className;
        EXPECT_EQ(ParameterTexts(*copy), ParameterTexts(*object)) << className;
        // Both go back to the storage, or the count of 0 at the end would fail; the samples
        // themselves are not in that count.
        storage.ReleaseObject(copy);
        storage.ReleaseObject(object);
    }
    EXPECT_EQ(storage.ObjectCount(), 0u);
}

}  // namespace
}  // namespace GLIMO::test
