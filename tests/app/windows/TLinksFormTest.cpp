#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <QTableWidgetItem>
#include <QStringList>
#include <gtest/gtest.h>

#include "app/windows/TLinksForm.h"
#include "app/windows/TMainForm.h"
#include "app/windows/TMuscleTestForm.h"
#include "app/frames/TNANetFrame.h"
#include "app/frames/TNLinksFrame.h"
#include "app/platform/Application.h"
#include "app/platform/StringGrid.h"
#include "kernel/NModel.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/kernel/KernelTestComponents.h"

namespace {

using GLIMO::test::AddNew;
using GLIMO::test::TestConnector;
using GLIMO::test::TestItem;
using GLIMO::test::TestNet;

std::vector<std::string> Row(const Platform::StringGrid& grid, int row)
{
    std::vector<std::string> cells;
    for (int c = 0; c < grid.ColCount(); ++c)
        cells.push_back(grid.Cell(c, row).toStdString());
    return cells;
}

using Rows = std::vector<std::vector<std::string>>;

Rows AllRows(const TNANetFrame& list)
{
    Rows rows;
    for (int r = 0; r < list.StringGrid->RowCount(); ++r)
        rows.push_back(Row(*list.StringGrid, r));
    return rows;
}

// Item I with two outputs and connector C with one input. An item is a connector too, so I
// has its own "-1" row among the inputs; children are listed in name order.
class LinkEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Net.SetDefaults();
        Item = AddNew<TestItem>(Net, "I");
        Connector = AddNew<TestConnector>(Net, "C");
        ASSERT_TRUE(Item && Connector);
        Item->SetDefaults();
        Connector->SetDefaults();
        Item->NumOutputs = 2;
        Item->NumInputs = 0;
        Connector->NumInputs = 1;
        App()->SetExceptionDisplay([this](const QString& message) { Messages << message; });
    }
    void TearDown() override { App()->SetExceptionDisplay(nullptr); }

    static Platform::Application* App()
    {
        return qobject_cast<Platform::Application*>(QCoreApplication::instance());
    }

    TNLinksFrame& Frame() { return *Form.NLinksFrame; }
    TNANetFrame& Inputs() { return *Frame().NANetFrameInputs; }
    TNANetFrame& Outputs() { return *Frame().NANetFrameOutputs; }
    TNANetFrame& Links() { return *Frame().NANetFrameLinks; }

    TestNet Net{"Net"};
    TestItem* Item = nullptr;
    TestConnector* Connector = nullptr;
    TLinksForm Form;
    QStringList Messages;
};

}  // namespace

TEST_F(LinkEditorTest, ListsInputsOutputsAndLinksAndLinksAndUnlinks)
{
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("LinksForm"));
    Form.SetNet(&Net);
    EXPECT_EQ(AllRows(Inputs()), (Rows{{"", "#", "Вход"},
                                       {"0", "-1", "C"},
                                       {"0", "0", "C"},
                                       {"1", "-1", "I"}}));
    EXPECT_EQ(Inputs().StringGrid->FixedRows(), 1);
    EXPECT_EQ(Inputs().StringGrid->FixedCols(), 1);
    EXPECT_EQ(AllRows(Outputs()), (Rows{{"", "#", "Выход"}, {"0:0", "0", "I"}, {"0:1", "1", "I"}}));
    EXPECT_EQ(AllRows(Links()), (Rows{{"", "Out #", "In #", "Выход", "Вход"}}));

    // Output 1 of I to input -1 of C: one link row.
    Outputs().StringGrid->SetRow(2);
    Inputs().StringGrid->SetRow(1);
    Frame().CreateLinkButton->click();
    EXPECT_EQ(AllRows(Links()),
              (Rows{{"", "Out #", "In #", "Выход", "Вход"}, {"0", "1", "0", "I", "C"}}));
    EXPECT_EQ(Connector->InputAt(0).Item, Item);
    // The inputs list is not refreshed by the button.
    EXPECT_EQ(Inputs().StringGrid->RowCount(), 4);

    Links().StringGrid->SetRow(1);
    Frame().BreakLinkButton->click();
    EXPECT_EQ(AllRows(Links()), (Rows{{"", "Out #", "In #", "Выход", "Вход"}}));
    EXPECT_EQ(Connector->InputAt(0).Item, nullptr);

    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // A link the net refuses (an output the item does not have) is not listed, and is said.
    ASSERT_FALSE(Net.LinkByPath("I", 2, "C", 0));
    Outputs().StringGrid->SetCell(1, 2, QStringLiteral("2"));
    Frame().CreateLinkButtonClick();
    EXPECT_EQ(Links().StringGrid->RowCount(), 1);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("не создана"))) << Messages[0].toStdString();
}

TEST_F(LinkEditorTest, LinkingAnInputThatReadsAnotherOutputSaysWhy)
{
    // I's output 0 reads into C's input 0; output 1 of I asked for the same input.
    ASSERT_TRUE(Net.LinkByPath("I", 0, "C", 0));
    auto* other = AddNew<TestItem>(Net, "J");
    ASSERT_NE(other, nullptr);
    other->SetDefaults();
    other->NumOutputs = 1;
    Form.SetNet(&Net);
    const Rows before = AllRows(Links());
    // Outputs: I:0, I:1, J:0; inputs: C -1, C 0, I -1, J -1.
    Outputs().StringGrid->SetRow(3);
    Inputs().StringGrid->SetRow(2);
    ASSERT_EQ(Row(*Outputs().StringGrid, 3)[2], "J");
    ASSERT_EQ(Row(*Inputs().StringGrid, 2)[1], "0");
    Frame().CreateLinkButton->click();
    EXPECT_EQ(AllRows(Links()), before);
    EXPECT_EQ(Connector->InputAt(0).Item, Item);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("уже связан с выходом 0 компонента «I»")))
        << Messages[0].toStdString();
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("«J»"))) << Messages[0].toStdString();

    // The same item again renews its own link: no word.
    Messages.clear();
    Outputs().StringGrid->SetRow(2);
    Frame().CreateLinkButton->click();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(Connector->InputAt(0).Index, 1);
}

TEST_F(LinkEditorTest, KeepsSelectionsAcrossSetNetAndNullEmptiesTheLists)
{
    Form.SetNet(&Net);
    Inputs().StringGrid->SetRow(2);
    Outputs().StringGrid->SetRow(2);
    Form.SetNet(&Net);
    EXPECT_EQ(Inputs().StringGrid->Row(), 2);
    EXPECT_EQ(Outputs().StringGrid->Row(), 2);
    // A row that no longer exists is not taken.
    Inputs().StringGrid->SetRow(3);
    Connector->NumInputs = 0;
    Item->NumOutputs = 1;
    Form.SetNet(&Net);
    EXPECT_EQ(Inputs().StringGrid->RowCount(), 3);
    EXPECT_LT(Inputs().StringGrid->Row(), 3);

    Form.SetNet(nullptr);
    EXPECT_EQ(Frame().GetNet(), nullptr);
    for (TNANetFrame* list : {&Inputs(), &Outputs(), &Links()}) {
        EXPECT_EQ(list->Net, nullptr);
        EXPECT_EQ(list->StringGrid->RowCount(), 1);
        EXPECT_EQ(list->StringGrid->ColCount(), 1);
    }
    // Without a net the buttons do nothing.
    Frame().CreateLinkButtonClick();
    Frame().BreakLinkButtonClick();
}

TEST_F(LinkEditorTest, NumberCellsThatAreNoIntegersRaiseTheConversionError)
{
    Connector->NumInputs = 0;
    Item->NumOutputs = 0;
    Form.SetNet(&Net);
    // Only I's "-1" input row: the outputs list is its header alone.
    EXPECT_EQ(Outputs().StringGrid->RowCount(), 1);
    EXPECT_THROW(Frame().CreateLinkButtonClick(), std::runtime_error);
    EXPECT_THROW(Frame().BreakLinkButtonClick(), std::runtime_error);
}

namespace {

class MainWindowLinksTest : public MainWindowFixture {
protected:
    void JoinWindows(TMainForm& main) override
    {
        main.SetResultsForm(&Results);
        main.SetLinksWindow(&Form);
    }

    TMuscleTestForm Results;
    TLinksForm Form;
};

}  // namespace

// "Reset", "Создать сеть" and closing release the model: the editor lets go of it first and
// lists the new one when there is one. Under AddressSanitizer nothing reads the old one.
TEST_F(MainWindowLinksTest, TheEditorLetsGoOfEveryReleasedModel)
{
    EXPECT_TRUE(Main->LinksButton->isEnabled());
    Main->Button1Click();
    Main->LinksButton->click();
    EXPECT_TRUE(Form.isVisible());
    TNLinksFrame& frame = *Form.NLinksFrame;
    EXPECT_EQ(frame.GetNet(), Main->GetModel());
    const int links = frame.NANetFrameLinks->StringGrid->RowCount();
    EXPECT_GT(links, 1);
    EXPECT_GT(frame.NANetFrameInputs->StringGrid->RowCount(), 1);

    for (QPushButton* command : {Main->Button6, Main->Button1}) {
        SCOPED_TRACE(command->text().toStdString());
        command->click();
        EXPECT_EQ(frame.GetNet(), Main->GetModel());
        EXPECT_EQ(frame.NANetFrameLinks->StringGrid->RowCount(), links);
        frame.NANetFrameLinks->StringGrid->SetRow(1);
        frame.BreakLinkButton->click();
        EXPECT_LT(frame.NANetFrameLinks->StringGrid->RowCount(), links);
    }
    Main->close();
    EXPECT_EQ(frame.GetNet(), nullptr);
    EXPECT_EQ(frame.NANetFrameLinks->StringGrid->RowCount(), 1);
    frame.CreateLinkButton->click();
    frame.BreakLinkButton->click();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

// The number columns keep 40 pixels, headings included, and the two paths share the rest.
TEST_F(LinkEditorTest, NumberColumnsKeepTheirWidthWithTheirHeadingsInView)
{
    Form.show();
    Form.SetNet(&Net);
    QCoreApplication::processEvents();
    for (TNANetFrame* list : {&Inputs(), &Outputs(), &Links()}) {
        const Platform::StringGrid& grid = *list->StringGrid;
        const int numbers = list == &Links() ? 3 : 2;
        for (int c = 0; c < numbers; ++c) {
            SCOPED_TRACE(grid.Cell(c, 0).toStdString());
            EXPECT_EQ(grid.ColWidth(c), 40);
            const QTableWidgetItem* heading = grid.item(0, c);
            if (heading != nullptr && !heading->text().isEmpty()) {
                EXPECT_LE(QFontMetrics(heading->font()).horizontalAdvance(heading->text()), 40 - 4);
            }
        }
        const int width = grid.viewport()->width();
        if (list == &Links()) {
            EXPECT_EQ(grid.ColWidth(3), (width - 120) / 2);
            EXPECT_EQ(grid.ColWidth(3) + grid.ColWidth(4), width - 120);
        } else {
            EXPECT_EQ(grid.ColWidth(2), width - 80);
        }
    }
}

// A new network's net reaches a hidden editor only when it is shown: the lists of a large
// model take long to fill, and "Создать сеть" does not wait for lists nobody sees.
TEST_F(LinkEditorTest, AHiddenEditorListsTheNetItFollowsWhenShown)
{
    ASSERT_FALSE(Form.isVisible());
    Form.FollowNet(&Net);
    EXPECT_EQ(Frame().GetNet(), nullptr);
    EXPECT_EQ(Inputs().StringGrid->RowCount(), 1);
    EXPECT_EQ(Form.GetPendingNet(), &Net);
    // Let go before the net is released: nothing is left to list.
    Form.SetNet(nullptr);
    EXPECT_EQ(Form.GetPendingNet(), nullptr);
    Form.FollowNet(&Net);
    Form.ShowWindow();
    EXPECT_EQ(Frame().GetNet(), &Net);
    EXPECT_EQ(Form.GetPendingNet(), nullptr);
    EXPECT_EQ(Inputs().StringGrid->RowCount(), 4);
    // On show, it follows at once.
    Form.SetNet(nullptr);
    Form.FollowNet(&Net);
    EXPECT_EQ(Frame().GetNet(), &Net);
    EXPECT_EQ(Outputs().StringGrid->RowCount(), 3);
    Form.hide();
    Form.SetNet(nullptr);
}
