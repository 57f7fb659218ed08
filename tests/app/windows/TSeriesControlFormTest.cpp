#include <array>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "app/windows/TListInputForm.h"
#include "app/windows/TMuscleTestForm.h"
#include "app/platform/PageControl.h"
#include "app/windows/TNEnsembleActivityForm.h"
#include "app/windows/TSeriesControlForm.h"
#include "app/windows/TSourcesControlForm.h"
#include "app/frames/TWatchFrame.h"
#include "app/platform/Application.h"
#include "app/platform/Chart.h"
#include "app/platform/ChartSeries.h"
#include "app/platform/ChartStyle.h"
#include "app/platform/StringGrid.h"
#include "tests/app/LifeNetFixture.h"

using lifenet::test::LifeNetFixture;

namespace {

// A chart of four plain variables "a" to "d"; "c" hidden.
class SeriesControlTest : public ::testing::Test {
protected:
    SeriesControlTest() : Manager(&ListInput)
    {
        Frame.SetTimeSource(&Time);
        for (std::size_t i = 0; i < Values.size(); ++i)
            AddVariableWatch(&Frame, std::string(1, static_cast<char>('a' + i)), &Values[i], -1, 0,
                             Platform::PenSolid, 0);
        Frame.SetWatchVisible(2, false);
        Frame.SetXAxisTitle("t");
    }

    void Open()
    {
        Manager.ShowFor(&Frame);
        ASSERT_TRUE(Manager.isVisible());
    }

    // The watched grid's row of the series with this frame index.
    void SelectWatched(std::int32_t index)
    {
        for (int r = 1; r < Manager.StringGrid2->RowCount(); ++r)
            if (Manager.StringGrid2->Cell(0, r) == QString::number(index)) {
                Manager.StringGrid2->SetRow(r);
                Manager.StringGrid2Click();
                return;
            }
        ADD_FAILURE() << "series " << index << " is not watched";
    }

    void SelectAvailable(std::int32_t index)
    {
        for (int r = 1; r < Manager.StringGrid1->RowCount(); ++r)
            if (Manager.StringGrid1->Cell(0, r) == QString::number(index)) {
                Manager.StringGrid1->SetRow(r);
                return;
            }
        ADD_FAILURE() << "series " << index << " is not available";
    }

    static std::vector<std::string> Column(const Platform::StringGrid& grid, int column)
    {
        std::vector<std::string> cells;
        for (int r = 1; r < grid.RowCount(); ++r)
            cells.push_back(grid.Cell(column, r).toStdString());
        return cells;
    }

    float Time = 0;
    std::array<float, 4> Values = {1, 2, 3, 4};
    TWatchFrame Frame;
    TListInputForm ListInput;
    TSeriesControlForm Manager;
};

}  // namespace

TEST_F(SeriesControlTest, OpensOnCopiesAndMovesSeriesBetweenItsLists)
{
    EXPECT_EQ(Manager.windowTitle(), QStringLiteral("Добавление/удаление/настройка наблюдений"));
    Open();
    EXPECT_EQ(Manager.GetFrame(), &Frame);
    EXPECT_EQ(Column(*Manager.StringGrid2, 0), (std::vector<std::string>{"0", "1", "3"}));
    EXPECT_EQ(Column(*Manager.StringGrid2, 1), (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_EQ(Column(*Manager.StringGrid1, 1), (std::vector<std::string>{"c"}));
    EXPECT_EQ(Manager.StringGrid1->Cell(1, 0), QStringLiteral("Легенда"));
    EXPECT_TRUE(Manager.CheckBox1->isChecked());
    EXPECT_EQ(Manager.Edit1->text(), QStringLiteral("t"));
    EXPECT_FALSE(Manager.CheckBox2->isChecked());
    EXPECT_FALSE(Manager.Edit2->isEnabled());
    EXPECT_EQ(Manager.ComboBox3->currentIndex(), 5);
    EXPECT_FALSE(Manager.CheckBox5->isChecked());

    // A second chart while it is open: ignored.
    TWatchFrame other;
    Manager.ShowFor(&other);
    EXPECT_EQ(Manager.GetFrame(), &Frame);

    SelectWatched(1);
    Manager.Button3Click();  // "<"
    EXPECT_EQ(Column(*Manager.StringGrid1, 0), (std::vector<std::string>{"1", "2"}));
    SelectAvailable(2);
    Manager.Button2Click();  // ">"
    EXPECT_EQ(Column(*Manager.StringGrid2, 0), (std::vector<std::string>{"0", "2", "3"}));
    EXPECT_TRUE(Manager.MembershipChanged);
    // The edits of another series made along with the moves are applied with them.
    SelectWatched(0);
    Manager.ChooseColor(Platform::RgbColor(1, 2, 3));
    Manager.Edit4->setText(QStringLiteral("2"));
    Manager.Edit4Exit();
    Manager.BitBtn1Click();
    EXPECT_FALSE(Manager.isVisible());
    EXPECT_EQ(Manager.GetFrame(), nullptr);
    EXPECT_TRUE(Manager.Watched.empty());
    EXPECT_TRUE(Frame.GetWatch(0)->Visible);
    EXPECT_FALSE(Frame.GetWatch(1)->Visible);
    EXPECT_FALSE(Frame.Chart1->Series(1)->IsVisible());
    EXPECT_TRUE(Frame.GetWatch(2)->Visible);
    EXPECT_TRUE(Frame.Chart1->Series(2)->IsVisible());
    EXPECT_EQ(Frame.GetWatch(0)->Color, Platform::RgbColor(1, 2, 3));
    EXPECT_EQ(Frame.Chart1->Series(0)->Color(), Platform::RgbColor(1, 2, 3));
    EXPECT_DOUBLE_EQ(Frame.GetWatch(0)->YShift, 2);
    EXPECT_NE(Frame.GetWatch(1)->Color, Platform::RgbColor(1, 2, 3));

    // "<<<" and ">>>", with "Отмена" in between dropping the first.
    Open();
    Manager.Button4Click();
    EXPECT_TRUE(Manager.Watched.empty());
    EXPECT_FALSE(Manager.Button3->isEnabled());
    EXPECT_FALSE(Manager.GroupBox1->isEnabled());
    Manager.BitBtn2Click();
    EXPECT_TRUE(Frame.GetWatch(0)->Visible);
    Open();
    Manager.Button1Click();
    EXPECT_TRUE(Manager.Available.empty());
    EXPECT_FALSE(Manager.Button2->isEnabled());
    EXPECT_EQ(Manager.StringGrid1->RowCount(), 2);
    Manager.BitBtn1Click();
    for (std::int32_t i = 0; i < Frame.GetWatchCount(); ++i)
        EXPECT_TRUE(Frame.GetWatch(i)->Visible) << i;
}

TEST_F(SeriesControlTest, AppliesTheEditsOfSeriesAndChart)
{
    Open();
    SelectWatched(1);
    EXPECT_TRUE(Manager.GroupBox1->isEnabled());
    EXPECT_EQ(Manager.Edit3->text(), QStringLiteral("b"));
    EXPECT_EQ(Manager.Edit4->text(), QStringLiteral("0"));
    EXPECT_EQ(Manager.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(Manager.ComboBox2->currentIndex(), 2);  // three pixels

    Manager.ChooseColor(Platform::RgbColor(10, 20, 30));
    Manager.ComboBox1->setCurrentIndex(Platform::PenDashDot);
    Manager.ComboBox1Select();
    Manager.ComboBox2->setCurrentIndex(5);
    Manager.ComboBox2Select();
    Manager.Edit4->setText(QStringLiteral("5"));
    Manager.Edit4Exit();
    // The legend dialog: a new name, not one of the four, under "Подпись для b".
    QString caption;
    std::vector<std::string> listed;
    QTimer::singleShot(0, [&] {
        caption = ListInput.windowTitle();
        listed = ListInput.Names();
        ListInput.Edit->setText(QStringLiteral("d"));
        ListInput.BitBtn1Click();  // refused: "d" exists
        ListInput.Button1Click();
        ListInput.Edit->setText(QStringLiteral("новая"));
        ListInput.BitBtn1Click();
    });
    Manager.Edit3DblClick();
    EXPECT_EQ(caption, QStringLiteral("Подпись для b"));
    EXPECT_EQ(listed, (std::vector<std::string>{"a", "b", "d", "c"}));
    EXPECT_FALSE(ListInput.Sort);
    EXPECT_EQ(Manager.Edit3->text(), QStringLiteral("новая"));
    EXPECT_TRUE(Manager.LegendChanged);

    // The chart: no X title, a Y title, no Y labels, the legend hidden and on the right.
    Manager.CheckBox1->click();
    EXPECT_FALSE(Manager.Edit1->isEnabled());
    Manager.CheckBox2->click();
    Manager.Edit2->setText(QStringLiteral("мВ"));
    Manager.CheckBox4->click();
    Manager.CheckBox5->click();
    Manager.ComboBox3->setCurrentIndex(2);
    Manager.ChartSettingClick();
    Manager.BitBtn1Click();

    const OutGateWatchData& b = *Frame.GetWatch(1);
    EXPECT_EQ(b.Color, Platform::RgbColor(10, 20, 30));
    EXPECT_EQ(Frame.Chart1->Series(1)->Color(), Platform::RgbColor(10, 20, 30));
    EXPECT_EQ(b.Style, Platform::PenDashDot);
    EXPECT_EQ(Frame.Chart1->Series(1)->PenStyle(), Platform::PenDashDot);
    EXPECT_EQ(b.LineWidth, 6);
    EXPECT_EQ(b.Legend, "новая");
    EXPECT_EQ(Frame.Chart1->Series(1)->Title(), QStringLiteral("новая"));
    EXPECT_DOUBLE_EQ(b.YShift, 5);
    EXPECT_EQ(Frame.GetWatch(0)->Legend, "a");
    EXPECT_EQ(Frame.GetXAxisTitle(), "");
    EXPECT_EQ(Frame.GetYAxisTitle(), "мВ");
    EXPECT_TRUE(Frame.GetXAxisLabels());
    EXPECT_FALSE(Frame.GetYAxisLabels());
    EXPECT_FALSE(Frame.GetLegendVisible());
    EXPECT_EQ(Frame.GetLegendPosition(), 2);

    // Later points of the shifted series are drawn 5 higher.
    Time = 1;
    Frame.SampleAndDraw(false);
    const Platform::ChartSeries& series = *Frame.Chart1->Series(1);
    ASSERT_GT(series.Count(), 0);
    EXPECT_DOUBLE_EQ(series.YValue(series.Count() - 1), Values[1] + 5.0);

    // The chart's settings file keeps what was applied.
    const std::string text = Frame.SettingsText(false);
    EXPECT_NE(text.find("Legend=новая"), std::string::npos) << text;
    EXPECT_NE(text.find("Style=3"), std::string::npos) << text;
    EXPECT_NE(text.find("LineWidth=6"), std::string::npos) << text;
    EXPECT_NE(text.find("YShift=5"), std::string::npos) << text;
    EXPECT_NE(text.find("Color=" + std::to_string(Platform::RgbColor(10, 20, 30))), std::string::npos);
}

TEST_F(SeriesControlTest, BadShiftIsRefusedAndNothingWithoutASelection)
{
    std::vector<QString> shown;
    auto* app = qobject_cast<Platform::Application*>(QCoreApplication::instance());
    app->SetExceptionDisplay([&](const QString& message) { shown.push_back(message); });
    Open();
    SelectWatched(0);
    Manager.Edit4->setText(QStringLiteral("abc"));
    Manager.Edit4->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(Manager.Edit4, &enter);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_FALSE(Manager.YShiftChanged);
    EXPECT_DOUBLE_EQ(Manager.Watched.at(0).YShift, 0);

    // The watched list emptied: no entry is selected, and the handlers do nothing.
    Manager.Button4Click();
    Manager.ChooseColor(Platform::RgbColor(1, 1, 1));
    Manager.Edit4->setText(QStringLiteral("1"));
    Manager.Edit4Exit();
    EXPECT_FALSE(Manager.ColorChanged);
    EXPECT_FALSE(Manager.YShiftChanged);
    Manager.BitBtn2Click();
    app->SetExceptionDisplay(nullptr);
}

// A neuron dies while the manager is open: its series goes, the later ones move up, and the
// edits still reach the series they were made on. Run under AddressSanitizer, nothing reads
// the released neuron.
namespace {

// The messages the application would show, for the life of the object.
struct ShownMessages {
    QStringList Messages;
    ShownMessages()
    {
        App()->SetExceptionDisplay([this](const QString& message) { Messages << message; });
    }
    ~ShownMessages() { App()->SetExceptionDisplay(nullptr); }
    static Platform::Application* App()
    {
        return qobject_cast<Platform::Application*>(QCoreApplication::instance());
    }
};

}  // namespace

TEST(SeriesControl, EditsFollowTheirSeriesWhenOneDisappears)
{
    ShownMessages shown;
    LifeNetFixture life(LifeNetFixture::AllLinked(3));
    const std::vector<GLIMO::NPulseLifeNeuron*> neurons = life.Neurons();
    TWatchFrame frame;
    for (GLIMO::NPulseLifeNeuron* neuron : neurons)
        ASSERT_TRUE(AddOutputWatch(&frame, neuron, 0, 0, -1, 0, 0, 0));
    frame.SetWatchVisible(0, false);
    TListInputForm listInput;
    TSeriesControlForm manager(&listInput);
    manager.ShowFor(&frame);
    ASSERT_EQ(manager.Watched.size(), 2u);

    // Series 2 (the third neuron) is edited; then the first neuron dies and is released.
    manager.StringGrid2->SetRow(2);
    manager.StringGrid2Click();
    ASSERT_EQ(manager.Edit3->text(), QString::fromStdString(frame.GetWatch(2)->Legend));
    manager.ComboBox2->setCurrentIndex(7);
    manager.ComboBox2Select();
    const std::string first = frame.GetWatch(0)->Legend;
    const std::string second = frame.GetWatch(1)->Legend;
    const std::string third = frame.GetWatch(2)->Legend;
    frame.DeleteWatch(0);
    neurons[0]->Release();

    manager.BitBtn1Click();
    // The user learns which series the edits did not reach.
    ASSERT_EQ(shown.Messages.size(), 1);
    EXPECT_TRUE(shown.Messages[0].contains(QString::fromStdString(first)))
        << shown.Messages[0].toStdString();
    shown.Messages.clear();
    ASSERT_EQ(frame.GetWatchCount(), 2);
    EXPECT_EQ(frame.GetWatch(0)->Legend, second);
    EXPECT_EQ(frame.GetWatch(0)->LineWidth, 3);
    EXPECT_EQ(frame.GetWatch(1)->Legend, third);
    EXPECT_EQ(frame.GetWatch(1)->LineWidth, 8);

    // Moves too: the hidden first series is gone, the others keep their lists.
    manager.ShowFor(&frame);
    manager.Button4Click();
    frame.DeleteWatch(0);
    manager.BitBtn1Click();
    ASSERT_EQ(frame.GetWatchCount(), 1);
    EXPECT_EQ(frame.GetWatch(0)->Legend, third);
    EXPECT_FALSE(frame.GetWatch(0)->Visible);

    // The frame itself goes while the manager is open: nothing is applied.
    auto gone = std::make_unique<TWatchFrame>();
    manager.ShowFor(gone.get());
    gone.reset();
    shown.Messages.clear();
    manager.BitBtn1Click();
    EXPECT_FALSE(manager.isVisible());
    EXPECT_TRUE(shown.Messages.isEmpty());
}

// The manager is not modal: the chart's series may be replaced by a new network's while it is
// open. Its edits then reach the new series of the same names, and the user hears of those
// that have none.
TEST(SeriesControl, EditsReachTheSameNamedSeriesOfANewNetwork)
{
    ShownMessages shown;
    TWatchFrame frame;
    TListInputForm listInput;
    TSeriesControlForm manager(&listInput);
    auto watchAll = [&frame](LifeNetFixture& life) {
        frame.ClearWatches();
        for (GLIMO::NPulseLifeNeuron* neuron : life.Neurons())
            ASSERT_TRUE(AddOutputWatch(&frame, neuron, 0, 0, -1, 0, 0, 0));
    };
    auto old = std::make_unique<LifeNetFixture>(LifeNetFixture::AllLinked(3));
    watchAll(*old);
    const std::string second = frame.GetWatch(1)->SourceLegend;
    const std::string third = frame.GetWatch(2)->SourceLegend;
    manager.ShowFor(&frame);
    ASSERT_EQ(manager.Watched.size(), 3u);
    manager.Watched[1].Legend = "KeepMe";
    manager.LegendChanged = true;
    manager.Watched[2].LineWidth = 6;
    manager.WidthChanged = true;

    // "Создать сеть" meanwhile: the old series go with their network, the new ones come.
    LifeNetFixture fresh(LifeNetFixture::AllLinked(3));
    watchAll(fresh);
    old.reset();
    manager.BitBtn1Click();
    ASSERT_EQ(frame.GetWatchCount(), 3);
    EXPECT_EQ(frame.GetWatch(1)->SourceLegend, second);
    EXPECT_EQ(frame.GetWatch(1)->Legend, "KeepMe");
    EXPECT_EQ(frame.GetWatch(2)->LineWidth, 6);
    EXPECT_NE(frame.GetWatch(0)->Legend, "KeepMe");
    EXPECT_TRUE(shown.Messages.isEmpty()) << shown.Messages.join('\n').toStdString();

    // A network without the third neuron: the others take the edits, the user hears of it.
    manager.ShowFor(&frame);
    manager.Watched[1].Legend = "Again";
    manager.LegendChanged = true;
    LifeNetFixture smaller(LifeNetFixture::AllLinked(2));
    watchAll(smaller);
    manager.BitBtn1Click();
    ASSERT_EQ(frame.GetWatchCount(), 2);
    EXPECT_EQ(frame.GetWatch(1)->Legend, "Again");
    ASSERT_EQ(shown.Messages.size(), 1);
    EXPECT_TRUE(shown.Messages[0].contains(QString::fromStdString(third)))
        << shown.Messages[0].toStdString();
    frame.ClearWatches();
}

namespace {

// A right click on the middle of the plot.
bool MenuOpensOnRightClick(TWatchFrame& frame)
{
    QWidget* plot = nullptr;
    for (QWidget* child : frame.Chart1->findChildren<QWidget*>())
        if (child->inherits("QCustomPlot"))
            plot = child;
    if (plot == nullptr || !plot->isVisible())
        return false;
    bool opened = false;
    QObject::connect(frame.PopupMenu, &QMenu::aboutToShow, [&] { opened = true; });
    // Through the window, as the window system delivers it: the widget form of the call would
    // hand the plot a bare mouse event, and no context-menu request follows from that.
    QWidget* window = plot->window();
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier,
                      plot->mapTo(window, plot->rect().center()));
    frame.PopupMenu->hide();
    return opened;
}

}  // namespace

// Every chart of the program opens its menu on a right click, and "Управление" opens the
// manager on that chart.
TEST(SeriesControl, EveryChartOpensItsMenuAndTheManager)
{
    TListInputForm listInput;
    TSeriesControlForm manager(&listInput);
    manager.InstallForAllCharts();
    TMuscleTestForm results;
    TSourcesControlForm sources;
    TNEnsembleActivityForm activity;

    std::vector<std::pair<QWidget*, TWatchFrame*>> charts;
    for (const TMuscleTestForm::Page& page : TMuscleTestForm::Pages())
        charts.emplace_back(&results, results.*page.Frame);
    charts.emplace_back(&sources, sources.Chart());
    charts.emplace_back(&activity, activity.Chart());
    ASSERT_EQ(charts.size(), 17u);
    for (auto [window, frame] : charts) {
        SCOPED_TRACE(frame->objectName().toStdString());
        window->show();
        if (window == &results)
            results.PageControl1->setCurrentWidget(frame);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(MenuOpensOnRightClick(*frame));
        frame->N1->trigger();
        EXPECT_EQ(manager.GetFrame(), frame);
        manager.BitBtn2Click();
        window->hide();
    }
}

// The manager opens at its own size, centred at that size, with every control within it.
TEST_F(SeriesControlTest, OpensAtItsSizeCentredOnTheScreen)
{
    Open();
    QCoreApplication::processEvents();
    EXPECT_EQ(Manager.width(), 529);
    EXPECT_EQ(Manager.height(), 401);
    EXPECT_LE(Manager.minimumSizeHint().width(), 529);
    const QRect screen = Manager.screen()->availableGeometry();
    // Within the frame the window system adds once it is shown.
    const int frame = Manager.frameGeometry().width() - Manager.width();
    EXPECT_LE(std::abs(Manager.frameGeometry().center().x() - screen.center().x()), frame + 1);
    for (const QWidget* control : {static_cast<QWidget*>(Manager.ComboBox1),
                                   static_cast<QWidget*>(Manager.ComboBox2),
                                   static_cast<QWidget*>(Manager.ComboBox3),
                                   static_cast<QWidget*>(Manager.BitBtn2)}) {
        const QRect place(control->mapTo(&Manager, QPoint(0, 0)), control->size());
        EXPECT_TRUE(Manager.rect().contains(place)) << control->metaObject()->className();
    }
}
