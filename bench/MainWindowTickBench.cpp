// Does one timer tick of the default network leave the window responsive? BM_Tick runs the
// tick as the program does with the results window shown, offscreen: the batch of model steps
// (1000 steps of the default network), the sampling of the fifteen result charts, then the
// event loop, where the renders that fell due run (only the visible chart renders, at most
// once per replot interval). Counters per tick: "batch" ms of model steps, "draw" ms of
// sampling and rendering together, "sampling" the part of it spent sampling and adding
// points, "frames" renders. BM_Frame is one render of the visible chart (the nine-series
// feeling chart over a full 100 s window), the most drawing a single tick can add; BM_Picture
// the same chart as a bitmap picture. BM_WholeTick is TMainForm::Tick itself with the event
// loop, as a check that the parts add up.
// Result (8-core 2.1 GHz VM, Release, other builds running; each run is a new random network):
// batch 2.8 to 4.3 ms, draw 0.22 to 0.46 ms per tick (sampling 0.03 to 0.1 ms, a render every
// 10 to 14 ticks); a frame 1.1 to 1.3 ms at 110 s, 2.3 to 2.9 ms once the lines grow busier
// (87 ms before the line was drawn as segments without antialiasing); a picture 72 to 83 ms
// (unchanged: antialiased polylines); the whole tick 3.0 to 4.8 ms, against 8.8 to 10.7 ms
// before.
// QCustomPlot's data container and fast polylines in place of the chart's own segment drawing
// (Release, both builds running at once in turn, under a load of 25 to 30 from other builds):
// a frame 2.9 to 3.2 ms of CPU time against 2.9 to 3.0 ms for the own drawing, draw 0.25 to
// 0.32 ms per tick against 0.44 to 0.48 ms, since a render no longer copies every point.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include "app/windows/TMainForm.h"
#include "bench/BenchProgram.h"
#include "app/windows/TMuscleTestForm.h"
#include "app/frames/TWatchFrame.h"
#include "app/platform/Chart.h"
#include "kernel/NModelTime.h"

namespace {

using Clock = std::chrono::steady_clock;

// One program for every benchmark, as the running program has one.
struct Program : BenchProgram {
    Program()
    {
        Main->Button1Click();
        Results->show();
        // Past the first 100 s, so every chart holds a full window of points as it does for
        // the rest of a run.
        for (int i = 0; i < 1100; ++i)
            Main->Tick();
        QCoreApplication::processEvents();
    }

    // Renders of all fifteen charts; only the visible one ever renders.
    int Frames() const
    {
        int frames = 0;
        for (const TMuscleTestForm::Page& page : TMuscleTestForm::Pages())
            frames += ((*Results).*page.Frame)->Chart1->ReplotCount();
        return frames;
    }

    Platform::Chart& VisibleChart() const { return *Results->QualityWatchFrame->Chart1; }

};

Program& TheProgram()
{
    return TheBenchProgram<Program>();
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// TMainForm::Tick with the results window shown, no sources or ensemble windows and no cell
// division is exactly these parts.
void BM_Tick(benchmark::State& state)
{
    Program& program = TheProgram();
    TMainForm& main = *program.Main;
    double batch = 0;
    double sampling = 0;
    double draw = 0;
    const int framesBefore = program.Frames();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        main.StepBatch();
        const Clock::time_point stepped = Clock::now();
        main.SampleResultCharts();
        const Clock::time_point sampled = Clock::now();
        QCoreApplication::processEvents();
        const Clock::time_point end = Clock::now();
        batch += Ms(stepped - start);
        sampling += Ms(sampled - stepped);
        draw += Ms(end - stepped);
    }
    const auto perTick = benchmark::Counter::kAvgIterations;
    state.counters["batch"] = benchmark::Counter(batch, perTick);
    state.counters["sampling"] = benchmark::Counter(sampling, perTick);
    state.counters["draw"] = benchmark::Counter(draw, perTick);
    state.counters["frames"] = benchmark::Counter(program.Frames() - framesBefore, perTick);
}
BENCHMARK(BM_Tick)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Frame(benchmark::State& state)
{
    Platform::Chart& chart = TheProgram().VisibleChart();
    for (auto _ : state)
        chart.Render();
    state.counters["series"] = chart.SeriesCount();
    state.counters["points"] = chart.SeriesCount() > 0 ? chart.Series(0)->Count() : 0;
    state.counters["interval"] = chart.CurrentReplotIntervalMs();
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Picture(benchmark::State& state)
{
    Platform::Chart& chart = TheProgram().VisibleChart();
    for (auto _ : state)
        benchmark::DoNotOptimize(chart.ToImage());
}
BENCHMARK(BM_Picture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WholeTick(benchmark::State& state)
{
    TMainForm& main = *TheProgram().Main;
    for (auto _ : state) {
        main.Tick();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_WholeTick)->Unit(benchmark::kMillisecond)->UseRealTime();

// Builds the network of the arguments (neurons, sensors, all-to-all) once and runs it past the
// first 100 s.
void BuildNetwork(TMainForm& main, const benchmark::State& state)
{
    static std::int64_t built = -1;
    const std::int64_t network = state.range(0) * 10000 + state.range(1) * 10 + state.range(2);
    if (built == network)
        return;
    built = network;
    main.NeuronsComboBox->setCurrentIndex(static_cast<int>(state.range(0)) - 1);
    main.SensorsComboBox->setCurrentIndex(static_cast<int>(state.range(1)) - 1);
    main.SetNetworkTypeIndex(state.range(2) != 0 ? TMainForm::AllToAllNetwork
                                                 : TMainForm::LayeredNetwork);
    main.Button1Click();
    while (GLIMO::ModelTime() < 110.0f)
        main.Tick();
    QCoreApplication::processEvents();
}

// The 25 x 25 "Слои" and all-to-all networks, four iterations each.
void OnTheLargeNetworks(benchmark::internal::Benchmark* b)
{
    b->Args({25, 25, 0})
        ->Args({25, 25, 1})
        ->ArgNames({"neurons", "sensors", "all_to_all"})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(4);
}

// Runs the charted and the headless stretch of each iteration in turns, as the step's cost
// drifts while the network runs on, and sets the counters of their paces (model s per wall s)
// and of their ratio "of_headless".
template <class Charted, class Headless, class Pace>
void InTurns(benchmark::State& state, Charted charted, Headless headless, Pace pace)
{
    bool chartedFirst = true;
    for (auto _ : state) {
        if (chartedFirst) {
            charted();
            headless();
        } else {
            headless();
            charted();
        }
        chartedFirst = !chartedFirst;
    }
    const auto [chartedPace, headlessPace] = pace();
    state.counters["charted_model_s_per_wall_s"] = chartedPace;
    state.counters["headless_model_s_per_wall_s"] = headlessPace;
    state.counters["of_headless"] = chartedPace / headlessPace;
}

// The program's pace with the charts shown against its pace headless, on the network of the
// arguments: each iteration runs 250 timer ticks with the results window shown
// (TMainForm::Tick and the event loop) and 250 batches of model steps alone, in turns.
// Counters: model s per wall s of each, and their ratio "of_headless". The stretches are long
// because a chart renders when its replot timer, which runs in wall time, falls due: in
// stretches shorter than the replot interval the interval runs on through the headless part,
// a render falls due at nearly every start of a charted one, and the charts' share comes out
// about half as large again as in a run that keeps them shown. It builds each network once,
// so it comes after the benchmarks above, which measure the default network.
void BM_ChartedAgainstHeadless(benchmark::State& state)
{
    Program& program = TheProgram();
    TMainForm& main = *program.Main;
    BuildNetwork(main, state);

    // Model time, not the window's elapsed time, which restarts with every ensemble update.

    constexpr int Ticks = 250;
    double chartedModel = 0;
    double chartedWall = 0;
    double headlessModel = 0;
    double headlessWall = 0;
    const auto charted = [&] {
        const float before = GLIMO::ModelTime();
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < Ticks; ++i) {
            main.Tick();
            QCoreApplication::processEvents();
        }
        chartedWall += Ms(Clock::now() - start);
        chartedModel += GLIMO::ModelTime() - before;
    };
    const auto headless = [&] {
        const float before = GLIMO::ModelTime();
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < Ticks; ++i)
            main.StepBatch();
        headlessWall += Ms(Clock::now() - start);
        headlessModel += GLIMO::ModelTime() - before;
    };
    InTurns(state, charted, headless, [&] {
        return std::pair{chartedModel / (chartedWall / 1000.0),
                         headlessModel / (headlessWall / 1000.0)};
    });
}
BENCHMARK(BM_ChartedAgainstHeadless)->Apply(OnTheLargeNetworks);

// Model s per wall s of the program's own loop: "Start", the event loop for RunMs, "Stop".
// The pace is taken before "Stop", which redraws every chart.
double RunTimerLoop(TMainForm& main)
{
    constexpr int RunMs = 1500;
    QEventLoop loop;
    const float before = GLIMO::ModelTime();
    const Clock::time_point start = Clock::now();
    double pace = 0;
    QTimer::singleShot(RunMs, &loop, [&] {
        pace = (GLIMO::ModelTime() - before) / (Ms(Clock::now() - start) / 1000.0);
        main.Button4Click();
        loop.quit();
    });
    main.Button3Click();
    loop.exec();
    return pace;
}

// As BM_ChartedAgainstHeadless, but as the user sees it: the program's 1 ms timer drives the
// ticks, with the results window shown and hidden (the tick then samples the charts but no
// chart renders), in turns. Both have the timer's pause after every tick; a render that falls due runs in it.
void BM_TimerChartedAgainstHeadless(benchmark::State& state)
{
    Program& program = TheProgram();
    TMainForm& main = *program.Main;
    BuildNetwork(main, state);
    double charted = 0;
    double headless = 0;
    const auto run = [&](bool shown) {
        program.Results->setVisible(shown);
        QCoreApplication::processEvents();
        (shown ? charted : headless) += RunTimerLoop(main);
    };
    InTurns(
        state, [&] { run(true); }, [&] { run(false); },
        [&] {
            program.Results->show();
            QCoreApplication::processEvents();
            const auto n = static_cast<double>(state.iterations());
            return std::pair{charted / n, headless / n};
        });
}
BENCHMARK(BM_TimerChartedAgainstHeadless)->Apply(OnTheLargeNetworks);

}  // namespace
