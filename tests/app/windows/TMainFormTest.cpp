/*
 * Drives a real main window through its button handlers and hand-made ticks, then checks the
 * model, the charts, the written files and the messages a user would see. A test builds the
 * network with Button1 or Button3, steps it with Tick, and compares the results window's charts
 * with tables of expected series. Recording fakes for the windows that join later hold the
 * pointers they were handed and read them again at later calls, so the order in which a model is
 * let go and released is tested along with the values. Settings files and generator tables are
 * found by relative name, so a file written by a test is what the window reads when it next builds
 * or closes.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "app/windows/TMainForm.h"
#include "app/windows/TMuscleTestForm.h"
#include "app/windows/TSaveResultsForm.h"
#include "app/frames/TUClassRegistryFrame.h"
#include "app/windows/TShowProgressBarForm.h"
#include "app/frames/TWatchFrame.h"
#include "app/platform/Application.h"
#include "app/platform/Chart.h"
#include "app/platform/NumberConversion.h"
#include "tests/FileSizeLimit.h"
#include "tests/kernel/KernelTestComponents.h"
#include "tests/app/platform/MetafileCheck.h"
#include "tests/app/MainWindowFixture.h"
#include "kernel/NModel.h"
#include "kernel/NModelTime.h"
#include "kernel/NStorage.h"
#include "models/pulse/sources/NFileGenerator.h"
#include "models/pulse/sources/NGeneratorTable.h"
#include "models/pulse/life/NLifeNet.h"
#include "models/pulse/parts/NPulseLTZone.h"
#include "models/pulse/life/NPulseLifeNeuron.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/parts/NVesplin.h"

using GLIMO::NLifeNet;
using GLIMO::NPulseLifeNeuron;

namespace {

// Whether the busy cursor stands over the windows.
bool Busy()
{
    // overrideCursor() returns null while no override is set, which is the ordinary state, so the
    // null test has to come before shape(). An override of another shape counts as not busy.
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

// ---- Stand-ins for the windows that join the main window later. Each one reads the network
// it was given whenever it is called, so a stale pointer shows under AddressSanitizer.

class FakeSources : public TSourcesHook {
public:
    // Dropping Listed is what keeps the next UpdateWatches from reading a released network. The
    // watches and points go too, because a watch refers to an item of that network.
    void ClearSources() override
    {
        Listed = nullptr;
        Chart1.ClearWatches();
        Chart1.ClearPoints();
    }
    void SetWatchWindow(float seconds) override { Window = seconds; }
    // Busy() is sampled inside the call, since the cursor is ordinary again by the time the
    // command returns to the test. A null owner is accepted and counts as no sources.
    std::int32_t AddSources(GLIMO::NAContainer* owner) override
    {
        BusyWhileListing = Busy();
        Listed = owner;
        return owner != nullptr ? static_cast<std::int32_t>(owner->ChildCount()) : 0;
    }
    // Reads the listed network at each call and not just when it was handed over. If the main
    // window released the model without ClearSources, the child count comes from freed memory and
    // AddressSanitizer stops the test here. Watches grows even with nothing listed, so it counts
    // calls and not sources.
    void UpdateWatches() override
    {
        if (Listed != nullptr)
            Touched += Listed->ChildCount();
        ++Watches;
    }
    // Samples rises by one for a finished batch, so tests read it as the number of completed
    // batches: a tick that leaves its batch unfinished does not change it.
    void UpdateChart() override { ++Samples; }
    TWatchFrame* Chart() override { return &Chart1; }
    void ShowWindow() override { ++Shown; }

    TWatchFrame Chart1;
    // Borrowed from the main window, not owned: set by AddSources and cleared by ClearSources.
    GLIMO::NAContainer* Listed = nullptr;
    float Window = 0;
    int Watches = 0;
    int Samples = 0;
    int Shown = 0;
    // Sums up the counts read through the pointer. No test compares it; its use is that the read
    // through Listed really takes place.
    std::uint64_t Touched = 0;
    bool BusyWhileListing = false;
};

// Records which model the main window still held when it took the network away.
template <class Hook, class NetT>
class NetHolder : public Hook {
public:
    // Records the model just on the change from a network to null. A null that follows another
    // null adds nothing, so the length of ModelsAtDetach is the number of networks let go:
    // building the first one leaves it empty, a reset after that makes it 1, and a rebuild makes
    // it 2.
    void SetNet(NetT* net) override
    {
        if (net == nullptr && Net != nullptr)
            ModelsAtDetach.push_back(Main->GetEnvironment().GetModel());
        // A null leaves the flag alone, so letting go of the network cannot wipe out what was seen
        // when one was given. Tests that want a fresh answer set it back to false themselves.
        if (net != nullptr)
            BusyWhileGiven = Busy();
        Net = net;
    }
    void ShowWindow() override { ++Shown; }

    // Must be set before a network can be taken away, because SetNet goes through it to ask for
    // the model. AttachFakes does this before it joins the windows.
    TMainForm* Main = nullptr;
    NetT* Net = nullptr;
    // These pointers may outlive their models. They are compared with a remembered address and not
    // followed.
    std::vector<const GLIMO::NModel*> ModelsAtDetach;
    int Shown = 0;
    bool BusyWhileGiven = false;
};

// Counts the ensemble refreshes and reads two counts from the network at each one. Tests compare
// Updates before and after a tick to learn at which ticks the 1 s ensemble step was passed.
class FakeEnsembleStatistics : public NetHolder<TEnsembleStatisticsHook, NLifeNet> {
public:
    void UpdateView() override
    {
        ++Updates;
        if (Net != nullptr)
            Touched += Net->VesplinCount() + Net->EnsembleCount();
    }
    int Updates = 0;
    std::int64_t Touched = 0;
};

// Carries a chart of its own that is sampled inside UpdateView, so its points come at the pace of
// the ensemble refreshes and not of the ticks. That is why the tests expect the main window to
// leave this chart's update interval at 0.
class FakeEnsembleActivity : public NetHolder<TEnsembleActivityHook, NLifeNet> {
public:
    void SetWatchWindow(float seconds) override { Window = seconds; }
    void UpdateView() override
    {
        ++Updates;
        if (Net != nullptr)
            Touched += Net->EnsembleCount();
        Chart1.SampleAndDraw(true);
    }
    TWatchFrame* Chart() override { return &Chart1; }
    TWatchFrame Chart1;
    float Window = 0;
    int Updates = 0;
    std::int64_t Touched = 0;
};

// Needs nothing beyond NetHolder. It is built on NANet and not on NLifeNet because SetNet has to
// override the hook's own signature, and the link editor's hook takes the more general network
// type.
class FakeLinks : public NetHolder<TLinksHook, GLIMO::NANet> {
public:
};

// Takes the place of the parameter frame without its rows and edit fields. A test writes a change
// with Edit, then calls one of the main window's handlers, which reads the changes through
// GetChanges, applies them to the model and calls UpdateView.
class FakeParameterFrame : public TParameterFrameHook {
public:
    // Edits recorded against the previous tree are dropped together with it, so a change typed
    // before a rebuild is not carried into the new network by this fake.
    void SetRegistry(Utilities::UClassRegistry* registry) override
    {
        Registry = registry;
        Changes.DeleteChildren();
    }
    void UpdateView() override
    {
        ++Updates;
        BusyWhileUpdating = Busy();
    }
    Utilities::UClassRegistry* GetChanges() override { return &Changes; }
    QWidget* Widget() override { return Place; }
    // The main window adopts the widget it embeds.
    ~FakeParameterFrame() override { delete Place.data(); }

    // As the frame records an edit: the value below the edited node's path.
    void Edit(const std::string& path, const std::string& section, const std::string& key,
              const std::string& value)
    {
        // The nested lookups create the section and the key at first use. Several edits of one
        // node can be recorded before a single apply, as the tests do with AvailableEnergy and
        // TimeStep.
        Changes.Add(path)->GetData()[section][key] = value;
    }

    Utilities::UClassRegistry* Registry = nullptr;
    Utilities::UClassRegistry Changes;
    // QPointer turns null when the widget is destroyed by its Qt parent. The destructor then
    // deletes a null pointer, which does nothing; if the widget was not adopted, that same line
    // frees it.
    QPointer<QWidget> Place = new QWidget;
    int Updates = 0;
    bool BusyWhileUpdating = false;
};

// The main window with its results window and save dialog, in a folder of its own (the
// settings files and the generator table live in the current folder).
class MainWindowTest : public MainWindowFixture {
protected:
    // Joins the results window and the save dialog and no others, so the buttons of the remaining
    // windows start out disabled. Tests that need those windows call AttachFakes.
    void JoinWindows(TMainForm& main) override
    {
        main.SetResultsForm(&Results);
        main.SetSaveResultsForm(&SaveDialog);
    }

    // Call it before the network is built when the test checks what the fakes were handed. The
    // Main pointers are filled in first, so a fake can record the model from the first detach on.
    void AttachFakes()
    {
        Statistics.Main = Activity.Main = Links.Main = Main.get();
        Main->SetSourcesWindow(&Sources);
        Main->SetEnsembleStatisticsWindow(&Statistics);
        Main->SetEnsembleActivityWindow(&Activity);
        Main->SetLinksWindow(&Links);
        Main->SetClassRegistryFrame(&Parameters);
    }

    // The name has to be one of the results window's charts, since the pointer is dereferenced
    // straight away.
    TWatchFrame& Chart(const char* name) { return *Results.ChartByName(name); }
    std::int32_t SeriesCount(const char* name) { return Chart(name).GetWatchCount(); }
    // An ASSERT macro returns without a value and so cannot stand in a function that returns a
    // reference; EXPECT_NE records the failure instead. Tests that expect no network ask
    // Main->LifeNet() and compare it with null.
    NLifeNet& Net()
    {
        NLifeNet* net = Main->LifeNet();
        EXPECT_NE(net, nullptr);
        return *net;
    }
    // Gives the neurons in the order of the network's children, which for a new network is N, N2,
    // N3 and so on. The list is made anew at each call because a tick can add or remove neurons,
    // so pointers taken before a tick may no longer be valid after it.
    std::vector<NPulseLifeNeuron*> Neurons()
    {
        std::vector<NPulseLifeNeuron*> neurons;
        NLifeNet& net = Net();
        for (std::uint32_t i = 0; i < net.ChildCount(); ++i)
            if (auto* neuron = dynamic_cast<NPulseLifeNeuron*>(net.ChildAt(i)))
                neurons.push_back(neuron);
        return neurons;
    }
    // Returns -1 for a series that does not exist, so that a missing series is told apart from one
    // without points. A test that expects 0 after a reset thereby also checks that the series is
    // there.
    std::int32_t PointCount(const char* name, int series)
    {
        const Platform::ChartSeries* s = Chart(name).Chart1->Series(series);
        return s != nullptr ? s->Count() : -1;
    }

    FakeSources Sources;
    FakeEnsembleStatistics Statistics;
    FakeEnsembleActivity Activity;
    FakeLinks Links;
    FakeParameterFrame Parameters;
    TMuscleTestForm Results;
    TSaveResultsForm SaveDialog;
};

}  // namespace

namespace {

// A chart's name is also the name of its settings file in the current folder, which is why tests
// below open files called by these constants.
constexpr const char* Energy = "EnergyWatchFrame";
constexpr const char* Network = "NetworkWatchFrame";

// The number is components times outputs plotted for each. Ten living neurons give 10 series in
// EnergyWatchFrame and 10 × 2 = 20 in InputsWatchFrame.
struct ChartSeriesCount {
    const char* Chart;
    std::int32_t Series;
};

// The default network: 9 controllers, 9 neurons with two series per chart of the Gd family,
// and the network's ten series.
const ChartSeriesCount DefaultSeries[] = {
    {"EnergyWatchFrame", 9},  {"WearOutWatchFrame", 9},       {"QualityWatchFrame", 9},
    {"OutFrequencyWatchFrame", 9}, {"InputsWatchFrame", 18}, {"OutputsWatchFrame", 9},
    {"GdWatchFrame", 18},     {"GsWatchFrame", 18},           {"GSumWatchFrame", 18},
    {"GdAvgWatchFrame", 18},  {"GsAvgWatchFrame", 18},        {"GSumAvgWatchFrame", 18},
    {"NetworkWatchFrame", 5}, {"AverageNetworkWatchFrame", 3}, {"FNetworkWatchFrame", 2},
};

// Copies the text, so it stays valid after the caught exception is gone.
std::string What(const std::exception& error)
{
    return error.what();
}

// Returns an empty string when nothing was raised, and lets exceptions not derived from
// std::exception pass. It suits calls made directly to a handler or to SaveResults; where a test
// clicks a button, it looks for the message in Errors.
template <typename Function>
std::string ErrorOf(Function function)
{
    try {
        function();
    } catch (const std::exception& error) {
        return What(error);
    }
    return {};
}

// Lists folders as well as files, so a folder put in the place of a picture or settings file is
// counted too. Names come without their path and in name order, and a path that does not exist
// gives an empty list.
QStringList Files(const QString& path)
{
    return QDir(path).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

TEST_F(MainWindowTest, StartUpRunsOnceAndLaterWindowsStayDisabled)
{
    // The number of loaded classes shows whether start-up ran twice: after the second show it must
    // be the same as here.
    const std::size_t loaded = Main->GetEnvironment().GetLoadedClassNames().size();
    EXPECT_GT(loaded, 0u);
    EXPECT_EQ(Main->StatusBar->currentMessage(), TMainForm::VersionText());
    EXPECT_TRUE(TMainForm::VersionText().startsWith(QStringLiteral("Version ")));
    // "Version " is itself 8 characters long, so more than 8 means that something follows the
    // word.
    EXPECT_GT(TMainForm::VersionText().size(), 8);
    // Qt sends a show event at every show.
    Main->hide();
    Main->show();
    EXPECT_EQ(Main->GetEnvironment().GetLoadedClassNames().size(), loaded);

    // The list runs from 1 to 25, which is why other tests choose n neurons with index n - 1.
    EXPECT_EQ(Main->NeuronsComboBox->count(), 25);
    EXPECT_EQ(Main->NeuronsComboBox->currentText(), QStringLiteral("9"));
    EXPECT_EQ(Main->SensorsComboBox->currentText(), QStringLiteral("3"));
    EXPECT_EQ(Main->GenTypeComboBox->currentText(), QStringLiteral("ГСИ"));
    EXPECT_EQ(Main->WatchIntervalLabeledEdit->text(), QStringLiteral("100"));
    EXPECT_EQ(Main->NetworkTypeIndex(), TMainForm::LayeredNetwork);
    EXPECT_FALSE(Main->IsRunning());
    EXPECT_EQ(Main->Timer->interval(), 1);

    QPushButton* later[] = {Main->Button2, Main->EnsembleActivityButton, Main->LinksButton,
                            Main->Button5};
    for (QPushButton* button : later)
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    AttachFakes();
    for (QPushButton* button : later)
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
    Main->Button5->click();
    Main->LinksButton->click();
    EXPECT_EQ(Sources.Shown, 1);
    EXPECT_EQ(Links.Shown, 1);
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(MainWindowTest, DefaultNetworkHasItsNeuronsGeneratorsAndSeries)
{
    Main->Button1Click();
    EXPECT_TRUE(Results.isVisible());
    // Building already makes one step of 1/10000 s, so the time is 0.0001 and not 0. Later totals
    // carry the same extra step.
    EXPECT_NEAR(GLIMO::ModelTime(), 1e-4, 1e-9);
    // The divisor is 1000 divided by the watch interval: 1000 / 100 = 10. With 10000 steps per
    // model second a tick then covers 10000 / 10 = 1000 steps, or 0.1 s.
    EXPECT_EQ(Main->GetStepDivisor(), 10);
    EXPECT_EQ(Main->GetNeuronCount(), 9);
    // A hundredth of the watch interval: 100 / 100 = 1 s.
    EXPECT_FLOAT_EQ(Net().EnsembleCalculationStep.Value(), 1.0f);
    EXPECT_FLOAT_EQ(Net().AvailableEnergy.Value(), 9.0f);
    EXPECT_FALSE(Net().CellDivisionFlag.Value());

    const std::vector<NPulseLifeNeuron*> neurons = Neurons();
    const char* names[] = {"N", "N2", "N3", "N4", "N5", "N6", "N7", "N8", "N9"};
    ASSERT_EQ(neurons.size(), 9u);
    for (std::size_t i = 0; i < neurons.size(); ++i) {
        EXPECT_EQ(neurons[i]->GetName(), names[i]);
        // The division is done on integers before the cast, so three neurons share an x and differ
        // in y. N5 has i = 4 and stands at x = 4 / 3 = 1, y = 4 % 3 = 1.
        EXPECT_FLOAT_EQ(neurons[i]->Coord.Value().x, static_cast<float>(i / 3));
        EXPECT_FLOAT_EQ(neurons[i]->Coord.Value().y, static_cast<float>(i % 3));
    }
    // One pulse generator each for N, N2 and N3, feeding the sensor synapse.
    std::vector<GLIMO::NAContainer*> generators;
    // The generators are gathered in child order, so that generator i can be paired with neuron i
    // below.
    for (std::uint32_t i = 0; i < Net().ChildCount(); ++i)
        if (Net().ChildAt(i)->Class.Value() == GLIMO::PulseNames::PulseGeneratorClass)
            generators.push_back(Net().ChildAt(i));
    ASSERT_EQ(generators.size(), 3u);
    for (std::size_t i = 0; i < neurons.size(); ++i) {
        const auto* synapse = dynamic_cast<const GLIMO::NAConnector*>(
            neurons[i]->ChildByPath(GLIMO::PulseNames::SensorSynapsePath));
        ASSERT_NE(synapse, nullptr);
        // The test i < 3 has to come first: there are three generators, and the short circuit
        // keeps generators[i] from being read for the fourth neuron on.
        const bool fed = i < 3 && synapse->ReadsItem(dynamic_cast<GLIMO::NAItem*>(generators[i]));
        EXPECT_EQ(fed, i < 3) << neurons[i]->GetName();
    }

    for (const ChartSeriesCount& expected : DefaultSeries) {
        EXPECT_EQ(SeriesCount(expected.Chart), expected.Series) << expected.Chart;
        EXPECT_EQ(Chart(expected.Chart).GetUpdateInterval(), 10) << expected.Chart;
        EXPECT_DOUBLE_EQ(Chart(expected.Chart).GetWatch(0)->XWindow, 100.0) << expected.Chart;
    }
    // A legend reads owner.component[output:element]. With two outputs a neuron, series 0 and 1
    // belong to N. In InputsWatchFrame series 3 is 3 / 2 = 1, the second neuron, and 3 % 2 = 1,
    // its second output, hence N2[2:0].
    EXPECT_EQ(Chart("GdWatchFrame").GetWatch(0)->Legend, "LifeControl.N[3:0]");
    EXPECT_EQ(Chart("GdWatchFrame").GetWatch(1)->Legend, "LifeControl.N[9:0]");
    EXPECT_EQ(Chart("InputsWatchFrame").GetWatch(3)->Legend, "LifeControl.N2[2:0]");
    EXPECT_EQ(Chart("OutFrequencyWatchFrame").GetWatch(1)->Legend, "N2.LTZone[2:0]");
    EXPECT_EQ(Chart(Energy).GetWatch(0)->Legend,
              "N." + neurons[0]->GetVesplin()->GetName() + "[4:0]");
    EXPECT_EQ(Chart(Network).GetWatch(4)->Legend, "Model.LifeControl[5:0]");
    EXPECT_EQ(Chart("FNetworkWatchFrame").GetWatch(1)->Legend, "Model.LifeControl[9:0]");
    EXPECT_EQ(Chart(Energy).GetWatch(0)->Style, 0);
    EXPECT_TRUE(Errors.isEmpty());
}

// Each chart plots the same outputs of every component it watches, in one fixed order: the
// series of one component stand together, and the next component starts the list again.
TEST_F(MainWindowTest, EveryChartPlotsItsOutputsOfEachComponentInOrder)
{
    Main->Button1Click();
    const struct {
        const char* Chart;
        std::vector<std::int32_t> Outputs;
        const char* Class;  // of the components watched
    } cases[] = {
        {"EnergyWatchFrame", {4}, "NVesplin"},
        {"WearOutWatchFrame", {2}, "NVesplin"},
        {"QualityWatchFrame", {1}, "NVesplin"},
        {"OutFrequencyWatchFrame", {2}, "NPLTZone"},
        {"InputsWatchFrame", {1, 2}, "NSPLifeHebbNeuron"},
        {"OutputsWatchFrame", {0}, "NSPLifeHebbNeuron"},
        {"GdWatchFrame", {3, 9}, "NSPLifeHebbNeuron"},
        {"GsWatchFrame", {5, 11}, "NSPLifeHebbNeuron"},
        {"GSumWatchFrame", {7, 13}, "NSPLifeHebbNeuron"},
        {"GdAvgWatchFrame", {4, 10}, "NSPLifeHebbNeuron"},
        {"GsAvgWatchFrame", {6, 12}, "NSPLifeHebbNeuron"},
        {"GSumAvgWatchFrame", {8, 14}, "NSPLifeHebbNeuron"},
        {"NetworkWatchFrame", {0, 1, 2, 3, 5}, "NLifeNet"},
        {"AverageNetworkWatchFrame", {6, 7, 8}, "NLifeNet"},
        {"FNetworkWatchFrame", {5, 9}, "NLifeNet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Chart);
        const TWatchFrame& chart = Chart(c.Chart);
        // The number of outputs is the length of a block. In GdWatchFrame it is 2, so series 5
        // must show Outputs[5 % 2] = 9 of the same component as series 4.
        const std::int32_t per = static_cast<std::int32_t>(c.Outputs.size());
        // Without series the loop below would have nothing to compare and the case would pass
        // unseen, so the case stops here.
        ASSERT_GT(chart.GetWatchCount(), 0);
        EXPECT_EQ(chart.GetWatchCount() % per, 0);
        std::vector<const GLIMO::NADItem*> components;
        for (std::int32_t i = 0; i < chart.GetWatchCount(); ++i) {
            const OutGateWatchData& watch = *chart.GetWatch(i);
            EXPECT_EQ(watch.Output, c.Outputs[static_cast<std::size_t>(i % per)]) << i;
            EXPECT_EQ(watch.Element, 0) << i;
            EXPECT_EQ(watch.Item->Class.Value(), c.Class) << i;
            // The first series of a block names the component, and the others of the block must
            // match it. The set built after the loop is smaller than the list if a component had
            // two blocks.
            if (i % per == 0)
                components.push_back(watch.Item);
            else
                EXPECT_EQ(watch.Item, components.back()) << i;
        }
        // One block per component: no component is watched twice.
        EXPECT_EQ(std::set<const GLIMO::NADItem*>(components.begin(), components.end()).size(),
                  components.size());
    }
}

TEST_F(MainWindowTest, SettingsShapeTheNetwork)
{
    // Generators is the smaller of the neurons and the sensors, since a generator feeds one
    // neuron: 3 neurons with 25 sensors give 3. Divisor is 1000 / Interval cut to a whole number,
    // but at least 1: 300 gives 3, 600 gives 1, and 2000, which would give 0, gives 1.
    struct Case {
        int Neurons;
        int Sensors;
        int GenType;
        int Layout;
        const char* Interval;
        std::size_t Generators;
        std::int32_t Divisor;
    };
    const Case cases[] = {
        {3, 25, TMainForm::PulseGenerators, TMainForm::LayeredNetwork, "100", 3, 10},
        {9, 3, TMainForm::FileGenerators, TMainForm::LayeredNetwork, "300", 3, 3},
        {9, 3, TMainForm::PulseGenerators, TMainForm::AllToAllNetwork, "600", 3, 1},
        {1, 1, TMainForm::PulseGenerators, TMainForm::LayeredNetwork, "2000", 1, 1},
        // The longest interval taken.
        {2, 1, TMainForm::PulseGenerators, TMainForm::LayeredNetwork, "1000000", 1, 1},
    };
    // The table has to exist before the case with file generators is built. Otherwise the missing
    // file would be reported and the final check that Errors is empty would fail.
    QFile table(QStringLiteral("FileGenerator.ini"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("[0]\nv={1}\n");
    table.close();
    GLIMO::NStorage& storage = *Main->GetStorage();
    // In the all-to-all layout no coordinates are given out, so the neurons keep those of the
    // sample that the storage holds for their class. The sample is looked up once and serves as
    // the expected value.
    const auto* sample = dynamic_cast<const NPulseLifeNeuron*>(storage.SampleOf(
        storage.ClassIdOf(GLIMO::PulseNames::SimpleLifeHebbNeuronClass)));
    ASSERT_NE(sample, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Interval) + " s, " + std::to_string(c.Neurons) + " neurons");
        Main->NeuronsComboBox->setCurrentIndex(c.Neurons - 1);
        Main->SensorsComboBox->setCurrentIndex(c.Sensors - 1);
        Main->GenTypeComboBox->setCurrentIndex(c.GenType);
        Main->SetNetworkTypeIndex(c.Layout);
        Main->WatchIntervalLabeledEdit->setText(QString::fromLatin1(c.Interval));
        Main->Button1Click();

        EXPECT_EQ(Main->GetStepDivisor(), c.Divisor);
        EXPECT_EQ(Neurons().size(), static_cast<std::size_t>(c.Neurons));
        std::size_t generators = 0;
        // File generators are recognised by their C++ type, because the checks need FileName, and
        // pulse generators by their class name.
        for (std::uint32_t i = 0; i < Net().ChildCount(); ++i) {
            GLIMO::NAContainer* child = Net().ChildAt(i);
            if (c.GenType == TMainForm::FileGenerators) {
                if (auto* file = dynamic_cast<GLIMO::NFileGenerator*>(child)) {
                    ++generators;
                    EXPECT_EQ(file->FileName.Value(), "FileGenerator.ini");
                    EXPECT_FALSE(file->Activity.Value());
                }
            } else if (child->Class.Value() == GLIMO::PulseNames::PulseGeneratorClass) {
                ++generators;
            }
        }
        EXPECT_EQ(generators, c.Generators);
        if (c.Layout == TMainForm::AllToAllNetwork) {
            for (NPulseLifeNeuron* neuron : Neurons()) {
                EXPECT_EQ(neuron->Coord.Value().x, sample->Coord.Value().x);
                EXPECT_EQ(neuron->Coord.Value().y, sample->Coord.Value().y);
            }
        }
        EXPECT_DOUBLE_EQ(Chart(Energy).GetWatch(0)->XWindow, std::atof(c.Interval));
        EXPECT_EQ(SeriesCount(Energy), c.Neurons);
    }
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(MainWindowTest, TicksAdvanceTimeChartsAndEnsembles)
{
    AttachFakes();
    Main->Button1Click();
    EXPECT_EQ(Sources.Listed, &Net());
    EXPECT_FLOAT_EQ(Sources.Window, 100.0f);
    EXPECT_EQ(Activity.Net, &Net());
    EXPECT_FLOAT_EQ(Activity.Window, 100.0f);
    // The ensemble chart samples itself in UpdateView and keeps interval 0. The sources chart is
    // sampled at the ticks and gets the 10 that the results charts have.
    EXPECT_EQ(Activity.Chart1.GetUpdateInterval(), 0);
    EXPECT_EQ(Sources.Chart1.GetUpdateInterval(), 10);

    // Holds the numbers of the ticks at which the statistics window was refreshed, not just how
    // many there were, so a refresh that comes a tick early or late shows.
    std::vector<int> refreshes;
    double lastX = -1;
    for (int tick = 1; tick <= 30; ++tick) {
        const int before = Statistics.Updates;
        Main->Tick();
        if (Statistics.Updates != before)
            refreshes.push_back(tick);
        // The end of the curve after 1 s of model time. At tick 30 two more seconds have passed,
        // so the curve must have moved on by more than 1.5.
        if (tick == 10)
            lastX = Chart(Energy).Chart1->Series(0)->XValue(PointCount(Energy, 0) - 1);
    }
    // The 32-bit sum of 10000 steps of 1/10000 s passes the 1 s ensemble step at every tenth.
    EXPECT_EQ(refreshes, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(Activity.Updates, 3);
    // Thirty ticks of 1000 steps and the one step made while building are 30001 steps, which at
    // 10000 a second is 3.0001 s.
    EXPECT_NEAR(GLIMO::ModelTime(), 3.0001, 1e-4);
    // The sources' series come with the network, and then at every tick for new ones.
    EXPECT_EQ(Sources.Watches, 31);
    EXPECT_EQ(Sources.Samples, 30);
    for (const ChartSeriesCount& chart : DefaultSeries)
        EXPECT_GT(PointCount(chart.Chart, 0), 0) << chart.Chart;
    EXPECT_GT(Chart(Energy).Chart1->Series(0)->XValue(PointCount(Energy, 0) - 1), lastX + 1.5);
    EXPECT_TRUE(Errors.isEmpty());
}

// Closing the results window only hides it: its charts go on holding the run, without a hole
// for the time it was closed, and render when it is shown again.
TEST_F(MainWindowTest, HiddenResultsWindowKeepsItsChartsSampled)
{
    AttachFakes();
    Main->Button1Click();
    // One tick before hiding gives the charts points and a first rendering to count from.
    Main->Tick();
    Results.hide();
    std::vector<std::int32_t> before;
    std::vector<int> renders;
    for (const ChartSeriesCount& chart : DefaultSeries) {
        before.push_back(PointCount(chart.Chart, 0));
        renders.push_back(Chart(chart.Chart).Chart1->ReplotCount());
    }
    const float time = GLIMO::ModelTime();
    for (int i = 0; i < 10; ++i)
        Main->Tick();
    // Repaints that were put off would run here. Without this call a hidden chart with a pending
    // repaint would still show its old ReplotCount.
    QCoreApplication::processEvents();
    EXPECT_NEAR(GLIMO::ModelTime() - time, 1.0, 1e-4);
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(DefaultSeries[i].Chart);
        // Two points for each of the ten ticks, the last at the model's time.
        EXPECT_EQ(PointCount(DefaultSeries[i].Chart, 0), before[i] + 20);
        const Platform::ChartSeries& series = *Chart(DefaultSeries[i].Chart).Chart1->Series(0);
        EXPECT_FLOAT_EQ(static_cast<float>(series.XValue(series.Count() - 1)), GLIMO::ModelTime());
        EXPECT_EQ(Chart(DefaultSeries[i].Chart).Chart1->ReplotCount(), renders[i]);
    }
    // One tick before the window was hidden and ten after. Together they make 1.1 s of model time,
    // so the 1 s ensemble step was passed once.
    EXPECT_EQ(Sources.Samples, 11);
    EXPECT_EQ(Statistics.Updates, 1);
}

// While a run goes the parameter rows show what the model holds, refreshed with the charts,
// and "Stop" shows the last values; a value the user is typing stays as typed.
TEST_F(MainWindowTest, ParameterRowsFollowTheModelWhileItRuns)
{
    Main->Button1Click();
    TUClassRegistryFrame& frame = *Main->RegistryFrame;
    // Finds the first row without children whose text begins with the prefix, so headings that
    // group other rows are passed over. It returns null if there is none, which the callers check
    // with ASSERT_NE.
    const auto item = [](QTreeWidget* list, const QString& prefix) -> QTreeWidgetItem* {
        for (QTreeWidgetItemIterator it(list); *it != nullptr; ++it)
            if ((*it)->childCount() == 0 && (*it)->text(0).startsWith(prefix))
                return *it;
        return nullptr;
    };
    frame.ComponentsListViewDblClick();  // into the model
    QTreeWidgetItem* network = item(frame.ComponentsListView, QStringLiteral("LifeControl"));
    ASSERT_NE(network, nullptr);
    frame.ComponentsListView->setCurrentItem(network);
    QTreeWidgetItem* row = item(frame.ListView, QStringLiteral("EnsembleThreshold"));
    ASSERT_NE(row, nullptr);
    frame.ListView->setCurrentItem(row);
    const QString before = row->text(1);

    // The value is set on the network itself, not through the frame, so the row can show it only
    // if "Stop" reads the model again. 0.25, and 0.125 below, are exact in binary, so their text
    // has no rounding digits.
    Net().EnsembleThreshold = 0.25f;
    Main->Button4Click();
    // The row is looked up again after "Stop" and the earlier pointer is not used, because a
    // refresh may fill the list with new rows.
    row = item(frame.ListView, QStringLiteral("EnsembleThreshold"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(1), QStringLiteral("0.25")) << before.toStdString();
    EXPECT_EQ(frame.LabeledEdit->text(), QStringLiteral("0.25"));

    // Running: the rows take the model's values within a chart frame's time.
    Main->Button3Click();
    // Typed but not applied. The refresh below must change the row beside it and leave this text
    // alone.
    frame.LabeledEdit->setText(QStringLiteral("0.7"));
    Net().EnsembleThreshold = 0.125f;
    QElapsedTimer clock;
    clock.start();
    // Rows are refreshed by real time and not by a number of ticks, so the loop waits for the
    // text. The limit of four chart frames ends it when no refresh comes, and the comparison after
    // it then fails.
    while (row->text(1) != QStringLiteral("0.125") &&
           clock.elapsed() < 4 * Platform::Chart::MaxReplotIntervalMs) {
        Main->Tick();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(row->text(1), QStringLiteral("0.125"));
    EXPECT_EQ(frame.LabeledEdit->text(), QStringLiteral("0.7"));
    Main->Button4Click();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(MainWindowTest, BadSettingsLeaveTheNetworkAsItWas)
{
    AttachFakes();
    Main->Button1Click();
    Main->Tick();
    // The address is kept because a rebuild with equal settings would look the same by its values.
    // Only the same pointer shows that the refused command left the network standing.
    NLifeNet* net = &Net();
    const float time = GLIMO::ModelTime();
    struct Case {
        const char* Text;
        const char* Message;
    };
    // Message is a part of the expected text. 1e39 is more than a 32-bit float can hold. The lower
    // limit of 0.1 s comes from 1000 / 0.1 = 10000, the model's steps in a second; 0.05 would need
    // a divisor of 20000 and leave less than one step to a tick. "-0" reads as zero and is refused
    // like "0".
    const Case cases[] = {
        {"abc", "«abc» не принят: это не число"},
        {"", "не задан"},
        {"1e39", "1e39"},
        // Beyond what a run covers: the axes would run far past anything drawn.
        {"1e30", "не больше 1000000 с"},
        {"1e9", "не больше 1000000 с"},
        {"1000000.5", "не больше 1000000 с"},
        // 1000 / 0.001 is a divisor far above the model's 10000 steps per second; the user
        // learns the shortest interval, not the divisor.
        {"0.001", "не меньше 0.1 с"},
        {"0.00001", "не меньше 0.1 с"},
        {"0.05", "0.05"},
        // A window of no length, or a negative one, is refused rather than taken.
        {"0", "больше 0"},
        {"-0", "больше 0"},
        {"-5", "-5"},
        {"-1e30", "больше 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        Main->WatchIntervalLabeledEdit->setText(QString::fromLatin1(c.Text));
        Errors.clear();
        Main->Button1->click();
        // Stops the test unless there is exactly one message, since the lines below read
        // Errors[0].
        ASSERT_EQ(Errors.size(), 1);
        EXPECT_TRUE(Errors[0].contains(QString::fromUtf8(c.Message))) << Errors[0].toStdString();
        // In the program's language and the user's terms.
        EXPECT_FALSE(Errors[0].contains(QStringLiteral("valid"))) << Errors[0].toStdString();
        EXPECT_FALSE(Errors[0].contains(QStringLiteral("делител"))) << Errors[0].toStdString();
        EXPECT_FALSE(Errors[0].contains(QStringLiteral("100000002"))) << Errors[0].toStdString();
        EXPECT_EQ(Main->LifeNet(), net);
        EXPECT_EQ(Sources.Listed, net);
        EXPECT_EQ(Activity.Net, net);
        EXPECT_EQ(Main->GetStepDivisor(), 10);
        EXPECT_FLOAT_EQ(GLIMO::ModelTime(), time);
        for (const ChartSeriesCount& chart : DefaultSeries)
            EXPECT_EQ(SeriesCount(chart.Chart), chart.Series) << chart.Chart;
        EXPECT_GT(PointCount(Energy, 0), 0);
    }
    // "Start" with bad text neither creates nor starts.
    Main->WatchIntervalLabeledEdit->setText(QStringLiteral("x"));
    // A second window that has built nothing. Main already has a network, so only here can a null
    // LifeNet() show that "Start" stopped before building one.
    TMainForm fresh;
    fresh.show();
    fresh.WatchIntervalLabeledEdit->setText(QStringLiteral("x"));
    Errors.clear();
    fresh.Button3->click();
    EXPECT_EQ(Errors.size(), 1);
    EXPECT_FALSE(fresh.IsRunning());
    EXPECT_EQ(fresh.LifeNet(), nullptr);
}

TEST_F(MainWindowTest, TickThatWouldNotStepTheModelStopsWithAMessage)
{
    Main->Button3Click();
    ASSERT_TRUE(Main->IsRunning());
    // No component may run faster than a thousand times its owner: the net slows down first.
    Main->GetModel()->ChildAt(0)->TimeStep = 5000;
    // A batch is the model's TimeStep divided by the step divisor in whole numbers: 5 / 10 = 0.
    // Such a tick would leave the model where it is, and it has to be reported instead of running
    // on without progress.
    Main->GetModel()->TimeStep = 5;
    ASSERT_EQ(Main->GetModel()->TimeStep.Value(), 5);
    const float time = GLIMO::ModelTime();
    // TimerTimer is called directly, so the error comes back as an exception and ErrorOf catches
    // it. The message must name the parameter the user has to change, and the run must have
    // stopped, or the timer would raise it again.
    const std::string message = ErrorOf([&] { Main->TimerTimer(); });
    EXPECT_NE(message.find("TimeStep"), std::string::npos) << message;
    EXPECT_FALSE(Main->IsRunning());
    EXPECT_FLOAT_EQ(GLIMO::ModelTime(), time);
}

TEST_F(MainWindowTest, BornNeuronGainsSeriesAndDeadNeuronIsReleased)
{
    AttachFakes();
    Main->Button1Click();
    NLifeNet& net = Net();
    GLIMO::NStorage& storage = *Main->GetStorage();
    // Two neurons join as division would add them, so the live count passes the created one
    // even after a death.
    for (int i = 0; i < 2; ++i) {
        auto* born = storage.ObtainAs<NPulseLifeNeuron>(GLIMO::PulseNames::SimpleLifeHebbNeuronClass);
        ASSERT_NE(born, nullptr);
        // The name is taken already, and the network makes it unique when the child is added. With
        // N to N9 present the two newcomers become N10 and N11, which the legend check below
        // relies on.
        born->Name = std::string("N");
        ASSERT_NE(net.AddChild(born), GLIMO::InvalidId);
    }
    NPulseLifeNeuron* dying = Neurons()[4];
    // The name and the addresses are copied before the tick, because the neuron no longer exists
    // after it. The addresses in gone are only compared with those the charts watch.
    const std::string dyingName = dying->GetName();
    const std::set<const GLIMO::NAContainer*> gone = {dying, dying->GetVesplin(),
                                                       dying->GetLTZone()};
    // An inactive neuron is taken out of the network during the next tick, together with the parts
    // that the charts watch. Nine neurons, two born and one dead leave ten.
    dying->Activity = false;

    Main->Tick();
    EXPECT_FLOAT_EQ(net.SummaryLiveNeurons.Value(), 10.0f);
    ASSERT_EQ(Neurons().size(), 10u);
    for (NPulseLifeNeuron* neuron : Neurons())
        EXPECT_NE(neuron->GetName(), dyingName);
    EXPECT_EQ(net.VesplinCount(), 10);
    const ChartSeriesCount expected[] = {
        {"EnergyWatchFrame", 10}, {"QualityWatchFrame", 10}, {"OutputsWatchFrame", 10},
        {"InputsWatchFrame", 20}, {"GSumAvgWatchFrame", 20}, {"OutFrequencyWatchFrame", 10},
        {"NetworkWatchFrame", 5},
    };
    for (const ChartSeriesCount& chart : expected)
        EXPECT_EQ(SeriesCount(chart.Chart), chart.Series) << chart.Chart;
    for (const TMuscleTestForm::Page& page : TMuscleTestForm::Pages())
        for (std::int32_t i = 0; i < SeriesCount(page.Name); ++i)
            EXPECT_EQ(gone.count(Chart(page.Name).GetWatch(i)->Item), 0u) << page.Name;
    // rfind with position 0 tests how the text begins. The dead neuron's series is gone and the
    // later ones moved up, so N10 is at index 8 and N11 at index 9, the last.
    EXPECT_EQ(Chart(Energy).GetWatch(9)->Legend.rfind("N11.", 0), 0u);

    // The charts go on reading only what lives.
    for (int i = 0; i < 20; ++i)
        Main->Tick();
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(MainWindowTest, ResetAndRecreateWhileRunningLeaveNoStalePointer)
{
    AttachFakes();
    Main->Button3Click();
    ASSERT_TRUE(Main->IsRunning());
    // Twelve ticks go past the ensemble step at the tenth, so every fake has read the network
    // before it is released.
    for (int i = 0; i < 12; ++i)
        Main->Tick();
    // Kept as an address to compare with. After the reset the model behind it is gone and must not
    // be read.
    const GLIMO::NModel* first = Main->GetModel();

    Main->Button6Click();
    EXPECT_TRUE(Main->IsRunning());
    EXPECT_NE(Main->GetModel(), nullptr);
    // Every window let go of the network while the old model was still there.
    for (const auto* models : {&Statistics.ModelsAtDetach, &Activity.ModelsAtDetach,
                               &Links.ModelsAtDetach})
        ASSERT_EQ(*models, std::vector<const GLIMO::NModel*>{first});
    EXPECT_EQ(Activity.Net, &Net());
    EXPECT_EQ(Sources.Listed, &Net());
    // The reset keeps the run going but starts its time again, and no tick has been made since, so
    // the elapsed time is exactly 0.
    EXPECT_EQ(Main->GetElapsedTime(), 0.0f);
    for (const ChartSeriesCount& chart : DefaultSeries) {
        EXPECT_EQ(SeriesCount(chart.Chart), chart.Series) << chart.Chart;
        EXPECT_EQ(PointCount(chart.Chart, 0), 0) << chart.Chart;
    }
    for (int i = 0; i < 12; ++i)
        Main->Tick();

    Main->Button1Click();
    EXPECT_TRUE(Main->IsRunning());
    EXPECT_EQ(Statistics.ModelsAtDetach.size(), 2u);
    EXPECT_EQ(Parameters.Registry, &Main->GetRegistry());
    for (int i = 0; i < 12; ++i)
        Main->Tick();
    // Three runs of 12 ticks, one before the reset, one after it and one after the rebuild. In
    // each the ensemble step is passed once, at the tenth tick.
    EXPECT_EQ(Statistics.Updates, 3);
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(MainWindowTest, StartCreatesOnceAndStopDrawsEveryChart)
{
    AttachFakes();
    Main->Button3->click();
    EXPECT_TRUE(Main->IsRunning());
    NLifeNet* net = Main->LifeNet();
    ASSERT_NE(net, nullptr);
    for (int i = 0; i < 3; ++i)
        Main->Tick();
    Main->Button4->click();
    EXPECT_FALSE(Main->IsRunning());
    // A counter of 0 tells that "Stop" drew the chart to its end and did not leave it part of the
    // way to its next drawing.
    for (const TMuscleTestForm::Page& page : TMuscleTestForm::Pages())
        EXPECT_EQ(Chart(page.Name).GetStepCounter(), 0) << page.Name;
    EXPECT_EQ(Sources.Chart1.GetStepCounter(), 0);
    // "Start" builds only when there is no network. Pressed after a stop it goes on with the one
    // that stands, and pressed during a run it changes nothing; the unchanged pointer shows both.
    Main->Button3->click();
    EXPECT_EQ(Main->LifeNet(), net);
    Main->Button3->click();
    EXPECT_TRUE(Main->IsRunning());
    EXPECT_EQ(Main->LifeNet(), net);
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(MainWindowTest, SavingResultsWritesTheSeventeenPictures)
{
    Main->Button1Click();
    Main->Tick();
    // PictureNames() has an order of its own while Files() lists by name, so the expected names
    // are sorted before they are compared. The later windows have not joined in this test and
    // there are 17 pictures all the same.
    QStringList bitmaps;
    QStringList metafiles;
    for (const std::string& picture : TMainForm::PictureNames()) {
        bitmaps << QString::fromStdString(picture) + QStringLiteral(".bmp");
        metafiles << QString::fromStdString(picture) + QStringLiteral(".emf");
    }
    bitmaps.sort();
    metafiles.sort();
    ASSERT_EQ(bitmaps.size(), 17);
    EXPECT_EQ(TMainForm::PictureNames().front(), "Запас энергии");
    EXPECT_EQ(TMainForm::PictureNames().back(), "Ансамбли");

    Main->SaveResults(Folder.path(), QStringLiteral("run1"), TSaveResultsForm::BitmapImages);
    EXPECT_EQ(Files(Folder.filePath(QStringLiteral("run1"))), bitmaps);
    // Again into the same folder: the pictures are replaced.
    Main->SaveResults(Folder.path(), QStringLiteral("run1"), TSaveResultsForm::BitmapImages);
    EXPECT_EQ(Files(Folder.filePath(QStringLiteral("run1"))), bitmaps);
    // An empty path is the current folder; missing parents are made.
    Main->SaveResults(QString(), QStringLiteral("run2"), TSaveResultsForm::MetafileImages);
    EXPECT_EQ(Files(Folder.filePath(QStringLiteral("run2"))), metafiles);
    Main->SaveResults(Folder.filePath(QStringLiteral("a/b")), QStringLiteral("run3"),
                      TSaveResultsForm::MetafileImages);
    EXPECT_EQ(Files(Folder.filePath(QStringLiteral("a/b/run3"))), metafiles);
    // The file header of a bitmap takes 14 bytes and the usual information header 40. A file
    // longer than 54 bytes therefore holds pixels and not just headers.
    for (const QString& name : bitmaps)
        EXPECT_GT(QFile(Folder.filePath(QStringLiteral("run1/") + name)).size(), 54) << name.toStdString();
}

// The progress dialog stands over the windows while the pictures are written, naming each
// one; the run pauses meanwhile and goes on after.
TEST_F(MainWindowTest, SavingShowsTheProgressDialogWithEachPicture)
{
    TShowProgressBarForm progress;
    Main->SetProgressForm(&progress);
    Main->Button3Click();
    // The dialog's state is copied while a picture is being written. When SaveResults returns, the
    // dialog is hidden again, its texts show the last picture and the run has been resumed, so
    // nothing of this could be checked afterwards.
    struct Seen {
        bool Shown;
        bool Modal;
        bool Running;
        QString Operation;
        QString Total;
    };
    std::vector<Seen> seen;
    // valueChanged comes when the value really changes, so there is one record for each picture.
    // The value 0 is the bar being set back and belongs to no picture.
    QObject::connect(progress.ProgressBar2, &QProgressBar::valueChanged, [&](int value) {
        if (value > 0)
            seen.push_back({progress.isVisible(), progress.windowModality() == Qt::ApplicationModal,
                            Main->IsRunning(), progress.StaticText1->text(),
                            progress.StaticText2->text()});
    });
    Main->SaveResults(Folder.path(), QStringLiteral("run"), TSaveResultsForm::BitmapImages);
    const std::vector<std::string>& pictures = TMainForm::PictureNames();
    ASSERT_EQ(seen.size(), pictures.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(pictures[i]);
        EXPECT_TRUE(seen[i].Shown);
        EXPECT_TRUE(seen[i].Modal);
        EXPECT_FALSE(seen[i].Running);
        EXPECT_EQ(seen[i].Operation,
                  QStringLiteral("Текущая операция: ") + QString::fromStdString(pictures[i]) +
                      QStringLiteral(".bmp"));
        EXPECT_EQ(seen[i].Total, QStringLiteral("Всего: %1 из 17").arg(i + 1));
    }
    EXPECT_EQ(progress.windowTitle(), QStringLiteral("Пожалуйста подождите завершения операции"));
    EXPECT_FALSE(progress.isVisible());
    EXPECT_TRUE(Main->IsRunning());
    // A failed save takes the dialog down all the same.
    ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("bad/Gd.bmp")));
    // The folder made above has the name of one picture, so that picture cannot be written and
    // SaveResults raises. The text is checked in another test; here it matters that the dialog is
    // hidden on this path too.
    EXPECT_FALSE(ErrorOf([&] {
                     Main->SaveResults(Folder.path(), QStringLiteral("bad"),
                                       TSaveResultsForm::BitmapImages);
                 }).empty());
    EXPECT_FALSE(progress.isVisible());
    Main->Button4Click();
}

TEST_F(MainWindowTest, SavingThroughTheDialogStopsFirst)
{
    Main->Button3Click();
    SaveDialog.DirEdit->setText(Folder.path());
    SaveDialog.ResultsNameComboBox->setEditText(QStringLiteral("cancelled"));
    // The click below opens the dialog and does not return until it closes. A timer of 0 ms set
    // beforehand fires in the dialog's own event loop and closes it; set after the click, it would
    // come too late and the test would hang.
    QTimer::singleShot(0, &SaveDialog, &QDialog::reject);
    Main->SaveResultsButton->click();
    // The run is stopped before the dialog opens and stays stopped after a cancel.
    EXPECT_FALSE(Main->IsRunning());
    EXPECT_FALSE(QDir(Folder.filePath(QStringLiteral("cancelled"))).exists());

    Main->Button3Click();
    SaveDialog.ResultsNameComboBox->setEditText(QStringLiteral("run"));
    SaveDialog.ImageTypeComboBox->setCurrentIndex(TSaveResultsForm::BitmapImages);
    QTimer::singleShot(0, &SaveDialog, &QDialog::accept);
    Main->SaveResultsButton->click();
    EXPECT_FALSE(Main->IsRunning());
    EXPECT_EQ(Files(Folder.filePath(QStringLiteral("run"))).size(), 17);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// OK with no folder name says so and leaves the dialog open with what was typed; OK into a
// folder that holds pictures of these names asks first, and "No" keeps them and the dialog.
TEST_F(MainWindowTest, TheSaveDialogKeepsWhatWasTypedAndAsksBeforeReplacing)
{
    Main->Button1Click();
    QStringList questions;
    bool answer = false;
    // The lambda holds questions and answer by reference. The display is therefore set back to
    // null at the end, while both still exist.
    App()->SetQuestionDisplay([&](const QString& question) {
        questions << question;
        return answer;
    });
    SaveDialog.DirEdit->setText(Folder.path());
    SaveDialog.ImageTypeComboBox->setCurrentIndex(TSaveResultsForm::BitmapImages);
    for (const char* name : {"", "  "}) {
        SaveDialog.ResultsNameComboBox->setEditText(QString::fromLatin1(name));
        bool open = false;
        // Everything happens inside the callback, because the dialog is gone once the save
        // button's click returns. OK is refused for want of a name, so reject() has to close the
        // dialog and let the click return.
        QTimer::singleShot(0, &SaveDialog, [&] {
            SaveDialog.OkButton->click();
            open = SaveDialog.isVisible();
            SaveDialog.reject();
        });
        Main->SaveResultsButton->click();
        EXPECT_TRUE(open) << name;
        EXPECT_EQ(SaveDialog.DirEdit->text(), Folder.path());
        EXPECT_EQ(SaveDialog.ResultsNameComboBox->currentText(), QString::fromLatin1(name));
    }
    ASSERT_EQ(Errors.size(), 2);
    EXPECT_EQ(Errors[0], QStringLiteral("Не задано имя папки с результатами."));
    Errors.clear();

    // A first save into a new folder asks nothing.
    SaveDialog.ResultsNameComboBox->setEditText(QStringLiteral("run"));
    QTimer::singleShot(0, &SaveDialog, [&] { SaveDialog.OkButton->click(); });
    Main->SaveResultsButton->click();
    const QDir run(Folder.filePath(QStringLiteral("run")));
    ASSERT_EQ(Files(run.path()).size(), 17);
    EXPECT_TRUE(questions.isEmpty());

    // Again: "No" leaves the pictures as they were and the dialog open; "Yes" replaces them.
    const QString gd = run.filePath(QStringLiteral("Gd.bmp"));
    // Emptying one picture makes a kept file and a replaced one distinguishable: it stays at 0
    // bytes until "Yes" writes it again.
    QFile(gd).resize(0);
    bool open = false;
    // The first OK is answered with "No", and the dialog must still be open. Then answer is turned
    // to true and the second OK replaces the pictures and closes the dialog. Two questions in all
    // are expected for this reason.
    QTimer::singleShot(0, &SaveDialog, [&] {
        SaveDialog.OkButton->click();
        open = SaveDialog.isVisible();
        answer = true;
        SaveDialog.OkButton->click();
    });
    Main->SaveResultsButton->click();
    EXPECT_TRUE(open);
    ASSERT_EQ(questions.size(), 2);
    EXPECT_NE(questions[0].indexOf(QStringLiteral("17 из 17")), -1) << questions[0].toStdString();
    EXPECT_NE(questions[0].indexOf(QDir::toNativeSeparators(run.path())), -1);
    EXPECT_GT(QFileInfo(gd).size(), 54);
    // Pictures of the other type are not asked about.
    SaveDialog.ImageTypeComboBox->setCurrentIndex(TSaveResultsForm::MetafileImages);
    QTimer::singleShot(0, &SaveDialog, [&] { SaveDialog.OkButton->click(); });
    Main->SaveResultsButton->click();
    EXPECT_EQ(questions.size(), 2);
    // The 17 bitmaps are still there beside the 17 new metafiles: the types have different file
    // names and so do not replace each other.
    EXPECT_EQ(Files(run.path()).size(), 34);
    App()->SetQuestionDisplay(nullptr);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(MainWindowTest, BadResultsFoldersAndPicturesAreReported)
{
    Main->Button1Click();
    const QStringList before = Files(Folder.path());
    // The name must be that of one folder directly below the chosen path. Blank names, "." and
    // "..", names with either kind of separator and absolute paths are refused, and the comparison
    // after the loop shows that no folder was made on the way.
    for (const char* name : {"", "  ", ".", "..", "a/b", "..\\up", "/abs"}) {
        const std::string message = ErrorOf([&] {
            Main->SaveResults(Folder.path(), QString::fromLatin1(name), TSaveResultsForm::BitmapImages);
        });
        EXPECT_FALSE(message.empty()) << name;
    }
    EXPECT_EQ(Files(Folder.path()), before);

    // A file where the parent folder should be.
    QFile plain(Folder.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    std::string message = ErrorOf([&] {
        Main->SaveResults(Folder.filePath(QStringLiteral("plain")), QStringLiteral("run"),
                          TSaveResultsForm::BitmapImages);
    });
    EXPECT_NE(message.find("plain"), std::string::npos) << message;

    // A folder in the place of one picture: that one is named, the others are written.
    ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("run/Gd.bmp")));
    message = ErrorOf([&] {
        Main->SaveResults(Folder.path(), QStringLiteral("run"), TSaveResultsForm::BitmapImages);
    });
    EXPECT_NE(message.find("Gd.bmp"), std::string::npos) << message;
    EXPECT_EQ(message.find("Gs.bmp"), std::string::npos) << message;
    // Sixteen pictures and the folder called Gd.bmp, since Files() counts folders too. One failed
    // picture does not end the saving of the rest.
    EXPECT_EQ(Files(Folder.filePath(QStringLiteral("run"))).size(), 17);
}

TEST_F(MainWindowTest, ClosingWritesTheSettingsOfTheFifteenCharts)
{
    Main->Button3Click();
    Main->Tick();
    bool closed = false;
    QObject::connect(Main.get(), &TMainForm::Closed, [&] { closed = true; });
    Main->close();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(Main->IsRunning());
    EXPECT_EQ(Main->GetStorage(), nullptr);
    EXPECT_EQ(Main->LifeNet(), nullptr);

    // The list is complete: the current folder holds the fifteen settings files and nothing else,
    // so a chart outside this list writes none.
    QStringList expected;
    for (const std::string& name : TMainForm::SettingsChartNames())
        expected << QString::fromStdString(name);
    expected.sort();
    EXPECT_EQ(Files(Folder.path()), expected);
    for (const ChartSeriesCount& chart : DefaultSeries) {
        QFile file(QString::fromLatin1(chart.Chart));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << chart.Chart;
        const QByteArray text = file.readAll();
        // Sections are numbered from 0. A chart with 18 series must have [17] and must not have
        // [18].
        EXPECT_TRUE(text.contains("[" + QByteArray::number(chart.Series - 1) + "]")) << chart.Chart;
        EXPECT_FALSE(text.contains("[" + QByteArray::number(chart.Series) + "]")) << chart.Chart;
        EXPECT_FALSE(text.contains("XDATA")) << chart.Chart;
        // No chart keeps a series of the released model.
        EXPECT_EQ(SeriesCount(chart.Chart), 0) << chart.Chart;
    }
    EXPECT_TRUE(Errors.isEmpty());
    // Commands after closing do nothing.
    Main->Button1Click();
    Main->Tick();
    EXPECT_EQ(Main->LifeNet(), nullptr);
}

TEST_F(MainWindowTest, ClosingBeforeAnyNetworkWritesNothing)
{
    // Without a network no chart has series to describe, so the folder stays empty, and no empty
    // settings files are left for the next start.
    Main->close();
    EXPECT_TRUE(Files(Folder.path()).isEmpty());
    EXPECT_EQ(Main->GetStorage(), nullptr);
}

TEST_F(MainWindowTest, SettingsFileThatCannotBeWrittenIsReportedAndClosingGoesOn)
{
    Main->Button1Click();
    // A folder under the file's name makes this one write fail, also for a user whom permissions
    // do not stop.
    ASSERT_TRUE(QDir(Folder.path()).mkdir(QString::fromLatin1(Energy)));
    bool closed = false;
    QObject::connect(Main.get(), &TMainForm::Closed, [&] { closed = true; });
    Main->close();
    EXPECT_TRUE(closed);
    EXPECT_EQ(Main->GetStorage(), nullptr);
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].contains(QString::fromLatin1(Energy))) << Errors[0].toStdString();
    EXPECT_EQ(Files(Folder.path()).size(), 15);  // the folder and fourteen files
    EXPECT_TRUE(QFile::exists(QString::fromLatin1(Network)));
}

TEST_F(MainWindowTest, OnlyTheNetworkChartsReadTheirSettingsBack)
{
    const auto write = [](const char* name, const QByteArray& text) {
        QFile file(QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // Two files are laid out before building. The one for Network must be taken; the one for
    // Energy is there to show that this chart does not read its file.
    write(Network, "[0]\r\nLegend=Чувство сети\r\nVisible=0\r\n\r\n");
    write(Energy, "[0]\r\nLegend=ignored\r\n\r\n");
    Main->Button1Click();
    EXPECT_EQ(Chart(Network).GetWatch(0)->Legend, "Чувство сети");
    EXPECT_FALSE(Chart(Network).GetWatch(0)->Visible);
    // The file has a section for series 0 alone, so series 1 keeps the legend made from its
    // component.
    EXPECT_EQ(Chart(Network).GetWatch(1)->Legend, "Model.LifeControl[1:0]");
    EXPECT_NE(Chart(Energy).GetWatch(0)->Legend, "ignored");

    // A file that does not read is reported once the network stands.
    write("FNetworkWatchFrame", "[x]\r\nLegend=bad\r\n");
    Main->Button1Click();
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].contains(QStringLiteral("FNetworkWatchFrame"))) << Errors[0].toStdString();
    EXPECT_NE(Main->LifeNet(), nullptr);
    EXPECT_EQ(SeriesCount("FNetworkWatchFrame"), 2);
}

TEST_F(MainWindowTest, EditedParameterReachesTheModelAndTheTreeShowsWhatItTook)
{
    AttachFakes();
    Main->Button1Click();
    ASSERT_EQ(Parameters.Registry, &Main->GetRegistry());
    const std::string net = "Model: NModel.LifeControl: NLifeNet";
    Utilities::UClassRegistry* node = Main->GetRegistry().Find(net);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetOwnData()["NLifeNet"]["AvailableEnergy"], "9");

    Parameters.Edit(net, "NLifeNet", "AvailableEnergy", "5");
    // A value the model does not accept, recorded beside a good one. The good edit must get
    // through, the time step must stay at 10000, and the tree must show 10000 and not the 0 that
    // was typed.
    Parameters.Edit(net, "NAContainer", "TimeStep", "0");
    // An ordinary key applies nothing; the edits wait until 13, the character code of Enter,
    // arrives.
    Main->ClassRegistryFrameLabeledEditKeyPress('a');
    EXPECT_FLOAT_EQ(Net().AvailableEnergy.Value(), 9.0f);
    const int updates = Parameters.Updates;
    Main->ClassRegistryFrameLabeledEditKeyPress(13);
    EXPECT_EQ(Parameters.Updates, updates + 1);
    EXPECT_FLOAT_EQ(Net().AvailableEnergy.Value(), 5.0f);
    EXPECT_EQ(Net().TimeStep.Value(), 10000);
    EXPECT_EQ(Parameters.Changes.ChildCount(), 0);
    // The node is looked up again after the apply, so that the check reads the tree as it is now
    // and does not depend on the earlier node having survived.
    node = Main->GetRegistry().Find(net);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetOwnData()["NLifeNet"]["AvailableEnergy"], "5");
    EXPECT_EQ(node->GetOwnData()["NAContainer"]["TimeStep"], "10000");
}

namespace {

// Gives an empty array for what cannot be opened, such as a folder, a missing file or one without
// read permission, so it can be called for any kind of path in the comparisons before and after.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content, and the file is closed on return, so the window can read it at once.
// It returns nothing because ASSERT_TRUE needs that.
void WriteFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text);
}

}  // namespace

// Settings files and generator tables that cannot be read are named in one message; the new
// network stands with all its series and the files stay as they were.
TEST_F(MainWindowTest, UnreadableSettingsAndTablesAreReportedAndTheNetworkStands)
{
    // Folder puts a folder where the file should be, Missing leaves nothing there, Malformed
    // writes a line that is too long, NoPermission leaves the owner the right to write but not to
    // read, and Text writes the case's own content.
    enum class Fault { Folder, Missing, Malformed, NoPermission, Text };
    struct Case {
        const char* File;
        Fault How;
        bool FileSensors;
        // For a generator table: its text, and what the message says of it besides its folder.
        QByteArray Content;
        const char* Says;
    };
    // The first sample of raw bytes is given with its length because it contains a zero byte, at
    // which a plain C string would end. Says is a part of the message and is checked for generator
    // tables only.
    const Case cases[] = {
        {"NetworkWatchFrame", Fault::Folder, false, {}, ""},
        {"NetworkWatchFrame", Fault::NoPermission, false, {}, ""},
        {"FileGenerator.ini", Fault::Folder, true, {}, "не обычный файл"},
        {"FileGenerator.ini", Fault::Missing, true, {}, "файла нет"},
        {"FileGenerator.ini", Fault::Malformed, true, {}, "строка 2 длиннее 4095 знаков"},
        {"FileGenerator.ini", Fault::NoPermission, true, {}, "нет прав на чтение"},
        // Read in part: each is said with the first line passed over.
        {"FileGenerator.ini", Fault::Text, true, QByteArray("\x01\xfe\x93\0zz\n\x7f\n", 8),
         "строка 1 «\\x01\\xfe\\x93\\x00zz»"},
        {"FileGenerator.ini", Fault::Text, true, "[0]\nv={1,2}\n[0.5]\nv={3,4",
         "строка 4 «v={3,4»"},
        {"FileGenerator.ini", Fault::Text, true, "v={1}\n", "нет ни одного раздела"},
        {"FileGenerator.ini", Fault::Text, true, "[0]\nv={1}\n[abc]\nv={2}\n",
         "строка 3 «[abc]»: имя раздела не число"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.File) + " " + std::to_string(static_cast<int>(c.How)));
        // Permissions do not stop root.
        if (c.How == Fault::NoPermission && ::geteuid() == 0)
            continue;
        const QString path = QString::fromLatin1(c.File);
        // The path may be a file or a folder, so both removals are tried; the one that does not
        // fit does nothing. What one case left behind would otherwise be read by the network of
        // the next.
        QFile::remove(path);
        QDir().rmdir(path);
        if (c.How == Fault::Folder) {
            ASSERT_TRUE(QDir().mkdir(path));
        }
        // The second line is "v={" followed by 4095 digits, 4098 characters in all, and so passes
        // the limit of 4095.
        if (c.How == Fault::Malformed)
            WriteFile(path, "[0]\nv={" + QByteArray(GLIMO::NGeneratorTable::MaxLineLength, '1'));
        if (c.How == Fault::Text)
            WriteFile(path, c.Content);
        if (c.How == Fault::NoPermission) {
            WriteFile(path, "[0]\nv={1}\n");
            ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
        }
        const QByteArray before = ReadAll(path);

        Main->GenTypeComboBox->setCurrentIndex(c.FileSensors ? TMainForm::FileGenerators
                                                             : TMainForm::PulseGenerators);
        // Reported, not raised, so that a "Start" that builds the network goes on to run it.
        Errors.clear();
        Main->Button1Click();
        ASSERT_EQ(Errors.size(), 1);
        EXPECT_TRUE(Errors[0].contains(QString::fromLatin1(c.File))) << Errors[0].toStdString();
        if (c.FileSensors) {
            EXPECT_TRUE(Errors[0].contains(QDir::toNativeSeparators(QDir::currentPath())))
                << Errors[0].toStdString();
            EXPECT_TRUE(Errors[0].contains(QString::fromUtf8(c.Says))) << Errors[0].toStdString();
            // The three sensors read one file: one line names them.
            EXPECT_EQ(Errors[0].count(QStringLiteral("в папке")), 1) << Errors[0].toStdString();
        }
        ASSERT_NE(Main->LifeNet(), nullptr);
        EXPECT_EQ(SeriesCount(Network), 5);
        EXPECT_EQ(SeriesCount(Energy), 9);
        EXPECT_EQ(ReadAll(path), before);
        // The network runs all the same.
        const double time = GLIMO::ModelTime();
        Main->Tick();
        EXPECT_GT(GLIMO::ModelTime(), time);

        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(path);
        QDir().rmdir(path);
    }
}

// A chart settings file that stays bad is told of once while the program runs, by its path.
TEST_F(MainWindowTest, ABadSettingsFileIsToldOnceNamingTheFile)
{
    // The message gives the full path in the platform's notation, so the expected text is built
    // the same way from the current folder.
    const QString path = QDir::toNativeSeparators(QDir::current().absoluteFilePath(
        QString::fromLatin1(Network)));
    struct Case {
        QByteArray Text;
        const char* Says;
    };
    // In the second case a readable section with Legend=a comes before the broken fifth line. The
    // check below that the legend is not "a" shows that such a file is refused as a whole and not
    // taken up to the fault.
    const Case cases[] = {
        {"[0]\r\nStyle=9\r\n", "Style"},
        {"[0]\r\nLegend=a\r\n\r\n[1]\r\nLeg", "line 5 \"Leg\""},
        {QByteArray("\x9a\x01\xff\x00\x13", 5), "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Says);
        WriteFile(QString::fromLatin1(Network), c.Text);
        Errors.clear();
        Main->Button1Click();
        ASSERT_EQ(Errors.size(), 1);
        EXPECT_TRUE(Errors[0].contains(QStringLiteral("«%1»").arg(path))) << Errors[0].toStdString();
        EXPECT_TRUE(Errors[0].contains(QString::fromLatin1(c.Says))) << Errors[0].toStdString();
        // Nothing of it was taken.
        EXPECT_NE(Chart(Network).GetWatch(0)->Legend, "a");
        // Two more builds with the same file must be silent. The next case puts a different fault
        // in the same file and is told again, so the silence belongs to the fault and not to the
        // file name.
        for (int again = 0; again < 2; ++again) {
            Errors.clear();
            Main->Button1Click();
            EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
        }
    }
}

// A file sensor's file named anew in the tree: a pipe or a missing file is said at once.
TEST_F(MainWindowTest, AFileSensorsFileNamedAnewIsReadOrSaidWhyNot)
{
    AttachFakes();
    WriteFile(QStringLiteral("FileGenerator.ini"), "[0]\nv={1}\n");
    Main->GenTypeComboBox->setCurrentIndex(TMainForm::FileGenerators);
    Main->Button1Click();
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    const GLIMO::NFileGenerator* sensor = nullptr;
    // The loop ends at the first file generator. One sensor is enough, as the edit goes to a
    // single node.
    for (std::uint32_t i = 0; i < Net().ChildCount() && sensor == nullptr; ++i)
        sensor = dynamic_cast<const GLIMO::NFileGenerator*>(Net().ChildAt(i));
    ASSERT_NE(sensor, nullptr);
    // A node's path joins "name: class" pairs with dots, from the model down to the component.
    const std::string node = "Model: NModel.LifeControl: NLifeNet." + sensor->GetName() + ": " +
                             sensor->Class.Value();
    // Opening a pipe for reading waits until somebody writes to it. The test would hang here if
    // the kind of file were not looked at before it is opened.
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    struct Case {
        const char* File;
        const char* Says;
    };
    // The good file comes last, to show that the sensor recovers after two names it could not
    // read.
    const Case cases[] = {{"pipe", "не обычный файл"}, {"nothing.ini", "файла нет"},
                          {"FileGenerator.ini", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        Errors.clear();
        Parameters.Edit(node, "NFileGenerator", "FileName", c.File);
        Main->ClassRegistryFrameSetBitBtnClick();
        // The new name is taken even when its file cannot be read, so the tree shows what the user
        // typed while the message says why there is no table.
        ASSERT_EQ(sensor->FileName.Value(), c.File);
        if (c.Says == nullptr) {
            EXPECT_TRUE(sensor->IsTableLoaded());
            EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(Errors.size(), 1);
        EXPECT_TRUE(Errors[0].contains(QString::fromStdString(sensor->GetName())));
        EXPECT_TRUE(Errors[0].contains(QStringLiteral("«%1»").arg(QString::fromLatin1(c.File))))
            << Errors[0].toStdString();
        EXPECT_TRUE(Errors[0].contains(QString::fromUtf8(c.Says))) << Errors[0].toStdString();
    }
}

// The first "Start" builds the network and runs it, whatever could not be read: the user is
// told, and no second press is needed.
TEST_F(MainWindowTest, FirstStartRunsWithAnUnreadableTableOrSettingsFile)
{
    // Two faults at once: a folder in the place of a chart's settings file, and no
    // FileGenerator.ini at all. Both must be named in the one message.
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("NetworkWatchFrame")));
    Main->GenTypeComboBox->setCurrentIndex(TMainForm::FileGenerators);
    ASSERT_EQ(Main->LifeNet(), nullptr);
    Main->Button3->click();
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].contains(QStringLiteral("FileGenerator.ini"))) << Errors[0].toStdString();
    EXPECT_TRUE(Errors[0].contains(QStringLiteral("NetworkWatchFrame"))) << Errors[0].toStdString();
    EXPECT_NE(Main->LifeNet(), nullptr);
    EXPECT_TRUE(Main->IsRunning());
    Main->Button4Click();
}

// A full disk at closing: each settings file that could not be written is named and keeps
// what it held before.
TEST_F(MainWindowTest, FullDiskAtClosingKeepsTheEarlierSettingsFiles)
{
    const QByteArray earlier = "[0]\r\nLegend=earlier\r\n\r\n";
    for (const std::string& name : TMainForm::SettingsChartNames())
        WriteFile(QString::fromStdString(name), earlier);
    Main->Button1Click();
    Main->Tick();
    {
        // No file may grow beyond the length of the earlier text, and the new settings are longer,
        // so their writing fails part of the way. The limit holds for this block only, and the
        // checks after it run without it.
        const FileSizeLimit full(static_cast<rlim_t>(earlier.size()));
        Main->close();
    }
    EXPECT_EQ(Main->GetStorage(), nullptr);
    ASSERT_EQ(Errors.size(), 1);
    for (const std::string& name : TMainForm::SettingsChartNames()) {
        EXPECT_TRUE(Errors[0].contains(QString::fromStdString(name))) << name;
        // The old text must be whole. A writer that emptied the file first and then ran out of
        // space would leave less than this.
        EXPECT_EQ(ReadAll(QString::fromStdString(name)), earlier) << name;
    }
    // Fifteen entries also mean that no half-written extra file stayed behind.
    EXPECT_EQ(Files(Folder.path()).size(), 15);
}

// A full disk while saving results: the pictures not written are named, the pictures saved
// before stay whole, and the running network goes on.
TEST_F(MainWindowTest, FullDiskWhileSavingKeepsTheEarlierPicturesAndTheRun)
{
    Main->Button3Click();
    Main->Tick();
    Main->SaveResults(Folder.path(), QStringLiteral("run"), TSaveResultsForm::BitmapImages);
    const QString run = Folder.filePath(QStringLiteral("run"));
    const QStringList pictures = Files(run);
    ASSERT_EQ(pictures.size(), 17);
    std::vector<QByteArray> earlier;
    for (const QString& name : pictures)
        earlier.push_back(ReadAll(run + QLatin1Char('/') + name));

    // One more tick changes the charts, so the second save would write different pictures. Without
    // it a replaced picture could look like a kept one.
    Main->Tick();
    std::string message;
    {
        // 54 bytes leave room for a bitmap's headers and none for its pixels, so each picture
        // begins to be written and then fails.
        const FileSizeLimit full(54);
        message = ErrorOf([&] {
            Main->SaveResults(Folder.path(), QStringLiteral("run"), TSaveResultsForm::BitmapImages);
        });
    }
    // pictures and earlier share one order, so index i stands for the same file in both.
    for (std::size_t i = 0; i < earlier.size(); ++i) {
        EXPECT_NE(message.find(pictures[static_cast<int>(i)].toStdString()), std::string::npos)
            << pictures[static_cast<int>(i)].toStdString();
        EXPECT_EQ(ReadAll(run + QLatin1Char('/') + pictures[static_cast<int>(i)]), earlier[i]);
    }
    EXPECT_EQ(Files(run), pictures);
    EXPECT_TRUE(Main->IsRunning());
    const double time = GLIMO::ModelTime();
    Main->Tick();
    EXPECT_GT(GLIMO::ModelTime(), time);
}

TEST_F(MainWindowTest, SavedPicturesReadWithIndependentReaders)
{
    Main->Button1Click();
    // Twenty ticks are 2 s of model time, enough for the curves to have points and for two
    // ensemble steps.
    for (int k = 0; k < 20; ++k)
        Main->Tick();
    Main->SaveResults(Folder.path(), QStringLiteral("bmp"), TSaveResultsForm::BitmapImages);
    Main->SaveResults(Folder.path(), QStringLiteral("emf"), TSaveResultsForm::MetafileImages);
    const QString bitmaps = Folder.filePath(QStringLiteral("bmp"));
    const QString metafiles = Folder.filePath(QStringLiteral("emf"));
    ASSERT_EQ(Files(bitmaps).size(), 17);
    ASSERT_EQ(Files(metafiles).size(), 17);
    for (const QString& name : Files(bitmaps)) {
        // Naming the format makes Qt read the file as a bitmap whatever its content or extension
        // suggests.
        const QImage image(bitmaps + QLatin1Char('/') + name, "BMP");
        EXPECT_FALSE(image.isNull()) << name.toStdString();
    }
    for (const QString& name : Files(metafiles))
        EXPECT_TRUE(IsValidMetafile(ReadAll(metafiles + QLatin1Char('/') + name))) << name.toStdString();
}

// ---- The tree and the network's name

TEST_F(MainWindowTest, TreeShowsWhatTheModelHoldsAfterCreationAndKeepsTheNetworksName)
{
    AttachFakes();
    Main->WatchIntervalLabeledEdit->setText(QStringLiteral("300"));
    Main->Button1Click();
    const std::string net = "Model: NModel.LifeControl: NLifeNet";
    Utilities::UClassRegistry* node = Main->GetRegistry().Find(net);
    ASSERT_NE(node, nullptr);
    // A hundredth of the watch interval, set after the restart.
    EXPECT_FLOAT_EQ(Net().EnsembleCalculationStep.Value(), 3.0f);
    EXPECT_EQ(node->GetOwnData()["NLifeNet"]["EnsembleCalculationStep"], "3");

    NLifeNet* before = &Net();
    Main->Tick();
    const float time = GLIMO::ModelTime();
    // Two edits of the same node go in with one apply: a new name, which is refused for the
    // network, and an energy, which is accepted.
    Parameters.Edit(net, "NAContainer", "Name", "Other");
    Parameters.Edit(net, "NLifeNet", "AvailableEnergy", "5");
    Main->ClassRegistryFrameSetBitBtnClick();
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].contains(QStringLiteral("Name"))) << Errors[0].toStdString();
    EXPECT_TRUE(Errors[0].contains(QStringLiteral("«Other»"))) << Errors[0].toStdString();
    EXPECT_EQ(Main->LifeNet(), before);
    EXPECT_EQ(before->GetName(), "LifeControl");
    // The other edit of the same change is taken.
    EXPECT_FLOAT_EQ(before->AvailableEnergy.Value(), 5.0f);
    ASSERT_NE(Main->GetRegistry().Find(net), nullptr);
    // "Start" goes on with the same network and its time.
    Main->Button3Click();
    EXPECT_EQ(Main->LifeNet(), before);
    EXPECT_FLOAT_EQ(GLIMO::ModelTime(), time);
    Main->Button4Click();

    // Its own name again is no rename.
    Errors.clear();
    // The same value as before goes through the same path and must not be taken for a refused
    // rename.
    Parameters.Edit(net, "NAContainer", "Name", "LifeControl");
    Main->ClassRegistryFrameSetBitBtnClick();
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(MainWindowTest, SeriesOfARenamedNeuronFollowItsNameUnlessTheUserGaveALegend)
{
    AttachFakes();
    Main->Button1Click();
    NPulseLifeNeuron* neuron = Neurons()[1];
    ASSERT_EQ(neuron->GetName(), "N2");
    const std::string vesplin = neuron->GetVesplin()->GetName();
    ASSERT_EQ(Chart(Energy).GetWatch(1)->Legend, "N2." + vesplin + "[4:0]");
    EXPECT_EQ(Chart("InputsWatchFrame").GetWatch(3)->Legend, "LifeControl.N2[2:0]");
    EXPECT_EQ(Chart("OutFrequencyWatchFrame").GetWatch(1)->Legend, "N2.LTZone[2:0]");
    // A legend the user gave is the user's.
    Chart("GdWatchFrame").SetWatchLegend(2, "мой");
    // Series 2 and 3 both belong to N2, as 2 / 2 = 3 / 2 = 1. One now has a legend from the user
    // and the other a made one, so a single rename shows both rules.
    ASSERT_EQ(Chart("GdWatchFrame").GetWatch(3)->Item, neuron);

    Parameters.Edit("Model: NModel.LifeControl: NLifeNet.N2: NSPLifeHebbNeuron", "NAContainer",
                    "Name", "Nx");
    Main->ClassRegistryFrameSetBitBtnClick();
    ASSERT_EQ(neuron->GetName(), "Nx");
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    EXPECT_EQ(Chart(Energy).GetWatch(1)->Legend, "Nx." + vesplin + "[4:0]");
    // The name is kept in two places, the watch and the drawn series, and both have to follow.
    EXPECT_EQ(Chart(Energy).Chart1->Series(1)->Title(),
              QString::fromStdString("Nx." + vesplin + "[4:0]"));
    EXPECT_EQ(Chart("InputsWatchFrame").GetWatch(3)->Legend, "LifeControl.Nx[2:0]");
    EXPECT_EQ(Chart("OutFrequencyWatchFrame").GetWatch(1)->Legend, "Nx.LTZone[2:0]");
    EXPECT_EQ(Chart("GdWatchFrame").GetWatch(2)->Legend, "мой");
    EXPECT_EQ(Chart("GdWatchFrame").GetWatch(3)->Legend, "LifeControl.Nx[9:0]");
    // The neuron N must keep its legend although its name is the beginning of N2.
    EXPECT_EQ(Chart(Energy).GetWatch(0)->Legend.rfind("N.", 0), 0u);
}

// ---- A tick always returns

namespace {

// Puts the point counts of the results window's charts into one list, page by page and series by
// series. Two such lists are equal only if no chart gained or lost a point, which lets a test
// compare the whole window at once.
std::vector<std::int32_t> AllPointCounts(TMuscleTestForm& results)
{
    std::vector<std::int32_t> counts;
    for (const TMuscleTestForm::Page& page : TMuscleTestForm::Pages()) {
        const Platform::Chart& chart = *(results.*page.Frame)->Chart1;
        for (int i = 0; i < chart.SeriesCount(); ++i)
            counts.push_back(chart.Series(i)->Count());
    }
    return counts;
}

}  // namespace

TEST_F(MainWindowTest, ABatchLongerThanATickGoesOnAtTheNextWithItsStepsAndTime)
{
    AttachFakes();
    Main->Button1Click();
    Main->Tick();
    ASSERT_EQ(Main->BatchSize(), 1000);
    const std::vector<std::int32_t> pointsBefore = AllPointCounts(Results);

    // With no time at all a tick still steps a little, and leaves the rest of its batch.
    Main->SetTickBudgetMs(0);
    const float start = GLIMO::ModelTime();
    Main->Tick();
    EXPECT_GT(Main->GetBatchDone(), 0);
    EXPECT_LT(Main->GetBatchDone(), 1000);
    EXPECT_GT(GLIMO::ModelTime(), start);
    // Charts, sources and ensembles wait for the whole batch.
    EXPECT_EQ(AllPointCounts(Results), pointsBefore);
    EXPECT_EQ(Sources.Samples, 1);
    int ticks = 1;
    // Each unfinished tick must do at least one step, so a batch of 1000 needs fewer than 2000
    // ticks. The limit ends the loop if a tick made no progress.
    while (Main->GetBatchDone() != 0 && ticks < 2000) {
        Main->Tick();
        ++ticks;
    }
    EXPECT_GT(ticks, 1);
    EXPECT_EQ(Sources.Samples, 2);
    // Compared below for exact equality and not within a tolerance. The same number of steps added
    // in the same order gives the same 32-bit sum, so one step lost or repeated at a tick's border
    // would show.
    const float carriedTime = GLIMO::ModelTime();
    const float carriedElapsed = Main->GetElapsedTime();

    // The same two batches in whole ticks.
    Main->SetTickBudgetMs(TMainForm::DefaultTickBudgetMs);
    Main->Button6Click();
    Main->Tick();
    Main->Tick();
    EXPECT_EQ(Main->GetBatchDone(), 0);
    EXPECT_EQ(GLIMO::ModelTime(), carriedTime);
    EXPECT_EQ(Main->GetElapsedTime(), carriedElapsed);
}

TEST_F(MainWindowTest, AHugeTimeStepTypedInTheTreeLeavesTheTickFreeAndStopActs)
{
    AttachFakes();
    Main->Button3Click();
    const std::string model = "Model: NModel";
    Parameters.Edit(model, "NAContainer", "TimeStep", "2147483647");
    Main->ClassRegistryFrameSetBitBtnClick();
    ASSERT_EQ(Main->GetModel()->TimeStep.Value(), 2147483647);
    // The divisor is still 10, and 2147483647 / 10 is cut to 214748364 steps. That is far more
    // than one tick can do in its time, so without the budget the call below would not come back
    // for very long.
    ASSERT_EQ(Main->BatchSize(), 214748364);
    Main->TimerTimer();
    // It came back with most of the batch still to do, and the timer on again.
    EXPECT_GT(Main->GetBatchDone(), 0);
    EXPECT_LT(Main->GetBatchDone(), Main->BatchSize());
    EXPECT_TRUE(Main->IsRunning());
    Main->Button4->click();
    EXPECT_FALSE(Main->IsRunning());
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(MainWindowTest, AFailedStepStopsTheRunAndSaysSoOnce)
{
    AttachFakes();
    Main->Button3->click();
    ASSERT_TRUE(Main->IsRunning());
    auto* failing = GLIMO::test::AddNew<GLIMO::test::TestItem>(*Main->GetModel(), "Failing");
    ASSERT_NE(failing, nullptr);
    // Makes the component's step report failure. It is set active as well, so that the model
    // really steps it.
    failing->StepResult = false;
    failing->Activity = true;
    const float time = GLIMO::ModelTime();
    const int samples = Sources.Samples;
    QElapsedTimer clock;
    clock.start();
    // The real timer runs here, with an interval of 1 ms. In 200 ms it would fire many times, so a
    // run that did not stop would leave more than one message and more than one step of the
    // failing component.
    while (clock.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(Main->IsRunning());
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].contains(QStringLiteral("остановлено"))) << Errors[0].toStdString();
    // It names the component that failed.
    EXPECT_TRUE(Errors[0].contains(QStringLiteral("Failing"))) << Errors[0].toStdString();
    // The failed step does not count: neither the time nor the charts may move on.
    EXPECT_FLOAT_EQ(GLIMO::ModelTime(), time);
    EXPECT_EQ(Sources.Samples, samples);
    EXPECT_EQ(failing->Steps, 1);
}

// A tiny "CellDivisionEnergy" doubles the population at every step until the network refuses
// divisions at its bound. The user is told once, the run goes on, and a new network is told
// again.
TEST_F(MainWindowTest, ThePopulationBoundIsReportedOncePerNetworkAndTheRunGoesOn)
{
    AttachFakes();
    // Whole batches, so that the steps taken in the ticks below do not hang on the machine's
    // load.
    Main->SetTickBudgetMs(std::numeric_limits<int>::max());
    Main->CellDivisionCheckBox->setChecked(true);
    // The second pass runs on the network built at the end of the first. Errors is not cleared
    // between them, so its size must equal the number of the pass: one message for each network.
    for (int network = 1; network <= 2; ++network) {
        SCOPED_TRACE(network);
        Main->Button3Click();
        ASSERT_TRUE(Main->IsRunning());
        NLifeNet& net = Net();
        ASSERT_TRUE(net.CellDivisionFlag.Value());
        // Nobody is linked, so the population is cheap to grow.
        net.LinkDistance = -1.0f;
        // Such a small threshold lets each neuron divide as soon as it can. Nine become 18, 36 and
        // 72, and a fourth doubling would make 144, past the bound of 128. The large energy supply
        // set next keeps the population from starving before that.
        net.CellDivisionEnergy = 1e-6f;
        net.AvailableEnergy = 1e4f;
        int ticks = 0;
        while (net.RefusedDivisions() == 0 && ticks < 50) {
            Main->TimerTimer();
            ++ticks;
        }
        ASSERT_GT(net.RefusedDivisions(), 0) << "after " << ticks << " ticks";
        EXPECT_EQ(net.NeuronCount(), NLifeNet::MaxNeurons);
        // Refusals must go on growing in the next three ticks. This shows that the network still
        // tries to divide, and that the single message is not due to a run that stood still.
        const std::int64_t refused = net.RefusedDivisions();
        for (int i = 0; i < 3; ++i)
            Main->TimerTimer();
        EXPECT_GT(net.RefusedDivisions(), refused);
        EXPECT_TRUE(Main->IsRunning());
        ASSERT_EQ(Errors.size(), network) << Errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(Errors.back().contains(QStringLiteral("128 нейронов")))
            << Errors.back().toStdString();
        EXPECT_TRUE(Errors.back().contains(QStringLiteral("деление остановлено")))
            << Errors.back().toStdString();
        // A new network is built at the next "Start".
        Main->Button4Click();
        Main->Button1Click();
    }
}

// A generator feeds one neuron: with more sensors chosen than neurons, the window says how many
// are built before anything is.
TEST_F(MainWindowTest, MoreSensorsThanNeuronsAreToldBeforeBuilding)
{
    // Says is the beginning of the note, and an empty string means that no note is shown. The
    // number in it is the smaller of the two choices: 9 neurons with 25 sensors give 9.
    struct Case {
        int Neurons;
        int Sensors;
        const char* Says;
    };
    const Case cases[] = {
        {1, 3, "Сенсоров будет 1"}, {9, 25, "Сенсоров будет 9"}, {1, 1, ""}, {25, 25, ""}, {9, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Neurons) + " neurons, " + std::to_string(c.Sensors));
        Main->NeuronsComboBox->setCurrentIndex(c.Neurons - 1);
        Main->SensorsComboBox->setCurrentIndex(c.Sensors - 1);
        EXPECT_EQ(Main->SensorsNoteLabel->isVisible(), *c.Says != 0);
        if (*c.Says == 0)
            EXPECT_TRUE(Main->SensorsNoteLabel->text().isEmpty());
        else
            EXPECT_TRUE(Main->SensorsNoteLabel->text().startsWith(QString::fromUtf8(c.Says)))
                << Main->SensorsNoteLabel->text().toStdString();
    }
    // Built as told.
    Main->NeuronsComboBox->setCurrentIndex(0);
    // Index 0 is one neuron and index 2 is three sensors, so the note would promise one sensor,
    // and one generator must be found.
    Main->SensorsComboBox->setCurrentIndex(2);
    Main->Button1Click();
    std::size_t generators = 0;
    for (std::uint32_t i = 0; i < Net().ChildCount(); ++i)
        generators += Net().ChildAt(i)->Class.Value() == GLIMO::PulseNames::PulseGeneratorClass;
    EXPECT_EQ(generators, 1u);
}

// The commands that may keep the program busy for a while show the busy cursor meanwhile, and
// the ordinary cursor once they are done, also when they end in an error.
TEST_F(MainWindowTest, CommandsThatMayTakeLongShowTheBusyCursor)
{
    AttachFakes();
    Main->Button1Click();
    EXPECT_TRUE(Sources.BusyWhileListing);
    EXPECT_FALSE(Busy());
    // Building the network may already have set this flag, so it is cleared to make sure that the
    // answer comes from Button2Click.
    Statistics.BusyWhileGiven = false;
    Main->Button2Click();
    EXPECT_TRUE(Statistics.BusyWhileGiven);
    EXPECT_FALSE(Busy());
    Main->LinksButtonClick();
    EXPECT_TRUE(Links.BusyWhileGiven);
    EXPECT_FALSE(Busy());
    Main->ClassRegistryFrameSetBitBtnClick();
    EXPECT_TRUE(Parameters.BusyWhileUpdating);
    EXPECT_FALSE(Busy());
    // "Reset" and "Start" build through "Создать сеть".
    Sources.BusyWhileListing = false;
    Main->Button6Click();
    EXPECT_TRUE(Sources.BusyWhileListing);
    EXPECT_FALSE(Busy());
    // Text that is no number makes the command end in an error after it has begun, and the cursor
    // has to be put back on that path too.
    Main->WatchIntervalLabeledEdit->setText(QStringLiteral("x"));
    Errors.clear();
    Main->Button1->click();
    EXPECT_EQ(Errors.size(), 1);
    EXPECT_FALSE(Busy());
}
