#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStringList>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "app/frames/TFloatEdit.h"
#include "app/frames/TParameterImport.h"
#include "app/frames/TNSourceControlFrame.h"
#include "app/windows/TSourcesControlForm.h"
#include "app/frames/TUClassRegistryFrame.h"
#include "app/frames/TWatchFrame.h"
#include "app/platform/Application.h"
#include "app/platform/StringGrid.h"
#include "models/pulse/sources/NFileGenerator.h"
#include "models/pulse/sources/NPulseGenerator.h"
#include "tests/app/LifeNetFixture.h"
#include "tests/app/OwnFolderTest.h"

using GLIMO::NPulseGenerator;
using lifenet::test::LifeNetFixture;

namespace {

Platform::Application* App()
{
    return qobject_cast<Platform::Application*>(QCoreApplication::instance());
}

// The default network: nine neurons, three pulse generators among the network's children.
class SourcesWindowTest : public ::testing::Test {
protected:
    SourcesWindowTest() : Life(GLIMO::LifeNetworkOptions{})
    {
        App()->SetExceptionDisplay([this](const QString& message) { Messages << message; });
    }
    ~SourcesWindowTest() override { App()->SetExceptionDisplay(nullptr); }

    std::vector<NPulseGenerator*> Generators() const
    {
        std::vector<NPulseGenerator*> list;
        for (GLIMO::NSource* source : Frame.GetSources())
            list.push_back(dynamic_cast<NPulseGenerator*>(source));
        return list;
    }

    // The parameter row of the shown node, by its name.
    QTreeWidgetItem* ParameterItem(const std::string& key) const
    {
        const QTreeWidget* list = Frame.UClassRegistryFrame->ListView;
        for (int g = 0; g < list->topLevelItemCount(); ++g)
            for (int i = 0; i < list->topLevelItem(g)->childCount(); ++i)
                if (list->topLevelItem(g)->child(i)->text(0).toStdString() == key)
                    return list->topLevelItem(g)->child(i);
        return nullptr;
    }

    // The value the tree frame shows for a key of its selected node.
    std::string Shown(const std::string& key) const
    {
        const QTreeWidgetItem* item = ParameterItem(key);
        return item != nullptr ? item->text(1).toStdString() : "<none>";
    }

    LifeNetFixture Life;
    QStringList Messages;
    TSourcesControlForm Form;
    TNSourceControlFrame& Frame = *Form.NSourceControlFrame;
};

TEST_F(SourcesWindowTest, ListsEachGeneratorOnceAndExportsIt)
{
    // Shown before any network: empty chart, empty list and tree.
    Form.ShowWindow();
    EXPECT_EQ(Form.Chart()->GetWatchCount(), 0);
    EXPECT_EQ(Frame.UClassRegistryFrame->GetRegistry(), &Frame.GetSourceTree());
    EXPECT_EQ(Frame.GetSourceTree().ChildCount(), 0);
    EXPECT_EQ(Frame.SourcesStringGrid->Cell(1, 1), QString());

    EXPECT_EQ(Form.AddSources(nullptr), 0);
    EXPECT_EQ(Form.AddSources(Life.Neurons()[0]->GetLTZone()), 0);
    EXPECT_FALSE(Frame.AddSource(nullptr));
    ASSERT_EQ(Form.AddSources(Life.Net), 3);
    EXPECT_TRUE(Frame.AddSource(Frame.GetSources()[1]));
    ASSERT_EQ(Frame.GetSources().size(), 3u);
    EXPECT_EQ(Frame.GetSourceTree().GetName(), "Root");
    ASSERT_EQ(Frame.GetSourceTree().ChildCount(), 3);
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_NE(Generators()[i], nullptr);
        const std::string name = Generators()[i]->GetName();
        EXPECT_EQ(Frame.SourcesStringGrid->Cell(1, static_cast<int>(i) + 1).toStdString(), name);
        EXPECT_NE(Frame.GetSourceTree().Find(name + ": " + Generators()[i]->Class.Value()), nullptr)
            << name;
    }
    // The open window shows the new tree at once, its first source selected.
    EXPECT_EQ(Shown("Frequency"), "0");
}

TEST_F(SourcesWindowTest, EveryOutputElementGetsOneSeries)
{
    Form.SetWatchWindow(7.0f);
    Form.AddSources(Life.Net);
    Form.UpdateWatches();
    TWatchFrame& chart = *Form.Chart();
    // Two outputs of one element each per generator.
    ASSERT_EQ(chart.GetWatchCount(), 6);
    EXPECT_EQ(chart.GetWatch(0)->Legend, "LifeControl." + Generators()[0]->GetName() + "[0:0]");
    EXPECT_EQ(chart.GetWatch(5)->Legend, "LifeControl." + Generators()[2]->GetName() + "[1:0]");
    EXPECT_DOUBLE_EQ(chart.GetWatch(0)->XWindow, 7.0);
    Form.UpdateWatches();
    Form.UpdateChart();
    EXPECT_EQ(chart.GetWatchCount(), 6);

    Form.ClearSources();
    EXPECT_TRUE(Frame.GetSources().empty());
    EXPECT_EQ(Frame.GetSourceTree().ChildCount(), 0);
    EXPECT_EQ(chart.GetWatchCount(), 0);
    EXPECT_EQ(Frame.SourcesStringGrid->Cell(1, 1), QString());
    Form.UpdateWatches();
    EXPECT_EQ(chart.GetWatchCount(), 0);
}

// Types the text into the edit as a user does and ends the editing.
void Finish(TFloatEdit* edit, const QString& text)
{
    edit->setText(text);
    edit->setModified(true);
    emit edit->editingFinished();
}

TEST_F(SourcesWindowTest, TrackBarsAndEditsSetTheChosenGenerator)
{
    enum Control { FrequencyBar, AmplitudeBar, FrequencyText, AmplitudeText };
    struct Case {
        int Row;
        Control What;
        int Position;
        const char* Text;
        // For the generator of the row; the others keep Frequency 0, Amplitude 1, switched off.
        float Frequency, Amplitude;
        bool Active;
        // What the edit and its bar show afterwards: what the generator holds.
        const char* EditShows;
        int BarShows;
        // The one message says the value asked for; none for "".
        const char* Refused;
    };
    const Case cases[] = {
        {1, FrequencyBar, 250, nullptr, 250, 1, true, "250.000", 250, ""},
        {2, AmplitudeBar, 7, nullptr, 0, 7, false, "7.000", 7, ""},
        {3, FrequencyText, 0, "12.5", 12.5f, 1, true, "12.500", 13, ""},
        {3, AmplitudeText, 0, "0.75", 0, 0.75f, false, "0.750", 1, ""},
        // Beyond the bar: the bar stops at its end, the edit shows the value readably.
        {3, FrequencyText, 0, "1e30", 1e30f, 1, true, "1e+30", 500, ""},
        // The setter refuses a negative frequency; the generator is switched on all the same.
        {1, FrequencyText, 0, "-5", 0, 1, true, "0.000", 0, "«-5»"},
        // No number: nothing changes.
        {2, FrequencyText, 0, "4x", 0, 1, false, "0.000", 0, "«4x»"},
        {2, AmplitudeText, 0, "", 0, 1, false, "1.000", 1, "«»"},
        {2, FrequencyText, 0, "", 0, 1, false, "0.000", 0, "«»"},
    };
    Form.AddSources(Life.Net);
    const std::vector<NPulseGenerator*> generators = Generators();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Row) + " " + std::to_string(c.What));
        for (NPulseGenerator* g : generators) {
            g->Frequency = 0.0f;
            g->Amplitude = 1.0f;
            g->Activity = false;
        }
        Frame.SourcesStringGrid->SetRow(c.Row);
        Frame.ShowPickedValues();
        ASSERT_EQ(Frame.SourcesStringGrid->Row(), c.Row);
        const bool frequency = c.What == FrequencyBar || c.What == FrequencyText;
        TFloatEdit* edit = frequency ? Frame.FrequencyEdit : Frame.AmplitudeEdit;
        QSlider* bar = frequency ? Frame.FrequencyTrackBar : Frame.AmplitudeTrackBar;
        Messages.clear();
        switch (c.What) {
        case FrequencyBar:
        case AmplitudeBar:
            bar->setValue(c.Position);
            break;
        default:
            Finish(edit, QString::fromUtf8(c.Text));
        }
        EXPECT_EQ(edit->text().toStdString(), c.EditShows);
        EXPECT_EQ(bar->value(), c.BarShows);
        for (std::size_t i = 0; i < generators.size(); ++i) {
            const bool chosen = static_cast<int>(i) == c.Row - 1;
            EXPECT_EQ(generators[i]->Frequency.Value(), chosen ? c.Frequency : 0.0f) << i;
            EXPECT_EQ(generators[i]->Amplitude.Value(), chosen ? c.Amplitude : 1.0f) << i;
            EXPECT_EQ(generators[i]->Activity.Value(), chosen && c.Active) << i;
        }
        if (*c.Refused == 0) {
            EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
            continue;
        }
        // Said as the parameter tree says it: the source, the parameter, what it keeps and why.
        ASSERT_EQ(Messages.size(), 1);
        const char* parameter = frequency ? "Frequency" : "Amplitude";
        // A value the generator refused, or a text that does not read as one, carries why.
        const std::string why = generators[c.Row - 1]->RefusalReason(parameter);
        EXPECT_FALSE(why.empty());
        // An empty field says why it is refused itself, not what an earlier refusal said.
        if (*c.Text == 0) {
            EXPECT_EQ(why.rfind("пустой текст не читается как значение", 0), 0u) << why;
        }
        EXPECT_EQ(Messages[0], TParameterImport::Message({{generators[c.Row - 1]->GetName(),
                                                            parameter, c.Text,
                                                            frequency ? "0" : "1", why}}));
        EXPECT_TRUE(Messages[0].contains(QString::fromUtf8(c.Refused)));
    }
}

TEST_F(SourcesWindowTest, EditIsAppliedWhenItsEditingEndsNotAtEveryKey)
{
    Form.AddSources(Life.Net);
    Form.ShowWindow();
    Frame.SourcesStringGrid->SetRow(1);
    NPulseGenerator* first = Generators()[0];
    const float start = first->Frequency.Value();
    first->Activity = false;
    // Typed key by key: no value on the way reaches the generator.
    Frame.FrequencyEdit->setFocus();
    Frame.FrequencyEdit->selectAll();
    QTest::keyClicks(Frame.FrequencyEdit, QStringLiteral("600"));
    EXPECT_EQ(first->Frequency.Value(), start);
    EXPECT_FALSE(first->Activity.Value());
    QTest::keyClick(Frame.FrequencyEdit, Qt::Key_Return);
    EXPECT_EQ(first->Frequency.Value(), 600.0f);
    EXPECT_EQ(Frame.FrequencyEdit->text().toStdString(), "600.000");
    EXPECT_EQ(Frame.FrequencyTrackBar->value(), 500);
    // The tree shows the same value.
    EXPECT_EQ(Shown("Frequency"), "600");
    // Leaving the edit unchanged sets nothing again.
    first->Activity = false;
    emit Frame.FrequencyEdit->editingFinished();
    EXPECT_FALSE(first->Activity.Value());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(SourcesWindowTest, BadEditTextIsReportedOnceWhenTheEditingEnds)
{
    Form.AddSources(Life.Net);
    Frame.SourcesStringGrid->SetRow(1);
    // Typed key by key: the texts on the way are no numbers yet.
    for (const char* text : {"-", "1", "1e", "1e1"})
        Frame.FrequencyEdit->setText(QString::fromLatin1(text));
    EXPECT_EQ(Generators()[0]->Frequency.Value(), 0.0f);
    EXPECT_TRUE(Messages.isEmpty());
    Finish(Frame.FrequencyEdit, QStringLiteral("x"));
    emit Frame.FrequencyEdit->editingFinished();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("«x»"))) << Messages[0].toStdString();
    EXPECT_EQ(Generators()[0]->Frequency.Value(), 0.0f);
    EXPECT_EQ(Frame.FrequencyEdit->text().toStdString(), "0.000");
}

TEST_F(SourcesWindowTest, ParameterEditReachesTheSourceItNames)
{
    Form.AddSources(Life.Net);
    Form.ShowWindow();
    TUClassRegistryFrame& tree = *Frame.UClassRegistryFrame;
    NPulseGenerator* first = Generators()[0];
    struct Case {
        const char* Text;
        bool ByEnter;
        float Frequency;
        bool Refused;
    };
    const Case cases[] = {{"33", false, 33.0f, false}, {"44", true, 44.0f, false},
                          {"-1", false, 44.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        Messages.clear();
        QTreeWidgetItem* item = ParameterItem("Frequency");
        ASSERT_NE(item, nullptr);
        tree.ListView->setCurrentItem(item);
        tree.LabeledEdit->setText(QString::fromLatin1(c.Text));
        if (c.ByEnter) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(tree.LabeledEdit, &enter);
        } else {
            tree.SetBitBtn->click();
        }
        EXPECT_EQ(first->Frequency.Value(), c.Frequency);
        EXPECT_EQ(Generators()[1]->Frequency.Value(), 0.0f);
        // The tree is shown again from the sources: what the generator took.
        EXPECT_EQ(Shown("Frequency"), std::to_string(static_cast<int>(c.Frequency)));
        EXPECT_EQ(tree.GetChanges()->ChildCount(), 0);
        EXPECT_EQ(Messages.size(), c.Refused ? 1 : 0);
    }
}

TEST_F(SourcesWindowTest, SeriesOfARenamedSourceFollowItsName)
{
    Form.AddSources(Life.Net);
    Form.UpdateWatches();
    Form.ShowWindow();
    NPulseGenerator* first = Generators()[0];
    TUClassRegistryFrame& tree = *Frame.UClassRegistryFrame;
    QTreeWidgetItem* item = ParameterItem("Name");
    ASSERT_NE(item, nullptr);
    tree.ListView->setCurrentItem(item);
    tree.LabeledEdit->setText(QStringLiteral("Датчик"));
    tree.SetBitBtn->click();
    ASSERT_EQ(first->GetName(), "Датчик");
    EXPECT_EQ(Form.Chart()->GetWatch(0)->Legend, "LifeControl.Датчик[0:0]");
    EXPECT_EQ(Form.Chart()->GetWatch(1)->Legend, "LifeControl.Датчик[1:0]");
    EXPECT_EQ(Form.Chart()->GetWatch(2)->Legend, "LifeControl." + Generators()[1]->GetName() + "[0:0]");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST(SourcesWindow, FileGeneratorsAreListedButNotSetByTheControls)
{
    GLIMO::LifeNetworkOptions options;
    options.Sensor = GLIMO::SensorKind::File;
    LifeNetFixture life(options);
    TSourcesControlForm form;
    TNSourceControlFrame& frame = *form.NSourceControlFrame;
    ASSERT_EQ(form.AddSources(life.Net), 3);
    frame.SourcesStringGrid->SetRow(1);
    EXPECT_EQ(frame.PickedGenerator(), nullptr);
    frame.FrequencyTrackBar->setValue(100);
    EXPECT_FALSE(frame.GetSources()[0]->Activity.Value());
    // The controls it has no use for are off, and the window says why: a typed frequency
    // does not vanish without a word.
    form.show();
    EXPECT_FALSE(frame.FrequencyGroupBox->isEnabled());
    EXPECT_FALSE(frame.AmplitudeGroupBox->isEnabled());
    EXPECT_FALSE(frame.FrequencyEdit->isEnabled());
    EXPECT_TRUE(frame.PickNoteLabel->isVisible());
    EXPECT_TRUE(frame.PickNoteLabel->text().contains(QStringLiteral("файловый сенсор")))
        << frame.PickNoteLabel->text().toStdString();
    EXPECT_TRUE(frame.PickNoteLabel->text().contains(
        QString::fromStdString(frame.GetSources()[0]->GetName())));
    // A pulse generator picked: the controls are on and the note goes.
    LifeNetFixture pulses(GLIMO::LifeNetworkOptions{});
    form.ClearSources();
    ASSERT_EQ(form.AddSources(pulses.Net), 3);
    EXPECT_NE(frame.PickedGenerator(), nullptr);
    EXPECT_TRUE(frame.FrequencyGroupBox->isEnabled());
    EXPECT_TRUE(frame.AmplitudeGroupBox->isEnabled());
    EXPECT_FALSE(frame.PickNoteLabel->isVisible());
    form.ClearSources();
}

// The name of the source the parameter tree shows.
std::string TreeSource(const TNSourceControlFrame& frame)
{
    const std::string& path = frame.UClassRegistryFrame->GetSelectedNodePath();
    return path.substr(0, path.find(':'));
}

TEST_F(SourcesWindowTest, ListAndTreeShowOneSource)
{
    Form.AddSources(Life.Net);
    Form.ShowWindow();
    const std::vector<NPulseGenerator*> generators = Generators();
    // Picked in the list: the tree shows that source.
    for (int row : {3, 1, 2}) {
        SCOPED_TRACE(row);
        Frame.SourcesStringGrid->SetRow(row);
        EXPECT_EQ(TreeSource(Frame), generators[static_cast<std::size_t>(row) - 1]->GetName());
    }
    // Picked in the tree: the list's row follows, and a typed frequency goes to it.
    TUClassRegistryFrame& tree = *Frame.UClassRegistryFrame;
    const QTreeWidgetItem* group = tree.ComponentsListView->topLevelItem(0);
    ASSERT_NE(group, nullptr);
    const std::string third = generators[2]->GetName() + ": " + generators[2]->Class.Value();
    for (int i = 0; i < group->childCount(); ++i)
        if (group->child(i)->text(0).toStdString() == third)
            tree.ComponentsListView->setCurrentItem(group->child(i));
    EXPECT_EQ(TreeSource(Frame), generators[2]->GetName());
    EXPECT_EQ(Frame.SourcesStringGrid->Row(), 3);
    Finish(Frame.FrequencyEdit, QStringLiteral("10"));
    EXPECT_EQ(generators[2]->Frequency.Value(), 10.0f);
    EXPECT_EQ(generators[0]->Frequency.Value(), 0.0f);
    // After the edit the tree is shown anew, still on that source.
    EXPECT_EQ(TreeSource(Frame), generators[2]->GetName());
    EXPECT_EQ(Frame.SourcesStringGrid->Row(), 3);

    // A new network: both show the same source, the row kept where the network has it...
    Form.ClearSources();
    Form.AddSources(Life.Net);
    EXPECT_EQ(Frame.SourcesStringGrid->Row(), 3);
    EXPECT_EQ(TreeSource(Frame), generators[2]->GetName());
    // ... and the first where it has fewer sources.
    GLIMO::LifeNetworkOptions one;
    one.Sensors = 1;
    LifeNetFixture small(one);
    Form.ClearSources();
    ASSERT_EQ(Form.AddSources(small.Net), 1);
    EXPECT_EQ(Frame.SourcesStringGrid->Row(), 1);
    EXPECT_EQ(TreeSource(Frame), Frame.GetSources()[0]->GetName());
    Form.ClearSources();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(SourcesWindowTest, OnlyASourcesRowCanBePicked)
{
    Form.AddSources(Life.Net);
    Form.ShowWindow();
    Platform::StringGrid& grid = *Frame.SourcesStringGrid;
    ASSERT_GT(grid.RowCount(), 4);
    grid.SetRow(2);
    // Neither set, nor clicked, nor reached with the keys.
    grid.SetRow(4);
    EXPECT_EQ(grid.Row(), 2);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid.visualItemRect(grid.item(4, 1)).center());
    EXPECT_EQ(grid.Row(), 2);
    grid.SetRow(3);
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_FALSE(grid.item(4, 1)->flags().testFlag(Qt::ItemIsSelectable));
    EXPECT_FALSE(grid.item(4, 0)->flags().testFlag(Qt::ItemIsEnabled));
    EXPECT_NE(Frame.PickedGenerator(), nullptr);
    // A source's row still is.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid.visualItemRect(grid.item(1, 1)).center());
    EXPECT_EQ(grid.Row(), 1);
    // Without sources no row is one.
    Form.ClearSources();
    EXPECT_EQ(Frame.PickedSource(), nullptr);
    for (int row = 1; row < grid.RowCount(); ++row)
        EXPECT_FALSE(grid.item(row, 1)->flags().testFlag(Qt::ItemIsEnabled)) << row;
    EXPECT_FALSE(Frame.FrequencyGroupBox->isEnabled());
}

class FileSensorSourcesTest : public OwnFolderTest {};

TEST_F(FileSensorSourcesTest, AFileNamedAnewThatGivesNothingIsSaidAtOnce)
{
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    QFile table(QStringLiteral("table.ini"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("[0]\nv={1}\n");
    table.close();
    GLIMO::LifeNetworkOptions options;
    options.Sensor = GLIMO::SensorKind::File;
    LifeNetFixture life(options);
    TSourcesControlForm form;
    TNSourceControlFrame& frame = *form.NSourceControlFrame;
    ASSERT_EQ(form.AddSources(life.Net), 3);
    form.ShowWindow();
    TUClassRegistryFrame& tree = *frame.UClassRegistryFrame;
    const std::string name = frame.GetSources()[0]->GetName();
    struct Case {
        const char* File;
        const char* Says;
    };
    const Case cases[] = {{"pipe", "не обычный файл"}, {"table.ini", nullptr}, {"gone.ini", "файла нет"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        Errors.clear();
        QTreeWidgetItem* item = nullptr;
        for (int g = 0; g < tree.ListView->topLevelItemCount() && item == nullptr; ++g)
            for (int i = 0; i < tree.ListView->topLevelItem(g)->childCount(); ++i)
                if (tree.ListView->topLevelItem(g)->child(i)->text(0) == QStringLiteral("FileName"))
                    item = tree.ListView->topLevelItem(g)->child(i);
        ASSERT_NE(item, nullptr);
        tree.ListView->setCurrentItem(item);
        tree.LabeledEdit->setText(QString::fromLatin1(c.File));
        tree.SetBitBtn->click();
        if (c.Says == nullptr) {
            EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(Errors.size(), 1);
        EXPECT_TRUE(Errors[0].startsWith(QString::fromStdString(name + ": ")) ||
                    Errors[0].contains(QString::fromStdString("\n" + name + ": ")))
            << Errors[0].toStdString();
        EXPECT_TRUE(Errors[0].contains(QString::fromUtf8(c.Says))) << Errors[0].toStdString();
        EXPECT_TRUE(Errors[0].contains(QDir::toNativeSeparators(QDir::currentPath())));
    }
}

}  // namespace

// The edits and bars show what the picked generator holds, and filling them sets nothing.
TEST_F(SourcesWindowTest, EditsAndBarsShowThePickedGeneratorsValues)
{
    Form.AddSources(Life.Net);
    std::vector<NPulseGenerator*> generators = Generators();
    ASSERT_EQ(generators.size(), 3u);
    generators[1]->Frequency = 123.25f;
    generators[1]->Amplitude = 2.5f;
    generators[2]->Frequency = 0.1234f;
    generators[2]->Amplitude = 40.0f;
    for (NPulseGenerator* g : generators)
        g->Activity = false;
    struct Case {
        int Row;
        const char* Frequency;
        const char* Amplitude;
        int FrequencyBar, AmplitudeBar;
    };
    const Case cases[] = {
        {2, "123.250", "2.500", 123, 3},
        // A value the three decimals do not hold is shown whole; the bars stop at their ends.
        {3, "0.1234", "40.000", 0, 10},
        {1, "0.000", "1.000", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Row);
        Frame.SourcesStringGrid->SetRow(c.Row);
        EXPECT_EQ(Frame.FrequencyEdit->text().toStdString(), c.Frequency);
        EXPECT_EQ(Frame.AmplitudeEdit->text().toStdString(), c.Amplitude);
        EXPECT_EQ(Frame.FrequencyTrackBar->value(), c.FrequencyBar);
        EXPECT_EQ(Frame.AmplitudeTrackBar->value(), c.AmplitudeBar);
    }
    EXPECT_EQ(generators[1]->Frequency.Value(), 123.25f);
    EXPECT_EQ(generators[2]->Frequency.Value(), 0.1234f);
    EXPECT_EQ(generators[2]->Amplitude.Value(), 40.0f);
    for (NPulseGenerator* g : generators)
        EXPECT_FALSE(g->Activity.Value());

    // Clearing shows the starting values; listing anew, those of the row's generator.
    Frame.SourcesStringGrid->SetRow(2);
    Form.ClearSources();
    EXPECT_EQ(Frame.FrequencyEdit->text().toStdString(), "0");
    EXPECT_EQ(Frame.AmplitudeEdit->text().toStdString(), "0");
    generators[1]->Frequency = 7.0f;
    Form.AddSources(Life.Net);
    ASSERT_EQ(Frame.SourcesStringGrid->Row(), 2);
    EXPECT_EQ(Frame.FrequencyEdit->text().toStdString(), "7.000");
    EXPECT_EQ(Frame.AmplitudeEdit->text().toStdString(), "2.500");
    EXPECT_TRUE(Messages.isEmpty());
}
