// How long does "Сохранить" take on a long run, and how much do the charts hold? The 25 x 25
// "Слои" network with cell division runs with the results window shown past its first 100 s
// (interval 100 s), so every series holds a full window of points as for the rest of a run.
// BM_SavePictures then saves the 17 pictures of the results as bitmaps at the results window's
// size (SaveResults, every picture); counters: "slowest_ms" the slowest picture. BM_Picture
// is one chart's bitmap, for the charts named in its argument: the feeling chart and the
// conductance chart Gd, which has two series per neuron. BM_Held counts what the fifteen
// charts hold: "series", "points" (all series), "most_points" (the fullest series) and
// "kib", the points' memory (the chart's list and the plot's copy, 32 bytes a point).
// BM_Metafile is the same picture as a metafile (the dialog's default type), BM_Screen one
// render of the chart on the screen, its page shown, which a picture's cost is set against.
// 2026-12-18 (RelWithDebInfo, other builds running): the Gd chart 33-45 ms on the screen,
// 15-21 ms as a metafile, and as a bitmap 271-278 ms while it was drawn through QCustomPlot's
// toPainter (whose no-caching mode makes every line one antialiased polyline), 172-179 ms since
// it is drawn the screen's way, in segments, antialiased (113 ms without antialiasing); the
// feeling chart 107 ms against 21 ms on the screen; the 17 pictures 2.5 s before, 2.2 s after
// (CPU time).
// Result (8-core 2.1 GHz VM, RelWithDebInfo, other builds running; the results window at
// 1920 x 1024, 110 model s, the population grown to 50 neurons): the charts hold 960 series,
// 1.91 million points, at most 2,004 in a series, 58.3 MiB (a series holds at most
// 4,096 points whatever the interval: 128 KiB). A Gd picture (100 series) 3.0 s
// before its lines were stroked in short pieces, 0.24 s after; the feeling chart (50 series)
// 0.24 s before, 0.07 s after; the 17 pictures 10.5 s before, 1.85 s after.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include "app/windows/TMainForm.h"
#include "bench/BenchProgram.h"
#include "app/windows/TMuscleTestForm.h"
#include "app/windows/TSaveResultsForm.h"
#include "app/frames/TWatchFrame.h"
#include "app/platform/Chart.h"
#include "app/platform/ChartSeries.h"
#include "app/platform/PageControl.h"
#include "kernel/NModelTime.h"

namespace {

struct Program : BenchProgram {
    Program()
    {
        Main->NeuronsComboBox->setCurrentIndex(24);
        Main->SensorsComboBox->setCurrentIndex(24);
        Main->CellDivisionCheckBox->setChecked(true);
        Main->Button1Click();
        // The size a user gave the window on a large screen: pictures are saved at it.
        Results->resize(1920, 1024);
        Results->show();
        while (GLIMO::ModelTime() < 110.0f)
            Main->Tick();
        Main->Button4Click();
        QCoreApplication::processEvents();
    }

};

Program& TheProgram()
{
    return TheBenchProgram<Program>();
}

void BM_Held(benchmark::State& state)
{
    Program& program = TheProgram();
    double series = 0;
    double points = 0;
    double most = 0;
    for (auto _ : state) {
        series = points = most = 0;
        for (const TMuscleTestForm::Page& page : TMuscleTestForm::Pages()) {
            const Platform::Chart& chart = *((*program.Results).*page.Frame)->Chart1;
            for (int i = 0; i < chart.SeriesCount(); ++i) {
                const int count = chart.Series(i)->Count();
                ++series;
                points += count;
                most = std::max<double>(most, count);
            }
        }
    }
    state.counters["series"] = series;
    state.counters["points"] = points;
    state.counters["most_points"] = most;
    state.counters["kib"] = points * 32 / 1024;
    state.counters["model_s"] = GLIMO::ModelTime();
}
BENCHMARK(BM_Held)->Iterations(1);

// The chart of the argument: 0 the feeling chart, 1 the conductance chart Gd.
TWatchFrame* ChartOf(benchmark::State& state)
{
    Program& program = TheProgram();
    state.SetLabel(state.range(0) == 0 ? "feeling" : "Gd");
    return state.range(0) == 0 ? program.Results->QualityWatchFrame
                               : program.Results->GdWatchFrame;
}

// One picture of the chart of the argument into the file of the given name.
void SaveOne(benchmark::State& state, const char* name,
             bool (TWatchFrame::*save)(const std::string&))
{
    TWatchFrame* chart = ChartOf(state);
    const QString file = QDir(TheProgram().Folder.path()).filePath(QString::fromLatin1(name));
    for (auto _ : state)
        benchmark::DoNotOptimize((chart->*save)(file.toStdString()));
    state.counters["series"] = chart->Chart1->SeriesCount();
    state.counters["bytes"] = static_cast<double>(QFileInfo(file).size());
}

void BM_Picture(benchmark::State& state)
{
    SaveOne(state, "one.bmp", &TWatchFrame::SaveToBitmap);
}
BENCHMARK(BM_Picture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same as a metafile, the save dialog's default type.
void BM_Metafile(benchmark::State& state)
{
    SaveOne(state, "one.emf", &TWatchFrame::SaveToMetafile);
}
BENCHMARK(BM_Metafile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same chart drawn on the screen, its page shown: what a picture's cost is set against.
void BM_Screen(benchmark::State& state)
{
    Program& program = TheProgram();
    TWatchFrame* chart = ChartOf(state);
    QWidget* page = chart;
    while (page->parentWidget() != nullptr &&
           program.Results->PageControl1->indexOf(page) < 0)
        page = page->parentWidget();
    program.Results->PageControl1->setCurrentWidget(page);
    QCoreApplication::processEvents();
    for (auto _ : state)
        benchmark::DoNotOptimize(chart->Chart1->Render());
    state.counters["width"] = chart->Chart1->width();
    state.counters["height"] = chart->Chart1->height();
}
BENCHMARK(BM_Screen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SavePictures(benchmark::State& state)
{
    Program& program = TheProgram();
    for (auto _ : state)
        program.Main->SaveResults(program.Folder.path(), QStringLiteral("run"),
                                  TSaveResultsForm::BitmapImages);
}
BENCHMARK(BM_SavePictures)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
