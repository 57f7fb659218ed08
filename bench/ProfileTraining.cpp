// The training run of an instrumented Release build: it steps the networks the benchmarks
// measure, and the default one with division on as the program runs it, so that the compiler
// lays out the model libraries for the paths a real step takes.
#include <cstdint>
#include <cstdio>

#include "bench/BenchNetwork.h"
#include "kernel/NEnvironment.h"
#include "kernel/NStorage.h"
#include "models/pulse/life/NLifeNet.h"
#include "models/control/NProgramLibraries.h"
#include "models/pulse/life/NLifeNetworkBuilder.h"

namespace {

using namespace GLIMO;

struct Run {
    std::int32_t Neurons;
    std::int32_t Sensors;
    LifeLayout Layout;
    bool CellDivision;
    int Steps;
};

bool Train(const Run& run)
{
    NStorage storage;
    NProgramLibraries libraries;
    NEnvironment environment;
    environment.AttachStorage(&storage);
    LoadProgramLibraries(environment, libraries, false);
    LifeNetworkOptions options;
    options.Neurons = run.Neurons;
    options.Sensors = run.Sensors;
    options.Layout = run.Layout;
    options.CellDivision = run.CellDivision;
    NLifeNet* net = CreateLifeNetwork(environment, options);
    if (!net)
        return false;
    BenchNetwork::StartAsMeasured(environment, *net);
    for (int i = 0; i < run.Steps; ++i) {
        if (!environment.Step())
            return false;
    }
    return true;
}

}  // namespace

int main()
{
    // Steps in proportion to what each network costs, about a second of training in all.
    const Run runs[] = {
        {9, 3, LifeLayout::Layers, false, 30000},
        {9, 3, LifeLayout::Layers, true, 30000},
        {25, 25, LifeLayout::Layers, false, 8000},
        {25, 25, LifeLayout::AllToAll, false, 1500},
        {100, 10, LifeLayout::Layers, false, 1500},
    };
    for (const Run& run : runs) {
        if (!Train(run)) {
            std::fprintf(stderr, "training: a %d-neuron network did not step\n", run.Neurons);
            return 1;
        }
    }
    return 0;
}
