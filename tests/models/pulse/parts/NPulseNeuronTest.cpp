/*
 * Assembles pulse neurons from registered samples and checks their wiring, counting, firing,
 * copying and recovery from bad input or a shutdown in mid-step. PulseStorage registers the part
 * classes and a finished membrane sample. Its Build then obtains the parts, adds them to a neuron
 * and links them by path, so names and amplitudes have to be set before the steps that look at
 * them. Tests reach nested parts through Part, feed chosen synapses from a FixedSignal, call Step
 * and read the counts from the neuron's outputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "tests/models/pulse/FixedSignal.h"
#include "tests/models/pulse/PulseParts.h"
#include "kernel/NStorage.h"
#include "models/pulse/parts/NAfferentNeuron.h"
#include "models/pulse/sources/NConstGenerator.h"
#include "models/pulse/parts/NPulseLTZone.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/sources/NReceptor.h"
#include "models/pulse/parts/NVesplin.h"

namespace GLIMO::test {
namespace {

// A pulse neuron that also takes an energy controller, as a life neuron does.
class ControlledNeuron : public NPulseNeuron {
public:
    using NPulseNeuron::NPulseNeuron;

    // Returns the derived type, so an object created through this override accepts a controller
    // just as its source does.
    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<ControlledNeuron>(name);
    }
    // The base rule is asked first and the controller is only an addition to it. A null component
    // fails the cast, so for null the base rule alone decides.
    bool AcceptsChild(const NAContainer* component) const override
    {
        return NPulseNeuron::AcceptsChild(component) ||
               dynamic_cast<const NVesplin*>(component) != nullptr;
    }
};

constexpr std::string_view MembraneName = "PNeuronHebbMembrane";

// The classes of a pulse neuron registered in a storage, and a membrane sample assembled from
// them as the libraries do: an excitatory channel of two plain synapses and a Hebbian one, and
// an inhibitory channel of one of each.
struct PulseStorage {
    NStorage Storage;

    // The order matters: the part classes are registered first because the membrane below is
    // obtained from this same storage by their class names.
    PulseStorage()
    {
        Sample<NPulseNeuron>("NPNeuron", "PNeuron");
        Sample<ControlledNeuron>("NControlledNeuron", "ControlledNeuron");
        Sample<NPulseLTZone>("NPLTZone", "PLTZone");
        Sample<NPulseMembrane>("NPMembrane", "PMembrane");
        Sample<NPulseChannel>("NPChannel", "PChannel");
        Sample<NPulseSynapse>("NPSynapse", "Synapse");
        Sample<NPulseHebbSynapse>("NPHebbSynapse", "HebbSynapse");
        Sample<NConstGenerator>("NCGenerator", "CGenerator");
        Sample<NVesplin>("NVesplin", "Vesplin");

        auto* membrane = Obtain<NPulseMembrane>("NPMembrane");
        membrane->Name = std::string(MembraneName);
        const std::pair<const char*, float> channels[] = {{"PosHebbChannel", 1.0f},
                                                          {"NegHebbChannel", -1.0f}};
        for (const auto& [name, type] : channels) {
            auto* channel = Obtain<NPulseChannel>("NPChannel");
            channel->Name = name;
            channel->Type = type;
            // The sign of the type picks the number of plain synapses: 1.0 gives two, -1.0 gives
            // one. Both are added under the sample name "Synapse", and the tests find the second
            // one as "Synapse2".
            for (int i = 0; i < (type > 0 ? 2 : 1); ++i)
                EXPECT_NE(channel->AddChild(Obtain<NPulseSynapse>("NPSynapse")), InvalidId);
            EXPECT_NE(channel->AddChild(Obtain<NPulseHebbSynapse>("NPHebbSynapse")), InvalidId);
            EXPECT_NE(membrane->AddChild(channel), InvalidId);
        }
        // Registered only after both channels are in, so the membranes that Build obtains under
        // this name arrive with their channels and synapses.
        EXPECT_TRUE(Storage.RegisterClass("NTestMembrane", membrane));
    }

    template <class T>
    void Sample(std::string_view className, const std::string& name)
    {
        EXPECT_TRUE(Storage.RegisterClass(className, MakePart<T>(name)));
    }
    template <class T>
    T* Obtain(std::string_view className)
    {
        // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in
        // a function that returns one. A null object is therefore reported with its class name,
        // and the caller still receives the null.
        T* object = Storage.ObtainAs<T>(className);
        EXPECT_NE(object, nullptr) << className;
        return object;
    }

    // Zone, the two resting generators and one membrane, linked as the builders link them.
    template <class Neuron = NPulseNeuron>
    Neuron* Build(std::string_view className = "NPNeuron")
    {
        auto* neuron = Obtain<Neuron>(className);
        auto* zone = Obtain<NPulseLTZone>("NPLTZone");
        EXPECT_NE(neuron->AddChild(zone), InvalidId);
        // The links below look the zone up as "LTZone", so the name has to be in place before the
        // first LinkByPath.
        zone->Name = std::string(PulseNames::LTZoneName);
        for (float amplitude : {1.0f, -1.0f}) {
            auto* generator = Obtain<NConstGenerator>("NCGenerator");
            // Set before AddChild, because the neuron sorts a generator into its positive or
            // negative place by the sign it has when it is added; a later change does not move it.
            generator->Amplitude = amplitude;
            generator->Name = amplitude > 0 ? "PNeuronPosCGenerator" : "PNeuronNegCGenerator";
            EXPECT_NE(neuron->AddChild(generator), InvalidId);
        }
        // The zone is already a child at this point, ready for the Hebbian synapses that come in
        // with the membrane to be linked to it.
        EXPECT_NE(neuron->AddChild(Obtain<NPulseMembrane>("NTestMembrane")), InvalidId);
        const std::string m(MembraneName);
        // The arguments are source, output, target and input, where input -1 lets the target take
        // the link on its next place. The order of the two channel links therefore matters: the
        // positive channel lands on zone input 0 and the negative one on input 1.
        EXPECT_TRUE(neuron->LinkByPath("LTZone", 0, m, -1));
        EXPECT_TRUE(neuron->LinkByPath(m + ".PosHebbChannel", 0, "LTZone", -1));
        EXPECT_TRUE(neuron->LinkByPath(m + ".NegHebbChannel", 0, "LTZone", -1));
        // The generators are crossed on purpose: the negative one feeds the excitatory channel and
        // the positive one the inhibitory channel.
        EXPECT_TRUE(neuron->LinkByPath("PNeuronNegCGenerator", 0, m + ".PosHebbChannel", -1));
        EXPECT_TRUE(neuron->LinkByPath("PNeuronPosCGenerator", 0, m + ".NegHebbChannel", -1));
        return neuron;
    }
};

template <class T>
T* Part(const NAContainer& owner, std::string_view path)
{
    // The result is null both for a path that leads nowhere and for a part of another type. Either
    // way the expectation fails and prints the path.
    auto* part = dynamic_cast<T*>(owner.ChildByPath(path));
    EXPECT_NE(part, nullptr) << path;
    return part;
}

// Gives the item that feeds an input, or null when nothing is linked there, which is how the tests
// recognise an empty input.
const NAItem* InputItem(const NAConnector& c, std::int32_t input)
{
    return c.InputAt(input).Item;
}

TEST(NPulseNeuron, IsItsOwnRootOwnerAndNamesItToEveryPart)
{
    PulseStorage s;
    NPulseNeuron* n = s.Build();
    EXPECT_EQ(n->GetRootOwner(), n);
    for (const char* path : {"LTZone", "PNeuronHebbMembrane.PosHebbChannel.Synapse2",
                             "PNeuronHebbMembrane.NegHebbChannel.HebbSynapse"})
        EXPECT_EQ(Part<NAContainer>(*n, path)->GetRootOwner(), n) << path;
    // One output for each published count: active outputs, active positive inputs and active
    // negative inputs, each a single value.
    EXPECT_EQ(n->GetNumOutputs(), 3u);
    EXPECT_EQ(n->OutputSize.Get(), (std::vector<std::uint32_t>{1, 1, 1}));
}

TEST(NPulseNeuron, AssembledNeuronIsWiredAsDescribed)
{
    PulseStorage s;
    NPulseNeuron* n = s.Build();
    auto* zone = Part<NPulseLTZone>(*n, "LTZone");
    auto* membrane = Part<NPulseMembrane>(*n, MembraneName);
    auto* pos = Part<NPulseChannel>(*membrane, "PosHebbChannel");
    auto* neg = Part<NPulseChannel>(*membrane, "NegHebbChannel");
    // The neuron's own pointers must name the same objects that a search among its children finds.
    EXPECT_EQ(n->GetLTZone(), zone);
    EXPECT_EQ(n->GetPositiveGenerator(), n->ChildByName("PNeuronPosCGenerator"));
    EXPECT_EQ(n->GetNegativeGenerator(), n->ChildByName("PNeuronNegCGenerator"));

    EXPECT_EQ(InputItem(*membrane, 0), zone);
    EXPECT_EQ(zone->GetNumInputs(), 2u);
    EXPECT_EQ(InputItem(*zone, 0), pos);
    EXPECT_EQ(InputItem(*zone, 1), neg);
    EXPECT_EQ(InputItem(*pos, 0), n->GetNegativeGenerator());
    EXPECT_EQ(InputItem(*neg, 0), n->GetPositiveGenerator());
    // The add hook linked each Hebbian synapse's postsynaptic input to the zone; no controller,
    // so no motivation.
    for (NPulseChannel* channel : {pos, neg}) {
        auto* hebb = Part<NPulseHebbSynapse>(*channel, "HebbSynapse");
        EXPECT_EQ(InputItem(*hebb, NPulseHebbSynapse::PostsynapticInput), zone);
        EXPECT_EQ(hebb->GetNumInputs(), 2u);
    }
    EXPECT_EQ(zone->ReaderCount(LTZoneOutput::Pulse), 3u);
}

TEST(NPulseNeuron, PublishesWhatItsPartsCountedInTheStep)
{
    PulseStorage s;
    NPulseNeuron* n = s.Build();
    // The same signal feeds the three plain synapses, two in the positive channel and one in the
    // negative, which gives the counts 2 and 1 below. The Hebbian synapses get no signal here and
    // add nothing.
    FixedSignal silent{"Silent"};
    for (const char* path : {"PNeuronHebbMembrane.PosHebbChannel.Synapse",
                             "PNeuronHebbMembrane.PosHebbChannel.Synapse2",
                             "PNeuronHebbMembrane.NegHebbChannel.Synapse"})
        ASSERT_TRUE(Feed(silent, *Part<NPulseSynapse>(*n, path), 0));
    // Repeating the step shows that counting starts afresh each time; counts that piled up would
    // read 3, 6, 9 instead of 3 every time.
    for (int step = 0; step < 5; ++step) {
        ASSERT_TRUE(n->Step());
        // The zone is read by the membrane and the two Hebbian synapses; linked synapses count
        // whatever their input carries.
        EXPECT_EQ(OutputValue(*n, PulseNeuronOutput::ActiveOutputs), 3.0f);
        EXPECT_EQ(OutputValue(*n, PulseNeuronOutput::ActivePosInputs), 2.0f);
        EXPECT_EQ(OutputValue(*n, PulseNeuronOutput::ActiveNegInputs), 1.0f);
        // The counters are back at zero once their values are on the outputs, ready for the parts
        // to count into during the next step.
        EXPECT_EQ(n->NumActiveOutputs.Value(), 0.0f);
        EXPECT_EQ(n->NumActivePosInputs.Value(), 0.0f);
        EXPECT_EQ(n->NumActiveNegInputs.Value(), 0.0f);
    }
    // A synapse that leaves its channel no longer counts.
    auto* channel = Part<NPulseChannel>(*n, "PNeuronHebbMembrane.PosHebbChannel");
    ASSERT_TRUE(channel->RemoveChild(channel->ChildByName("Synapse2"), true));
    ASSERT_TRUE(n->Step());
    EXPECT_EQ(OutputValue(*n, PulseNeuronOutput::ActivePosInputs), 1.0f);
}

TEST(NPulseNeuron, FiresOnExcitationAndStaysSilentWithout)
{
    struct Case {
        const char* Name;
        bool Excited;
    };
    for (const Case c : {Case{"silent", false}, Case{"excited", true}}) {
        // Each case gets a storage and neuron of its own, so no charge or transmitter carries over
        // from the silent run to the excited one.
        PulseStorage s;
        NPulseNeuron* n = s.Build();
        FixedSignal spikes{"Spikes"};
        auto* synapse = Part<NPulseSynapse>(*n, "PNeuronHebbMembrane.PosHebbChannel.Synapse");
        ASSERT_TRUE(Feed(spikes, *synapse, 0));
        const NPulseLTZone* zone = n->GetLTZone();
        int pulseSteps = 0;
        // At 0.1 ms a step this is 0.3 s of model time, or 60 input pulses in the excited case.
        for (int step = 0; step < 3000; ++step) {
            // 5 steps of input in every 50, a 200 Hz train of 0.5 ms pulses.
            spikes.Set(c.Excited && step % 50 < 5 ? 1.0f : 0.0f);
            ASSERT_TRUE(n->Step());
            if (OutputValue(*zone, LTZoneOutput::Pulse) > 0.0f)
                ++pulseSteps;
        }
        // The comparison works both ways: the excited neuron needs at least one pulse step, and
        // the silent one must have none at all.
        EXPECT_EQ(pulseSteps > 0, c.Excited) << c.Name;
    }
}

TEST(NPulseNeuron, TakesOneZoneAndOneGeneratorOfEachSign)
{
    auto n = MakePart<NPulseNeuron>("Neuron");
    // The amplitude is set before the generator is handed over, since the neuron judges its sign
    // on adding.
    auto generator = [](float amplitude) {
        auto g = MakePart<NConstGenerator>("CGenerator");
        g->Amplitude = amplitude;
        return g;
    };
    auto* zone = AddPart<NPulseLTZone>(*n, "LTZone");
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(AddPart<NPulseLTZone>(*n, "LTZone"), nullptr);
    auto* pos = AddPart(*n, generator(1.0f));
    // Refused for its sign, not its size: 2.0 is positive and that place is taken. The -0.5 below
    // fails in the same way against -1.0.
    EXPECT_EQ(AddPart(*n, generator(2.0f)), nullptr);
    auto* neg = AddPart(*n, generator(-1.0f));
    EXPECT_EQ(AddPart(*n, generator(-0.5f)), nullptr);
    // Zero has no sign, so this generator is accepted without taking either place. That makes four
    // children: the zone, the two signed generators and this one.
    auto* zero = AddPart(*n, generator(0.0f));
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(n->GetPositiveGenerator(), pos);
    EXPECT_EQ(n->GetNegativeGenerator(), neg);
    EXPECT_EQ(n->ChildCount(), 4u);

    // Nothing else is a part of a pulse neuron.
    EXPECT_EQ(AddPart<NPulseChannel>(*n, "Channel"), nullptr);
    EXPECT_EQ(AddPart<NPulseSynapse>(*n, "Synapse"), nullptr);
    EXPECT_EQ(AddPart<NVesplin>(*n, "Vesplin"), nullptr);

    // A later change of amplitude moves nothing; removal frees the place.
    pos->Amplitude = -3.0f;
    EXPECT_EQ(n->GetPositiveGenerator(), pos);
    // The generator now holds -3.0 yet still occupies the positive place, so removal has to clear
    // the place by the object itself and not by its current sign.
    ASSERT_TRUE(n->RemoveChild(pos, true));
    EXPECT_EQ(n->GetPositiveGenerator(), nullptr);
    ASSERT_TRUE(n->RemoveChild(zone, true));
    EXPECT_EQ(n->GetLTZone(), nullptr);
    auto* another = AddPart<NPulseLTZone>(*n, "LTZone");
    EXPECT_NE(another, nullptr);
    EXPECT_EQ(n->GetLTZone(), another);
}

TEST(NPulseNeuron, MembraneCopyIsLinkedLikeItsSource)
{
    PulseStorage s;
    NPulseNeuron* n = s.Build();
    auto* zone = Part<NPulseLTZone>(*n, "LTZone");
    const std::size_t objects = s.Storage.ObjectCount();
    NADItem* copy = n->AddMembraneCopy(n->ChildIdByName(MembraneName), true);
    ASSERT_NE(copy, nullptr);
    // The source keeps its name and the copy gets a number after it, here "PNeuronHebbMembrane2",
    // so paths to the two stay distinct.
    EXPECT_EQ(copy->GetName(), std::string(MembraneName) + "2");
    EXPECT_GT(s.Storage.ObjectCount(), objects);

    auto* pos = Part<NPulseChannel>(*copy, "PosHebbChannel");
    auto* neg = Part<NPulseChannel>(*copy, "NegHebbChannel");
    EXPECT_EQ(InputItem(*copy, 0), zone);
    // Two inputs from the source's channels and two from the copy's. The new ones follow the old,
    // so the source's links at 0 and 1 keep their places.
    EXPECT_EQ(zone->GetNumInputs(), 4u);
    EXPECT_EQ(InputItem(*zone, 2), pos);
    EXPECT_EQ(InputItem(*zone, 3), neg);
    EXPECT_EQ(InputItem(*pos, 0), n->GetNegativeGenerator());
    EXPECT_EQ(InputItem(*neg, 0), n->GetPositiveGenerator());
    EXPECT_EQ(InputItem(*Part<NPulseHebbSynapse>(*pos, "HebbSynapse"), 1), zone);

    // The copy's synapses count on the neuron like the source's.
    FixedSignal silent{"Silent"};
    ASSERT_TRUE(Feed(silent, *Part<NPulseSynapse>(*pos, "Synapse"), 0));
    ASSERT_TRUE(n->Step());
    // Only the copy's first synapse has been fed, so the 1 can come from nowhere but the copy.
    EXPECT_EQ(OutputValue(*n, PulseNeuronOutput::ActivePosInputs), 1.0f);
    // The zone is read by two membranes and four Hebbian synapses now.
    EXPECT_EQ(OutputValue(*n, PulseNeuronOutput::ActiveOutputs), 6.0f);

    // Without the zone link the copy's membrane input stays empty.
    NADItem* unlinked = n->AddMembraneCopy(n->ChildIdByName(MembraneName), false);
    ASSERT_NE(unlinked, nullptr);
    EXPECT_EQ(InputItem(*unlinked, 0), nullptr);
}

TEST(NPulseNeuron, MembraneCopyFailsWholeOrNotAtAll)
{
    // No storage.
    auto loose = MakePart<NPulseNeuron>("Neuron");
    AddPart<NPulseMembrane>(*loose, "Membrane");
    // The copy is made through the neuron's storage. A neuron built outside one gets null back and
    // keeps its single child.
    EXPECT_EQ(loose->AddMembraneCopy(loose->ChildIdByName("Membrane"), false), nullptr);
    EXPECT_EQ(loose->ChildCount(), 1u);

    PulseStorage s;
    NPulseNeuron* n = s.Build();
    const std::uint32_t children = n->ChildCount();
    // An id that names no child.
    EXPECT_EQ(n->AddMembraneCopy(999, true), nullptr);
    EXPECT_EQ(n->ChildCount(), children);

    // A missing generator fails a link: the copy goes back and is deleted, and the zone is
    // left with the inputs it had.
    ASSERT_TRUE(n->RemoveChild(n->GetNegativeGenerator(), true));
    // Counted after the generator is gone, so that its removal does not mix with what the failed
    // copy creates and deletes.
    const std::size_t objects = s.Storage.ObjectCount();
    EXPECT_EQ(n->AddMembraneCopy(n->ChildIdByName(MembraneName), true), nullptr);
    // The one child missing is the generator removed above; the failed copy adds none.
    EXPECT_EQ(n->ChildCount(), children - 1);
    EXPECT_EQ(s.Storage.ObjectCount(), objects);
    EXPECT_EQ(n->GetLTZone()->GetNumInputs(), 2u);
    // Still one membrane and two Hebbian synapses, so the readers that the copy had attached to
    // the zone are detached again.
    EXPECT_EQ(n->GetLTZone()->ReaderCount(LTZoneOutput::Pulse), 3u);
}

TEST(NPulseNeuron, CopiesFromTheStorageCountOnThemselves)
{
    PulseStorage s;
    NPulseNeuron* original = s.Build();
    auto* copy = dynamic_cast<NPulseNeuron*>(s.Storage.ObtainObject("NPNeuron", original));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetLTZone(), nullptr);
    // The links between parts come along with the copy, so its zone has both channels without any
    // LinkByPath call.
    EXPECT_EQ(copy->GetLTZone()->GetNumInputs(), 2u);
    auto* synapse = Part<NPulseSynapse>(*copy, "PNeuronHebbMembrane.NegHebbChannel.Synapse");
    EXPECT_EQ(synapse->GetRootOwner(), copy);
    FixedSignal silent{"Silent"};
    ASSERT_TRUE(Feed(silent, *synapse, 0));
    ASSERT_TRUE(copy->Step());
    // Both neurons step, but only the copy's synapse is fed. If the copied synapse still counted
    // on the old root, the 1 would show up on the original.
    ASSERT_TRUE(original->Step());
    EXPECT_EQ(OutputValue(*copy, PulseNeuronOutput::ActiveNegInputs), 1.0f);
    EXPECT_EQ(OutputValue(*original, PulseNeuronOutput::ActiveNegInputs), 0.0f);
    EXPECT_EQ(OutputValue(*copy, PulseNeuronOutput::ActiveOutputs), 3.0f);
}

TEST(NPulseNeuron, SurvivesItsControllerKillingItInTheMiddleOfItsStep)
{
    PulseStorage s;
    // The derived neuron is needed here because a plain pulse neuron refuses an NVesplin.
    auto* n = s.Build<ControlledNeuron>("NControlledNeuron");
    auto* controller = s.Obtain<NVesplin>("NVesplin");
    ASSERT_NE(n->AddChild(controller), InvalidId);
    ASSERT_TRUE(n->LinkByPath("LTZone", 0, "Vesplin", 0));
    FixedSignal income{"Income"};
    FixedSignal feeling{"Feeling"};
    ASSERT_TRUE(Feed(income, *controller, 1));
    ASSERT_TRUE(Feed(feeling, *controller, 2));
    FixedSignal spikes{"Spikes"};
    auto* synapse = Part<NPulseSynapse>(*n, "PNeuronHebbMembrane.PosHebbChannel.Synapse");
    ASSERT_TRUE(Feed(spikes, *synapse, 0));

    CountingNet net{"Net"};
    net.SetDefaults();
    ASSERT_NE(net.AddChild(n), InvalidId);
    // Added behind the neuron, so its step count tells whether the net carries on after the neuron
    // has been switched off within the same step.
    auto* after = AddPart<CountingItem>(net, "After");
    ASSERT_NE(after, nullptr);
    net.Activity = true;

    income.Set(1.0f);
    spikes.Set(1.0f);
    // These steps build up transmitter and counts, so that the zeros expected after the shutdown
    // prove a restart and not an untouched state.
    for (int step = 0; step < 20; ++step)
        ASSERT_TRUE(net.Step());
    EXPECT_GT(synapse->PreOutput.Value(), 0.0f);
    EXPECT_EQ(OutputValue(*n, PulseNeuronOutput::ActivePosInputs), 1.0f);

    // An income that drains everything at once: the controller switches its neuron off,
    // which restarts every part while the neuron is still stepping.
    income.Set(-1e6f);
    const int netSteps = net.Steps;
    const int afterSteps = after->Steps;
    ASSERT_TRUE(net.Step());
    EXPECT_FALSE(n->Activity.Value());
    EXPECT_EQ(net.Steps, netSteps + 1);
    EXPECT_EQ(after->Steps, afterSteps + 1);
    // The neuron's own hook ran last on the restarted state: nothing counted survives.
    for (std::int32_t i = 0; i < PulseNeuronOutput::Count; ++i)
        EXPECT_EQ(OutputValue(*n, i), 0.0f) << "output " << i;
    EXPECT_EQ(synapse->PreOutput.Value(), 0.0f);
    EXPECT_EQ(OutputValue(*synapse, 0), 0.0f);
    EXPECT_EQ(n->GetLTZone()->PrePotential.Value(), 0.0f);
    EXPECT_FLOAT_EQ(controller->Energy.Value(), 0.9f);

    // A dead neuron is skipped, and the rest of the net goes on.
    for (int step = 0; step < 5; ++step)
        ASSERT_TRUE(net.Step());
    // One step in the net step that switched the neuron off, and five in the loop above.
    EXPECT_EQ(after->Steps, afterSteps + 6);
    EXPECT_EQ(synapse->PreOutput.Value(), 0.0f);
}

TEST(NPulseNeuron, NonFiniteInputsNeverStopTheNeuron)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    PulseStorage s;
    NPulseNeuron* n = s.Build();
    FixedSignal bad{"Bad"};
    FixedSignal worse{"Worse"};
    auto* synapse = Part<NPulseSynapse>(*n, "PNeuronHebbMembrane.PosHebbChannel.Synapse");
    ASSERT_TRUE(Feed(bad, *synapse, 0));
    // Input -1 adds the signal beside the generator that already feeds this channel, so the bad
    // values reach it directly, without a synapse in between.
    ASSERT_TRUE(Feed(worse, *Part<NPulseChannel>(*n, "PNeuronHebbMembrane.NegHebbChannel"), -1));
    for (int step = 0; step < 1000; ++step) {
        // The two patterns have periods 2 and 3, so every six steps go through all four pairings
        // of infinity or NaN on one side with negative infinity or NaN on the other.
        bad.Set(step % 2 ? nan : inf);
        worse.Set(step % 3 ? -inf : nan);
        ASSERT_TRUE(n->Step()) << "step " << step;
    }
    EXPECT_EQ(OutputValue(*n, PulseNeuronOutput::ActivePosInputs), 1.0f);
    // A restart brings every part back to finite values.
    worse.DisconnectReader(Part<NPulseChannel>(*n, "PNeuronHebbMembrane.NegHebbChannel"));
    // Both bad sources are silenced before the restart; otherwise the next step would take the
    // same values in again.
    bad.Set(0.0f);
    ASSERT_TRUE(n->Restart());
    ASSERT_TRUE(n->Step());
    EXPECT_TRUE(std::isfinite(n->GetLTZone()->PrePotential.Value()));
}

TEST(NAfferentNeuron, AlsoTakesReceptors)
{
    auto plain = MakePart<NPulseNeuron>("Neuron");
    EXPECT_EQ(AddPart<NReceptor>(*plain, "Receptor"), nullptr);

    auto afferent = MakePart<NAfferentNeuron>("AfferentNeuron");
    EXPECT_NE(AddPart<NReceptor>(*afferent, "Receptor"), nullptr);
    // Unlike the zone, a receptor has no single place to fill, so a second one is accepted. With
    // the zone that makes the three children counted below.
    EXPECT_NE(AddPart<NReceptor>(*afferent, "Receptor"), nullptr);
    EXPECT_NE(AddPart<NPulseLTZone>(*afferent, "LTZone"), nullptr);
    EXPECT_EQ(AddPart<NPulseSynapse>(*afferent, "Synapse"), nullptr);
    EXPECT_EQ(afferent->ChildCount(), 3u);
    EXPECT_EQ(afferent->GetRootOwner(), afferent.get());
    // The new object is owned by a temporary that lives until the end of this statement, long
    // enough for the cast to check that the afferent type is kept.
    EXPECT_NE(dynamic_cast<NAfferentNeuron*>(afferent->CreateSame("Copy").get()), nullptr);
}

}  // namespace
}  // namespace GLIMO::test
