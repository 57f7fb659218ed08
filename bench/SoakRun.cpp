// Does the life network keep its memory flat over a long run? The default network ("Слои",
// 9 neurons, 3 sensors) with its sensors at 20 Hz and cell division on runs headless as the
// main window runs it: batches of a tenth of a model second, and after each batch dead neurons
// are released while more neurons live than were created. Every report interval it prints the
// population, the components, the peak RSS and the heap in use. It fails (exit 1) when, in the
// second half of the run, the heap grows by more than 5 % of its mid-run size beyond what the
// neurons added since then (live ones and dead ones not yet released) explain at the mid-run
// bytes per neuron: components that pile up inside the same neurons explain nothing.
//
//   soak_run [model seconds = 1000] [report every = 100]
#include <sys/resource.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchNetwork.h"
#include "kernel/NComponentArena.h"
#include "kernel/NEnvironment.h"
#include "kernel/NModel.h"
#include "kernel/NStorage.h"
#include "models/pulse/life/NLifeNet.h"
#include "models/control/NProgramLibraries.h"
#include "models/pulse/life/NLifeNetworkBuilder.h"
#include "models/pulse/life/NPulseLifeNeuron.h"
#include "models/pulse/parts/NVesplin.h"

#if defined(__SANITIZE_ADDRESS__)
#define LIFENET_SOAK_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define LIFENET_SOAK_SANITIZER 1
#endif
#endif
#ifdef LIFENET_SOAK_SANITIZER
// From the sanitizer runtime; g++ ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using namespace GLIMO;

// The main window's step divisor for its default watch interval of 100 s.
constexpr std::int32_t StepDivisor = 10;
constexpr double AllowedGrowth = 0.05;

// The sanitizer's allocator replaces malloc, so glibc's figures would say nothing there.
// Components live in their own arena (the heap under the sanitizer), counted too.
std::size_t HeapInUse()
{
#ifdef LIFENET_SOAK_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd + ComponentArena::GetUsage().BytesInUse;
#endif
}

std::size_t PeakRssBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

std::int32_t NeuronCount(const NLifeNet& net)
{
    std::int32_t n = 0;
    for (std::uint32_t i = 0; i < net.ChildCount(); ++i)
        n += dynamic_cast<const NPulseLifeNeuron*>(net.ChildAt(i)) != nullptr;
    return n;
}

struct Sample {
    std::int32_t Seconds = 0;
    float Live = 0;
    std::int32_t Neurons = 0;
    std::uint64_t Components = 0;
    std::size_t PeakRss = 0;
    std::size_t Heap = 0;
};

double KiB(std::size_t bytes) { return static_cast<double>(bytes) / 1024.0; }
double MiB(std::size_t bytes) { return KiB(bytes) / 1024.0; }

int Run(std::int32_t seconds, std::int32_t every)
{
    NStorage storage;
    NProgramLibraries libraries;
    NEnvironment environment;
    environment.AttachStorage(&storage);
    if (!LoadProgramLibraries(environment, libraries, false)) {
        std::fprintf(stderr, "soak: the libraries did not load\n");
        return 2;
    }
    const std::size_t baseline = HeapInUse();
    LifeNetworkOptions options;
    options.CellDivision = true;
    NLifeNet* net = CreateLifeNetwork(environment, options);
    if (!net) {
        std::fprintf(stderr, "soak: the network could not be built\n");
        return 2;
    }
    BenchNetwork::StartAsMeasured(environment, *net);

    std::vector<Sample> samples;
    auto record = [&](std::int32_t at) {
        const std::size_t heap = HeapInUse();
        Sample s{at, net->SummaryLiveNeurons.Value(), NeuronCount(*net),
                 BenchNetwork::ComponentCount(*environment.GetModel()), PeakRssBytes(),
                 heap > baseline ? heap - baseline : 0};
        samples.push_back(s);
        std::printf("%8d %8.0f %8d %11llu %10.1f %10.1f\n", s.Seconds, static_cast<double>(s.Live),
                    s.Neurons, static_cast<unsigned long long>(s.Components), MiB(s.PeakRss),
                    KiB(s.Heap));
        std::fflush(stdout);
    };
    std::printf("%8s %8s %8s %11s %10s %10s\n", "model_s", "live", "neurons", "components",
                "peak_MiB", "heap_KiB");
    record(0);

    const std::int32_t ticksPerSecond = StepDivisor;
    for (std::int32_t tick = 1; tick <= seconds * ticksPerSecond; ++tick) {
        const std::int32_t batch = environment.GetModel()->TimeStep.Value() / StepDivisor;
        for (std::int32_t i = 0; i < batch; ++i)
            environment.Step();
        BenchNetwork::ReleaseDeadNeurons(*net, options.Neurons);
        if (tick % (every * ticksPerSecond) == 0)
            record(tick / ticksPerSecond);
    }

    // Mid-run is the first sample of the second half.
    const Sample* mid = nullptr;
    for (const Sample& s : samples) {
        if (2 * s.Seconds >= seconds) {
            mid = &s;
            break;
        }
    }
    if (!mid || mid == &samples.back()) {
        std::printf("soak: too short a run to check\n");
        return 0;
    }
    const double perNeuron =
        static_cast<double>(mid->Heap) / static_cast<double>(std::max(mid->Neurons, 1));
    double worst = 0;
    for (const Sample* s = mid; s <= &samples.back(); ++s) {
        const double grown =
            s->Neurons > mid->Neurons ? static_cast<double>(s->Neurons - mid->Neurons) : 0.0;
        const double added = grown * perNeuron;
        const double excess = static_cast<double>(s->Heap) - static_cast<double>(mid->Heap) - added;
        worst = std::max(worst, excess / static_cast<double>(mid->Heap));
    }
    const Sample& last = samples.back();
    std::printf("peak RSS %.1f MiB; heap %.1f KiB at %d s, %.1f KiB at %d s; %.0f bytes per "
                "neuron; worst unexplained growth %.2f %% (allowed %.0f %%)\n",
                MiB(last.PeakRss), KiB(mid->Heap), mid->Seconds, KiB(last.Heap), last.Seconds,
                perNeuron, 100.0 * worst, 100.0 * AllowedGrowth);
    if (worst > AllowedGrowth) {
        std::printf("soak: FAILED, the heap grows beyond the population\n");
        return 1;
    }
    std::printf("soak: memory flat\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::int32_t seconds = argc > 1 ? std::atoi(argv[1]) : 1000;
    const std::int32_t every = argc > 2 ? std::atoi(argv[2]) : 100;
    if (seconds < 1 || every < 1) {
        std::fprintf(stderr, "usage: soak_run [model seconds >= 1] [report every >= 1]\n");
        return 2;
    }
    return Run(seconds, every);
}
