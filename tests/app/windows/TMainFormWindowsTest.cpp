#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/windows/TMainForm.h"
#include "app/windows/TMuscleTestForm.h"
#include "app/platform/PageControl.h"
#include "app/windows/TNEnsembleActivityForm.h"
#include "app/frames/TNEnsembleActivityFrame.h"
#include "app/windows/TNEnsembleControlForm.h"
#include "app/frames/TNEnsembleControlFrame.h"
#include "app/frames/TNSourceControlFrame.h"
#include "app/windows/TSaveResultsForm.h"
#include "app/frames/TFloatEdit.h"
#include "app/windows/TSourcesControlForm.h"
#include "app/frames/TUClassRegistryFrame.h"
#include "app/frames/TWatchFrame.h"
#include "app/platform/Application.h"
#include "app/platform/Chart.h"
#include "app/platform/ChartSeries.h"
#include "kernel/NModelTime.h"
#include "app/platform/StringGrid.h"
#include "kernel/NSource.h"
#include "models/pulse/sources/NPulseGenerator.h"
#include "models/pulse/life/NLifeNet.h"
#include "tests/app/MainWindowFixture.h"

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The main window with the sources and ensemble windows as the program joins them, in a folder
// of its own. A watch interval of 10 s makes a tick 0.01 model seconds and the ensemble period
// 0.1 s; with every neuron linked and a threshold of -1 the nine neurons are one ensemble.
class MainWindowWithWindowsTest : public MainWindowFixture {
protected:
    void JoinWindows(TMainForm& main) override
    {
        main.SetResultsForm(&Results);
        main.SetSaveResultsForm(&SaveDialog);
        main.SetSourcesWindow(&Sources);
        main.SetEnsembleStatisticsWindow(&Statistics);
        main.SetEnsembleActivityWindow(&Activity);
    }

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        Main->WatchIntervalLabeledEdit->setText(QStringLiteral("10"));
        Main->SetNetworkTypeIndex(TMainForm::AllToAllNetwork);
    }

    void TearDown() override
    {
        if (Main)
            Main->close();
        MainWindowFixture::TearDown();
    }

    // Every ensemble found from now on passes.
    void OpenThreshold()
    {
        ASSERT_NE(Main->LifeNet(), nullptr);
        Main->LifeNet()->EnsembleThreshold = -1.0f;
    }

    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            Main->Tick();
    }

    // Each listed source belongs to the current network.
    void ExpectSourcesOfTheCurrentNetwork()
    {
        const auto& sources = Sources.NSourceControlFrame->GetSources();
        ASSERT_EQ(sources.size(), 3u);
        for (const GLIMO::NSource* source : sources)
            EXPECT_EQ(source->GetOwner(), Main->LifeNet());
        for (std::int32_t i = 0; i < Sources.Chart()->GetWatchCount(); ++i)
            EXPECT_EQ(Sources.Chart()->GetWatch(i)->Item->GetOwner(), Main->LifeNet());
    }

    TMuscleTestForm Results;
    TSaveResultsForm SaveDialog;
    TSourcesControlForm Sources;
    TNEnsembleControlForm Statistics;
    TNEnsembleActivityForm Activity;
};

TEST_F(MainWindowWithWindowsTest, ButtonsShowTheWindowsAndTheSavedChartsAreTheirs)
{
    for (QPushButton* button : {Main->Button2, Main->EnsembleActivityButton, Main->Button5})
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
    EXPECT_EQ(Main->SourcesChart(), Sources.Chart());
    EXPECT_EQ(Main->EnsembleActivityChart(), Activity.Chart());

    // Before any network: shown empty.
    Main->Button2->click();
    Main->Button5->click();
    Main->EnsembleActivityButton->click();
    EXPECT_TRUE(Statistics.isVisible());
    EXPECT_TRUE(Sources.isVisible());
    EXPECT_TRUE(Activity.isVisible());
    EXPECT_EQ(Statistics.NEnsembleControlFrame->GetNet(), nullptr);
    EXPECT_EQ(Sources.NSourceControlFrame->GetSourceTree().ChildCount(), 0);

    Main->Button1Click();
    OpenThreshold();
    Ticks(25);
    EXPECT_EQ(Sources.Chart()->GetWatchCount(), 6);
    EXPECT_EQ(Sources.Chart()->GetUpdateInterval(), 100);
    EXPECT_EQ(Activity.Chart()->GetUpdateInterval(), 0);
    ASSERT_EQ(Activity.Chart()->GetWatchCount(), 1);
    EXPECT_EQ(Activity.Chart()->GetWatch(0)->Legend, "N+N2+N3+N4+N5+N6+N7+N8+N9");
    EXPECT_DOUBLE_EQ(Activity.Chart()->GetWatch(0)->XWindow, 10.0);
    EXPECT_EQ(Statistics.NEnsembleControlFrame->EnsembleStringGrid->RowCount(), 2);

    // The two pictures after the fifteen are the windows' own charts.
    Main->SaveResults(Folder.path(), QStringLiteral("run"), TSaveResultsForm::BitmapImages);
    const QDir run(Folder.filePath(QStringLiteral("run")));
    ASSERT_TRUE(Sources.Chart()->SaveToBitmap(Folder.filePath(QStringLiteral("sources.bmp")).toStdString()));
    ASSERT_TRUE(Activity.Chart()->SaveToBitmap(Folder.filePath(QStringLiteral("activity.bmp")).toStdString()));
    const QByteArray sources = ReadAll(run.filePath(QStringLiteral("Источники сигналов.bmp")));
    const QByteArray activity = ReadAll(run.filePath(QStringLiteral("Ансамбли.bmp")));
    EXPECT_FALSE(sources.isEmpty());
    EXPECT_EQ(sources, ReadAll(Folder.filePath(QStringLiteral("sources.bmp"))));
    EXPECT_EQ(activity, ReadAll(Folder.filePath(QStringLiteral("activity.bmp"))));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

// Every chart is saved at the size it has in its window, whether its page or its window was
// ever shown: a fresh network's seventeen pictures keep their sizes once everything was seen.
TEST_F(MainWindowWithWindowsTest, PicturesHaveTheirWindowsSizesShownOrNot)
{
    // No picture is smaller than a chart reads at.
    const auto Pictured = [](const QSize& size) {
        return size.expandedTo(QSize(Platform::Chart::MinPictureWidth, Platform::Chart::MinPictureHeight));
    };
    Main->Button1Click();
    const auto sizes = [&](const QString& name) {
        Main->SaveResults(Folder.path(), name, TSaveResultsForm::BitmapImages);
        std::vector<QSize> found;
        for (const std::string& picture : TMainForm::PictureNames())
            found.push_back(QImage(QDir(Folder.filePath(name))
                                       .filePath(QString::fromStdString(picture) + ".bmp"))
                                .size());
        return found;
    };
    const std::vector<QSize> fresh = sizes(QStringLiteral("fresh"));
    ASSERT_EQ(fresh.size(), 17u);

    for (int page = 0; page < Results.PageControl1->count(); ++page)
        Results.PageControl1->setCurrentIndex(page);
    Main->Button5->click();
    Main->EnsembleActivityButton->click();
    const std::vector<QSize> seen = sizes(QStringLiteral("seen"));
    const QSize page = Results.PageControl1->currentWidget()->size();
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        SCOPED_TRACE(TMainForm::PictureNames()[i]);
        EXPECT_EQ(fresh[i], seen[i]);
        if (i < 15) {
            EXPECT_EQ(seen[i], Pictured(page));
        }
    }
    EXPECT_EQ(seen[15], Pictured(Sources.Chart()->size()));
    EXPECT_EQ(seen[16], Pictured(Activity.Chart()->size()));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

// The old network and its sources are released while the windows are open and refer to them;
// every window is given the new one first, so nothing reads a released object (AddressSanitizer
// tells otherwise).
TEST_F(MainWindowWithWindowsTest, ResetAndRecreateWithTheWindowsOpenAreSafe)
{
    Main->Button3Click();
    Sources.ShowWindow();
    Statistics.ShowWindow();
    Activity.ShowWindow();
    OpenThreshold();
    Ticks(25);
    ASSERT_EQ(Activity.Chart()->GetWatchCount(), 1);
    ASSERT_EQ(Statistics.NEnsembleControlFrame->EnsembleStringGrid->RowCount(), 2);

    struct Command {
        const char* Name;
        void (TMainForm::*Run)();
    };
    const Command commands[] = {{"Reset", &TMainForm::Button6Click},
                                {"Создать сеть", &TMainForm::Button1Click},
                                {"Reset", &TMainForm::Button6Click}};
    for (const Command& command : commands) {
        SCOPED_TRACE(command.Name);
        (Main.get()->*command.Run)();
        ASSERT_NE(Main->LifeNet(), nullptr);
        EXPECT_TRUE(Main->IsRunning());
        EXPECT_EQ(Activity.Chart()->GetWatchCount(), 0);
        EXPECT_EQ(Statistics.NEnsembleControlFrame->GetNet(), Main->LifeNet());
        EXPECT_EQ(Activity.NEnsembleActivityFrame->GetNet(), Main->LifeNet());
        ExpectSourcesOfTheCurrentNetwork();
        // Windows that refresh before the first search of the new network show what it has.
        Statistics.UpdateView();
        Activity.UpdateView();
        Sources.NSourceControlFrame->UClassRegistryFrame->UpdateView();
        EXPECT_EQ(Statistics.NEnsembleControlFrame->EnsembleStringGrid->RowCount(), 1);

        OpenThreshold();
        Ticks(25);
        ExpectSourcesOfTheCurrentNetwork();
        EXPECT_EQ(Sources.Chart()->GetWatchCount(), 6);
        EXPECT_EQ(Activity.Chart()->GetWatchCount(), 1);
        EXPECT_EQ(Statistics.NEnsembleControlFrame->EnsembleStringGrid->RowCount(), 2);
    }

    // The sources cleared with the window open: nothing is listed, shown or charted.
    Sources.ClearSources();
    Ticks(2);
    Sources.NSourceControlFrame->UClassRegistryFrame->UpdateView();
    EXPECT_EQ(Sources.Chart()->GetWatchCount(), 0);
    EXPECT_EQ(Sources.NSourceControlFrame->GetSourceTree().ChildCount(), 0);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

// After "Reset" the sources window's edits show the new generators' values, not the ones the
// user typed for the network that went.
TEST_F(MainWindowWithWindowsTest, SourcesEditsShowTheNewNetworksGeneratorAfterReset)
{
    Main->Button1Click();
    Sources.ShowWindow();
    TNSourceControlFrame& frame = *Sources.NSourceControlFrame;
    ASSERT_NE(frame.PickedGenerator(), nullptr);
    EXPECT_EQ(frame.FrequencyEdit->text().toStdString(), "0.000");
    EXPECT_EQ(frame.AmplitudeEdit->text().toStdString(), "1.000");
    frame.FrequencyTrackBar->setValue(33);
    frame.AmplitudeEdit->setText(QStringLiteral("4"));
    ASSERT_EQ(frame.PickedGenerator()->Frequency.Value(), 33.0f);
    Main->Button6Click();
    ASSERT_NE(frame.PickedGenerator(), nullptr);
    EXPECT_EQ(frame.PickedGenerator()->Frequency.Value(), 0.0f);
    EXPECT_EQ(frame.FrequencyEdit->text().toStdString(), "0.000");
    EXPECT_EQ(frame.FrequencyTrackBar->value(), 0);
    EXPECT_EQ(frame.AmplitudeEdit->text().toStdString(), "1.000");
    EXPECT_EQ(frame.AmplitudeTrackBar->value(), 1);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

// A 10 Hz train of 1 ms pulses, charted with a 5 s interval (a tick of 5 ms): every pulse
// between two samples is drawn, at the generator's rate, shown or hidden.
TEST_F(MainWindowWithWindowsTest, PulseTrainsAreChartedAtTheirRate)
{
    Main->WatchIntervalLabeledEdit->setText(QStringLiteral("5"));
    Main->Button1Click();
    ASSERT_EQ(Main->BatchSize(), 50);
    GLIMO::NPulseGenerator* generator = nullptr;
    for (GLIMO::NSource* source : Sources.NSourceControlFrame->GetSources())
        if ((generator = dynamic_cast<GLIMO::NPulseGenerator*>(source)) != nullptr)
            break;
    ASSERT_NE(generator, nullptr);
    generator->FrequencyDeviation = 0.0f;
    generator->Frequency = 10.0f;
    const float start = GLIMO::ModelTime();
    while (GLIMO::ModelTime() < start + 2.0f)
        Main->Tick();
    TWatchFrame& chart = *Sources.Chart();
    std::int32_t index = -1;
    for (std::int32_t i = 0; i < chart.GetWatchCount(); ++i)
        if (chart.GetWatch(i)->Item == generator && chart.GetWatch(i)->Output == 0)
            index = i;
    ASSERT_GE(index, 0);
    const Platform::ChartSeries& series = *chart.Chart1->Series(index);
    // A pulse is a run of points at the amplitude; the next one comes 0.1 s later.
    std::vector<double> pulses;
    for (int k = 0; k < series.Count(); ++k)
        if (series.YValue(k) == 1.0 && (pulses.empty() || series.XValue(k) - pulses.back() > 0.05))
            pulses.push_back(series.XValue(k));
    ASSERT_GE(pulses.size(), 19u);
    EXPECT_LE(pulses.size(), 21u);
    for (std::size_t k = 1; k < pulses.size(); ++k)
        EXPECT_NEAR(pulses[k] - pulses[k - 1], 0.1, 0.006) << k;
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

// After "Reset" or "Создать сеть" the sources chart starts empty, as the result charts do: its
// legend names the new sources at once, and its time axis is not the old run's.
TEST_F(MainWindowWithWindowsTest, TheSourcesChartStartsEmptyWithEachNetwork)
{
    Main->Button3Click();
    Ticks(300);
    ASSERT_GT(Sources.Chart()->Chart1->AxisMaximum(Platform::ChartAxis::Bottom), 2.0);
    for (void (TMainForm::*command)() : {&TMainForm::Button6Click, &TMainForm::Button1Click}) {
        (Main.get()->*command)();
        TWatchFrame& chart = *Sources.Chart();
        ASSERT_EQ(chart.GetWatchCount(), 6);
        EXPECT_EQ(chart.Chart1->SeriesCount(), 6);
        for (std::int32_t i = 0; i < chart.GetWatchCount(); ++i) {
            EXPECT_EQ(chart.GetWatch(i)->Item->GetOwner(), Main->LifeNet());
            EXPECT_EQ(chart.Chart1->Series(i)->Count(), 0);
        }
        EXPECT_LE(chart.Chart1->AxisMaximum(Platform::ChartAxis::Bottom), 1.0);
        for (const TMuscleTestForm::Page& page : TMuscleTestForm::Pages())
            EXPECT_LE((Results.*page.Frame)->Chart1->AxisMaximum(Platform::ChartAxis::Bottom), 1.0);
        Ticks(1);
    }
    Main->Button4Click();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
