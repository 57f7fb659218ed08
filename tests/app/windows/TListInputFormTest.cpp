#include <string>
#include <vector>

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/windows/TListInputForm.h"
#include "app/platform/StringGrid.h"

namespace {

void Press(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}

}  // namespace

// Each refusal shows its message under "Error" and leaves the dialog open; "ОК" brings the
// window back as it was, with the text the user typed.
TEST(ListInputForm, RefusalsShowTheirMessageAndComeBack)
{
    struct Case {
        std::vector<std::string> Names;
        std::int32_t Mode;
        const char* Text;
        int Row;
        const char* Message;  // null: accepted
    };
    const char* empty = "Input string must be not empty.";
    const char* exists = "Name alredy exist. Please input another.";
    const char* select = "Please select one item from list!";
    const Case cases[] = {
        {{"N"}, 0, "", 0, empty},
        {{"N"}, 0, "   ", 0, empty},
        {{"N"}, 2, "   ", 0, empty},
        {{"N", "N2"}, 0, "N2", 0, exists},
        {{"N", "N2"}, 0, "N2", 1, exists},
        {{"N", "N2"}, 0, "n2", 0, nullptr},
        {{"N", "N2"}, 0, "N3", 0, nullptr},
        {{"A", "B"}, 1, "B", 0, select},
        {{"A", "B"}, 1, "A", 0, nullptr},
        {{"A", "B"}, 7, "anything", 0, nullptr},
    };
    TListInputForm form;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " in mode " + std::to_string(c.Mode));
        form.Mode = c.Mode;
        std::vector<std::string> names = c.Names;
        form.Init(names, QStringLiteral("Подпись"), QString());
        form.show();
        form.List->SetRow(c.Row);
        form.Edit->setText(QString::fromUtf8(c.Text));
        form.List->SetRow(c.Row);  // typing searches; the row is the user's choice
        const QRect before = form.geometry();
        form.BitBtn1Click();
        if (c.Message == nullptr) {
            EXPECT_FALSE(form.isVisible());
            EXPECT_EQ(form.result(), QDialog::Accepted);
            EXPECT_EQ(form.Text(), c.Text);
            continue;
        }
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.IsMessageShown());
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Error"));
        EXPECT_EQ(form.MessageText(), QString::fromLatin1(c.Message));
        EXPECT_TRUE(form.Panel2->isVisible());
        EXPECT_FALSE(form.Panel1->isVisible());
        EXPECT_FALSE(form.List->isVisible());
        EXPECT_TRUE(form.Button1->isDefault());
        form.Button1Click();
        EXPECT_FALSE(form.IsMessageShown());
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Подпись"));
        EXPECT_EQ(form.geometry(), before);
        EXPECT_TRUE(form.Panel1->isVisible());
        EXPECT_TRUE(form.List->isVisible());
        EXPECT_TRUE(form.BitBtn1->isDefault());
        EXPECT_EQ(form.Text(), c.Text);
        form.BitBtn2->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
}

TEST(ListInputForm, SortsByDefaultAndSearchesAsTyped)
{
    TListInputForm form;
    EXPECT_EQ(form.Mode, 0);
    EXPECT_TRUE(form.MustBeNonEmpty);
    EXPECT_TRUE(form.Sort);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ListInputForm"));

    std::vector<std::string> names = {"N", "M", "N2"};
    form.Init(names, QStringLiteral("c"), QStringLiteral("x"));
    EXPECT_EQ(names, (std::vector<std::string>{"M", "N", "N2"}));  // the caller's list too
    EXPECT_EQ(form.Names(), names);
    EXPECT_EQ(form.Text(), "x");

    // Unsorted, the first row from the top that begins with the text is taken.
    form.Sort = false;
    names = {"M", "N2", "N"};
    form.Init(names, QStringLiteral("c"), QString());
    EXPECT_EQ(form.Names(), (std::vector<std::string>{"M", "N2", "N"}));
    form.show();
    form.Edit->setText(QStringLiteral("N"));
    EXPECT_EQ(form.List->Row(), 1);
    form.Edit->setText(QStringLiteral("Q"));  // no match: the selection stays
    EXPECT_EQ(form.List->Row(), 1);
    form.Edit->setText(QStringLiteral("n"));  // case-sensitive
    EXPECT_EQ(form.List->Row(), 1);

    // Up and Down stop at the ends; Insert copies the selected name.
    form.List->SetRow(0);
    Press(form.Edit, Qt::Key_Up);
    EXPECT_EQ(form.List->Row(), 0);
    Press(form.Edit, Qt::Key_Down);
    Press(form.Edit, Qt::Key_Down);
    Press(form.Edit, Qt::Key_Down);
    EXPECT_EQ(form.List->Row(), 2);
    Press(form.Edit, Qt::Key_Insert);
    EXPECT_EQ(form.Text(), "N");
    form.hide();

    // An empty list shows one empty row, disabled.
    names.clear();
    form.Init(names, QStringLiteral("c"), QString());
    EXPECT_EQ(form.List->RowCount(), 1);
    form.show();
    EXPECT_FALSE(form.List->isEnabled());
    form.hide();
}

TEST(ListInputForm, DoubleClickInModeOneAccepts)
{
    TListInputForm form;
    form.Mode = TListInputForm::ListedName;
    std::vector<std::string> names = {"A", "B"};
    form.Init(names, QStringLiteral("c"), QString());
    form.show();
    form.List->SetRow(1);
    form.ListDblClick();
    EXPECT_EQ(form.Text(), "B");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());

    // In mode 0 a double click only copies the name, which is then refused as existing.
    form.Mode = TListInputForm::NewName;
    form.Init(names, QStringLiteral("c"), QString());
    form.setResult(QDialog::Rejected);
    form.show();
    form.List->SetRow(0);
    form.ListDblClick();
    EXPECT_EQ(form.Text(), "A");
    EXPECT_TRUE(form.isVisible());
    form.BitBtn1Click();
    EXPECT_TRUE(form.IsMessageShown());
    form.Button1Click();
    form.hide();
}

// Rows as high as the font size in points at the screen's density, plus 5: 17 pixels for a
// 9-point font at 96 dots per inch, whatever minimum the style would keep.
TEST(ListInputForm, RowsTakeTheirHeightFromTheFont)
{
    TListInputForm form;
    std::vector<std::string> names = {"A", "B", "C"};
    form.Init(names, "Names", "");
    form.show();
    QCoreApplication::processEvents();
    const int expected = form.List->fontInfo().pixelSize() + 5;
    for (int r = 0; r < form.List->RowCount(); ++r)
        EXPECT_EQ(form.List->rowHeight(r), expected) << r;
    // A grid keeps any height given, however small the style's own rows.
    Platform::StringGrid grid;
    grid.verticalHeader()->setDefaultSectionSize(11);
    grid.SetRowCount(3);
    for (int r = 0; r < grid.RowCount(); ++r)
        EXPECT_EQ(grid.rowHeight(r), 11) << r;
}
