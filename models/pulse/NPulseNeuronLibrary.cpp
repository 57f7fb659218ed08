/*
 * Builds ready-wired neurons and their parts out of classes the storage supplies, and registers
 * each result as a sample under a class name of its own. Every builder follows the same path:
 * obtain a part, adopt it into its container, link it, and on a failed obtain release the
 * container and return null. MakeSamples runs from small parts to whole neurons, because later
 * builders obtain by class name what earlier steps registered. A null result is not an error
 * there: its class name goes into UnbuiltClassNames and loading continues. Plain and Hebbian
 * neurons share one routine and differ only in the MembraneKindT passed to it.
 */
#include "models/pulse/NPulseNeuronLibrary.h"

#include <array>

#include "kernel/NAssembly.h"
#include "kernel/NStorage.h"
#include "models/pulse/parts/NAfferentNeuron.h"
#include "models/pulse/sources/NConstGenerator.h"
#include "models/pulse/life/NLifeNames.h"
#include "models/pulse/parts/NPulseChannel.h"
#include "models/pulse/parts/NPulseHebbSynapse.h"
#include "models/pulse/parts/NPulseLTZone.h"
#include "models/pulse/life/NPulseLifeNeuron.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/parts/NPulseNeuron.h"
#include "models/pulse/sources/NReceptor.h"
#include "models/pulse/sources/NSignumSeparator.h"

namespace GLIMO {

namespace {

using namespace PulseNames;

using Assembly::Adopt;
using Assembly::Obtain;

// Output 0 of from to input `input` of to (the first free one when negative), both below
// net; the result is not needed, as in every assembly.
void LinkParts(NANet& net, const NAContainer* from, const NAContainer* to, std::int32_t input = -1)
{
    // A null end makes no link, so callers can pass the result of a failed adoption or child
    // lookup without checking it first.
    if (from && to)
        net.Link(LinkSideT{from->PathIdsFrom(&net), 0}, LinkSideT{to->PathIdsFrom(&net), input});
}

// Returns null when the storage cannot supply the generator; RegisterAssembly then records the
// class as unbuilt.
NAContainer* MakeConstGenerator(NStorage& storage, std::string_view name, float amplitude)
{
    auto* generator = Obtain<NConstGenerator>(storage, ConstGeneratorClass, name);
    if (generator)
        generator->Amplitude = amplitude;
    return generator;
}

// The channel is all or nothing: it holds exactly the requested number of obtained synapses or
// null is returned. A count of 0 or less gives an empty channel.
NAContainer* MakeChannel(NStorage& storage, std::string_view name, std::string_view synapseClass,
                         std::string_view synapseName, std::int32_t synapses)
{
    NAContainer* channel = Obtain(storage, ChannelClass, name);
    if (!channel)
        return nullptr;
    for (std::int32_t i = 0; i < synapses; ++i) {
        NAContainer* synapse = Obtain(storage, synapseClass, synapseName);
        if (!synapse) {
            // The synapses adopted in earlier passes belong to the channel by now, so releasing it
            // is enough to give them back.
            storage.ReleaseObject(channel);
            return nullptr;
        }
        Adopt(storage, *channel, synapse);
    }
    return channel;
}

// Both channels are obtained from the same class; only the name and the Type set here tell them
// apart. BuildNeuron later finds them by these names, so the names must match those in the
// MembraneKindT of the same membrane class.
NAContainer* MakeMembrane(NStorage& storage, std::string_view name, std::string_view channelClass,
                          std::string_view posName, std::string_view negName)
{
    NAContainer* membrane = Obtain(storage, MembraneClass, name);
    if (!membrane)
        return nullptr;
    // The positive channel comes first, so it is also adopted first. Type is 1 for it and -1 for
    // the negative one.
    const struct {
        std::string_view Name;
        float Type;
    } channels[] = {{posName, 1.0f}, {negName, -1.0f}};
    for (const auto& c : channels) {
        // The typed obtain is needed for access to Type, which a plain container does not offer.
        auto* channel = Obtain<NPulseChannel>(storage, channelClass, c.Name);
        if (!channel) {
            storage.ReleaseObject(membrane);
            return nullptr;
        }
        channel->Type = c.Type;
        Adopt(storage, *membrane, channel);
    }
    return membrane;
}

// A muscle that owns one receptor, which carries the name of the muscle's length input. Without
// the receptor the muscle is released too, so no half-built sample can be registered.
NAContainer* MakeSensorMuscle(NStorage& storage)
{
    NAContainer* muscle = Obtain(storage, MuscleClass);
    if (!muscle)
        return nullptr;
    NAContainer* receptor = Obtain(storage, ReceptorClass, MuscleLengthInputName);
    if (!receptor) {
        storage.ReleaseObject(muscle);
        return nullptr;
    }
    Adopt(storage, *muscle, receptor);
    muscle->Name = std::string("SMuscle");
    return muscle;
}

// Yields a separator with a single sign, 1 or -1 in the samples, or null when the class cannot be
// obtained.
NAContainer* MakeSignumSeparator(NStorage& storage, std::string_view name, float sign)
{
    auto* separator = Obtain<NSignumSeparator>(storage, SignumSeparatorClass, name);
    if (!separator)
        return nullptr;
    // The defaults come before Sign, so that they cannot overwrite the value given by the caller.
    separator->SetDefaults();
    separator->Sign = std::vector<float>{sign};
    return separator;
}

// The membranes and channel names of one kind of neuron.
struct MembraneKindT {
    // The class to obtain for each membrane; the two channel names below must be those its sample
    // was made with, or the lookups find nothing and the links are skipped.
    std::string_view MembraneClass;
    std::string_view PosChannel;
    std::string_view NegChannel;
    // Whether the synapses are to be collected and linked to the zone's output; plain membranes
    // skip that pass.
    bool Hebbian;
};

constexpr MembraneKindT PlainMembranes{NeuronMembraneClass, PosChannelName, NegChannelName, false};
constexpr MembraneKindT HebbMembranes{NeuronHebbMembraneClass, PosHebbChannelName,
                                      NegHebbChannelName, true};

// Appends the Hebbian synapses of the membrane's two channels, positive channel first.
void CollectHebbSynapses(const NAContainer& membrane, const MembraneKindT& kind,
                         std::vector<NAContainer*>& synapses)
{
    // A missing channel and children of other types are passed over, so the list holds only
    // synapses that have the input used for the learning link. The pointers stay owned by their
    // channels.
    for (std::string_view channelName : {kind.PosChannel, kind.NegChannel}) {
        const NAContainer* channel = membrane.ChildByName(channelName);
        if (!channel)
            continue;
        for (std::uint32_t i = 0; i < channel->ChildCount(); ++i) {
            if (auto* synapse = dynamic_cast<NPulseHebbSynapse*>(channel->ChildAt(i)))
                synapses.push_back(synapse);
        }
    }
}

// Parts are added in a fixed order: zone, generators, dendrites, somas, then the controller. The
// zone and generators must exist before the dendrites, whose links start or end at them. A part
// that cannot be obtained aborts the whole build, while one whose adoption yields null is merely
// left out along with its links.
NPulseNeuron* BuildNeuron(NStorage* storage, std::string_view className, std::int32_t dendrites,
                          std::int32_t somas, const MembraneKindT& kind)
{
    if (!storage)
        return nullptr;
    auto* neuron = Obtain<NPulseNeuron>(*storage, className);
    if (!neuron)
        return nullptr;
    // The neuron takes every part it holds back with it.
    auto fail = [storage, neuron]() -> NPulseNeuron* {
        storage->ReleaseObject(neuron);
        return nullptr;
    };

    NAContainer* zone = Obtain(*storage, LTZoneClass);
    if (!zone)
        return fail();
    // From here on only the pointer returned by Adopt is used; when it is null, each link that
    // names the zone is skipped.
    zone = Adopt(*storage, *neuron, zone);
    if (zone)
        zone->Name = std::string(LTZoneName);

    // Index 0 is the positive generator and index 1 the negative one, in step with
    // generatorClasses; the two names taken after the loop rely on that order.
    std::array<NAContainer*, 2> generators{};
    const std::array<std::string_view, 2> generatorClasses{PosConstGeneratorClass,
                                                           NegConstGeneratorClass};
    for (std::size_t i = 0; i < generators.size(); ++i) {
        NAContainer* generator = Obtain(*storage, generatorClasses[i]);
        if (!generator)
            return fail();
        generators[i] = Adopt(*storage, *neuron, generator);
    }
    NAContainer* positive = generators[0];
    NAContainer* negative = generators[1];

    std::vector<NAContainer*> hebbSynapses;
    // Each dendrite adds two links into the zone, one per channel. With 3 dendrites the zone gets
    // 6, taking free inputs in the order positive, negative for each membrane in turn.
    for (std::int32_t i = 0; i < dendrites; ++i) {
        NAContainer* membrane = Obtain(*storage, kind.MembraneClass);
        if (!membrane)
            return fail();
        membrane = Adopt(*storage, *neuron, membrane);
        if (!membrane)
            continue;
        const NAContainer* pos = membrane->ChildByName(kind.PosChannel);
        const NAContainer* neg = membrane->ChildByName(kind.NegChannel);
        // The zone's output goes back to the membrane, and both channels feed the zone, which
        // closes a loop through every dendrite.
        LinkParts(*neuron, zone, membrane);
        LinkParts(*neuron, pos, zone);
        LinkParts(*neuron, neg, zone);
        // The generators are crossed on purpose: the negative one feeds the positive channel and
        // the positive one feeds the negative channel.
        LinkParts(*neuron, negative, pos);
        LinkParts(*neuron, positive, neg);
        if (kind.Hebbian)
            CollectHebbSynapses(*membrane, kind, hebbSynapses);
    }
    // Counting starts at 1, so a somas value of 1 adds no soma membrane and 3 adds two. Somas get
    // no zone or generator links here, but their Hebbian synapses still join the list for the
    // learning link.
    for (std::int32_t i = 1; i < somas; ++i) {
        NAContainer* membrane = Obtain(*storage, kind.MembraneClass);
        if (!membrane)
            return fail();
        membrane = Adopt(*storage, *neuron, membrane);
        if (membrane && kind.Hebbian)
            CollectHebbSynapses(*membrane, kind, hebbSynapses);
    }
    // Adding the membranes has made these links already, through the neuron's add hook; they
    // are made once more so that the assembly does not depend on it.
    for (NAContainer* synapse : hebbSynapses)
        LinkParts(*neuron, zone, synapse, 1);

    // Added last: the add hook of the membranes finds no controller, so library-built life
    // neurons have no motivation links and their synapses learn with motivation 1.
    if (dynamic_cast<NPulseLifeNeuron*>(neuron)) {
        NAContainer* controller = Obtain(*storage, VesplinClass);
        if (!controller)
            return fail();
        controller = Adopt(*storage, *neuron, controller);
        // The input is given explicitly as 0 instead of taking the first free one, so the zone's
        // place on the controller does not depend on earlier links.
        LinkParts(*neuron, zone, controller, 0);
    }
    return neuron;
}

}  // namespace

NPulseNeuronLibrary::NPulseNeuronLibrary()
    : NLibrary(std::u16string(LibraryNames::PulseNeuron), u"1.0")
{
}

NPulseNeuronLibrary::~NPulseNeuronLibrary() = default;

NPulseNeuron* NPulseNeuronLibrary::BuildPulseNeuron(NStorage* storage, std::string_view className,
                                                    std::int32_t dendrites, std::int32_t somas)
{
    return BuildNeuron(storage, className, dendrites, somas, PlainMembranes);
}

NPulseNeuron* NPulseNeuronLibrary::BuildPulseHebbNeuron(NStorage* storage,
                                                        std::string_view className,
                                                        std::int32_t dendrites,
                                                        std::int32_t somas)
{
    return BuildNeuron(storage, className, dendrites, somas, HebbMembranes);
}

// Differs from BuildNeuron in three ways: the zone's threshold is set to 0, each membrane is
// paired with a receptor, and there are no soma membranes. The failure rule is the same: one part
// that cannot be obtained releases the whole neuron.
NAfferentNeuron* NPulseNeuronLibrary::BuildAfferentNeuron(NStorage* storage,
                                                          std::int32_t membranes)
{
    if (!storage)
        return nullptr;
    auto* neuron = Obtain<NAfferentNeuron>(*storage, AfferentNeuronClass);
    if (!neuron)
        return nullptr;
    auto fail = [storage, neuron]() -> NAfferentNeuron* {
        storage->ReleaseObject(neuron);
        return nullptr;
    };

    // Obtained by its own type, unlike in BuildNeuron, because Threshold has to be set.
    auto* zone = Obtain<NPulseLTZone>(*storage, LTZoneClass);
    if (!zone)
        return fail();
    zone = Adopt(*storage, *neuron, zone);
    if (zone) {
        zone->Name = std::string(LTZoneName);
        zone->Threshold = 0.0f;
    }

    NAContainer* positive = Obtain(*storage, PosConstGeneratorClass);
    if (!positive)
        return fail();
    // The positive generator is adopted but gets no link in this method, so its returned pointer
    // is not kept.
    Adopt(*storage, *neuron, positive);
    NAContainer* negative = Obtain(*storage, NegConstGeneratorClass);
    if (!negative)
        return fail();
    negative = Adopt(*storage, *neuron, negative);

    for (std::int32_t i = 0; i < membranes; ++i) {
        NAContainer* membrane = Obtain(*storage, NeuronMembraneClass);
        if (!membrane)
            return fail();
        membrane = Adopt(*storage, *neuron, membrane);
        // The receptor is obtained and adopted even when the membrane's adoption gave null; only
        // the linking is skipped in that case.
        auto* receptor = Obtain<NReceptor>(*storage, ReceptorClass);
        if (!receptor)
            return fail();
        receptor->ExpCoeff = 0.01f;
        receptor->Gain = 1.0f;
        receptor = Adopt(*storage, *neuron, receptor);
        if (!membrane)
            continue;
        auto* pos = dynamic_cast<NAConnector*>(membrane->ChildByName(PosChannelName));
        const NAContainer* neg = membrane->ChildByName(NegChannelName);
        // The input count is set before the links are made, so the negative generator's link below
        // finds the channel already sized for two inputs.
        if (pos)
            pos->NumInputs = 2u;
        LinkParts(*neuron, zone, membrane);
        LinkParts(*neuron, pos, zone);
        LinkParts(*neuron, neg, zone);
        LinkParts(*neuron, negative, pos);
        // The receptor, not the positive generator, feeds the inhibitory channel.
        LinkParts(*neuron, receptor, neg);
    }
    return neuron;
}

// Takes builder results directly, null included, so each class attempted by MakeSamples ends up
// either offered for registration or listed as unbuilt.
void NPulseNeuronLibrary::RegisterAssembly(std::string_view className, NAContainer* sample)
{
    if (sample)
        RegisterSample(className, sample);
    else
        UnbuiltClassNames.emplace_back(className);
}

// The order of the calls is a dependency order: channels before the membranes made of them,
// generators and membranes before the neurons. Moving a call ahead of what it obtains would leave
// its class unbuilt unless the storage already had that part.
void NPulseNeuronLibrary::MakeSamples(NStorage& storage)
{
    // Cleared first, so that a repeated load reports only its own failures.
    UnbuiltClassNames.clear();
    RegisterAssembly(NegConstGeneratorClass,
                     MakeConstGenerator(storage, "PNeuronNegCGenerator", -1.0f));
    RegisterAssembly(PosConstGeneratorClass,
                     MakeConstGenerator(storage, "PNeuronPosCGenerator", 1.0f));
    // Ten synapses per plain channel make 20 per two-channel membrane, and 60 in a neuron with 3
    // dendrites. The Hebbian channel below holds one, which makes 2 and 6.
    RegisterAssembly(NeuronChannelClass,
                     MakeChannel(storage, "PNeuronChannel", SynapseClass, "Synapse", 10));
    RegisterAssembly(NeuronMembraneClass, MakeMembrane(storage, NeuronMembraneName,
                                                       NeuronChannelClass, PosChannelName,
                                                       NegChannelName));
    RegisterAssembly(NeuronHebbChannelClass, MakeChannel(storage, "PNeuronHebbChannel",
                                                         HebbSynapseClass, HebbSynapseName, 1));
    RegisterAssembly(NeuronHebbMembraneClass,
                     MakeMembrane(storage, HebbMembraneName, NeuronHebbChannelClass,
                                  PosHebbChannelName, NegHebbChannelName));
    RegisterAssembly(SensorMuscleClass, MakeSensorMuscle(storage));
    RegisterAssembly(PosSignumSeparatorClass,
                     MakeSignumSeparator(storage, "PosSignumSeparator", 1.0f));
    RegisterAssembly(NegSignumSeparatorClass,
                     MakeSignumSeparator(storage, "NegSignumSeparator", -1.0f));

    // NeuronClass is the bare class to obtain, and ClassName is the name under which the finished
    // assembly is registered. Rows may share a structure and differ only in names, as the large
    // neuron and the motoneuron do.
    const struct {
        bool Hebbian;
        std::string_view NeuronClass;
        std::int32_t Dendrites;
        std::string_view SampleName;
        std::string_view ClassName;
    } neurons[] = {
        {false, PulseNeuronClass, 1, "SPNeuron", SimpleNeuronClass},
        {false, PulseNeuronClass, 3, "LPNeuron", LargeNeuronClass},
        {false, PulseNeuronClass, 3, "Motoneuron", MotoneuronClass},
        {false, PulseNeuronClass, 1, "RenshowCell", RenshowCellClass},
        {true, PulseNeuronClass, 1, "SPHebbNeuron", SimpleHebbNeuronClass},
        {true, PulseNeuronClass, 3, "LPHebbNeuron", LargeHebbNeuronClass},
        {false, LifeNames::LifeNeuronClass, 1, "SPLifeNeuron", SimpleLifeNeuronClass},
        {false, LifeNames::LifeNeuronClass, 3, "LPLifeNeuron", LargeLifeNeuronClass},
        {true, LifeNames::LifeNeuronClass, 1, "SPLifeHebbNeuron", SimpleLifeHebbNeuronClass},
        {true, LifeNames::LifeNeuronClass, 3, "LPLifeHebbNeuron", LargeLifeHebbNeuronClass},
    };
    // All rows pass 1 for somas, so these samples have dendrite membranes only. A failed row is
    // recorded under its ClassName and does not stop the rows after it.
    for (const auto& n : neurons) {
        NAContainer* neuron =
            n.Hebbian ? BuildPulseHebbNeuron(&storage, n.NeuronClass, n.Dendrites, 1)
                      : BuildPulseNeuron(&storage, n.NeuronClass, n.Dendrites, 1);
        if (neuron)
            neuron->Name = std::string(n.SampleName);
        RegisterAssembly(n.ClassName, neuron);
    }

    // Built after the plain membrane and the generators are registered, since it obtains all of
    // them; one membrane gives it exactly one receptor.
    NAContainer* afferent = BuildAfferentNeuron(&storage, 1);
    if (afferent)
        afferent->Name = std::string("AfferentNeuron");
    RegisterAssembly(AssembledAfferentNeuronClass, afferent);
}

}  // namespace GLIMO
