// How long does "Создать сеть" keep the program busy, and where does the time go? The 25 x 25
// "Все-со-всеми" network with cell division (every neuron linked with every other) is built
// by the program's own windows, as the running program has them. BM_Command is the whole
// command (TMainForm::Button1Click, then the event loop); the others are its parts on their
// own: BM_Build the model (TMainForm::CreateNetwork: 25 neurons, their links and sensors),
// BM_RestartAndStep the environment's restart and first step (where every neuron divides),
// BM_Export the model's parameters into a new parameter tree, BM_ShowTree that tree in the
// main window's parameter frame, BM_Sources the sources window listing the network's sources,
// BM_Links the link editor listing the model, BM_Release the model given back to the storage.
// Result (8-core 2.1 GHz VM, RelWithDebInfo, a load of 15 to 20 from other builds; 50 neurons
// after the first step): the command 1.63 s while the hidden link editor listed every new
// model, of it the listing 0.81 s; 0.42 to 0.53 s once a hidden editor lists only when shown
// (events after it 0.01 s). Its parts: the build 0.05 to 0.09 s (with the old model's release
// and the charts' series cleared), the restart and first step 0.09 to 0.15 s (every neuron
// divides, each newborn linked with every neuron), the parameter tree's export 0.12 to 0.3 s
// (as the host's load went), showing it 0.7 ms, the sources 1.4 ms; the link editor's listing
// on show, 0.8 to 1.0 s, is the wait of "Связи" with the busy cursor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>

#include "app/windows/TLinksForm.h"
#include "app/windows/TMainForm.h"
#include "app/windows/TProgramWindows.h"
#include "app/windows/TSourcesControlForm.h"
#include "app/frames/TUClassRegistryFrame.h"
#include "bench/BenchProgram.h"
#include "kernel/NModel.h"
#include "models/pulse/life/NLifeNet.h"
#include "utilities/UClassRegistry.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t Neurons = 25;
constexpr std::int32_t Sensors = 25;

// Every window of the program, as the running program has them.
struct Program : BenchApplication {
    Program()
    {
        Windows = std::make_unique<TProgramWindows>();
        TMainForm& main = *Windows->MainForm;
        main.show();
        main.NeuronsComboBox->setCurrentIndex(Neurons - 1);
        main.SensorsComboBox->setCurrentIndex(Sensors - 1);
        main.SetNetworkTypeIndex(TMainForm::AllToAllNetwork);
        main.CellDivisionCheckBox->setChecked(true);
        QCoreApplication::processEvents();
    }

    TMainForm& Main() const { return *Windows->MainForm; }

    std::unique_ptr<TProgramWindows> Windows;
};

Program& TheProgram()
{
    return TheBenchProgram<Program>();
}

void BM_Command(benchmark::State& state)
{
    TMainForm& main = TheProgram().Main();
    double events = 0;
    for (auto _ : state) {
        main.Button1Click();
        const Clock::time_point handled = Clock::now();
        QCoreApplication::processEvents();
        events += std::chrono::duration<double, std::milli>(Clock::now() - handled).count();
    }
    state.counters["neurons"] = main.LifeNet()->NeuronCount();
    state.counters["events_ms"] = benchmark::Counter(events, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Command)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Build(benchmark::State& state)
{
    TMainForm& main = TheProgram().Main();
    for (auto _ : state)
        main.CreateNetwork(Neurons, Sensors);
}
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Times the work on a model built anew, untimed, before each iteration.
template <class Work>
void OnANewModel(benchmark::State& state, TMainForm& main, Work work)
{
    for (auto _ : state) {
        state.PauseTiming();
        main.CreateNetwork(Neurons, Sensors);
        state.ResumeTiming();
        work(main.GetEnvironment());
    }
}

void BM_RestartAndStep(benchmark::State& state)
{
    TMainForm& main = TheProgram().Main();
    OnANewModel(state, main, [](GLIMO::NEnvironment& environment) {
        environment.Restart();
        environment.Step();
    });
    state.counters["neurons"] = main.LifeNet()->NeuronCount();
}
BENCHMARK(BM_RestartAndStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Export(benchmark::State& state)
{
    TMainForm& main = TheProgram().Main();
    main.Button1Click();
    for (auto _ : state) {
        Utilities::UClassRegistry tree;
        main.GetModel()->ExportToRegistry(&tree);
        benchmark::DoNotOptimize(tree.ChildCount());
    }
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ShowTree(benchmark::State& state)
{
    TMainForm& main = TheProgram().Main();
    main.Button1Click();
    for (auto _ : state) {
        main.RegistryFrame->SetRegistry(nullptr);
        main.RegistryFrame->SetRegistry(&main.GetRegistry());
    }
}
BENCHMARK(BM_ShowTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Sources(benchmark::State& state)
{
    Program& program = TheProgram();
    program.Main().Button1Click();
    TSourcesControlForm& sources = *program.Windows->SourcesControlForm;
    for (auto _ : state) {
        sources.ClearSources();
        sources.AddSources(program.Main().LifeNet());
    }
}
BENCHMARK(BM_Sources)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Links(benchmark::State& state)
{
    Program& program = TheProgram();
    program.Main().Button1Click();
    TLinksForm& links = *program.Windows->LinksForm;
    for (auto _ : state) {
        links.SetNet(nullptr);
        links.SetNet(program.Main().GetModel());
    }
}
BENCHMARK(BM_Links)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Release(benchmark::State& state)
{
    OnANewModel(state, TheProgram().Main(), [](GLIMO::NEnvironment& environment) {
        environment.GetModel()->RemoveAllChildren();
        environment.ReleaseModel();
    });
}
BENCHMARK(BM_Release)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
