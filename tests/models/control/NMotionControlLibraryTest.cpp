/*
 * Checks the motion-control networks: how they are registered, how they are wired and what happens
 * when a build fails. The networks come either from a loaded program, as registered samples and
 * copies of them, or straight from the static builders of NMotionControlLibrary, and are then
 * measured by counting children, neurons, components and links. The expected values are fixed
 * numbers, so a change to a builder's wiring shows up here as a different count. An object
 * obtained or built counts as out of the storage until it is released or registered as a class,
 * and several tests end by requiring that count to be zero.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "kernel/NANet.h"
#include "kernel/NClassNames.h"
#include "models/control/NControlNames.h"
#include "models/control/NPac.h"
#include "models/pulse/sources/NIntervalSeparator.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/parts/NPulseNeuron.h"
#include "models/pulse/sources/NReceptor.h"

namespace GLIMO::test {
namespace {

using namespace ControlNames;

// Links between different children of the net: the ones the builders make, not the neurons'
// own links inside them.
std::size_t LinksBetweenChildren(const NANet& net)
{
    LinksListT links;
    net.CollectAllLinks(links, &net);
    std::size_t count = 0;
    for (const auto& [item, connector] : links) {
        // Ids are paths from the net, so an equal first element means that both ends lie in the
        // same child: a link from [3, 1] to [3, 4] is skipped, one from [3, 1] to [5, 0] counts.
        // An empty id has no first element, so emptiness is tested before the indexing.
        if (!item.Id.empty() && !connector.Id.empty() && item.Id[0] != connector.Id[0])
            ++count;
    }
    return count;
}

// Counts the root together with its descendants: a container without children gives 1, and the 585
// expected of a motion element include the net itself.
std::size_t Components(const NAContainer& root)
{
    std::size_t count = 1;
    for (std::uint32_t i = 0; i < root.ChildCount(); ++i)
        count += Components(*root.ChildAt(i));
    return count;
}

// Looks at direct children only, adding 1 or 0 for each; a neuron nested deeper is not counted.
std::size_t Neurons(const NAContainer& net)
{
    std::size_t count = 0;
    for (std::uint32_t i = 0; i < net.ChildCount(); ++i)
        count += dynamic_cast<const NPulseNeuron*>(net.ChildAt(i)) != nullptr;
    return count;
}

// The result is null when the component found is not an item. The callers use it without a check,
// so a path passed here has to name an existing item.
const NAItem* Item(const NAContainer& net, std::string_view path)
{
    return dynamic_cast<const NAItem*>(net.ChildByPath(path));
}

TEST(NMotionControlLibrary, RegistersItsNetworksAfterTheOtherLibraries)
{
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    const NProgramLibraries& l = program.Libraries;
    const struct {
        const NLibrary* Library;
        std::u16string Name;
        Names Classes;
    } libraries[] = {
        {&l.Act, u"ActLibrary", {"NDCEngine", "NPac"}},
        {&l.Math, u"MathLibrary", {"NMExtrapolator", "NSum"}},
        {&l.Phys, u"PhysLibrary", {"NManipulator"}},
        {&l.MotionControl,
         u"MotionControlLibrary",
         {"NMotionElement", "NSimpleMotionElement", "NEngineControlSignumAfferent",
          "NEngineControlRangeAfferent", "NSimpleEngineControlSignumAfferent",
          "NSimpleEngineControlRangeAfferent"}},
    };
    for (const auto& library : libraries) {
        EXPECT_EQ(library.Library->GetName(), library.Name);
        EXPECT_EQ(library.Library->GetVersion(), u"1.0");
        EXPECT_EQ(library.Library->GetLoadedClassNames(), library.Classes);
        EXPECT_TRUE(library.Library->GetFailedClassNames().empty());
    }
    std::vector<std::u16string> order;
    for (const NLibrary* library : program.Environment.GetLibraries())
        order.push_back(library->GetName());
    // The whole list is compared, order included. MotionControlLibrary comes last because its
    // networks are built from classes that earlier libraries register; without the pulse-neuron
    // classes, for one, it can build none of them.
    EXPECT_EQ(order, (std::vector<std::u16string>{u"BCLLibrary", u"ActLibrary", u"CRLibrary",
                                                  u"MathLibrary", u"PhysLibrary", u"SensorLibrary",
                                                  u"PulseLibrary", u"PulseNeuronLibrary",
                                                  u"MotionControlLibrary"}));
    const NStorage& storage = program.Storage;
    const NAContainer* signum = storage.SampleOf(storage.ClassIdOf(EngineControlSignumClass));
    ASSERT_NE(signum, nullptr);
    EXPECT_EQ(signum->GetName(), "EngineControlSignumAfferent");
    // Building the samples takes parts from the storage, and none of them may still count as out
    // once loading is over.
    EXPECT_EQ(ObjectsOut(storage), 0u);
}

// Runs that need none of the networks load the rest alone.
TEST(NMotionControlLibrary, CanBeLeftOutOfTheProgramsLoad)
{
    // Declared first and so destroyed last: the environment is given a pointer to it.
    NStorage storage;
    NEnvironment environment;
    NProgramLibraries libraries;
    environment.AttachStorage(&storage);
    ASSERT_TRUE(LoadProgramLibraries(environment, libraries, false));
    // One fewer than the nine libraries of the full load. The two class ids below show which one
    // went: the motion element is unknown, the engine is still registered.
    EXPECT_EQ(environment.GetLibraries().size(), 8u);
    EXPECT_EQ(storage.ClassCount(), 56u);
    EXPECT_EQ(storage.ClassIdOf(MotionElementClass), InvalidId);
    EXPECT_NE(storage.ClassIdOf(DCEngineClass), InvalidId);
}

// The mode changes the links between the neurons, 26, 20 or 12 of them, but neither the 18 neurons
// nor the 585 components. Mode -1 gives the same 12 links as mode 2.
TEST(NMotionControlLibrary, MotionElementsHoldEighteenNeuronsAndTheirModesLinks)
{
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    NStorage& storage = program.Storage;
    const struct {
        std::int32_t Mode;
        std::size_t Links;
    } modes[] = {{0, 26}, {1, 20}, {2, 12}, {-1, 12}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.Mode);
        NANet* net = NMotionControlLibrary::BuildMotionElement(&storage, ClassNames::Net, m.Mode);
        ASSERT_NE(net, nullptr);
        EXPECT_EQ(net->ChildCount(), 18u);
        EXPECT_EQ(Neurons(*net), 18u);
        EXPECT_EQ(LinksBetweenChildren(*net), m.Links);
        EXPECT_EQ(Components(*net), 585u);
        // The builder hands over an object that counts as out of the storage, so each pass gives
        // its net back; the zero at the end of the test depends on it.
        storage.ReleaseObject(net);
    }
    // The simple circuit adds the interneurons it leaves unlinked: only their own membranes
    // read their zones.
    NANet* simple = NMotionControlLibrary::BuildMotionElement(&storage, ClassNames::Net, 1);
    ASSERT_NE(simple, nullptr);
    // A single reader means that nothing outside the neuron listens to it, whereas the three
    // readers of Afferent_Ib1 show a neuron that is linked onwards.
    EXPECT_EQ(Item(*simple, "PostAfferent12.LTZone")->ReaderCount(0), 1u);
    EXPECT_EQ(Item(*simple, "Afferent_Ib1.LTZone")->ReaderCount(0), 3u);
    storage.ReleaseObject(simple);
    EXPECT_EQ(ObjectsOut(storage), 0u);
}

// Works on a copy obtained from the storage, not on the sample, because the test steps it; the
// copy has to be released at the end.
TEST(NMotionControlLibrary, SignumNetworkClosesTheLoopThroughOneElement)
{
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    NStorage& storage = program.Storage;
    NAContainer* object = storage.ObtainObject(EngineControlSignumClass);
    auto* net = dynamic_cast<NANet*>(object);
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->ChildCount(), 19u);
    EXPECT_EQ(LinksBetweenChildren(*net), 19u);
    // The second pair of generators is present but read by nothing, while each generator of the
    // first pair has two readers.
    EXPECT_EQ(Item(*net, "Renshow2ActivatorGenerator")->ReaderCount(0), 0u);
    EXPECT_EQ(Item(*net, "Renshow2DeactivatorGenerator")->ReaderCount(0), 0u);
    EXPECT_EQ(Item(*net, "Renshow1ActivatorGenerator")->ReaderCount(0), 2u);
    EXPECT_EQ(Item(*net, "Renshow1DeactivatorGenerator")->ReaderCount(0), 2u);
    EXPECT_EQ(Item(*net, "Engine")->ReaderCount(DCEngineOutput::AngleRate), 2u);

    const auto* receptor =
        dynamic_cast<const NReceptor*>(net->ChildByPath("MotionElement0.Afferent_II2.Receptor"));
    ASSERT_NE(receptor, nullptr);
    EXPECT_EQ(receptor->MaxInputRange.Value(), 3.14f);
    EXPECT_EQ(receptor->ExpCoeff.Value(), 1.0f);
    const auto* pac = dynamic_cast<const NPac*>(net->ChildByName("Pac"));
    ASSERT_NE(pac, nullptr);
    EXPECT_EQ(pac->GetNumInputs(), 2u);
    EXPECT_EQ(pac->OutputSizeAt(0), 2u);
    // One row for each of the two inputs. The signs are opposite, so equal traces on both inputs
    // cancel in the output.
    EXPECT_EQ(pac->Gain.Value(), (NPac::MatrixT{{10.0f}, {-10.0f}}));

    // The copy runs.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(net->Step());
    EXPECT_EQ(FirstNonFiniteOutput(*net), "");
    storage.ReleaseObject(net);
}

// Both range classes must give the same figures, whichever kind of element they hold. The samples
// are only read, so there is nothing to release.
TEST(NMotionControlLibrary, RangeNetworkGivesEachElementOneIntervalOfEveryGroup)
{
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    NStorage& storage = program.Storage;
    for (std::string_view className : {EngineControlRangeClass, SimpleEngineControlRangeClass}) {
        SCOPED_TRACE(className);
        const NAContainer* net = storage.SampleOf(storage.ClassIdOf(className));
        ASSERT_NE(net, nullptr);
        EXPECT_EQ(net->ChildCount(), 82u);
        EXPECT_EQ(LinksBetweenChildren(*dynamic_cast<const NANet*>(net)), 141u);
        const auto* pac = dynamic_cast<const NPac*>(net->ChildByName("Pac"));
        ASSERT_NE(pac, nullptr);
        EXPECT_EQ(pac->GetNumInputs(), 20u);
        EXPECT_EQ(pac->OutputSizeAt(0), 20u);

        const auto* pos10 =
            dynamic_cast<const NIntervalSeparator*>(net->ChildByName("II_PosIntervalSeparator10"));
        const auto* neg1 =
            dynamic_cast<const NIntervalSeparator*>(net->ChildByName("II_NegIntervalSeparator1"));
        const auto* ib3 =
            dynamic_cast<const NIntervalSeparator*>(net->ChildByName("Ib_NegIntervalSeparator3"));
        ASSERT_TRUE(pos10 && neg1 && ib3);
        EXPECT_EQ(pos10->MaxRange.Value(), std::vector<float>{15.0f});
        EXPECT_EQ(neg1->MinRange.Value(), std::vector<float>{-6.282f});
        // The interval is 1.5 wide. Counting up from -15, the third one starts at -15 + 2 * 1.5 =
        // -12 and ends at -10.5, so number 1 is the most negative.
        EXPECT_EQ(ib3->MinRange.Value(), std::vector<float>{-12.0f});
        EXPECT_EQ(ib3->MaxRange.Value(), std::vector<float>{-10.5f});
        EXPECT_EQ(ib3->Mode.Value(), std::vector<std::int32_t>{2});
        EXPECT_EQ(ib3->Gain.Value(), std::vector<float>{-1.0f});
        // Interval k of every group feeds element k - 1.
        const auto* receptor = dynamic_cast<const NAConnector*>(
            net->ChildByPath("MotionElement2.Afferent_Ib2.Receptor"));
        ASSERT_NE(receptor, nullptr);
        EXPECT_TRUE(receptor->ReadsItem(ib3));
    }
}

// Goes through the ways a build can fail. A builder answers with null, and the parts it had
// already taken must be back in the storage, which ObjectsOut shows.
TEST(NMotionControlLibrary, FailedBuildsGiveTheirPartsBack)
{
    // Without the pulse-neuron classes no network can be built, and nothing stays out.
    NStorage storage;
    NEnvironment environment;
    NProgramLibraries libraries;
    environment.AttachStorage(&storage);
    environment.AddLibrary(&libraries.BCL);
    environment.AddLibrary(&libraries.Act);
    environment.AddLibrary(&libraries.Sensor);
    environment.AddLibrary(&libraries.Pulse);
    environment.AddLibrary(&libraries.MotionControl);
    // Classes that cannot be built do not fail the load: it still returns true, and the six
    // networks are listed as unbuilt instead.
    ASSERT_TRUE(environment.LoadLibraries());
    EXPECT_TRUE(libraries.MotionControl.GetLoadedClassNames().empty());
    EXPECT_EQ(libraries.MotionControl.GetUnbuiltClassNames().size(), 6u);
    EXPECT_EQ(storage.ClassIdOf(MotionElementClass), InvalidId);
    EXPECT_EQ(ObjectsOut(storage), 0u);

    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    NStorage& full = program.Storage;
    // An element class nobody registered, and a net class that is not a net.
    EXPECT_EQ(NMotionControlLibrary::BuildEngineControlSignumAfferent(&full, ClassNames::Net,
                                                                      "NNoSuchElement"),
              nullptr);
    EXPECT_EQ(NMotionControlLibrary::BuildEngineControlRangeAfferent(&full, ClassNames::Item,
                                                                     MotionElementClass),
              nullptr);
    EXPECT_EQ(ObjectsOut(full), 0u);

    // An element without one of its receptors fails like a take that fails.
    NANet* broken = NMotionControlLibrary::BuildMotionElement(&full, ClassNames::Net, 0);
    ASSERT_NE(broken, nullptr);
    NAContainer* afferent = broken->ChildByName("Afferent_Ib2");
    ASSERT_NE(afferent, nullptr);
    ASSERT_TRUE(afferent->RemoveChild(afferent->ChildByName("Receptor"), true));
    // Registering makes the net the sample of a new class, so it no longer counts as out and is
    // not released here.
    ASSERT_TRUE(full.RegisterClass("NBrokenElement", broken));
    EXPECT_EQ(NMotionControlLibrary::BuildEngineControlSignumAfferent(&full, ClassNames::Net,
                                                                      "NBrokenElement"),
              nullptr);
    EXPECT_EQ(ObjectsOut(full), 0u);

    // Without a storage nothing is built.
    EXPECT_EQ(NMotionControlLibrary::BuildMotionElement(nullptr, ClassNames::Net, 0), nullptr);
}

}  // namespace
}  // namespace GLIMO::test
