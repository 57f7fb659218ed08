// What does loading the motion-control networks add to the program's start-up and to the
// storage? BM_LoadLibraries loads the program's libraries into an empty storage, as the main
// window does when it is first shown, without (0) and with (1) "MotionControlLibrary".
// Counters: classes registered, components held by the samples and their parts, storage_bytes
// (heap and component arena the loaded storage holds) and teardown_ms (deleting the storage,
// libraries and environment again, as closing the main window does).
// Result: see docs/performance.md, "Loading the libraries".
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "kernel/NComponentArena.h"
#include "kernel/NEnvironment.h"
#include "kernel/NStorage.h"
#include "models/control/NProgramLibraries.h"

namespace {

using namespace GLIMO;

std::size_t HeapInUse()
{
    return mallinfo2().uordblks + ComponentArena::GetUsage().BytesInUse;
}

std::size_t Components(const NAContainer& root)
{
    std::size_t count = 1;
    for (std::uint32_t i = 0; i < root.ChildCount(); ++i)
        count += Components(*root.ChildAt(i));
    return count;
}

struct Program {
    NStorage Storage;
    NProgramLibraries Libraries;
    NEnvironment Environment;
};

void BM_LoadLibraries(benchmark::State& state)
{
    const bool withMotionControl = state.range(0) != 0;
    std::size_t bytes = 0;
    std::size_t classes = 0;
    std::size_t components = 0;
    double teardown = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::size_t before = HeapInUse();
        auto program = std::make_unique<Program>();
        program->Environment.AttachStorage(&program->Storage);
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            LoadProgramLibraries(program->Environment, program->Libraries, withMotionControl));
        state.PauseTiming();
        bytes = HeapInUse() - before;
        classes = program->Storage.ClassCount();
        components = 0;
        for (std::int32_t id = 1; id <= program->Storage.GetLastClassId(); ++id) {
            if (const NAContainer* sample = program->Storage.SampleOf(id))
                components += Components(*sample);
        }
        const auto start = std::chrono::steady_clock::now();
        program.reset();
        teardown += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                              start)
                        .count();
        state.ResumeTiming();
    }
    state.counters["classes"] = static_cast<double>(classes);
    state.counters["components"] = static_cast<double>(components);
    state.counters["storage_bytes"] = static_cast<double>(bytes);
    state.counters["teardown_ms"] = teardown / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LoadLibraries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
