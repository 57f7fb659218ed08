// Does a life network with cell division keep its pace over a long run? A 25-neuron "Слои"
// network with 25 sensors at 20 Hz and division on runs headless as the main window runs it:
// batches of a tenth of a model second, dead neurons released after each batch while more
// neurons live than were created; a released neuron takes the membranes its partners received
// for it along. It prints, every report interval, the model seconds per wall second of that
// interval with the population and the connectors, and at the end the first and the last
// minute's model seconds per wall second and their ratio (the goal: at least 0.8).
//
//   division_run [model seconds = 2000] [report every = 100] [count from = 0]
//
// Under callgrind (--instr-atstart=no) instructions are counted from "count from" model
// seconds on, so that two builds can be compared late in a run.
// valgrind's header is there only where valgrind is installed; elsewhere nothing is counted.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "bench/BenchNetwork.h"
#include "kernel/NAConnector.h"
#include "kernel/NEnvironment.h"
#include "kernel/NModel.h"
#include "kernel/NStorage.h"
#include "models/control/NProgramLibraries.h"
#include "models/pulse/life/NLifeNet.h"
#include "models/pulse/life/NLifeNetworkBuilder.h"
#include "models/pulse/life/NPulseLifeNeuron.h"
#include "models/pulse/parts/NVesplin.h"

namespace {

using namespace GLIMO;
using Clock = std::chrono::steady_clock;

// The main window's step divisor for its default watch interval of 100 s.
constexpr std::int32_t StepDivisor = 10;
constexpr std::int32_t Minute = 60;
constexpr double Goal = 0.8;

std::uint64_t ConnectorCount(const NAContainer& c)
{
    std::uint64_t n = dynamic_cast<const NAConnector*>(&c) != nullptr ? 1 : 0;
    for (std::uint32_t i = 0; i < c.ChildCount(); ++i)
        n += ConnectorCount(*c.ChildAt(i));
    return n;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

int Run(std::int32_t seconds, std::int32_t every, std::int32_t countFrom)
{
    NStorage storage;
    NProgramLibraries libraries;
    NEnvironment environment;
    environment.AttachStorage(&storage);
    if (!LoadProgramLibraries(environment, libraries, false)) {
        std::fprintf(stderr, "division_run: the libraries did not load\n");
        return 2;
    }
    LifeNetworkOptions options;
    options.Neurons = 25;
    options.Sensors = 25;
    options.CellDivision = true;
    NLifeNet* net = CreateLifeNetwork(environment, options);
    if (!net) {
        std::fprintf(stderr, "division_run: the network could not be built\n");
        return 2;
    }
    BenchNetwork::StartAsMeasured(environment, *net);
    std::printf("%8s %10s %8s %11s\n", "model_s", "model/wall", "live", "connectors");

    double firstMinute = 0;
    double lastMinute = 0;
    Clock::duration interval{};
    Clock::duration minute{};
    const std::int32_t batch = environment.GetModel()->TimeStep.Value() / StepDivisor;
    for (std::int32_t tick = 1; tick <= seconds * StepDivisor; ++tick) {
        if (tick == countFrom * StepDivisor + 1)
            CALLGRIND_START_INSTRUMENTATION;
        const Clock::time_point start = Clock::now();
        for (std::int32_t i = 0; i < batch; ++i)
            environment.Step();
        BenchNetwork::ReleaseDeadNeurons(*net, options.Neurons);
        const Clock::duration took = Clock::now() - start;
        interval += took;
        minute += took;

        const std::int32_t at = tick / StepDivisor;
        if (tick % StepDivisor == 0 && at % Minute == 0) {
            const double pace = Minute / Seconds(minute);
            if (at == Minute)
                firstMinute = pace;
            lastMinute = pace;
            minute = {};
        }
        if (tick % (every * StepDivisor) == 0) {
            std::printf("%8d %10.2f %8.0f %11llu\n", at, every / Seconds(interval),
                        static_cast<double>(net->SummaryLiveNeurons.Value()),
                        static_cast<unsigned long long>(
                            ConnectorCount(*environment.GetModel())));
            std::fflush(stdout);
            interval = {};
        }
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    if (seconds < 2 * Minute) {
        std::printf("division_run: too short a run to compare two minutes\n");
        return 0;
    }
    const double ratio = lastMinute / firstMinute;
    std::printf("first minute %.2f, last minute %.2f model s per wall s: %.2f of the first "
                "(goal %.1f)\n",
                firstMinute, lastMinute, ratio, Goal);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::int32_t seconds = argc > 1 ? std::atoi(argv[1]) : 2000;
    const std::int32_t every = argc > 2 ? std::atoi(argv[2]) : 100;
    const std::int32_t countFrom = argc > 3 ? std::atoi(argv[3]) : 0;
    if (seconds < 1 || every < 1 || countFrom < 0) {
        std::fprintf(stderr, "usage: division_run [model seconds >= 1] [report every >= 1] "
                             "[count from >= 0]\n");
        return 2;
    }
    return Run(seconds, every, countFrom);
}
