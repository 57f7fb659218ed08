#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/NModelTime.h"
#include "kernel/NStorage.h"
#include "models/pulse/sources/NConstGenerator.h"
#include "models/pulse/life/NLifeNames.h"
#include "models/pulse/life/NLifeNet.h"
#include "models/pulse/parts/NPulseChannel.h"
#include "models/pulse/sources/NPulseGenerator.h"
#include "models/pulse/parts/NPulseHebbSynapse.h"
#include "models/pulse/parts/NPulseLTZone.h"
#include "models/pulse/life/NPulseLifeNeuron.h"
#include "models/pulse/parts/NPulseMembrane.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/parts/NPulseSynapse.h"
#include "models/pulse/parts/NVesplin.h"

namespace GLIMO::test {

// The classes of the life models registered in a storage, with a Hebbian membrane and a small
// Hebbian life neuron assembled from them as the pulse-neuron library assembles its
// "NSPLifeHebbNeuron": zone, the two resting generators, one Hebbian membrane (an excitatory
// and an inhibitory channel of one Hebbian synapse each), and the controller added last.
struct LifeStorage {
    static constexpr std::string_view NeuronClass = "NSPLifeHebbNeuron";
    static constexpr std::string_view MembraneClass = "NPNeuronHebbMembrane";

    NStorage Storage;

    LifeStorage()
    {
        Sample<NPulseLifeNeuron>(LifeNames::LifeNeuronClass, "PLifeNeuron");
        Sample<NLifeNet>(LifeNames::LifeNetClass, "LifeNet");
        Sample<NPulseLTZone>(PulseNames::LTZoneClass, "PLTZone");
        Sample<NPulseMembrane>(PulseNames::MembraneClass, "PMembrane");
        Sample<NPulseChannel>(PulseNames::ChannelClass, "PChannel");
        Sample<NPulseSynapse>(PulseNames::SynapseClass, "PSynapse");
        Sample<NPulseHebbSynapse>(PulseNames::HebbSynapseClass, "PHebbSynapse");
        Sample<NConstGenerator>(PulseNames::ConstGeneratorClass, "CGenerator");
        Sample<NPulseGenerator>(PulseNames::PulseGeneratorClass, "PGenerator");
        Sample<NVesplin>(PulseNames::VesplinClass, "Vesplin");

        auto* membrane = Obtain<NPulseMembrane>(PulseNames::MembraneClass);
        membrane->Name = std::string(LifeNames::HebbMembraneName);
        for (float type : {1.0f, -1.0f}) {
            auto* channel = Obtain<NPulseChannel>(PulseNames::ChannelClass);
            channel->Name = type > 0 ? "PosHebbChannel" : "NegHebbChannel";
            channel->Type = type;
            auto* synapse = Obtain<NPulseHebbSynapse>(PulseNames::HebbSynapseClass);
            synapse->Name = "HebbSynapse";
            EXPECT_NE(channel->AddChild(synapse), InvalidId);
            EXPECT_NE(membrane->AddChild(channel), InvalidId);
        }
        EXPECT_TRUE(Storage.RegisterClass(MembraneClass, membrane));
        EXPECT_TRUE(Storage.RegisterClass(NeuronClass, Assemble()));
    }

    template <class T>
    void Sample(std::string_view className, const std::string& name)
    {
        auto sample = std::make_unique<T>(name);
        sample->SetDefaults();
        EXPECT_TRUE(Storage.RegisterClass(className, std::move(sample))) << className;
    }

    template <class T>
    T* Obtain(std::string_view className)
    {
        T* object = Storage.ObtainAs<T>(className);
        EXPECT_NE(object, nullptr) << className;
        return object;
    }

    // A life neuron built part by part, linked as the library's builder links it.
    NPulseLifeNeuron* Assemble(bool withController = true)
    {
        auto* neuron = Obtain<NPulseLifeNeuron>(LifeNames::LifeNeuronClass);
        neuron->Name = "SPLifeHebbNeuron";
        auto* zone = Obtain<NPulseLTZone>(PulseNames::LTZoneClass);
        EXPECT_NE(neuron->AddChild(zone), InvalidId);
        zone->Name = std::string(PulseNames::LTZoneName);
        for (float amplitude : {1.0f, -1.0f}) {
            auto* generator = Obtain<NConstGenerator>(PulseNames::ConstGeneratorClass);
            generator->Amplitude = amplitude;
            generator->Name = amplitude > 0 ? "PNeuronPosCGenerator" : "PNeuronNegCGenerator";
            EXPECT_NE(neuron->AddChild(generator), InvalidId);
        }
        EXPECT_NE(neuron->AddChild(Obtain<NPulseMembrane>(MembraneClass)), InvalidId);
        const std::string m(LifeNames::HebbMembraneName);
        EXPECT_TRUE(neuron->LinkByPath("LTZone", 0, m, -1));
        EXPECT_TRUE(neuron->LinkByPath(m + ".PosHebbChannel", 0, "LTZone", -1));
        EXPECT_TRUE(neuron->LinkByPath(m + ".NegHebbChannel", 0, "LTZone", -1));
        EXPECT_TRUE(neuron->LinkByPath("PNeuronNegCGenerator", 0, m + ".PosHebbChannel", -1));
        EXPECT_TRUE(neuron->LinkByPath("PNeuronPosCGenerator", 0, m + ".NegHebbChannel", -1));
        if (withController) {
            auto* controller = Obtain<NVesplin>(PulseNames::VesplinClass);
            EXPECT_NE(neuron->AddChild(controller), InvalidId);
            EXPECT_TRUE(neuron->LinkByPath("LTZone", 0, controller->GetName(), 0));
        }
        return neuron;
    }

    // A network that the storage keeps.
    NLifeNet* Net()
    {
        SetModelTime(0.0f);
        return Obtain<NLifeNet>(LifeNames::LifeNetClass);
    }

    // A neuron of the assembled class, named "N" and placed, joins the network.
    NPulseLifeNeuron* Join(NLifeNet& net, Math::MVector coord = {})
    {
        auto* neuron = Obtain<NPulseLifeNeuron>(NeuronClass);
        neuron->Name = std::string(LifeNames::NewNeuronName);
        neuron->Coord = coord;
        EXPECT_NE(net.AddChild(neuron), InvalidId);
        return neuron;
    }

    // A pulse generator of the given frequency joins the network and drives the neuron's first
    // Hebbian synapse, as the sensors of the program's network do.
    NPulseGenerator* Drive(NLifeNet& net, NPulseLifeNeuron& neuron, float frequency,
                           std::uint32_t seed = 1)
    {
        auto* generator = Obtain<NPulseGenerator>(PulseNames::PulseGeneratorClass);
        generator->FixSeed(seed);
        generator->Frequency = frequency;
        EXPECT_NE(net.AddChild(generator), InvalidId);
        const NAContainer* synapse = neuron.ChildByPath(PulseNames::SensorSynapsePath);
        EXPECT_NE(synapse, nullptr);
        EXPECT_TRUE(net.Link(LinkSideT{generator->PathIdsFrom(&net), 0},
                             LinkSideT{synapse->PathIdsFrom(&net), 0}));
        return generator;
    }
};

// Steps a network that is its own root as the environment steps the model, model time included.
inline bool StepNet(NLifeNet& net, int steps)
{
    for (int i = 0; i < steps; ++i) {
        if (!net.Step())
            return false;
        AdvanceModelTime(net.TimeStep.Value());
    }
    return true;
}

inline float Out(const NADItem& item, std::int32_t output, std::uint32_t element = 0)
{
    const NIOData* data = item.OutputAt(output);
    EXPECT_NE(data, nullptr);
    return data ? data->GetFloats()[element] : 0.0f;
}

// The network's neurons, in order of addition.
inline std::vector<NPulseLifeNeuron*> Neurons(const NLifeNet& net)
{
    std::vector<NPulseLifeNeuron*> list;
    for (std::uint32_t i = 0; i < net.ChildCount(); ++i) {
        if (auto* n = dynamic_cast<NPulseLifeNeuron*>(net.ChildAt(i)))
            list.push_back(n);
    }
    return list;
}

}  // namespace GLIMO::test
