#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kernel/NEnvironment.h"
#include "kernel/NStorage.h"
#include "models/pulse/life/NLifeNames.h"
#include "models/pulse/life/NLifeNet.h"
#include "models/control/NProgramLibraries.h"
#include "models/pulse/life/NLifeNetworkBuilder.h"
#include "models/pulse/parts/NPulseHebbSynapse.h"
#include "models/pulse/parts/NPulseLTZone.h"
#include "models/pulse/life/NPulseLifeNeuron.h"
#include "models/pulse/NPulseNames.h"

namespace lifenet::test {

// A life network built by the program's builder from the program's libraries, without the
// main window. The storage outlives the environment, which releases the model first.
struct LifeNetFixture {
    GLIMO::NStorage Storage;
    GLIMO::NEnvironment Environment;
    GLIMO::NProgramLibraries Libraries;
    GLIMO::NLifeNet* Net = nullptr;

    explicit LifeNetFixture(GLIMO::LifeNetworkOptions options)
    {
        Environment.AttachStorage(&Storage);
        EXPECT_TRUE(GLIMO::LoadProgramLibraries(Environment, Libraries));
        Net = GLIMO::CreateLifeNetwork(Environment, options);
        EXPECT_NE(Net, nullptr);
    }
    ~LifeNetFixture() { Environment.ReleaseModel(); }

    // "Все-со-всеми": every neuron is linked with every other.
    static GLIMO::LifeNetworkOptions AllLinked(std::int32_t neurons, std::int32_t sensors = 1)
    {
        GLIMO::LifeNetworkOptions options;
        options.Neurons = neurons;
        options.Sensors = sensors;
        options.Layout = GLIMO::LifeLayout::AllToAll;
        return options;
    }

    std::vector<GLIMO::NPulseLifeNeuron*> Neurons() const
    {
        std::vector<GLIMO::NPulseLifeNeuron*> neurons;
        for (std::uint32_t i = 0; Net != nullptr && i < Net->ChildCount(); ++i)
            if (auto* neuron = dynamic_cast<GLIMO::NPulseLifeNeuron*>(Net->ChildAt(i)))
                neurons.push_back(neuron);
        return neurons;
    }

    // Writes the static conductance of the synapse in `to` that receives the spikes of `from`;
    // the ensemble searches read it without any step.
    static void SetGs(const GLIMO::NPulseLifeNeuron& from, const GLIMO::NPulseLifeNeuron& to,
                      float gs)
    {
        for (std::uint32_t i = 0; i < to.ChildCount(); ++i) {
            const auto* synapse = dynamic_cast<const GLIMO::NPulseHebbSynapse*>(
                to.ChildAt(i)->ChildByPath(GLIMO::LifeNames::PosHebbSynapsePath));
            if (synapse != nullptr && synapse->InputAt(0).Item == from.GetLTZone()) {
                synapse->OutputAt(GLIMO::HebbSynapseOutput::Gs)->GetFloats()[0] = gs;
                return;
            }
        }
        ADD_FAILURE() << from.GetName() << " does not reach " << to.GetName();
    }

    void Mutual(std::size_t a, std::size_t b, float gs) const
    {
        const std::vector<GLIMO::NPulseLifeNeuron*> n = Neurons();
        SetGs(*n.at(a), *n.at(b), gs);
        SetGs(*n.at(b), *n.at(a), gs);
    }
};

}  // namespace lifenet::test
