/*
 * Loads the program's class libraries and checks what they register and how the objects they
 * assemble are put together. The expected name lists at the top are compared with the libraries'
 * own lists, order included. The assembly tests obtain an object from the storage by class name,
 * compare its children, links and settings with the expected ones, and release it again. A few
 * small helpers turn plain container pointers into connectors, so that a link can be checked by
 * input index. Several tests end by asking that no object is still out of the storage, which
 * catches a builder or a test that keeps one. The last two tests call the pulse-neuron library and
 * its builders directly, with some classes absent and with other membrane counts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ProgramFixture.h"
#include "kernel/NBCLLibrary.h"
#include "models/pulse/parts/NAfferentNeuron.h"
#include "models/pulse/sources/NConstGenerator.h"
#include "models/pulse/life/NLifeNames.h"
#include "models/pulse/muscles/NMuscle.h"
#include "models/pulse/parts/NPulseChannel.h"
#include "models/pulse/parts/NPulseHebbSynapse.h"
#include "models/pulse/parts/NPulseLTZone.h"
#include "models/pulse/life/NPulseLifeNeuron.h"
#include "models/pulse/parts/NPulseMembrane.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/parts/NPulseNeuron.h"
#include "models/pulse/parts/NPulseSynapse.h"
#include "models/pulse/sources/NReceptor.h"
#include "models/pulse/sources/NSignumSeparator.h"
#include "models/pulse/parts/NVesplin.h"

namespace GLIMO::test {
namespace {

// Compared whole with what the pulse library reports, so the order here is the order of
// registration: a class registered earlier or later fails the test just as a new or a lost one
// does.
const Names PulseClasses{"NPNeuron",        "NPLifeNeuron",   "NAfferentNeuron",
                         "NPLTZone",        "NPMembrane",     "NPChannel",
                         "NPSynapse",       "NPHebbSynapse",  "NPGenerator",
                         "NCGenerator",     "NSinusGenerator", "NEyeMuscle",
                         "NMuscle",         "NReceptor",      "NFrequencyReceiver",
                         "NVesplin",        "NLifeNet",       "NFileGenerator"};
const Names SensorClasses{"NSignumSeparator", "NIntervalSeparator"};
const Names ClassifierClasses{"NCRPerseptron", "NDirectCompare", "NCRDistance", "NCRFusion"};
// Serves two opposite checks: these are the loaded names when every needed class is there, and the
// unbuilt names, in the same order, when none is. A new assembly has to be entered at the place
// where the library tries to build it.
const Names Assemblies{"NPNeuronNegCGenerator", "NPNeuronPosCGenerator", "NPNeuronChannel",
                       "NPNeuronMembrane",      "NPNeuronHebbChannel",   "NPNeuronHebbMembrane",
                       "NSMuscle",              "NPosSignumSeparator",   "NNegSignumSeparator",
                       "NSPNeuron",             "NLPNeuron",             "NMotoneuron",
                       "NRenshowCell",          "NSPHebbNeuron",         "NLPHebbNeuron",
                       "NSPLifeNeuron",         "NLPLifeNeuron",         "NSPLifeHebbNeuron",
                       "NLPLifeHebbNeuron",     "NSAfferentNeuron"};

// Covers one complete load, a repeated load into the same environment, a load without a storage
// and a load into an environment that already holds a library of one of the names.
TEST(PulseLibraries, RegisterTheirClassesAndAssembliesInLoadingOrder)
{
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    const NProgramLibraries& l = program.Libraries;
    EXPECT_EQ(l.Sensor.GetName(), u"SensorLibrary");
    EXPECT_EQ(l.Pulse.GetName(), u"PulseLibrary");
    EXPECT_EQ(l.PulseNeuron.GetName(), u"PulseNeuronLibrary");
    // The libraries have different types, so each pointer is cast to the common base; a braced
    // list in a range-for needs one element type.
    for (const NLibrary* library : {static_cast<const NLibrary*>(&l.CR),
                                    static_cast<const NLibrary*>(&l.Sensor),
                                    static_cast<const NLibrary*>(&l.Pulse),
                                    static_cast<const NLibrary*>(&l.PulseNeuron)}) {
        EXPECT_EQ(library->GetVersion(), u"1.0");
        EXPECT_TRUE(library->GetFailedClassNames().empty());
    }
    EXPECT_EQ(l.Sensor.GetLoadedClassNames(), SensorClasses);
    EXPECT_EQ(l.Pulse.GetLoadedClassNames(), PulseClasses);
    EXPECT_EQ(l.PulseNeuron.GetLoadedClassNames(), Assemblies);
    EXPECT_TRUE(l.PulseNeuron.GetUnbuiltClassNames().empty());

    EXPECT_EQ(l.CR.GetName(), u"CRLibrary");
    EXPECT_EQ(l.CR.GetLoadedClassNames(), ClassifierClasses);
    // The motion-control models' libraries load between and after these.
    Names all;
    // The order in this list is the loading order, because the names are joined library by library
    // and then compared with the environment's list. A library moved in the program's loading has
    // to be moved here too.
    for (const NLibrary* library :
         {static_cast<const NLibrary*>(&l.BCL), static_cast<const NLibrary*>(&l.Act),
          static_cast<const NLibrary*>(&l.CR),
          static_cast<const NLibrary*>(&l.Math), static_cast<const NLibrary*>(&l.Phys),
          static_cast<const NLibrary*>(&l.Sensor), static_cast<const NLibrary*>(&l.Pulse),
          static_cast<const NLibrary*>(&l.PulseNeuron),
          static_cast<const NLibrary*>(&l.MotionControl)}) {
        const Names& names = library->GetLoadedClassNames();
        all.insert(all.end(), names.begin(), names.end());
    }
    EXPECT_EQ(program.Environment.GetLoadedClassNames(), all);
    // Ties the storage to the name lists: it holds as many classes as there are names loaded by
    // the nine libraries together.
    EXPECT_EQ(program.Storage.ClassCount(), all.size());
    // Building the assemblies leaves nothing behind in the storage.
    EXPECT_EQ(ObjectsOut(program.Storage), 0u);

    // Loading again replaces the classes; the libraries are not added a second time.
    EXPECT_TRUE(LoadProgramLibraries(program.Environment, program.Libraries));
    // Nine is the number of libraries in the list above; a second adding would have raised it.
    EXPECT_EQ(program.Environment.GetLibraries().size(), 9u);
    EXPECT_EQ(program.Storage.ClassCount(), all.size());

    // Without a storage nothing loads; with another library of one of the names the rest
    // still load, but the load is not complete.
    NProgramLibraries more;
    // No storage is attached to this environment, so the load has to report failure. The same set
    // of libraries is then used for the next load, which shows that the failed attempt does not
    // spoil it.
    NEnvironment bare;
    EXPECT_FALSE(LoadProgramLibraries(bare, more));
    NStorage storage;
    NEnvironment environment;
    // Occupies the name of one library of the set before the set is loaded. The count of nine
    // below is then this one plus the eight others, and the class count is still the full one
    // although the load returns false.
    NBCLLibrary foreign;
    environment.AttachStorage(&storage);
    environment.AddLibrary(&foreign);
    EXPECT_FALSE(LoadProgramLibraries(environment, more));
    EXPECT_EQ(environment.GetLibraries().size(), 9u);
    EXPECT_EQ(storage.ClassCount(), all.size());
}

// True when the given input of the connector is linked to exactly this item. A null pointer or a
// container that is no connector gives false. The item is tested for null because an unlinked
// input holds a null item too, and a part that was not found would otherwise count as linked. The
// index is passed on unchecked, so it has to be one the connector has.
bool Reads(const NAContainer* connector, const NAContainer* item, std::int32_t input)
{
    const auto* c = dynamic_cast<const NAConnector*>(connector);
    return c && item && c->InputAt(input).Item == item;
}

// Like Reads, but for a link at whichever input. False also comes back when either pointer is null
// or of another kind, so a negative check means something only where the parts are known to exist.
bool ReadsAnywhere(const NAContainer* connector, const NAContainer* item)
{
    const auto* c = dynamic_cast<const NAConnector*>(connector);
    const auto* i = dynamic_cast<const NAItem*>(item);
    return c && i && c->ReadsItem(i);
}

// A container that is no connector, or a null pointer, counts as having no inputs.
std::uint32_t NumInputs(const NAContainer* connector)
{
    const auto* c = dynamic_cast<const NAConnector*>(connector);
    return c ? c->GetNumInputs() : 0u;
}

// Counts the inputs that have an item, not the inputs that exist: a connector with two inputs and
// one link gives 1. Zero can therefore mean no links, no inputs or no connector.
std::uint32_t LinkedInputs(const NAContainer* connector)
{
    const auto* c = dynamic_cast<const NAConnector*>(connector);
    std::uint32_t linked = 0;
    // The pointer is tested in the loop condition, so a failed cast ends the loop before the first
    // access and the result stays 0.
    for (std::uint32_t i = 0; c && i < c->GetNumInputs(); ++i)
        linked += c->InputAt(static_cast<std::int32_t>(i)).Item ? 1 : 0;
    return linked;
}

// Gives the names that siblings of one kind carry: the first has no number and the second starts
// at 2. Numbered("Synapse", 3) is Synapse, Synapse2, Synapse3. The first name is put in before the
// loop, so a count below 1 still yields one name.
Names Numbered(std::string_view name, int count)
{
    Names names{std::string(name)};
    for (int i = 2; i <= count; ++i)
        names.push_back(std::string(name) + std::to_string(i));
    return names;
}

// Copies of every assembled neuron: their parts in order, the links of each dendrite and the
// synapses of each channel.
TEST(PulseLibraries, AssembledNeuronsHaveTheirPartsAndLinks)
{
    // One row for each neuron assembly. The membrane count decides how many children and zone
    // inputs are expected, the Hebbian flag chooses the membrane and channel names and the kind of
    // synapse, and the life flag adds the Vesplin at the end.
    const struct {
        const char* className;
        const char* sampleName;
        int membranes;
        bool hebbian;
        bool life;
    } cases[] = {
        {"NSPNeuron", "SPNeuron", 1, false, false},
        {"NLPNeuron", "LPNeuron", 3, false, false},
        {"NMotoneuron", "Motoneuron", 3, false, false},
        {"NRenshowCell", "RenshowCell", 1, false, false},
        {"NSPHebbNeuron", "SPHebbNeuron", 1, true, false},
        {"NLPHebbNeuron", "LPHebbNeuron", 3, true, false},
        {"NSPLifeNeuron", "SPLifeNeuron", 1, false, true},
        {"NLPLifeNeuron", "LPLifeNeuron", 3, false, true},
        {"NSPLifeHebbNeuron", "SPLifeHebbNeuron", 1, true, true},
        {"NLPLifeHebbNeuron", "LPLifeHebbNeuron", 3, true, true},
    };
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        auto* neuron = program.Storage.ObtainAs<NPulseNeuron>(c.className);
        ASSERT_NE(neuron, nullptr);
        EXPECT_EQ(neuron->GetName(), c.sampleName);
        // Compared with the flag rather than just expected true, so a plain neuron built on the
        // life class fails as well.
        EXPECT_EQ(dynamic_cast<NPulseLifeNeuron*>(neuron) != nullptr, c.life);

        const std::string_view membraneName =
            c.hebbian ? PulseNames::HebbMembraneName : PulseNames::NeuronMembraneName;
        // The order matters beyond this comparison: the zone and the two generators take places 0
        // to 2, so the membranes start at 3. With three membranes they sit at 3, 4 and 5, and a
        // Vesplin comes at 6.
        Names expected{"LTZone", "PNeuronPosCGenerator", "PNeuronNegCGenerator"};
        for (const std::string& name : Numbered(membraneName, c.membranes))
            expected.push_back(name);
        if (c.life)
            expected.push_back("Vesplin");
        EXPECT_EQ(ChildNames(*neuron), expected);

        NPulseLTZone* zone = neuron->GetLTZone();
        ASSERT_NE(zone, nullptr);
        // The getters have to lead to the very children found by name, not to other generators of
        // the same kind.
        EXPECT_EQ(neuron->GetPositiveGenerator(), neuron->ChildByName("PNeuronPosCGenerator"));
        EXPECT_EQ(neuron->GetNegativeGenerator(), neuron->ChildByName("PNeuronNegCGenerator"));
        // Two channels of each membrane feed the zone: one membrane gives 2 inputs, three give 6.
        EXPECT_EQ(NumInputs(zone), 2u * static_cast<std::uint32_t>(c.membranes));

        const std::string_view posName = c.hebbian ? PulseNames::PosHebbChannelName
                                                   : PulseNames::PosChannelName;
        const std::string_view negName = c.hebbian ? PulseNames::NegHebbChannelName
                                                   : PulseNames::NegChannelName;
        for (int m = 0; m < c.membranes; ++m) {
            // Skips the zone and the two generators, whose places were compared above.
            const NAContainer* membrane = neuron->ChildAt(3u + static_cast<std::uint32_t>(m));
            SCOPED_TRACE(membrane->GetName());
            const NAContainer* pos = membrane->ChildByName(posName);
            const NAContainer* neg = membrane->ChildByName(negName);
            ASSERT_NE(pos, nullptr);
            ASSERT_NE(neg, nullptr);
            // The link goes both ways: the membrane reads the zone, while the zone reads the
            // membrane's channels.
            EXPECT_TRUE(Reads(membrane, zone, 0));
            // Each membrane takes a pair of neighbouring zone inputs, positive first. For the
            // third membrane, m = 2, these are inputs 4 and 5, the last of the six.
            EXPECT_TRUE(Reads(zone, pos, 2 * m));
            EXPECT_TRUE(Reads(zone, neg, 2 * m + 1));
            // Each channel rests on the generator of the other sign.
            EXPECT_TRUE(Reads(pos, neuron->GetNegativeGenerator(), 0));
            EXPECT_TRUE(Reads(neg, neuron->GetPositiveGenerator(), 0));
            for (const NAContainer* channel : {pos, neg}) {
                if (!c.hebbian) {
                    // A plain channel carries ten synapses, Synapse to Synapse10, and the checks
                    // of the Hebbian synapse below do not apply to it.
                    EXPECT_EQ(ChildNames(*channel), Numbered("Synapse", 10));
                    continue;
                }
                EXPECT_EQ(ChildNames(*channel), Names{"HebbSynapse"});
                const NAContainer* synapse = channel->ChildAt(0);
                EXPECT_NE(dynamic_cast<const NPulseHebbSynapse*>(synapse), nullptr);
                // Input 1 of a Hebbian synapse is the one that takes the zone's output.
                EXPECT_TRUE(Reads(synapse, zone, 1));
                // Built before the controller: no motivation link.
                EXPECT_EQ(dynamic_cast<const NAConnector*>(synapse)->InputAt(2).Item, nullptr);
            }
        }
        if (c.life) {
            auto* life = dynamic_cast<NPulseLifeNeuron*>(neuron);
            ASSERT_NE(life->GetVesplin(), nullptr);
            EXPECT_EQ(life->GetVesplin(), neuron->ChildByName("Vesplin"));
            EXPECT_TRUE(Reads(life->GetVesplin(), zone, 0));
        }
        // The neuron goes back before the next row, so the count after the loop is 0 only if every
        // row returned what it obtained.
        program.Storage.ReleaseObject(neuron);
    }
    EXPECT_EQ(ObjectsOut(program.Storage), 0u);
}

// Looks closely at one synapse of the life Hebbian neuron, the one that the sensor path leads to,
// and at the settings of the neuron around it.
TEST(PulseLibraries, SensorSynapseOfTheLifeHebbNeuronReadsTheZoneOnly)
{
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    auto* neuron = program.Storage.ObtainAs<NPulseLifeNeuron>("NSPLifeHebbNeuron");
    ASSERT_NE(neuron, nullptr);
    auto* synapse = dynamic_cast<NPulseHebbSynapse*>(
        neuron->ChildByPath("PNeuronHebbMembrane.PosHebbChannel.HebbSynapse"));
    ASSERT_NE(synapse, nullptr);
    // Of the three inputs checked here only the middle one is linked after assembly; inputs 0 and
    // 2 are still free.
    EXPECT_EQ(synapse->InputAt(0).Item, nullptr);
    EXPECT_EQ(synapse->InputAt(1).Item, neuron->GetLTZone());
    EXPECT_EQ(synapse->InputAt(2).Item, nullptr);
    // The path constant and the path spelled out above have to reach the same object, so renaming
    // a membrane, channel or synapse without changing the constant shows up here.
    EXPECT_EQ(synapse, neuron->ChildByPath(PulseNames::SensorSynapsePath));
    const auto* negative = dynamic_cast<const NPulseChannel*>(
        neuron->ChildByPath("PNeuronHebbMembrane.NegHebbChannel"));
    ASSERT_NE(negative, nullptr);
    EXPECT_EQ(negative->Type.Value(), -1.0f);
    EXPECT_EQ(neuron->Coord.Value(), Math::MVector(0, 0, 0));
    program.Storage.ReleaseObject(neuron);
}

// The afferent neuron differs from the other assemblies in its negative channel: input 0 reads the
// receptor, where the others read the positive generator.
TEST(PulseLibraries, AssembledAfferentNeuronFeedsItsInhibitoryChannelFromAReceptor)
{
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    auto* neuron = program.Storage.ObtainAs<NAfferentNeuron>("NSAfferentNeuron");
    ASSERT_NE(neuron, nullptr);
    EXPECT_EQ(neuron->GetName(), "AfferentNeuron");
    // The parentheses around the list keep the preprocessor from splitting the macro's arguments
    // at the commas inside the braces.
    EXPECT_EQ(ChildNames(*neuron), (Names{"LTZone", "PNeuronPosCGenerator", "PNeuronNegCGenerator",
                                          "PNeuronMembrane", "Receptor"}));
    ASSERT_NE(neuron->GetLTZone(), nullptr);
    EXPECT_EQ(neuron->GetLTZone()->Threshold.Value(), 0.0f);
    auto* receptor = dynamic_cast<NReceptor*>(neuron->ChildByName("Receptor"));
    ASSERT_NE(receptor, nullptr);
    // 0.01 has no exact binary form, so this comparison allows a few last units of rounding; the
    // gain of 1 is exact and is compared as it is.
    EXPECT_FLOAT_EQ(receptor->ExpCoeff.Value(), 0.01f);
    EXPECT_EQ(receptor->Gain.Value(), 1.0f);

    const NAContainer* pos = neuron->ChildByPath("PNeuronMembrane.PosChannel");
    const NAContainer* neg = neuron->ChildByPath("PNeuronMembrane.NegChannel");
    EXPECT_TRUE(Reads(neg, receptor, 0));
    // Searches all inputs, because the receptor at input 0 alone would not rule out the generator
    // at another one.
    EXPECT_FALSE(ReadsAnywhere(neg, neuron->GetPositiveGenerator()));
    // The channel has two inputs, and input 0 is the one linked to the negative generator.
    EXPECT_EQ(NumInputs(pos), 2u);
    EXPECT_TRUE(Reads(pos, neuron->GetNegativeGenerator(), 0));
    EXPECT_TRUE(Reads(neuron->ChildByName("PNeuronMembrane"), neuron->GetLTZone(), 0));
    // The positive generator is there, but nothing reads it.
    EXPECT_EQ(neuron->GetPositiveGenerator()->ReaderCount(0), 0u);
    program.Storage.ReleaseObject(neuron);
}

// Obtains the smaller assemblies on their own, outside a neuron, and checks the values and
// children that set them apart from one another.
TEST(PulseLibraries, ConfiguredPartsCarryTheirSettings)
{
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    NStorage& storage = program.Storage;

    const struct {
        const char* className;
        const char* name;
        float amplitude;
    } generators[] = {{"NPNeuronNegCGenerator", "PNeuronNegCGenerator", -1.0f},
                      {"NPNeuronPosCGenerator", "PNeuronPosCGenerator", 1.0f}};
    for (const auto& g : generators) {
        auto* generator = storage.ObtainAs<NConstGenerator>(g.className);
        ASSERT_NE(generator, nullptr) << g.className;
        EXPECT_EQ(generator->GetName(), g.name);
        EXPECT_EQ(generator->Amplitude.Value(), g.amplitude);
        storage.ReleaseObject(generator);
    }

    // The positive channel is expected first and the negative one second in both kinds of
    // membrane; only the names and the synapses differ.
    const struct {
        const char* className;
        const char* name;
        const char* pos;
        const char* neg;
        Names synapses;
    } membranes[] = {
        {"NPNeuronMembrane", "PNeuronMembrane", "PosChannel", "NegChannel",
         Numbered("Synapse", 10)},
        {"NPNeuronHebbMembrane", "PNeuronHebbMembrane", "PosHebbChannel", "NegHebbChannel",
         Names{"HebbSynapse"}},
    };
    for (const auto& m : membranes) {
        SCOPED_TRACE(m.className);
        auto* membrane = storage.ObtainAs<NPulseMembrane>(m.className);
        ASSERT_NE(membrane, nullptr);
        EXPECT_EQ(membrane->GetName(), m.name);
        EXPECT_EQ(ChildNames(*membrane), (Names{m.pos, m.neg}));
        // Taking the children by place relies on the order compared just above: 0 is positive, 1
        // is negative.
        const auto* pos = dynamic_cast<const NPulseChannel*>(membrane->ChildAt(0));
        const auto* neg = dynamic_cast<const NPulseChannel*>(membrane->ChildAt(1));
        ASSERT_TRUE(pos && neg);
        EXPECT_EQ(pos->Type.Value(), 1.0f);
        EXPECT_EQ(neg->Type.Value(), -1.0f);
        EXPECT_EQ(ChildNames(*pos), m.synapses);
        EXPECT_EQ(ChildNames(*neg), m.synapses);
        storage.ReleaseObject(membrane);
    }
    // A channel obtained by itself has type 0. The values 1 and -1 belong to the channels inside a
    // membrane, as checked above.
    for (const char* className : {"NPNeuronChannel", "NPNeuronHebbChannel"}) {
        auto* channel = storage.ObtainAs<NPulseChannel>(className);
        ASSERT_NE(channel, nullptr) << className;
        EXPECT_EQ(channel->Type.Value(), 0.0f) << className;
        storage.ReleaseObject(channel);
    }

    auto* muscle = storage.ObtainAs<NMuscle>("NSMuscle");
    ASSERT_NE(muscle, nullptr);
    EXPECT_EQ(muscle->GetName(), "SMuscle");
    EXPECT_EQ(ChildNames(*muscle), Names{"LengthInput"});
    // The cast brings the receptor to the container type that ChildByName returns, so that the two
    // pointers can be compared as the same object.
    EXPECT_EQ(static_cast<const NAContainer*>(muscle->GetLengthReceptor()),
              muscle->ChildByName("LengthInput"));
    storage.ReleaseObject(muscle);

    const struct {
        const char* className;
        const char* name;
        float sign;
    } separators[] = {{"NPosSignumSeparator", "PosSignumSeparator", 1.0f},
                      {"NNegSignumSeparator", "NegSignumSeparator", -1.0f}};
    for (const auto& s : separators) {
        auto* separator = storage.ObtainAs<NSignumSeparator>(s.className);
        ASSERT_NE(separator, nullptr) << s.className;
        EXPECT_EQ(separator->GetName(), s.name);
        // Sign and gain are lists; one element each is expected, and an extra element fails the
        // comparison just as a wrong value does.
        EXPECT_EQ(separator->Sign.Value(), std::vector<float>{s.sign});
        EXPECT_EQ(separator->Gain.Value(), std::vector<float>{1.0f});
        storage.ReleaseObject(separator);
    }
    EXPECT_EQ(ObjectsOut(storage), 0u);
}

// The classes of a pulse neuron without the energy controller, the afferent neuron, the muscle
// and the separators: the pulse-neuron library builds what it can of them.
class PartialPulseLibrary : public NLibrary {
public:
    // Has a name of its own, since it stands in for the pulse library with only part of its
    // classes.
    PartialPulseLibrary() : NLibrary(u"PartialPulseLibrary", u"1.0") {}

protected:
    void MakeSamples(NStorage&) override
    {
        MakeSample<NPulseNeuron>("NPNeuron", "PNeuron");
        // The life neuron's class is here but NVesplin is not, so the assembly of a life neuron
        // can begin and then has to be given up. That is the half-built case the next test needs.
        MakeSample<NPulseLifeNeuron>("NPLifeNeuron", "PLifeNeuron");
        MakeSample<NPulseLTZone>("NPLTZone", "PLTZone");
        MakeSample<NPulseMembrane>("NPMembrane", "PMembrane");
        MakeSample<NPulseChannel>("NPChannel", "PChannel");
        MakeSample<NPulseSynapse>("NPSynapse", "PSynapse");
        MakeSample<NPulseHebbSynapse>("NPHebbSynapse", "PHebbSynapse");
        MakeSample<NConstGenerator>("NCGenerator", "CGenerator");
        // The receptor alone does not make an afferent neuron possible, because NAfferentNeuron is
        // not registered here.
        MakeSample<NReceptor>("NReceptor", "Receptor");
    }
};

// An assembly whose parts are missing is not registered, and whatever it had obtained goes
// back to the storage, also when the neuron was half built.
TEST(PulseNeuronLibrary, AssembliesLackingAClassAreLeftOutAndLeaveNothingBehind)
{
    const Names lifeNeurons{"NSPLifeNeuron", "NLPLifeNeuron", "NSPLifeHebbNeuron",
                            "NLPLifeHebbNeuron"};
    {
        // First case: only the basic library is in the storage, so not one assembly can be built
        // and LoadInto returns 0.
        NStorage storage;
        NBCLLibrary bcl;
        NPulseNeuronLibrary library;
        bcl.LoadInto(&storage);
        EXPECT_EQ(library.LoadInto(&storage), 0);
        EXPECT_EQ(library.GetUnbuiltClassNames(), Assemblies);
        // An assembly that lacks a class is listed as unbuilt and not as failed; the two lists are
        // kept apart.
        EXPECT_TRUE(library.GetFailedClassNames().empty());
        EXPECT_EQ(ObjectsOut(storage), 0u);
    }
    NStorage storage;
    PartialPulseLibrary partial;
    NPulseNeuronLibrary library;
    // Has to come before the pulse-neuron library, which builds its assemblies during its own load
    // from the classes already in the storage.
    partial.LoadInto(&storage);
    library.LoadInto(&storage);
    // Twelve of the twenty assemblies can be made from the partial set; the other eight are
    // expected in the unbuilt list below.
    EXPECT_EQ(library.GetLoadedClassNames(),
              (Names{"NPNeuronNegCGenerator", "NPNeuronPosCGenerator", "NPNeuronChannel",
                     "NPNeuronMembrane", "NPNeuronHebbChannel", "NPNeuronHebbMembrane",
                     "NSPNeuron", "NLPNeuron", "NMotoneuron", "NRenshowCell", "NSPHebbNeuron",
                     "NLPHebbNeuron"}));
    Names unbuilt{"NSMuscle", "NPosSignumSeparator", "NNegSignumSeparator"};
    // The life neurons go between the separators and the afferent neuron, because the unbuilt list
    // keeps the order of Assemblies.
    unbuilt.insert(unbuilt.end(), lifeNeurons.begin(), lifeNeurons.end());
    unbuilt.push_back("NSAfferentNeuron");
    EXPECT_EQ(library.GetUnbuiltClassNames(), unbuilt);
    EXPECT_EQ(ObjectsOut(storage), 0u);

    // The builders themselves.
    EXPECT_EQ(NPulseNeuronLibrary::BuildPulseNeuron(nullptr, "NPNeuron", 1, 1), nullptr);
    // A class name that the storage does not know gives null, as a null storage does.
    EXPECT_EQ(NPulseNeuronLibrary::BuildPulseNeuron(&storage, "NNoSuchNeuron", 1, 1), nullptr);
    // The class is registered, but the Vesplin cannot be obtained, so the builder returns null;
    // the count at the end shows that the parts it had taken were returned.
    EXPECT_EQ(NPulseNeuronLibrary::BuildPulseHebbNeuron(&storage, "NPLifeNeuron", 1, 1), nullptr);
    EXPECT_EQ(NPulseNeuronLibrary::BuildAfferentNeuron(nullptr, 1), nullptr);
    EXPECT_EQ(NPulseNeuronLibrary::BuildAfferentNeuron(&storage, 1), nullptr);
    EXPECT_EQ(ObjectsOut(storage), 0u);
}

// Soma membranes are added unlinked, but the Hebbian synapses in them learn from the zone too.
TEST(PulseNeuronLibrary, SomaMembranesAreUnlinkedButTheirHebbianSynapsesReadTheZone)
{
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    NPulseNeuron* neuron =
        NPulseNeuronLibrary::BuildPulseHebbNeuron(&program.Storage, "NPNeuron", 2, 3);
    ASSERT_NE(neuron, nullptr);
    // The builder hands over a neuron without an owner, so the caller has to release it, as is
    // done below.
    EXPECT_EQ(neuron->GetOwner(), nullptr);
    EXPECT_EQ(ChildNames(*neuron),
              (Names{"LTZone", "PNeuronPosCGenerator", "PNeuronNegCGenerator",
                     "PNeuronHebbMembrane", "PNeuronHebbMembrane2", "PNeuronHebbMembrane3",
                     "PNeuronHebbMembrane4"}));
    const NPulseLTZone* zone = neuron->GetLTZone();
    // Four membranes would give eight inputs if all were linked. Four inputs mean that two
    // membranes feed the zone; the other two, the last in order, are the soma membranes checked
    // next.
    EXPECT_EQ(NumInputs(zone), 4u);
    for (const char* soma : {"PNeuronHebbMembrane3", "PNeuronHebbMembrane4"}) {
        SCOPED_TRACE(soma);
        const NAContainer* membrane = neuron->ChildByName(soma);
        // In the assembled neurons input 0 of a dendrite membrane reads the zone; a soma membrane
        // has no link at all.
        EXPECT_EQ(LinkedInputs(membrane), 0u);
        for (const char* channel : {"PosHebbChannel", "NegHebbChannel"}) {
            const NAContainer* c = membrane->ChildByName(channel);
            EXPECT_EQ(LinkedInputs(c), 0u);
            // The link is absent from both ends: the channel reads nothing, and the zone does not
            // read the channel.
            EXPECT_FALSE(ReadsAnywhere(zone, c));
            EXPECT_TRUE(Reads(c->ChildAt(0), zone, 1));
        }
    }
    program.Storage.ReleaseObject(neuron);

    // With both counts 0 the builder still succeeds and gives a neuron with just the zone and the
    // two generators.
    neuron = NPulseNeuronLibrary::BuildPulseNeuron(&program.Storage, "NPNeuron", 0, 0);
    ASSERT_NE(neuron, nullptr);
    EXPECT_EQ(ChildNames(*neuron),
              (Names{"LTZone", "PNeuronPosCGenerator", "PNeuronNegCGenerator"}));
    program.Storage.ReleaseObject(neuron);
    EXPECT_EQ(ObjectsOut(program.Storage), 0u);
}

}  // namespace
}  // namespace GLIMO::test
