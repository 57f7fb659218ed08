#pragma once

// What the benchmarks and the soak run do alike with the networks they build.
#include <cstdint>

#include "kernel/NAContainer.h"
#include "kernel/NEnvironment.h"
#include "models/pulse/life/NLifeNet.h"
#include "models/pulse/sources/NPulseGenerator.h"
#include "models/pulse/life/NPulseLifeNeuron.h"
#include "models/pulse/parts/NVesplin.h"

namespace BenchNetwork {

// As the main window's population bookkeeping, without the charts: dead neurons are released
// while more live than were created.
inline void ReleaseDeadNeurons(GLIMO::NLifeNet& net, std::int32_t created)
{
    if (!(net.SummaryLiveNeurons.Value() > static_cast<float>(created)))
        return;
    for (std::int32_t j = 0; j < net.VesplinCount(); ++j) {
        GLIMO::NVesplin* controller = net.VesplinAt(j);
        auto* neuron = controller ? dynamic_cast<GLIMO::NPulseLifeNeuron*>(controller->GetOwner())
                                  : nullptr;
        if (neuron && !neuron->Activity.Value())
            neuron->Release();
    }
}

// The component and everything below it.
inline std::uint64_t ComponentCount(const GLIMO::NAContainer& c)
{
    std::uint64_t n = 1;
    for (std::uint32_t i = 0; i < c.ChildCount(); ++i)
        n += ComponentCount(*c.ChildAt(i));
    return n;
}

// Sensors at 20 Hz with a fixed seed, restarted and stepped once, and the ensembles refreshed
// once a model second, as the main window sets it for its default watch interval of 100 s.
inline void StartAsMeasured(GLIMO::NEnvironment& environment, GLIMO::NLifeNet& net)
{
    for (std::uint32_t i = 0; i < net.ChildCount(); ++i) {
        if (auto* generator = dynamic_cast<GLIMO::NPulseGenerator*>(net.ChildAt(i))) {
            generator->Frequency = 20.0f;
            generator->FixSeed(1);
        }
    }
    environment.Restart();
    environment.Step();
    net.EnsembleCalculationStep = 1.0f;
}

}  // namespace BenchNetwork
