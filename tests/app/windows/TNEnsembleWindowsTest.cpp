#include <cstdint>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QSlider>
#include <QStringList>
#include <gtest/gtest.h>

#include "app/frames/TFloatEdit.h"
#include "app/windows/TNEnsembleActivityForm.h"
#include "app/frames/TNEnsembleActivityFrame.h"
#include "app/windows/TNEnsembleControlForm.h"
#include "app/frames/TNEnsembleControlFrame.h"
#include "app/frames/TWatchFrame.h"
#include "app/platform/Application.h"
#include "app/platform/StringGrid.h"
#include "tests/app/LifeNetFixture.h"

using lifenet::test::LifeNetFixture;

namespace {

Platform::Application* App()
{
    return qobject_cast<Platform::Application*>(QCoreApplication::instance());
}

// The messages the application would show, for the life of the object.
struct ShownMessages {
    QStringList Messages;
    ShownMessages()
    {
        App()->SetExceptionDisplay([this](const QString& message) { Messages << message; });
    }
    ~ShownMessages() { App()->SetExceptionDisplay(nullptr); }
};

std::vector<std::string> Row(const Platform::StringGrid& grid, int row)
{
    std::vector<std::string> cells;
    for (int c = 0; c < grid.ColCount(); ++c)
        cells.push_back(grid.Cell(c, row).toStdString());
    return cells;
}

// Four neurons, all linked; the searches run on conductances the test writes.
class EnsembleWindowsTest : public ::testing::Test {
public:
    EnsembleWindowsTest() : Life(LifeNetFixture::AllLinked(4)) {}

    void AllConductances(float gs)
    {
        for (std::size_t a = 0; a < 4; ++a)
            for (std::size_t b = a + 1; b < 4; ++b)
                Life.Mutual(a, b, gs);
    }

    // Nothing above the threshold: no candidate, no ensemble, no link.
    void NoEnsemble()
    {
        AllConductances(0.0f);
        ASSERT_TRUE(Life.Net->FindEnsembles(0.5f));
        ASSERT_TRUE(Life.Net->FindEnsembleLinks(0.1f));
    }

    // The four neurons confirm each other: one ensemble of four, four candidates.
    void OneEnsembleOfFour()
    {
        AllConductances(1.0f);
        ASSERT_TRUE(Life.Net->FindEnsembles(0.5f));
        ASSERT_TRUE(Life.Net->FindEnsembleLinks(0.1f));
        ASSERT_EQ(Life.Net->EnsembleCount(), 1);
    }

    // N+N2 and N3+N4, with links 0.5 from the first into the second and 0.15 back.
    void TwoLinkedEnsembles()
    {
        const std::vector<GLIMO::NPulseLifeNeuron*> n = Life.Neurons();
        AllConductances(0.0f);
        Life.Mutual(0, 1, 1.0f);
        Life.Mutual(2, 3, 1.0f);
        LifeNetFixture::SetGs(*n[1], *n[2], 0.3f);
        LifeNetFixture::SetGs(*n[0], *n[3], 0.2f);
        LifeNetFixture::SetGs(*n[3], *n[1], 0.15f);
        ASSERT_TRUE(Life.Net->FindEnsembles(0.5f));
        ASSERT_TRUE(Life.Net->FindEnsembleLinks(0.1f));
        ASSERT_EQ(Life.Net->EnsembleLinkCount(), 2);
    }

    LifeNetFixture Life;
    TNEnsembleControlForm Statistics;
    TNEnsembleControlFrame& Frame = *Statistics.NEnsembleControlFrame;
    TNEnsembleActivityForm Activity;
    TNEnsembleActivityFrame& ActivityFrame = *Activity.NEnsembleActivityFrame;
};

TEST_F(EnsembleWindowsTest, GridsShowTheLastSearch)
{
    struct Case {
        const char* Name;
        void (EnsembleWindowsTest::*Prepare)();
        int BetaRows, BetaCols, Rows, Cols, LinkRows;
    };
    const Case cases[] = {
        {"none", &EnsembleWindowsTest::NoEnsemble, 1, 3, 1, 5, 1},
        {"one of four", &EnsembleWindowsTest::OneEnsembleOfFour, 5, 5, 2, 7, 1},
        {"two linked", &EnsembleWindowsTest::TwoLinkedEnsembles, 5, 3, 3, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        (this->*c.Prepare)();
        Statistics.SetNet(Life.Net);
        Statistics.UpdateView();
        const Platform::StringGrid& beta = *Frame.BetaEnsembleStringGrid;
        const Platform::StringGrid& ensembles = *Frame.EnsembleStringGrid;
        const Platform::StringGrid& links = *Frame.EnsembleLinksStringGrid;
        EXPECT_EQ(beta.RowCount(), c.BetaRows);
        EXPECT_EQ(beta.ColCount(), c.BetaCols);
        EXPECT_EQ(ensembles.RowCount(), c.Rows);
        EXPECT_EQ(ensembles.ColCount(), c.Cols);
        EXPECT_EQ(links.RowCount(), c.LinkRows);
        EXPECT_EQ(links.ColCount(), 4);
        // The header row is fixed only when a row stands below it.
        EXPECT_EQ(beta.FixedRows(), c.BetaRows > 1 ? 1 : 0);
        EXPECT_EQ(links.FixedRows(), c.LinkRows > 1 ? 1 : 0);
        EXPECT_EQ(ensembles.FixedCols(), 3);
        EXPECT_EQ(links.FixedCols(), 2);
        EXPECT_EQ(beta.Cell(0, 0), QStringLiteral("Мощность"));
        EXPECT_EQ(Row(ensembles, 0)[2], "Отн. Актив.");
        EXPECT_EQ(Row(links, 0), (std::vector<std::string>{"#", "Мощность", "Источник", "Приемник"}));
        // At least the designed widths, and room for every heading.
        EXPECT_GE(ensembles.ColWidth(0), 60);
        EXPECT_GE(links.ColWidth(2), 120);
        for (const Platform::StringGrid* grid : {&beta, &ensembles, &links})
            for (int c = 0; c < grid->ColCount() && c < 4; ++c)
                EXPECT_GT(grid->ColWidth(c),
                          grid->fontMetrics().horizontalAdvance(grid->Cell(c, 0)))
                    << grid->Cell(c, 0).toStdString();
    }
}

TEST_F(EnsembleWindowsTest, EnsembleOfFourFillsItsRow)
{
    OneEnsembleOfFour();
    Statistics.SetNet(Life.Net);
    Statistics.UpdateView();
    // Power: each neuron's output 4 (0 here) once per member.
    EXPECT_EQ(Row(*Frame.EnsembleStringGrid, 0),
              (std::vector<std::string>{"Мощность", "Активность", "Отн. Актив.", "#1", "#2", "#3",
                                        "#4"}));
    EXPECT_EQ(Row(*Frame.EnsembleStringGrid, 1),
              (std::vector<std::string>{"0.00000", "0.000", "0.000", "N", "N2", "N3", "N4"}));
    EXPECT_EQ(Row(*Frame.BetaEnsembleStringGrid, 2),
              (std::vector<std::string>{"0.00000", "N2", "N", "N3", "N4"}));
}

TEST_F(EnsembleWindowsTest, StrongestLinkComesFirst)
{
    TwoLinkedEnsembles();
    Statistics.SetNet(Life.Net);
    Statistics.UpdateView();
    EXPECT_EQ(Row(*Frame.EnsembleLinksStringGrid, 1),
              (std::vector<std::string>{"1", "0.50000", "N+N2", "N3+N4"}));
    EXPECT_EQ(Row(*Frame.EnsembleLinksStringGrid, 2),
              (std::vector<std::string>{"2", "0.15000", "N3+N4", "N+N2"}));
    // The network taken away: nothing of it stays on show.
    Statistics.SetNet(nullptr);
    EXPECT_EQ(Frame.EnsembleLinksStringGrid->Cell(2, 1), QString());
    EXPECT_EQ(Frame.EnsembleStringGrid->Cell(3, 1), QString());
}

// A later search with fewer members leaves no name of the earlier one in the wider grid.
TEST_F(EnsembleWindowsTest, RefillLeavesNoStaleCell)
{
    OneEnsembleOfFour();
    Statistics.SetNet(Life.Net);
    Statistics.UpdateView();
    TwoLinkedEnsembles();
    Statistics.UpdateView();
    EXPECT_EQ(Row(*Frame.EnsembleStringGrid, 1),
              (std::vector<std::string>{"0.00000", "0.000", "0.000", "N", "N2"}));
    EXPECT_EQ(Row(*Frame.BetaEnsembleStringGrid, 1), (std::vector<std::string>{"0.00000", "N", "N2"}));
}

TEST_F(EnsembleWindowsTest, ThresholdControlsShowAndSetTheNetwork)
{
    Life.Net->EnsembleThreshold = 0.125f;
    Life.Net->EnsembleThresholdMode = 2;
    Statistics.SetNet(Life.Net);
    Statistics.ShowWindow();
    // Shown: refreshed, and the refill itself assigns nothing.
    EXPECT_EQ(Frame.EnsembleThresholdEdit->text(), QStringLiteral("0.12500"));
    EXPECT_EQ(Frame.EnsembleThresholdTrackBar->value(), 1250);
    EXPECT_EQ(Frame.EnsembleThresholdModeButtons->checkedId(), 2);
    EXPECT_EQ(Life.Net->EnsembleThreshold.Value(), 0.125f);

    Frame.EnsembleThresholdTrackBar->setValue(2500);
    EXPECT_EQ(Frame.EnsembleThresholdEdit->text(), QStringLiteral("0.25000"));
    EXPECT_EQ(Life.Net->EnsembleThreshold.Value(), 0.25f);
    Frame.EnsembleThresholdEdit->setText(QStringLiteral("1.5"));
    EXPECT_EQ(Life.Net->EnsembleThreshold.Value(), 1.5f);
    Frame.EnsembleThresholdModeButtons->button(1)->click();
    EXPECT_EQ(Life.Net->EnsembleThresholdMode.Value(), 1);

    // A mode the items do not name checks none; a huge threshold keeps the bar at its end.
    Life.Net->EnsembleThresholdMode = 7;
    Life.Net->EnsembleThreshold = 3e38f;
    Statistics.UpdateView();
    EXPECT_EQ(Frame.EnsembleThresholdModeButtons->checkedId(), -1);
    EXPECT_EQ(Frame.EnsembleThresholdTrackBar->value(), 10000);
    EXPECT_EQ(Life.Net->EnsembleThresholdMode.Value(), 7);

    // Without a network the controls change nothing.
    Statistics.SetNet(nullptr);
    Life.Net->EnsembleThreshold = 0.5f;
    Frame.EnsembleThresholdTrackBar->setValue(100);
    Frame.EnsembleThresholdModeButtons->button(0)->click();
    Statistics.UpdateView();
    EXPECT_EQ(Life.Net->EnsembleThreshold.Value(), 0.5f);
    EXPECT_EQ(Life.Net->EnsembleThresholdMode.Value(), 7);
}

// Typing a number goes through texts that are none ("-", "1e"): they change nothing and the
// user hears of a bad text once, when the editing ends.
TEST_F(EnsembleWindowsTest, BadThresholdTextChangesNothingAndIsReportedOnce)
{
    ShownMessages shown;
    Statistics.SetNet(Life.Net);
    Statistics.UpdateView();
    Life.Net->EnsembleThreshold = 0.5f;
    for (const char* text : {"-", "1e", "abc", "", "1e99"}) {
        SCOPED_TRACE(text);
        shown.Messages.clear();
        Frame.EnsembleThresholdEdit->setText(QString::fromLatin1(text));
        EXPECT_EQ(Life.Net->EnsembleThreshold.Value(), 0.5f);
        EXPECT_TRUE(shown.Messages.isEmpty());
        emit Frame.EnsembleThresholdEdit->editingFinished();
        emit Frame.EnsembleThresholdEdit->editingFinished();
        ASSERT_EQ(shown.Messages.size(), 1);
        EXPECT_TRUE(shown.Messages[0].contains(QString::fromLatin1(text)));
    }
    // Counted from the network's mean Gs, a threshold below it is one.
    Life.Net->EnsembleThresholdMode = GLIMO::NLifeNet::ThresholdFromMeanGs;
    shown.Messages.clear();
    Frame.EnsembleThresholdEdit->setText(QStringLiteral("-0.5"));
    emit Frame.EnsembleThresholdEdit->editingFinished();
    EXPECT_EQ(Life.Net->EnsembleThreshold.Value(), -0.5f);
    EXPECT_EQ(shown.Messages.size(), 0);
}

// A number the threshold cannot be is refused when the editing ends, with why; the edit and
// the bar then show the threshold the network holds, and the bar always stands at it.
TEST_F(EnsembleWindowsTest, ThresholdOutOfReachIsRefusedWithWhyAndTheBarShowsTheOneHeld)
{
    ShownMessages shown;
    Statistics.SetNet(Life.Net);
    Statistics.ShowWindow();
    struct Case {
        std::int32_t Mode;
        const char* Text;
        // What the network holds afterwards, from 0.25; "" for taken.
        float Holds;
        const char* Why;
        int Bar;
    };
    const Case cases[] = {
        {GLIMO::NLifeNet::ThresholdFromZero, "0.5", 0.5f, "", 5000},
        {GLIMO::NLifeNet::ThresholdFromZero, "1.5", 1.5f, "", 10000},
        {GLIMO::NLifeNet::ThresholdFromZero, "-1", 0.25f, "«Нуль»", 2500},
        {GLIMO::NLifeNet::ThresholdFromZero, "1e30", 0.25f, "от −1000000 до 1000000", 2500},
        {GLIMO::NLifeNet::ThresholdFromNeuronGs, "-1", -1.0f, "", 0},
        {GLIMO::NLifeNet::ThresholdFromNeuronGs, "-1e7", 0.25f, "от −1000000 до 1000000", 2500},
        {GLIMO::NLifeNet::ThresholdFromMeanGs, "1000000", 1e6f, "", 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " in mode " + std::to_string(c.Mode));
        Life.Net->EnsembleThresholdMode = c.Mode;
        Life.Net->EnsembleThreshold = 0.25f;
        Statistics.UpdateView();
        ASSERT_EQ(Frame.EnsembleThresholdTrackBar->value(), 2500);
        shown.Messages.clear();
        Frame.EnsembleThresholdEdit->setText(QString::fromLatin1(c.Text));
        emit Frame.EnsembleThresholdEdit->editingFinished();
        EXPECT_EQ(Life.Net->EnsembleThreshold.Value(), c.Holds);
        EXPECT_EQ(Frame.EnsembleThresholdTrackBar->value(), c.Bar);
        if (*c.Why == 0) {
            EXPECT_TRUE(shown.Messages.isEmpty()) << shown.Messages.join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(shown.Messages.size(), 1);
        EXPECT_TRUE(shown.Messages[0].contains(QString::fromUtf8(c.Why)))
            << shown.Messages[0].toStdString();
        EXPECT_EQ(Frame.EnsembleThresholdEdit->text(), QStringLiteral("0.25000"));
    }
    // Dragged, the bar stays where it was put.
    Life.Net->EnsembleThresholdMode = GLIMO::NLifeNet::ThresholdFromZero;
    Frame.EnsembleThresholdTrackBar->setValue(3);
    EXPECT_EQ(Frame.EnsembleThresholdTrackBar->value(), 3);
    EXPECT_EQ(Frame.EnsembleThresholdEdit->text(), QStringLiteral("0.00030"));
    EXPECT_EQ(Life.Net->EnsembleThreshold.Value(), 0.0003f);
}

TEST_F(EnsembleWindowsTest, VanishedEnsembleKeepsItsSeriesAndPlotsZero)
{
    TwoLinkedEnsembles();
    const std::vector<GLIMO::NPulseLifeNeuron*> n = Life.Neurons();
    n[0]->GetLTZone()->OutputAt(GLIMO::LTZoneOutput::AvgFrequency)->GetFloats()[0] = 4.0f;
    n[1]->GetLTZone()->OutputAt(GLIMO::LTZoneOutput::AvgFrequency)->GetFloats()[0] = 6.0f;
    Activity.SetWatchWindow(100.0f);
    Activity.SetNet(Life.Net);
    Activity.UpdateView();
    TWatchFrame& chart = *Activity.Chart();
    ASSERT_EQ(chart.GetWatchCount(), 2);
    EXPECT_EQ(chart.GetWatch(0)->Legend, "N+N2");
    EXPECT_EQ(chart.GetWatch(1)->Legend, "N3+N4");
    EXPECT_DOUBLE_EQ(chart.GetWatch(0)->XWindow, 100.0);
    EXPECT_EQ(ActivityFrame.GetActivities().at("N+N2"), 5.0f);
    EXPECT_EQ(*chart.GetWatch(0)->YData, 5.0f);

    // N3 leaves: its ensemble goes from the network's lists, and neither window reads it.
    n[2]->Release();
    Statistics.SetNet(Life.Net);
    Statistics.UpdateView();
    Activity.UpdateView();
    EXPECT_EQ(Frame.EnsembleStringGrid->RowCount(), 2);
    EXPECT_EQ(Frame.EnsembleLinksStringGrid->RowCount(), 1);
    ASSERT_EQ(chart.GetWatchCount(), 2);
    EXPECT_EQ(*chart.GetWatch(1)->YData, 0.0f);
    EXPECT_EQ(*chart.GetWatch(0)->YData, 5.0f);

    // The chart cleared: the next sample gives the current ensemble its series again.
    chart.ClearWatches();
    Activity.UpdateView();
    ASSERT_EQ(chart.GetWatchCount(), 1);
    EXPECT_EQ(chart.GetWatch(0)->Legend, "N+N2");

    // Without a network nothing is sampled.
    Activity.SetNet(nullptr);
    const std::int32_t counted = chart.GetStepCounter();
    Activity.UpdateView();
    EXPECT_EQ(chart.GetStepCounter(), counted);
}

}  // namespace
