// How many model seconds does the life network run per wall second, and what does one
// component step cost? Networks built as the program's "Создать сеть" builds them, division
// off, sensors at 20 Hz, stepped through the environment. Counters: components, per_component
// (wall time of one component step), model_s_per_wall_s (at "TimeStep" 10000) and
// bytes_per_component (heap and component arena the network holds). Rates are taken on wall
// time, not on the process's CPU time, so that a pace compares with any other program's.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <memory>

#include "bench/BenchNetwork.h"
#include "kernel/NComponentArena.h"
#include "kernel/NEnvironment.h"
#include "kernel/NModel.h"
#include "kernel/NStorage.h"
#include "models/pulse/life/NLifeNet.h"
#include "models/control/NProgramLibraries.h"
#include "models/pulse/life/NLifeNetworkBuilder.h"

namespace {

using namespace GLIMO;

// Components live in their own arena, their strings and vectors on the heap.
std::size_t HeapInUse()
{
    return mallinfo2().uordblks + ComponentArena::GetUsage().BytesInUse;
}

// One program's worth of storage, libraries and environment with a network built in it.
struct Program {
    NStorage Storage;
    NProgramLibraries Libraries;
    NEnvironment Environment;
    NLifeNet* Network = nullptr;
    std::size_t NetworkBytes = 0;

    Program(std::int32_t neurons, std::int32_t sensors, LifeLayout layout)
    {
        Environment.AttachStorage(&Storage);
        LoadProgramLibraries(Environment, Libraries, false);
        const std::size_t before = HeapInUse();
        LifeNetworkOptions options;
        options.Neurons = neurons;
        options.Sensors = sensors;
        options.Layout = layout;
        options.CellDivision = false;
        Network = CreateLifeNetwork(Environment, options);
        if (!Network)
            return;
        BenchNetwork::StartAsMeasured(Environment, *Network);
        NetworkBytes = HeapInUse() - before;
    }
};

void BM_LifeNetworkStep(benchmark::State& state)
{
    const auto layout = state.range(2) == 0 ? LifeLayout::Layers : LifeLayout::AllToAll;
    Program program(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)),
                    layout);
    if (!program.Network) {
        state.SkipWithError("the network could not be built");
        return;
    }
    const auto components =
        static_cast<double>(BenchNetwork::ComponentCount(*program.Environment.GetModel()));
    for (auto _ : state)
        benchmark::DoNotOptimize(program.Environment.Step());

    const double steps = static_cast<double>(state.iterations());
    state.counters["components"] = components;
    // Printed in seconds with an SI prefix: "3n" is 3 ns per component step.
    state.counters["per_component"] =
        benchmark::Counter(components * steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["model_s_per_wall_s"] = benchmark::Counter(steps / 10000.0, benchmark::Counter::kIsRate);
    state.counters["bytes_per_component"] = static_cast<double>(program.NetworkBytes) / components;
    state.counters["live_neurons"] = program.Network->SummaryLiveNeurons.Value();
}

// neurons, sensors, layout (0 "Слои", 1 "Все-со-всеми"), and the model seconds each run steps.
// With division off the neurons of the "Слои" networks start dying after about 50 model
// seconds, and a network with dead neurons steps faster: every run stays well before that,
// so the figures are those of a network whose neurons all live (the live_neurons counter
// shows it).
void Register(std::int64_t neurons, std::int64_t sensors, std::int64_t allToAll, std::int64_t seconds)
{
    benchmark::RegisterBenchmark("BM_LifeNetworkStep", BM_LifeNetworkStep)
        ->ArgNames({"neurons", "sensors", "all_to_all"})
        ->Args({neurons, sensors, allToAll})
        ->Iterations(seconds * 10000)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
}

const bool Registered = [] {
    Register(9, 3, 0, 30);
    Register(25, 25, 0, 30);
    Register(25, 25, 1, 10);
    Register(100, 10, 0, 10);
    Register(400, 20, 0, 3);
    return true;
}();

}  // namespace
