/*
 * Drives the registry frame, which shows a tree one level at a time, first alone on hand-built
 * trees and then in the main window on a live network. Small helpers turn the frame's widgets into
 * lists of strings and send it selections and keys, so the tests compare plain text. Edits are
 * followed from the value edit into the shown tree and the change tree, and in the main window on
 * into the model and back to the screen. The frame works on a tree it does not own, so a tree that
 * dies before the frame is first taken away with SetRegistry(nullptr).
 */
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/windows/TMainForm.h"
#include "app/frames/TParameterImport.h"
#include "app/frames/TUClassRegistryFrame.h"
#include "app/platform/Application.h"
#include "models/pulse/life/NLifeNet.h"
#include "tests/app/MainWindowFixture.h"

namespace {

using Utilities::UClassRegistry;
using Strings = std::vector<std::string>;

// Root > Model > {Gen, Net > {A, B}}, laid out as the model's export lays it out.
void BuildTree(UClassRegistry& tree, bool withNet = true, bool withB = true)
{
    // A node's name is "component: class", and this whole text is its piece of a path. "B" below
    // has no class, which covers the bare form.
    UClassRegistry* model = tree.Add("Model: NModel");
    // Own data goes by section, then key, and the values are text even where they are numbers.
    model->GetOwnData()["NAContainer"] = {{"Activity", "1"}, {"Name", "Model"}, {"TimeStep", "10000"}};
    UClassRegistry* gen = model->Add("Gen: NPGenerator");
    gen->GetOwnData()["NAContainer"] = {{"Name", "Gen"}};
    gen->GetOwnData()["NPGenerator"] = {{"Amplitude", "1"}, {"Frequency", "20"}};
    // Without "Net" there is no place for "B", so withB has no effect then.
    if (!withNet)
        return;
    UClassRegistry* net = model->Add("Net: NNet");
    net->GetOwnData()["NAContainer"] = {{"Name", "Net"}};
    net->Add("A: NItem")->GetOwnData()["NAContainer"] = {{"Name", "A"}, {"TimeStep", "10000"}};
    if (withB)
        net->Add("B")->GetOwnData()["NAContainer"] = {{"Name", "B"}};
}

// The level is shown as one group at the top of the list with the nodes under it. No group at all,
// as after SetRegistry(nullptr), gives an empty list.
Strings Components(const TUClassRegistryFrame& frame)
{
    Strings names;
    if (const QTreeWidgetItem* group = frame.ComponentsListView->topLevelItem(0))
        for (int i = 0; i < group->childCount(); ++i)
            names.push_back(group->child(i)->text(0).toStdString());
    return names;
}

// Matches the whole shown text, so "Net: NNet" is found and "Net" is not. The item belongs to the
// list, which may be refilled by the next step; tests look it up again instead of keeping it.
QTreeWidgetItem* ComponentItem(const TUClassRegistryFrame& frame, const std::string& name)
{
    if (QTreeWidgetItem* group = frame.ComponentsListView->topLevelItem(0))
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->text(0).toStdString() == name)
                return group->child(i);
    return nullptr;
}

// Reads the section captions from the header's model, since the path bar is a bare header without
// rows.
Strings Header(const TUClassRegistryFrame& frame)
{
    Strings texts;
    const QAbstractItemModel* model = frame.HeaderControl->model();
    for (int k = 0; k < model->columnCount(); ++k)
        texts.push_back(model->headerData(k, Qt::Horizontal).toString().toStdString());
    return texts;
}

// "section/key=value" for every row of the parameter list.
Strings Parameters(const TUClassRegistryFrame& frame)
{
    Strings rows;
    for (int g = 0; g < frame.ListView->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = frame.ListView->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            rows.push_back(group->text(0).toStdString() + "/" +
                           group->child(i)->text(0).toStdString() + "=" +
                           group->child(i)->text(1).toStdString());
    }
    return rows;
}

// Looks through the sections in order and takes the first row with this key, whatever its section.
// The keys asked for on the hand-built trees stand in one section of the component, so the answer
// is unambiguous there.
QTreeWidgetItem* ParameterItem(const TUClassRegistryFrame& frame, const std::string& key)
{
    for (int g = 0; g < frame.ListView->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = frame.ListView->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->text(0).toStdString() == key)
                return group->child(i);
    }
    return nullptr;
}

// sendEvent delivers at once and needs no focus, so the effect is there when this returns; it does
// not take the event over, which may therefore live on the stack. No release follows, so key-up
// handling is not reached this way.
void Press(QWidget* widget, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

// Replaces the old text. For letters and digits the upper-case code equals the Qt key code, while
// the text carries the character as typed: "a" goes as Key_A with the text "a".
void Type(QLineEdit* edit, const QString& text)
{
    edit->clear();
    for (QChar c : text)
        Press(edit, c.toUpper().unicode(), QString(c));
}

// A failed ASSERT leaves this helper and not the test that called it, which goes on with the old
// selection. The frame follows the change of the current item, as after a click.
void Select(TUClassRegistryFrame& frame, const std::string& component)
{
    QTreeWidgetItem* item = ComponentItem(frame, component);
    ASSERT_NE(item, nullptr) << component;
    frame.ComponentsListView->setCurrentItem(item);
}

// The row must belong to the component now selected, so Select comes first when another one is
// meant.
void SelectParameter(TUClassRegistryFrame& frame, const std::string& key)
{
    QTreeWidgetItem* item = ParameterItem(frame, key);
    ASSERT_NE(item, nullptr) << key;
    frame.ListView->setCurrentItem(item);
}

// Paths as the frame reports them: pieces with their class, joined by a dot, without the root.
constexpr const char* Model = "Model: NModel";
constexpr const char* Net = "Model: NModel.Net: NNet";

// From wherever the frame stands, on a whole tree: level Net, node B selected.
void GoToB(TUClassRegistryFrame& frame)
{
    // The first path section leads to the top level with the model selected from any place, so the
    // double click that follows enters the model whatever came before.
    frame.HeaderControlSectionClick(0);
    frame.ComponentsListViewDblClick();
    Select(frame, "Net: NNet");
    frame.ComponentsListViewDblClick();
    Select(frame, "B");
}

// An empty tree is a valid registry: the lists and the path come back empty, and the null data
// pointer says that no node is selected.
TEST(TUClassRegistryFrame, TreeWithoutNodesShowsNothing)
{
    UClassRegistry tree;
    TUClassRegistryFrame frame;
    frame.SetRegistry(&tree);
    EXPECT_TRUE(Components(frame).empty());
    EXPECT_TRUE(Parameters(frame).empty());
    EXPECT_TRUE(Header(frame).empty());
    EXPECT_EQ(frame.GetSelectedNodePath(), "");
    EXPECT_EQ(frame.GetSelectedData(), nullptr);
}

TEST(TUClassRegistryFrame, ShowsOneLevelAndGoesDownAndUp)
{
    UClassRegistry tree;
    BuildTree(tree);
    TUClassRegistryFrame frame;
    frame.SetRegistry(&tree);
    // The level is the node whose children are listed, the selection is one of those children. At
    // the top the level is the root itself, whose path is empty.
    EXPECT_EQ(frame.GetCurrentLevelPath(), "");
    EXPECT_EQ(frame.GetSelectedNodePath(), Model);
    EXPECT_EQ(Components(frame), Strings{Model});
    EXPECT_EQ(frame.ComponentsListView->topLevelItem(0)->text(0), QStringLiteral("Root"));
    // Only the component name of "Model: NModel" stands in the path bar.
    EXPECT_EQ(Header(frame), Strings{"Model"});
    EXPECT_EQ(Parameters(frame),
              (Strings{"NAContainer/Activity=1", "NAContainer/Name=Model", "NAContainer/TimeStep=10000"}));

    // Going down selects the first child of the new level, here "Gen".
    frame.ComponentsListViewDblClick();
    EXPECT_EQ(frame.GetCurrentLevelPath(), Model);
    EXPECT_EQ(frame.GetSelectedNodePath(), "Model: NModel.Gen: NPGenerator");
    EXPECT_EQ(Components(frame), (Strings{"Gen: NPGenerator", "Net: NNet"}));
    // The path bar shows the level followed by the selection, so it changes with a selection even
    // when the level stays.
    EXPECT_EQ(Header(frame), (Strings{"Model", "Gen"}));
    EXPECT_EQ(Parameters(frame), (Strings{"NAContainer/Name=Gen", "NPGenerator/Amplitude=1",
                                          "NPGenerator/Frequency=20"}));

    // A node without children is no level: nothing moves.
    frame.ComponentsListViewDblClick();
    EXPECT_EQ(frame.GetCurrentLevelPath(), Model);
    EXPECT_EQ(frame.GetSelectedNodePath(), "Model: NModel.Gen: NPGenerator");

    Select(frame, "Net: NNet");
    EXPECT_EQ(frame.GetSelectedNodePath(), Net);
    EXPECT_EQ(Header(frame), (Strings{"Model", "Net"}));
    // Return in the list goes down just as the double click does.
    frame.ComponentsListViewKeyUp(Qt::Key_Return);
    EXPECT_EQ(frame.GetCurrentLevelPath(), Net);
    EXPECT_EQ(frame.GetSelectedNodePath(), "Model: NModel.Net: NNet.A: NItem");
    EXPECT_EQ(Components(frame), (Strings{"A: NItem", "B"}));
    EXPECT_EQ(Header(frame), (Strings{"Model", "Net", "A"}));

    // A click on the column title goes up one level and selects the node just left: from the level
    // "Net" to the level "Model" with "Net" selected.
    frame.ComponentsListViewColumnClick();
    EXPECT_EQ(frame.GetCurrentLevelPath(), Model);
    EXPECT_EQ(frame.GetSelectedNodePath(), Net);
    frame.ComponentsListViewDblClick();
    Select(frame, "B");

    // The first section is the model: it becomes the selection, at the top level.
    frame.HeaderControlSectionClick(0);
    EXPECT_EQ(frame.GetCurrentLevelPath(), "");
    EXPECT_EQ(frame.GetSelectedNodePath(), Model);
    EXPECT_EQ(Header(frame), Strings{"Model"});
    // There is nothing above the top level, so going up again leaves level and selection alone.
    frame.ComponentsListViewColumnClick();
    EXPECT_EQ(frame.GetCurrentLevelPath(), "");
    EXPECT_EQ(frame.GetSelectedNodePath(), Model);
}

TEST(TUClassRegistryFrame, FindsLevelAndSelectionByPathInARebuiltTree)
{
    // On the heap, so that it can be deleted in mid-test while the frame lives on.
    auto first = std::make_unique<UClassRegistry>();
    BuildTree(*first);
    TUClassRegistryFrame frame;
    frame.SetRegistry(first.get());
    GoToB(frame);
    SelectParameter(frame, "Name");

    // The owner lets the frame go of the old tree before deleting it.
    frame.SetRegistry(nullptr);
    EXPECT_TRUE(Components(frame).empty());
    first.reset();
    UClassRegistry second;
    BuildTree(second);
    frame.SetRegistry(&second);
    // The place outlasts the time without a tree: it is kept as paths and looked up in the new
    // tree, whose nodes are other objects with the same names.
    EXPECT_EQ(frame.GetCurrentLevelPath(), Net);
    EXPECT_EQ(frame.GetSelectedNodePath(), "Model: NModel.Net: NNet.B");
    EXPECT_EQ(Parameters(frame), Strings{"NAContainer/Name=B"});
    // The picked "Name" comes back as well, and its value is read from the new tree.
    EXPECT_EQ(frame.LabeledEdit->text(), QStringLiteral("B"));

    // Rebuilt in place without telling the frame: it reads nothing of the nodes that went.
    second.DeleteChildren();
    BuildTree(second, true, false);
    frame.ComponentsListViewColumnClick();
    EXPECT_EQ(frame.GetCurrentLevelPath(), Model);
    EXPECT_EQ(frame.GetSelectedNodePath(), Net);

    struct Case {
        bool WithNet;
        bool WithB;
        const char* Level;
        const char* Selected;
    };
    // When only the selection is lost, the level stays and its first child is taken: without "B"
    // that is "A". When the level itself is lost with "Net", the frame goes back to the top with
    // the model selected, not to the level "Model".
    const Case cases[] = {
        {true, false, Net, "Model: NModel.Net: NNet.A: NItem"},
        {false, false, "", Model},
    };
    for (const Case& c : cases) {
        UClassRegistry whole;
        BuildTree(whole);
        frame.SetRegistry(&whole);
        GoToB(frame);
        UClassRegistry rebuilt;
        BuildTree(rebuilt, c.WithNet, c.WithB);
        frame.SetRegistry(&rebuilt);
        EXPECT_EQ(frame.GetCurrentLevelPath(), c.Level);
        EXPECT_EQ(frame.GetSelectedNodePath(), c.Selected);
        // Both trees end with this round while the frame goes on to the next, so it must let go
        // here.
        frame.SetRegistry(nullptr);
    }
}

TEST(TUClassRegistryFrame, EditGoesIntoTheShownTreeAndOnceIntoTheChangeTree)
{
    UClassRegistry tree;
    BuildTree(tree);
    TUClassRegistryFrame frame;
    int sets = 0;
    std::string keys;
    QObject::connect(&frame, &TUClassRegistryFrame::SetBitBtnClicked, [&] { ++sets; });
    QObject::connect(&frame, &TUClassRegistryFrame::LabeledEditKeyPressed,
                     [&](char key) { keys += key; });
    frame.SetRegistry(&tree);
    frame.ComponentsListViewDblClick();
    Select(frame, "Net: NNet");
    frame.ComponentsListViewDblClick();

    // No parameter selected: nothing is recorded.
    frame.SetBitBtn->click();
    EXPECT_EQ(frame.GetChanges()->ChildCount(), 0);

    SelectParameter(frame, "TimeStep");
    EXPECT_EQ(frame.LabeledEditLabel->text(), QStringLiteral("TimeStep value:"));
    EXPECT_EQ(frame.LabeledEdit->text(), QStringLiteral("10000"));
    frame.LabeledEdit->setText(QStringLiteral("500"));
    frame.SetBitBtn->click();
    Type(frame.LabeledEdit, QStringLiteral("600"));
    Press(frame.LabeledEdit, Qt::Key_Return);
    // Two after three attempts: the click without a picked parameter emitted nothing, while the
    // button and Enter count alike.
    EXPECT_EQ(sets, 2);
    // The "500" is missing because setText is no key press; the typed digits and the closing Enter
    // are reported one by one.
    EXPECT_EQ(keys, std::string("600") + TUClassRegistryFrame::EnterKey);

    const std::string a = "Model: NModel.Net: NNet.A: NItem";
    // The edit is written into the shown tree at once, with no new SetRegistry.
    EXPECT_EQ(tree.Find(a)->GetOwnData()["NAContainer"]["TimeStep"], "600");
    EXPECT_EQ(ParameterItem(frame, "TimeStep")->text(1), QStringLiteral("600"));
    // The change tree repeats the path down to the edited node and carries the changed key alone,
    // without "Name". The second edit replaced the first, so "500" is gone, and the nodes on the
    // way hold no data.
    UClassRegistry* changes = frame.GetChanges();
    ASSERT_EQ(changes->ChildCount(), 1);
    EXPECT_EQ(changes->ChildAt(0)->GetName(), Model);
    UClassRegistry* edited = changes->Find(a);
    ASSERT_NE(edited, nullptr);
    const Utilities::UClassRegData expected = {{"NAContainer", {{"TimeStep", "600"}}}};
    EXPECT_EQ(edited->GetOwnData(), expected);
    EXPECT_TRUE(changes->Find(Net)->GetOwnData().empty());

    // Escape takes back what was typed.
    Type(frame.LabeledEdit, QStringLiteral("7"));
    Press(frame.LabeledEdit, Qt::Key_Escape);
    EXPECT_EQ(frame.LabeledEdit->text(), QStringLiteral("600"));

    // Setting a tree starts a new change tree, even when it is the same tree: edits not fetched
    // with GetChanges before this are lost.
    frame.SetRegistry(&tree);
    EXPECT_EQ(frame.GetChanges()->ChildCount(), 0);
}

TEST(TUClassRegistryFrame, AnotherComponentKeepsThePickedParameterOnlyInItsClass)
{
    UClassRegistry tree;
    BuildTree(tree);
    // The same class as "Gen" with another frequency, 30 against 20, so a value left over from
    // "Gen" would be noticed.
    UClassRegistry* gen2 = tree.Find(Model)->Add("Gen2: NPGenerator");
    gen2->GetOwnData()["NAContainer"] = {{"Name", "Gen2"}};
    gen2->GetOwnData()["NPGenerator"] = {{"Amplitude", "1"}, {"Frequency", "30"}};
    TUClassRegistryFrame frame;
    frame.SetRegistry(&tree);
    frame.ComponentsListViewDblClick();
    Select(frame, "Gen: NPGenerator");
    SelectParameter(frame, "Frequency");
    ASSERT_EQ(frame.LabeledEdit->text(), QStringLiteral("20"));

    // A component of the same class: the same quantity stays picked.
    Select(frame, "Gen2: NPGenerator");
    // Fatal, because the current item is used on the next line.
    ASSERT_NE(frame.ListView->currentItem(), nullptr);
    EXPECT_EQ(frame.ListView->currentItem()->text(0), QStringLiteral("Frequency"));
    EXPECT_EQ(frame.LabeledEdit->text(), QStringLiteral("30"));

    // "Net" has no "Frequency": nothing is picked, and "Set" changes nothing.
    Select(frame, "Net: NNet");
    EXPECT_EQ(frame.ListView->currentItem(), nullptr);
    EXPECT_EQ(frame.LabeledEditLabel->text(), QStringLiteral("Current parameter value"));
    EXPECT_EQ(frame.LabeledEdit->text(), QString());
    frame.LabeledEdit->setText(QStringLiteral("7"));
    frame.SetBitBtn->click();
    EXPECT_EQ(frame.GetChanges()->ChildCount(), 0);
    EXPECT_EQ(Parameters(frame), Strings{"NAContainer/Name=Net"});

    // The pick went with the other class: back on "Gen" nothing is picked.
    Select(frame, "Gen: NPGenerator");
    EXPECT_EQ(frame.ListView->currentItem(), nullptr);
    EXPECT_EQ(frame.LabeledEdit->text(), QString());

    // A name both classes have is another quantity in each: it is not picked for the user,
    // so Enter never sets it there.
    SelectParameter(frame, "Name");
    Select(frame, "Net: NNet");
    EXPECT_EQ(frame.ListView->currentItem(), nullptr);
    EXPECT_EQ(frame.LabeledEdit->text(), QString());
    frame.LabeledEdit->setText(QStringLiteral("Other"));
    // Calls the handler directly with Enter, the other way to set a value besides the button; it
    // must refuse too when nothing is picked.
    frame.LabeledEditKeyPress(TUClassRegistryFrame::EnterKey);
    EXPECT_EQ(frame.GetChanges()->ChildCount(), 0);

    // Picked again on the same component, it stays picked when the tree is shown anew.
    SelectParameter(frame, "Name");
    // Stands for a rebuild: the selection is found again by its path, and the pick by its key, as
    // the component is the same.
    frame.SetRegistry(nullptr);
    frame.SetRegistry(&tree);
    ASSERT_NE(frame.ListView->currentItem(), nullptr);
    EXPECT_EQ(frame.ListView->currentItem()->text(0), QStringLiteral("Name"));
    EXPECT_EQ(frame.LabeledEdit->text(), QStringLiteral("Net"));
}

TEST(TParameterImport, SameValueTextComparesValuesAsTheTreeShowsThem)
{
    struct Case {
        const char* A;
        const char* B;
        bool Same;
    };
    // Numbers are compared by value, so "1e4" equals "10000", but a difference in the seventh
    // digit still counts: "0.1234567" is not "0.123457". In lists spaces do not matter and the
    // length does. Text that is no number has to match as text.
    const Case cases[] = {
        {"10000", "10000", true},   {"1e4", "10000", true},      {"+5", "5", true},
        {"5.0", "5", true},         {"0.1234567", "0.12345670", true},
        {"0.1234567", "0.123457", false}, {"2147483647", "2.1474836e+09", true},
        {"{1,2}", "{ 1, 2 }", true}, {"0", "10000", false},      {"abc", "10000", false},
        {"{1,2}", "{1,2,3}", false}, {"N2", "N", false},         {"", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TParameterImport::SameValueText(c.A, c.B), c.Same) << c.A << " | " << c.B;
    // A float holds 2147483647 as 2147483648; an integer does not.
    EXPECT_TRUE(TParameterImport::SameValueText("2147483647", "2147483648", true));
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold; it becomes 16777216. The
    // float rule reaches the elements of a list too.
    EXPECT_TRUE(TParameterImport::SameValueText("{16777217,1}", "{16777216,1}", true));
    EXPECT_FALSE(TParameterImport::SameValueText("2147483647", "2147483648", false));
    // Without the third argument the values are compared as with false, so the two stay different.
    EXPECT_FALSE(TParameterImport::SameValueText("16777217", "16777216"));
}

// An entry gives the path, the parameter, the refused text, the value kept and the reason. One
// entry takes the singular heading and two the plural; an empty reason leaves out the brackets,
// and no entries give no text, so there is nothing to show.
TEST(TParameterImport, MessageSaysTheReasonWhereThereIsOne)
{
    EXPECT_EQ(TParameterImport::Message({}), QString());
    const QString plain = TParameterImport::Message({{"Net.G", "Frequency", "-1", "25", ""}});
    EXPECT_EQ(plain, QStringLiteral("Модель не приняла значение:\n"
                                    "Net.G, параметр Frequency: «-1» — оставлено «25»"));
    const QString why = TParameterImport::Message(
        {{"Net.G", "Frequency", "-1", "25", "частота не может быть меньше 0"},
         {"Net", "TimeStep", "0", "10000", ""}});
    EXPECT_EQ(why, QStringLiteral("Модель не приняла значения:\n"
                                  "Net.G, параметр Frequency: «-1» — оставлено «25» "
                                  "(частота не может быть меньше 0)\n"
                                  "Net, параметр TimeStep: «0» — оставлено «10000»"));
}

// The main window with its own frame, on a network of two neurons.
class MainWindowFrameTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone. Main may still be
        // null then, so nothing below may run.
        if (HasFatalFailure())
            return;
        // The boxes are set before the click, because the button builds the network from what they
        // hold.
        Main->NeuronsComboBox->setCurrentIndex(1);
        Main->SensorsComboBox->setCurrentIndex(0);
        Main->Button1->click();
        ASSERT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
        Frame = Main->RegistryFrame;
        ASSERT_NE(Frame, nullptr);
        // Goes from the top level into the model, where "LifeControl" is listed; Select finds
        // nothing on another level.
        Frame->ComponentsListViewDblClick();
        Select(*Frame, "LifeControl: NLifeNet");
    }

    // Types the text into the value edit key by key and presses Enter.
    void Enter(const std::string& key, const QString& text)
    {
        // The parameter is picked anew on every call: an edit without a pick is dropped, and the
        // lists are refilled after an accepted or refused one.
        SelectParameter(*Frame, key);
        Type(Frame->LabeledEdit, text);
        Press(Frame->LabeledEdit, Qt::Key_Return);
    }

    // Asks the main window each time, so no reference is kept across a rebuild. Inside the fixture
    // this name hides the path constant Net.
    GLIMO::NLifeNet& Net() { return *Main->LifeNet(); }

    // Belongs to the main window, so it is valid until TearDown releases that window.
    TUClassRegistryFrame* Frame = nullptr;
};

constexpr const char* LifeControl = "Model: NModel.LifeControl: NLifeNet";

// Follows one edit round the whole circle: key presses, change tree, model, tree rebuilt from the
// model, frame. The value is read from the component itself first, since the frame alone would
// show "5" even if the model had not taken it.
TEST_F(MainWindowFrameTest, AcceptedEditReachesTheComponentThroughItsSetter)
{
    EXPECT_EQ(Frame->GetRegistry(), &Main->GetRegistry());
    EXPECT_EQ(Frame->GetSelectedNodePath(), LifeControl);
    Enter("AvailableEnergy", QStringLiteral("5"));
    EXPECT_FLOAT_EQ(Net().AvailableEnergy.Value(), 5.0f);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    // The tree is rebuilt from the model, and the frame stays where it was.
    EXPECT_EQ(Frame->GetChanges()->ChildCount(), 0);
    EXPECT_EQ(Frame->GetSelectedNodePath(), LifeControl);
    EXPECT_EQ(ParameterItem(*Frame, "AvailableEnergy")->text(1), QStringLiteral("5"));
    EXPECT_EQ(Frame->LabeledEdit->text(), QStringLiteral("5"));
}

TEST_F(MainWindowFrameTest, ValuesAreShownInTheShortestTextThatReadsBackToThem)
{
    struct Case {
        const char* Typed;
        const char* Shown;
    };
    // A float parameter: what it holds, not six digits of it; 2147483647 is held as 2^31.
    const Case cases[] = {{"0.1234567", "0.1234567"}, {"2147483647", "2147483648"},
                          {"1e30", "1e+30"}, {"0.5", "0.5"}};
    for (const Case& c : cases) {
        // The messages are collected over the whole test, so each round starts from an empty list.
        Errors.clear();
        Enter("CellDivisionEnergy", QString::fromLatin1(c.Typed));
        EXPECT_TRUE(Errors.isEmpty()) << c.Typed << ": " << Errors.join('\n').toStdString();
        EXPECT_EQ(ParameterItem(*Frame, "CellDivisionEnergy")->text(1), QString::fromLatin1(c.Shown));
        // Compared exactly: typed text and stof should both give the nearest float, so a tolerance
        // would hide a lost digit.
        EXPECT_EQ(Net().CellDivisionEnergy.Value(), std::stof(c.Typed));
    }
}

TEST_F(MainWindowFrameTest, RefusedOrUnreadableEditShowsWhatTheModelHoldsWithOneMessage)
{
    struct Case {
        const char* Key;
        const char* Text;
        const char* Held;
    };
    // A time step of 0 is refused by the setter; the others do not read as numbers.
    const Case cases[] = {
        {"TimeStep", "0", "10000"},
        {"AvailableEnergy", "abc", "2"},
        {"TimeStep", "10000.5", "10000"},
    };
    // The fixture builds a new network for each test, so the held values are those a fresh one
    // starts with, and a refused edit must not disturb them for the next round.
    for (const Case& c : cases) {
        Errors.clear();
        Enter(c.Key, QString::fromLatin1(c.Text));
        // Fatal, because the checks below read the first message. Exactly one also rules out a
        // second report of the same refusal.
        ASSERT_EQ(Errors.size(), 1) << c.Text;
        EXPECT_TRUE(Errors[0].contains(QString::fromLatin1(c.Key))) << Errors[0].toStdString();
        EXPECT_TRUE(Errors[0].contains(QString::fromLatin1(c.Held))) << Errors[0].toStdString();
        EXPECT_EQ(ParameterItem(*Frame, c.Key)->text(1), QString::fromLatin1(c.Held)) << c.Text;
        // The edit goes back to the held value too, so the refused text cannot be sent again by
        // another Enter.
        EXPECT_EQ(Frame->LabeledEdit->text(), QString::fromLatin1(c.Held)) << c.Text;
    }
    EXPECT_EQ(Net().TimeStep.Value(), 10000);
    EXPECT_FLOAT_EQ(Net().AvailableEnergy.Value(), 2.0f);
}

TEST_F(MainWindowFrameTest, RebuildingTheNetworkKeepsTheFrameOnTheSamePath)
{
    // One level further down, into the network, so that level and selection both lie inside the
    // part that is built anew.
    Frame->ComponentsListViewDblClick();
    Select(*Frame, "N2: NSPLifeHebbNeuron");
    const std::string neuron = Frame->GetSelectedNodePath();
    // The second button starts from the state the first one left, so the place has to survive two
    // clicks in a row.
    for (QPushButton* button : {Main->Button1, Main->Button6}) {
        button->click();
        // The main window's registry keeps its address while its nodes are replaced, so the same
        // pointer proves nothing about the content; the path and the parameters below are checked
        // for that.
        EXPECT_EQ(Frame->GetRegistry(), &Main->GetRegistry());
        EXPECT_EQ(Frame->GetSelectedNodePath(), neuron);
        EXPECT_EQ(Header(*Frame), (Strings{"Model", "LifeControl", "N2"}));
        EXPECT_FALSE(Parameters(*Frame).empty());
    }
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

}  // namespace
