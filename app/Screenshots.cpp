// Draws the main window, the results window of a running default network, the series manager
// of its chart, the link editor, the main window's net drawing, and the inputs and outputs
// charts of a network of 25 neurons and 25 sensors into PNG files, for the
// README: lifenet-screenshots FOLDER, best under QT_QPA_PLATFORM=offscreen, in a working folder
// that holds the glyph files.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QThread>

#include "app/windows/TLinksForm.h"
#include "app/windows/TListInputForm.h"
#include "app/windows/TMainForm.h"
#include "app/windows/TMuscleTestForm.h"
#include "app/windows/TNEnsembleActivityForm.h"
#include "app/windows/TNEnsembleControlForm.h"
#include "app/frames/TNANetFrame.h"
#include "app/frames/TNLinksFrame.h"
#include "app/windows/TSeriesControlForm.h"
#include "app/windows/TSourcesControlForm.h"
#include "app/frames/TWatchFrame.h"
#include "app/platform/Application.h"
#include "app/platform/Chart.h"
#include "app/platform/PageControl.h"
#include "app/platform/StringGrid.h"
#include "models/pulse/life/NLifeNet.h"
#include "models/pulse/sources/NPulseGenerator.h"
#include "utilities/UBitmap.h"
#include "utilities/UBitmapFont.h"

namespace {

// Ten ticks are one model second with the default watch interval.
constexpr int Ticks = 600;
// The sensors' pulse rates, as a user would set them in the parameter tree: silent sensors
// would leave every neuron alike.
constexpr float SensorFrequencies[] = {10, 25, 50};

constexpr int LargeTicks = 300;

void SetSensorFrequencies(GLIMO::NLifeNet* net)
{
    std::size_t sensor = 0;
    for (std::uint32_t i = 0; net != nullptr && i < net->ChildCount(); ++i)
        if (auto* generator = dynamic_cast<GLIMO::NPulseGenerator*>(net->ChildAt(i)))
            generator->Frequency = SensorFrequencies[sensor++ % std::size(SensorFrequencies)];
}

// Lets the charts' coalesced renders run.
void Settle(const Platform::Chart& chart)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    } while ((chart.IsReplotPending() || clock.elapsed() < 200) && clock.elapsed() < 5000);
}

bool Save(QWidget& window, const QString& file)
{
    if (window.grab().save(file))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return false;
}

// The canvas goes through the drawing's own BMP writer and is read back from that file, rows
// top first in blue, green, red, into the PNG.
bool SaveCanvas(const Utilities::UBitmap& canvas, const QString& bmpFile, const QString& file)
{
    Utilities::UBitmap image;
    if (!Utilities::WriteBmpFile(bmpFile.toStdString(), canvas)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(bmpFile));
        return false;
    }
    // What comes back is the canvas: a file larger than it is not the one written.
    if (!Utilities::ReadBmpFile(bmpFile.toStdString(), image,
                                std::max(canvas.GetWidth(), canvas.GetHeight()),
                                canvas.GetPixelCount()) ||
        image.GetColorModel() != Utilities::ModelBGR) {
        std::fprintf(stderr, "cannot read %s back\n", qPrintable(bmpFile));
        return false;
    }
    const QImage picture(image.GetData(), image.GetWidth(), image.GetHeight(),
                         image.GetWidth() * 3, QImage::Format_BGR888);
    if (picture.save(file))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    Platform::Application application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lifenet-screenshots FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));

    TMainForm main;
    TMuscleTestForm results;
    TSourcesControlForm sources;
    TNEnsembleControlForm statistics;
    TNEnsembleActivityForm activity;
    TListInputForm listInput;
    TSeriesControlForm seriesControl(&listInput);
    TLinksForm links;
    seriesControl.InstallForAllCharts();
    main.SetResultsForm(&results);
    main.SetLinksWindow(&links);
    main.SetSourcesWindow(&sources);
    main.SetEnsembleStatisticsWindow(&statistics);
    main.SetEnsembleActivityWindow(&activity);
    main.show();
    main.Button3Click();
    SetSensorFrequencies(main.LifeNet());
    for (int i = 0; i < Ticks; ++i)
        main.Tick();
    main.Button4Click();

    TWatchFrame* shown = qobject_cast<TWatchFrame*>(results.PageControl1->currentWidget());
    Settle(*shown->Chart1);
    // The shown chart's "Управление", its second series picked; the link editor on the model,
    // the first neuron's output picked.
    shown->N1->trigger();
    seriesControl.StringGrid2->SetRow(2);
    seriesControl.StringGrid2Click();
    main.LinksButtonClick();
    links.NLinksFrame->NANetFrameOutputs->StringGrid->SetRow(1);
    links.NLinksFrame->NANetFrameLinks->StringGrid->SetRow(1);
    // The drawing paints only when its canvas changes: given again, it shows the network.
    main.GetNetDrawing().SetCanvas(nullptr);
    main.GetNetDrawing().SetCanvas(&main.GetGraphics());
    QCoreApplication::processEvents();
    const bool saved = Save(main, folder.filePath(QStringLiteral("main-window.png"))) &&
                       Save(results, folder.filePath(QStringLiteral("results-window.png"))) &&
                       Save(seriesControl, folder.filePath(QStringLiteral("series-manager.png"))) &&
                       Save(links, folder.filePath(QStringLiteral("link-editor.png"))) &&
                       SaveCanvas(main.GetCanvas(), QStringLiteral("net-drawing.bmp"),
                                  folder.filePath(QStringLiteral("net-drawing.png")));
    if (!saved)
        return 1;

    // The largest network: 25 neurons and 25 sensors, its inputs (50 series) and outputs.
    seriesControl.hide();
    main.NeuronsComboBox->setCurrentIndex(24);
    main.SensorsComboBox->setCurrentIndex(24);
    main.Button1Click();
    SetSensorFrequencies(main.LifeNet());
    for (int i = 0; i < LargeTicks; ++i)
        main.Tick();
    main.Button4Click();
    const struct {
        TWatchFrame* Chart;
        const char* File;
    } large[] = {{results.InputsWatchFrame, "results-25-inputs.png"},
                 {results.OutputsWatchFrame, "results-25-outputs.png"}};
    for (const auto& page : large) {
        results.PageControl1->setCurrentWidget(page.Chart);
        Settle(*page.Chart->Chart1);
        if (!Save(results, folder.filePath(QString::fromLatin1(page.File))))
            return 1;
    }
    // Closing would write chart settings into the working folder; nothing here needs them.
    return 0;
}
