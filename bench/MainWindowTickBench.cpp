// Does one timer tick of the default network leave the window responsive? The tick's batch of
// model steps (BM_StepBatch, 1000 steps of the default network) against the sampling and
// drawing of the fifteen result charts with the results window visible, the chart renders that
// fall due included (BM_SampleAndDraw, timed after an untimed batch, so the charts see the
// model time advance as in the program), and the whole tick (BM_Tick). Offscreen.
// Result (8-core 2.1 GHz VM, Release): batch 2.9 to 4.6 ms (it falls as neurons die); sampling
// alone 0.06 ms; whole tick 11.7 ms. The goal is missed by the renders of the visible chart:
// about 87 ms each for the nine series of the feeling chart over a full 100 s window, drawn
// antialiased 3 pixels wide; without antialiasing of the series about 18 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "app/TMainForm.h"
#include "app/TMuscleTestForm.h"

namespace {

// One program for every benchmark, as the running program has one.
struct Program {
    Program()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        Application = std::make_unique<QApplication>(Argc, Argv);
        QDir::setCurrent(Folder.path());
        Main = std::make_unique<TMainForm>();
        Results = std::make_unique<TMuscleTestForm>();
        Main->SetResultsForm(Results.get());
        Main->show();
        Main->Button1Click();
        Results->show();
        // Past the first 100 s, so every chart holds a full window of points as it does for
        // the rest of a run.
        for (int i = 0; i < 1100; ++i)
            Main->Tick();
    }

    int Argc = 1;
    char Name[16] = "lifenet_bench";
    char* Argv[2] = {Name, nullptr};
    std::unique_ptr<QApplication> Application;
    QTemporaryDir Folder;
    std::unique_ptr<TMainForm> Main;
    std::unique_ptr<TMuscleTestForm> Results;
};

Program& TheProgram()
{
    // Never destroyed: at exit Qt's own statics may already be gone.
    static Program* const program = new Program;
    return *program;
}

void BM_StepBatch(benchmark::State& state)
{
    TMainForm& main = *TheProgram().Main;
    for (auto _ : state)
        main.StepBatch();
    state.counters["steps"] = main.BatchSize();
}
BENCHMARK(BM_StepBatch)->Unit(benchmark::kMillisecond);

void BM_SampleAndDraw(benchmark::State& state)
{
    TMainForm& main = *TheProgram().Main;
    for (auto _ : state) {
        state.PauseTiming();
        main.StepBatch();
        state.ResumeTiming();
        main.SampleResultCharts();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SampleAndDraw)->Unit(benchmark::kMillisecond);

void BM_Tick(benchmark::State& state)
{
    TMainForm& main = *TheProgram().Main;
    for (auto _ : state) {
        main.Tick();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_Tick)->Unit(benchmark::kMillisecond);

}  // namespace
