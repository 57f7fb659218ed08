/*
 * Checks the fifteen-page results window and the dialog that names the folder and image type for
 * saved results. The static table TMuscleTestForm::Pages() links a chart's name, picture title and
 * form member, so one loop can compare tabs, widgets and charts. Rendering is judged by each
 * chart's replot count and pending flag, and tab layout by the rectangles the page control
 * reports. A test that needs a window builds its own, so no widget state passes between tests; the
 * application's display name is shared, and the test that changes it puts it back.
 */
#include <string>
#include <vector>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QThread>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "app/windows/TMuscleTestForm.h"
#include "app/platform/PageControl.h"
#include "app/windows/TSaveResultsForm.h"
#include "app/frames/TWatchFrame.h"
#include "app/platform/Chart.h"

TEST(ResultsWindow, FifteenPagesInTabOrderOpeningOnTheFeeling)
{
    TMuscleTestForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Реакции нейронов"));
    // Asserted rather than expected, because the loop below indexes fifteen tabs and table
    // entries; another count has to end the test here.
    ASSERT_EQ(form.PageControl1->count(), 15);
    const char* captions[] = {"Запас энергии", "Износ", "Самочувствие", "Частоты нейронов",
                              "Входы (число)", "Выходы (число)", "Gd", "Gs", "G_sum",
                              "Gd (Сред)", "Gs (Сред)", "G_sum (Сред)", "Вся сеть",
                              "Вся сеть (средние)", "Вся сеть (частоты)"};
    for (int i = 0; i < 15; ++i) {
        const TMuscleTestForm::Page& page = TMuscleTestForm::Pages()[static_cast<std::size_t>(i)];
        EXPECT_EQ(form.PageControl1->tabText(i), QString::fromUtf8(captions[i]));
        // The table holds pointers to members, not to widgets, so one static table serves any
        // form; form.*page.Frame picks the chart of this one.
        TWatchFrame* chart = form.*page.Frame;
        EXPECT_EQ(form.PageControl1->widget(i), chart);
        EXPECT_EQ(chart->objectName(), QString::fromLatin1(page.Name));
        EXPECT_EQ(form.ChartByName(page.Name), chart);
        // The left axis keeps a set lower bound while its upper bound follows the data.
        EXPECT_FALSE(chart->Chart1->AxisAutomaticMinimum(Platform::ChartAxis::Left)) << page.Name;
        EXPECT_TRUE(chart->Chart1->AxisAutomaticMaximum(Platform::ChartAxis::Left)) << page.Name;
    }
    // Counted from zero, page 2 is captions[2], "Самочувствие".
    EXPECT_EQ(form.PageControl1->currentIndex(), 2);
    // A name outside the table yields null, so a caller with an unknown name has to test the
    // result.
    EXPECT_EQ(form.ChartByName("SourcesWatchFrame"), nullptr);
    // Picture is a title apart from the tab caption: page 4 reads "Входы (число)" on its tab but
    // "Число входов" here.
    EXPECT_STREQ(TMuscleTestForm::Pages()[4].Picture, "Число входов");
    EXPECT_STREQ(TMuscleTestForm::Pages()[14].Picture, "Вся сеть частоты");
}

// Each pass over the charts visits all fifteen once, in its own fixed order.
TEST(ResultsWindow, EachPassVisitsTheFifteenChartsInItsOrder)
{
    using Page = TMuscleTestForm::Page;
    // These nine close every pass in the same order; only the three network charts before them
    // change places. Three leading charts, three network charts and these nine make the fifteen.
    const std::vector<std::string> common = {"InputsWatchFrame", "OutputsWatchFrame",
                                             "GdWatchFrame", "GsWatchFrame", "GSumWatchFrame",
                                             "GdAvgWatchFrame", "GsAvgWatchFrame",
                                             "GSumAvgWatchFrame", "OutFrequencyWatchFrame"};
    const auto order = [&](std::initializer_list<const char*> network) {
        std::vector<std::string> names = {"EnergyWatchFrame", "WearOutWatchFrame",
                                          "QualityWatchFrame"};
        names.insert(names.end(), network.begin(), network.end());
        names.insert(names.end(), common.begin(), common.end());
        return names;
    };
    const struct {
        TMuscleTestForm::Pass Pass;
        std::vector<std::string> Names;
    } cases[] = {
        {TMuscleTestForm::Pass::Sampled,
         order({"FNetworkWatchFrame", "NetworkWatchFrame", "AverageNetworkWatchFrame"})},
        {TMuscleTestForm::Pass::Cleared,
         order({"NetworkWatchFrame", "AverageNetworkWatchFrame", "FNetworkWatchFrame"})},
        {TMuscleTestForm::Pass::Settings,
         order({"NetworkWatchFrame", "FNetworkWatchFrame", "AverageNetworkWatchFrame"})},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names;
        // Comparing whole vectors catches a missing, repeated or misplaced chart alike, which a
        // count would not.
        for (const Page* page : TMuscleTestForm::InOrder(c.Pass))
            names.emplace_back(page->Name);
        EXPECT_EQ(names, c.Names);
    }
    // Restored() holds for the three network charts alone, and filtering the Settings pass keeps
    // that pass's order, so FNetworkWatchFrame stands second here though it comes first when
    // sampling.
    std::vector<std::string> restored;
    for (const Page* page : TMuscleTestForm::InOrder(TMuscleTestForm::Pass::Settings))
        if (page->Restored())
            restored.emplace_back(page->Name);
    EXPECT_EQ(restored, (std::vector<std::string>{"NetworkWatchFrame", "FNetworkWatchFrame",
                                                  "AverageNetworkWatchFrame"}));
}

TEST(ResultsWindow, OnlyTheShownPageRenders)
{
    TMuscleTestForm form;
    float time = 1;
    float value = 2;
    for (const TMuscleTestForm::Page& page : TMuscleTestForm::Pages()) {
        TWatchFrame* chart = form.*page.Frame;
        chart->SetTimeSource(&time);
        ASSERT_TRUE(AddVariableWatch(chart, "v", &value, -1, 0, 0, 0));
        // Sampled before the form is shown, so every chart has a drawing due and visibility alone
        // decides which of them is carried out.
        chart->SampleAndDraw(false);
    }
    form.show();
    // Runs the event loop until the chart has no replot due, and tells whether it got there. The
    // limit of 5000 ms turns a chart that never draws into a failed assertion instead of a hang.
    const auto settled = [](const TWatchFrame* chart) {
        QElapsedTimer clock;
        clock.start();
        while (chart->Chart1->IsReplotPending() && clock.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        return !chart->Chart1->IsReplotPending();
    };
    ASSERT_TRUE(settled(form.QualityWatchFrame));
    for (const TMuscleTestForm::Page& page : TMuscleTestForm::Pages()) {
        const TWatchFrame* chart = form.*page.Frame;
        if (chart == form.QualityWatchFrame)
            continue;
        // A zero count alone could mean that no drawing was ever asked for; the pending flag
        // beside it shows the request is kept for later.
        EXPECT_EQ(chart->Chart1->ReplotCount(), 0) << page.Name;
        EXPECT_TRUE(chart->Chart1->IsReplotPending()) << page.Name;
    }
    // The page shown next draws what it was given while hidden.
    form.PageControl1->setCurrentWidget(form.EnergyWatchFrame);
    ASSERT_TRUE(settled(form.EnergyWatchFrame));
    // One replot covers what was given while hidden, and the neighbouring page stays undrawn
    // because switching renders just the page that comes into view.
    EXPECT_EQ(form.EnergyWatchFrame->Chart1->ReplotCount(), 1);
    EXPECT_EQ(form.WearOutWatchFrame->Chart1->ReplotCount(), 0);
}

TEST(SaveResultsDialog, DefaultsAndTheResultsFolderRule)
{
    // The display name belongs to the whole application. It is set before the dialog is built and
    // restored straight after, so the width checked below must have been worked out during
    // construction.
    const QString name = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("LifeNet Workbench"));
    TSaveResultsForm dialog;
    QGuiApplication::setApplicationDisplayName(name);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Сохранить результаты..."));
    // Wide enough for its caption and the program's name in a bold title bar.
    QFont bold = dialog.font();
    bold.setBold(true);
    EXPECT_GT(dialog.minimumWidth(),
              QFontMetrics(bold).horizontalAdvance(QStringLiteral(
                  "Сохранить результаты... — LifeNet Workbench")));
    EXPECT_TRUE(dialog.DirEdit->text().isEmpty());
    EXPECT_TRUE(dialog.ResultsNameComboBox->isEditable());
    EXPECT_EQ(dialog.ResultsNameComboBox->count(), 0);
    ASSERT_EQ(dialog.ImageTypeComboBox->count(), 2);
    EXPECT_EQ(dialog.ImageTypeComboBox->itemText(0), QStringLiteral("Точечный рисунок (BMP)"));
    // The enum value is also the index in the combo box, so the order of the items and the enum
    // must change together.
    EXPECT_EQ(dialog.ImageTypeComboBox->currentIndex(), TSaveResultsForm::MetafileImages);
    EXPECT_TRUE(dialog.GetLastDir().isEmpty());

    struct Case {
        const char* Parent;
        const char* Name;
        const char* Folder;  // null: refused
    };
    // A closing slash on the parent is not doubled. A name that is blank, is "." or "..", or holds
    // either kind of slash is refused, so the result is a direct subfolder of the parent.
    const Case cases[] = {
        {"/data/results", "run1", "/data/results/run1"},
        {"/data/results/", "запуск 2", "/data/results/запуск 2"},
        {"", "run1", nullptr},  // the current folder, checked below
        {"/data", "", nullptr},
        {"/data", "   ", nullptr},
        {"/data", ".", nullptr},
        {"/data", "..", nullptr},
        {"/data", "a/b", nullptr},
        {"/data", "a\\b", nullptr},
        {"/data", "/etc", nullptr},
    };
    for (const Case& c : cases) {
        QString message;
        const auto folder = TSaveResultsForm::ResultsFolder(QString::fromUtf8(c.Parent),
                                                            QString::fromUtf8(c.Name), message);
        // The expected path depends on where the test runs, so it is computed here; the null in
        // this row does not mean a refusal.
        if (std::string(c.Parent).empty() && std::string(c.Name) == "run1") {
            ASSERT_TRUE(folder.has_value());
            EXPECT_EQ(*folder, QDir::current().filePath(QStringLiteral("run1")));
            continue;
        }
        EXPECT_EQ(folder.has_value(), c.Folder != nullptr) << c.Name;
        // Folder and message exclude each other: success leaves the message empty, and a refusal
        // must give a reason.
        EXPECT_EQ(message.isEmpty(), c.Folder != nullptr) << c.Name;
        // The expectations above do not stop the test, so both sides are checked before either is
        // dereferenced.
        if (folder && c.Folder) {
            EXPECT_EQ(*folder, QString::fromUtf8(c.Folder));
        }
    }
}

// At the window's default size every tab stands in view, on as many lines as they need, and a
// click on any of them opens its page.
TEST(ResultsWindow, EveryTabIsInViewAtTheDefaultSizeAndOpensItsPage)
{
    TMuscleTestForm form;
    form.show();
    // Lets the pending layout work run before any tab geometry is read.
    QCoreApplication::processEvents();
    const Platform::PageControl& pages = *form.PageControl1;
    QWidget* tabs = pages.TabBar();
    ASSERT_EQ(form.width(), 1001);
    EXPECT_GT(pages.TabLineCount(), 1);
    // The lines share one height, so the bar's height divides by their number without remainder.
    EXPECT_EQ(tabs->height() % pages.TabLineCount(), 0);
    for (int i = 0; i < pages.count(); ++i) {
        SCOPED_TRACE(pages.tabText(i).toStdString());
        const QRect rect = pages.TabRect(i);
        EXPECT_FALSE(rect.isEmpty());
        EXPECT_TRUE(tabs->rect().contains(rect)) << rect.x() << "," << rect.y();
        // Wide enough for the caption.
        EXPECT_GE(rect.width(), tabs->fontMetrics().horizontalAdvance(pages.tabText(i)));
        // TabRect gives coordinates within the tab bar, so the click goes to that widget and not
        // to the page control. The form opens on page 2 and the loop starts at 0, so each click
        // has to change the page to pass.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, rect.center());
        EXPECT_EQ(pages.currentIndex(), i);
    }
    // No two tabs overlap.
    for (int i = 0; i < pages.count(); ++i)
        for (int j = i + 1; j < pages.count(); ++j)
            EXPECT_FALSE(pages.TabRect(i).intersects(pages.TabRect(j))) << i << " " << j;
    // Narrower, the tabs take more lines and still stay in view.
    const int lines = pages.TabLineCount();
    // About half the default width of 1001. The events must be processed again before the new
    // rectangles are read.
    form.resize(500, 351);
    QCoreApplication::processEvents();
    EXPECT_GT(pages.TabLineCount(), lines);
    for (int i = 0; i < pages.count(); ++i)
        EXPECT_TRUE(tabs->rect().contains(pages.TabRect(i))) << i;
}
