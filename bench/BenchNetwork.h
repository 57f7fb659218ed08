#pragma once

// What the benchmarks and the soak run do alike with the networks they build.
#include <cstdint>

#include "kernel/NAContainer.h"
#include "kernel/NEnvironment.h"
#include "models/pulse/NLifeNet.h"
#include "models/pulse/NPulseGenerator.h"

namespace BenchNetwork {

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
