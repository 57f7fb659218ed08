#include "app/windows/TMainForm.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <limits>
#include <stdexcept>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>
#include <QSizePolicy>
#include <QShowEvent>
#include <QStatusBar>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

#include "app/windows/TMuscleTestForm.h"
#include "app/frames/TFileSensorReport.h"
#include "app/frames/TParameterImport.h"
#include "app/windows/TSaveResultsForm.h"
#include "app/windows/TShowProgressBarForm.h"
#include "app/frames/TUClassRegistryFrame.h"
#include "app/frames/TWatchFrame.h"
#include "app/platform/Application.h"
#include "app/platform/Chart.h"
#include "app/platform/NumberConversion.h"
#include "kernel/NClassNames.h"
#include "kernel/NModel.h"
#include "kernel/NModelTime.h"
#include "kernel/NNeuron.h"
#include "kernel/NStorage.h"
#include "models/pulse/sources/NFileGenerator.h"
#include "models/pulse/life/NLifeNames.h"
#include "models/pulse/life/NLifeNet.h"
#include "models/control/NProgramLibraries.h"
#include "models/pulse/life/NLifeNetworkBuilder.h"
#include "models/pulse/parts/NPulseLTZone.h"
#include "models/pulse/life/NPulseLifeNeuron.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/parts/NVesplin.h"

#ifndef LIFENET_VERSION
#define LIFENET_VERSION ""
#endif

namespace {

using GLIMO::NLifeNet;

constexpr int ClientWidth = 552;
constexpr int ClientHeight = 331;
constexpr std::int32_t MaxCount = 25;
constexpr std::int32_t DefaultNeuronsIndex = 8;
constexpr std::int32_t DefaultSensorsIndex = 2;
constexpr int TimerIntervalMs = 1;
// The net drawing's canvas.
constexpr std::int32_t CanvasWidth = 1024;
constexpr std::int32_t CanvasHeight = 768;
// How long the main window waits for the window system to frame it: ten times 50 ms.
constexpr int FrameWaitMs = 50;
constexpr int FrameWaitAttempts = 10;
constexpr char EnterKey = 13;
constexpr const char* NetworkPath = "LifeControl";
// Every series the main window adds: a solid pen, the chart's next free colour.
constexpr std::int32_t SolidPen = 0;
constexpr std::int32_t NextColor = 0;

using Page = TMuscleTestForm::Page;

constexpr const char* SourcesPicture = "Источники сигналов";
constexpr const char* EnsemblesPicture = "Ансамбли";


[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// Removes every series of the chart whose watched item is one of the components.
void DeleteWatchesOf(TWatchFrame& chart, std::initializer_list<const GLIMO::NAContainer*> items)
{
    for (std::int32_t i = chart.GetWatchCount() - 1; i >= 0; --i) {
        const OutGateWatchData* watch = chart.GetWatch(i);
        for (const GLIMO::NAContainer* item : items)
            if (item != nullptr && watch->Item == item) {
                chart.DeleteWatch(i);
                break;
            }
    }
}

}  // namespace

// ---- Construction

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent),
      Libraries(std::make_unique<GLIMO::NProgramLibraries>()),
      Storage(std::make_unique<GLIMO::NStorage>())
{
    Environment.AttachStorage(Storage.get());
    BuildControls();
    UpdateButtons();
}

TMainForm::~TMainForm()
{
    Timer->stop();
    // Without a close the storage goes with its nets before the drawing that refers to one.
    NetDrawing.SetNet(nullptr);
    // The frame goes with the child widgets, after the tree it shows.
    if (RegistryFrame)
        RegistryFrame->SetRegistry(nullptr);
    // The results window may outlive this one: its charts must not keep the model's items.
    if (ResultsForm)
        for (TWatchFrame* chart : ResultCharts())
            chart->ClearWatches();
}

void TMainForm::BuildControls()
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("LifeNet Workbench"));

    auto* client = new QWidget(this);
    ClientLayout = new QVBoxLayout(client);
    ClientLayout->setContentsMargins(0, 0, 0, 0);
    ClientLayout->setSpacing(0);
    setCentralWidget(client);

    Panel1 = new QWidget(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(Panel1);
    BuildNetworkSettings();
    BuildCommandButtons();
    LayOutPanel(*grid);
    ClientLayout->addWidget(Panel1);

    // The parameter-tree frame takes this place when it is given.
    ClassRegistryPlace = new QWidget(client);
    ClientLayout->addWidget(ClassRegistryPlace, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(StatusBar);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(TimerIntervalMs);

    ConnectCommands();
    EmbedOwnRegistryFrame(*client);

    resize(ClientWidth, ClientHeight);
    PlaceAtTopLeft();
}

void TMainForm::BuildNetworkSettings()
{
    auto makeCountBox = [this](const char* name, int selected) {
        auto* box = new QComboBox(Panel1);
        box->setObjectName(QString::fromLatin1(name));
        for (std::int32_t i = 1; i <= MaxCount; ++i)
            box->addItem(QString::number(i));
        box->setCurrentIndex(selected);
        return box;
    };
    Label1 = new QLabel(QStringLiteral("Нейронов"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    NeuronsComboBox = makeCountBox("NeuronsComboBox", DefaultNeuronsIndex);
    Label2 = new QLabel(QStringLiteral("Сенсоров"), Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    SensorsComboBox = makeCountBox("SensorsComboBox", DefaultSensorsIndex);
    Label3 = new QLabel(QStringLiteral("Тип сенсора"), Panel1);
    Label3->setObjectName(QStringLiteral("Label3"));
    GenTypeComboBox = new QComboBox(Panel1);
    GenTypeComboBox->setObjectName(QStringLiteral("GenTypeComboBox"));
    GenTypeComboBox->addItems({QStringLiteral("ГСИ"), QStringLiteral("Файл")});
    GenTypeComboBox->setCurrentIndex(PulseGenerators);
    Label1->setBuddy(NeuronsComboBox);
    Label2->setBuddy(SensorsComboBox);
    Label3->setBuddy(GenTypeComboBox);
    SensorsNoteLabel = new QLabel(Panel1);
    SensorsNoteLabel->setObjectName(QStringLiteral("SensorsNoteLabel"));
    // Wrapped within the room beside the interval: the window keeps its size.
    SensorsNoteLabel->setWordWrap(true);
    SensorsNoteLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    WatchIntervalLabel = new QLabel(QStringLiteral("Интервал наблюдения (с)"), Panel1);
    WatchIntervalLabeledEdit = new QLineEdit(QStringLiteral("100"), Panel1);
    WatchIntervalLabeledEdit->setObjectName(QStringLiteral("WatchIntervalLabeledEdit"));
    WatchIntervalLabel->setBuddy(WatchIntervalLabeledEdit);
    CellDivisionCheckBox = new QCheckBox(QStringLiteral("Разрешить деление нейронов"), Panel1);
    CellDivisionCheckBox->setObjectName(QStringLiteral("CellDivisionCheckBox"));
    CellDivisionCheckBox->setChecked(false);

    NetworkTypeRadioGroup = new QGroupBox(QStringLiteral(" Тип сети "), Panel1);
    NetworkTypeRadioGroup->setObjectName(QStringLiteral("NetworkTypeRadioGroup"));
    NetworkTypeButtons = new QButtonGroup(NetworkTypeRadioGroup);
    auto* radioLayout = new QVBoxLayout(NetworkTypeRadioGroup);
    const QStringList networkTypes = {QStringLiteral("Все-со-всеми"), QStringLiteral("Слои")};
    for (int i = 0; i < networkTypes.size(); ++i) {
        auto* radio = new QRadioButton(networkTypes[i], NetworkTypeRadioGroup);
        NetworkTypeButtons->addButton(radio, i);
        radioLayout->addWidget(radio);
    }
    SetNetworkTypeIndex(LayeredNetwork);
}

void TMainForm::BuildCommandButtons()
{
    auto makeButton = [this](const char* name, const QString& caption) {
        auto* button = new QPushButton(caption, Panel1);
        button->setObjectName(QString::fromLatin1(name));
        return button;
    };
    Button1 = makeButton("Button1", QStringLiteral("Создать сеть"));
    Button3 = makeButton("Button3", QStringLiteral("Start"));
    Button4 = makeButton("Button4", QStringLiteral("Stop"));
    Button6 = makeButton("Button6", QStringLiteral("Reset"));
    ResultsButton = makeButton("ResultsButton", QStringLiteral("Реакции сети"));
    Button2 = makeButton("Button2", QStringLiteral("Ансамбли"));
    EnsembleActivityButton = makeButton("EnsembleActivityButton", QStringLiteral("Активность"));
    LinksButton = makeButton("LinksButton", QStringLiteral("Связи"));
    Button5 = makeButton("Button5", QStringLiteral("Источники"));
    SaveResultsButton = makeButton("SaveResultsButton", QStringLiteral("Сохранить"));
}

// The settings in three rows beside the network type, the buttons in two rows of five below.
void TMainForm::LayOutPanel(QGridLayout& grid)
{
    grid.addWidget(Label1, 0, 0);
    grid.addWidget(NeuronsComboBox, 0, 1);
    grid.addWidget(Label2, 0, 2);
    grid.addWidget(SensorsComboBox, 0, 3);
    grid.addWidget(Label3, 0, 4);
    grid.addWidget(GenTypeComboBox, 0, 5);
    grid.addWidget(WatchIntervalLabel, 1, 0, 1, 2);
    grid.addWidget(WatchIntervalLabeledEdit, 1, 2, 1, 2);
    grid.addWidget(SensorsNoteLabel, 1, 4, 1, 2);
    grid.addWidget(CellDivisionCheckBox, 2, 0, 1, 6);
    grid.addWidget(NetworkTypeRadioGroup, 0, 6, 3, 2);
    QPushButton* const buttons[] = {Button1,  Button3, Button4, Button6, ResultsButton,
                                    Button2,  EnsembleActivityButton, LinksButton, Button5,
                                    SaveResultsButton};
    auto* buttonRows = new QGridLayout;
    for (int i = 0; i < 10; ++i)
        buttonRows->addWidget(buttons[i], i / 5, i % 5);
    grid.addLayout(buttonRows, 3, 0, 1, 8);
}

void TMainForm::ConnectCommands()
{
    using Platform::Guarded;
    connect(Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    connect(Button3, &QPushButton::clicked, this, Guarded([this] { Button3Click(); }));
    connect(Button4, &QPushButton::clicked, this, Guarded([this] { Button4Click(); }));
    connect(Button6, &QPushButton::clicked, this, Guarded([this] { Button6Click(); }));
    connect(ResultsButton, &QPushButton::clicked, this,
            Guarded([this] { ResultsButtonClick(); }));
    connect(Button2, &QPushButton::clicked, this, Guarded([this] { Button2Click(); }));
    connect(EnsembleActivityButton, &QPushButton::clicked, this,
            Guarded([this] { EnsembleActivityButtonClick(); }));
    connect(LinksButton, &QPushButton::clicked, this, Guarded([this] { LinksButtonClick(); }));
    connect(Button5, &QPushButton::clicked, this, Guarded([this] { Button5Click(); }));
    connect(SaveResultsButton, &QPushButton::clicked, this,
            Guarded([this] { SaveResultsButtonClick(); }));
    connect(Timer, &QTimer::timeout, this, Guarded([this] { TimerTimer(); }));
    for (QComboBox* counts : {NeuronsComboBox, SensorsComboBox})
        connect(counts, &QComboBox::currentIndexChanged, this, [this] { ShowSensorsNote(); });
    ShowSensorsNote();
}

// A generator feeds one neuron: with more sensors than neurons only as many as there are
// neurons are built, and the user reads so before building.
void TMainForm::ShowSensorsNote()
{
    const std::int32_t neurons = NeuronsComboBox->currentIndex() + 1;
    const std::int32_t sensors = SensorsComboBox->currentIndex() + 1;
    const bool fewer = neurons >= 1 && sensors > neurons;
    SensorsNoteLabel->setText(
        fewer ? QStringLiteral("Сенсоров будет %1: по одному на нейрон").arg(neurons) : QString());
    SensorsNoteLabel->setVisible(fewer);
}

void TMainForm::EmbedOwnRegistryFrame(QWidget& client)
{
    using Platform::Guarded;
    RegistryFrame = new TUClassRegistryFrame(&client);
    connect(RegistryFrame, &TUClassRegistryFrame::SetBitBtnClicked, this,
            Guarded([this] { ClassRegistryFrameSetBitBtnClick(); }));
    connect(RegistryFrame, &TUClassRegistryFrame::LabeledEditKeyPressed, this,
            Guarded([this](char key) { ClassRegistryFrameLabeledEditKeyPress(key); }));
    SetClassRegistryFrame(RegistryFrame);
}

void TMainForm::PlaceAtTopLeft()
{
    // At the top left, so that the results window, which opens below this one's place,
    // leaves its buttons free.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().topLeft());
}

void TMainForm::PlaceFrameAtTopLeft(int attempts)
{
    // Before a window is framed Qt may not know its frame, and some window managers then put
    // the content, not the frame, where it asked to stand: the title bar leaves the screen.
    // The frame is known a moment after the window is shown; it is then placed again.
    if (!isVisible() || attempts <= 0)
        return;
    if (frameGeometry() == geometry()) {
        QTimer::singleShot(FrameWaitMs, this, [this, attempts] { PlaceFrameAtTopLeft(attempts - 1); });
        return;
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen();
        screen != nullptr && frameGeometry().topLeft() != screen->availableGeometry().topLeft())
        PlaceAtTopLeft();
}

std::int32_t TMainForm::NetworkTypeIndex() const
{
    return NetworkTypeButtons->checkedId();
}

void TMainForm::SetNetworkTypeIndex(std::int32_t index)
{
    if (QAbstractButton* button = NetworkTypeButtons->button(index))
        button->setChecked(true);
}

void TMainForm::UpdateButtons()
{
    Button2->setEnabled(EnsembleStatisticsWindow != nullptr);
    EnsembleActivityButton->setEnabled(EnsembleActivityWindow != nullptr);
    LinksButton->setEnabled(LinksWindow != nullptr);
    Button5->setEnabled(SourcesWindow != nullptr);
}

// ---- Windows

void TMainForm::SetResultsForm(TMuscleTestForm* form)
{
    ResultsForm = form;
}

void TMainForm::SetSaveResultsForm(TSaveResultsForm* form)
{
    SaveResultsForm = form;
    if (form != nullptr)
        form->SetPictureNames(PictureNames());
}

void TMainForm::SetProgressForm(TShowProgressBarForm* form)
{
    ProgressForm = form;
}

void TMainForm::SetSourcesWindow(TSourcesHook* window)
{
    SourcesWindow = window;
    UpdateButtons();
}

void TMainForm::SetEnsembleStatisticsWindow(TEnsembleStatisticsHook* window)
{
    EnsembleStatisticsWindow = window;
    UpdateButtons();
}

void TMainForm::SetEnsembleActivityWindow(TEnsembleActivityHook* window)
{
    EnsembleActivityWindow = window;
    UpdateButtons();
}

void TMainForm::SetLinksWindow(TLinksHook* window)
{
    LinksWindow = window;
    UpdateButtons();
}

void TMainForm::SetClassRegistryFrame(TParameterFrameHook* frame)
{
    QWidget* current = ClassRegistryFrame ? ClassRegistryFrame->Widget() : ClassRegistryPlace;
    QWidget* next = frame ? frame->Widget() : ClassRegistryPlace;
    if (current != next) {
        ClientLayout->removeWidget(current);
        current->hide();
        next->setParent(centralWidget());
        ClientLayout->addWidget(next, 1);
        next->show();
    }
    // The frame put aside keeps no pointer into the tree.
    if (ClassRegistryFrame && ClassRegistryFrame != frame)
        ClassRegistryFrame->SetRegistry(nullptr);
    ClassRegistryFrame = frame;
    if (ClassRegistryFrame)
        ClassRegistryFrame->SetRegistry(&Registry);
}

TWatchFrame* TMainForm::ChartOrBlank(TWatchFrame* chart) const
{
    if (chart != nullptr)
        return chart;
    if (!BlankChart)
        BlankChart = std::make_unique<TWatchFrame>();
    return BlankChart.get();
}

TWatchFrame* TMainForm::SourcesChart() const
{
    return ChartOrBlank(SourcesWindow ? SourcesWindow->Chart() : nullptr);
}

TWatchFrame* TMainForm::EnsembleActivityChart() const
{
    return ChartOrBlank(EnsembleActivityWindow ? EnsembleActivityWindow->Chart() : nullptr);
}

std::vector<TWatchFrame*> TMainForm::Charts(TMuscleTestForm::Pass pass) const
{
    std::vector<TWatchFrame*> charts;
    if (!ResultsForm)
        return charts;
    for (const Page* page : TMuscleTestForm::InOrder(pass))
        charts.push_back(ResultsForm->*page->Frame);
    return charts;
}

std::vector<TWatchFrame*> TMainForm::ResultCharts() const
{
    return Charts(TMuscleTestForm::Pass::Cleared);
}

const std::vector<std::string>& TMainForm::PictureNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const Page* page : TMuscleTestForm::InOrder(TMuscleTestForm::Pass::Cleared))
            list.emplace_back(page->Picture);
        list.emplace_back(SourcesPicture);
        list.emplace_back(EnsemblesPicture);
        return list;
    }();
    return names;
}

const std::vector<std::string>& TMainForm::SettingsChartNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const Page* page : TMuscleTestForm::InOrder(TMuscleTestForm::Pass::Settings))
            list.emplace_back(page->Name);
        return list;
    }();
    return names;
}

QString TMainForm::VersionText()
{
    return QStringLiteral("Version ") + QStringLiteral(LIFENET_VERSION);
}

bool TMainForm::IsRunning() const
{
    return Timer->isActive();
}

// ---- Start-up and closing

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    Platform::Guarded([this] { FormShow(); })();
}

void TMainForm::FormShow()
{
    // Qt sends a show event every time the window is shown again, not only at start-up.
    if (ShownOnce)
        return;
    ShownOnce = true;
    PlaceFrameAtTopLeft(FrameWaitAttempts);
    StatusBar->showMessage(VersionText());
    if (!Storage)
        return;
    const Platform::BusyCursor busy;
    // A library or class that fails to load is left out; the others serve.
    if (!GLIMO::LoadProgramLibraries(Environment, *Libraries)) {
        QStringList failed;
        for (const std::string& name : Environment.GetFailedClassNames())
            failed << QString::fromStdString(name);
        qWarning().noquote() << "Classes not loaded:" << failed.join(QStringLiteral(", "));
    }
    // Missing glyph files leave their glyphs empty; start-up goes on.
    Graphics.SetFont(&Font);
    Utilities::LoadGlyphs(Font, GlyphFolder());
    Canvas.SetSize(CanvasWidth, CanvasHeight);
    Graphics.SetCanvas(&Canvas);
    NetDrawing.SetCanvas(&Graphics);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
    emit Closed();
}

void TMainForm::FormClose()
{
    if (ClosedOnce)
        return;
    ClosedOnce = true;
    Timer->stop();

    QStringList failures;
    for (TWatchFrame* chart : Charts(TMuscleTestForm::Pass::Settings))
        if (!chart->SaveToIni(chart->objectName(), false))
            failures << chart->objectName() + QStringLiteral(": ") +
                            QString::fromStdString(chart->GetLastError());

    DetachWindows();
    if (Storage) {
        Environment.ReleaseModel();
        Storage.reset();
    }
    // The program closes all the same; the user learns which settings were not kept.
    if (!failures.isEmpty())
        Platform::ShowError(QStringLiteral("Не удалось сохранить настройки графиков:\n") +
                    failures.join(QLatin1Char('\n')));
}

// ---- Network construction

TMainForm::Timing TMainForm::ReadTiming() const
{
    const QString typed = WatchIntervalLabeledEdit->text().trimmed();
    const std::string text = typed.toStdString();
    if (typed.isEmpty())
        Fail(QStringLiteral("Интервал наблюдения не задан: введите число секунд модели, "
                            "например 100."));
    std::optional<double> value = Platform::TryStrToFloat(text, Platform::UserDecimalSeparator());
    if (!value)
        value = Platform::TryStrToFloat(text, '.');
    if (!value)
        Fail(QStringLiteral("Интервал наблюдения «%1» не принят: это не число. Введите число "
                            "секунд модели, например 100.")
                 .arg(typed));
    // A window of no length shows nothing, and a negative one never scrolls its points away.
    if (!(*value > 0))
        Fail(QStringLiteral("Интервал наблюдения %1 с не принят: графики показывают последние "
                            "столько секунд модели, он должен быть больше 0.")
                 .arg(typed));
    // No run gets that far: the charts would stand almost empty, their time axis beyond reach.
    if (!(*value <= MaxWatchInterval))
        Fail(QStringLiteral("Интервал наблюдения %1 с не принят: он больше %2 с (около %3 суток "
                            "модели), а столько модель не пройдёт за время работы программы, и "
                            "графики остались бы почти пустыми. Задайте интервал не больше %2 с.")
                 .arg(typed)
                 .arg(MaxWatchInterval, 0, 'f', 0)
                 .arg(std::round(MaxWatchInterval / 86400.0)));
    const auto interval = static_cast<float>(*value);

    // 1000 / 0 and quotients below 1 count as 1; truncation, not rounding.
    double quotient = 1000.0 / static_cast<double>(interval);
    if (!(quotient > 0) || !std::isfinite(quotient))
        quotient = 1;
    std::int32_t divisor = quotient >= static_cast<double>(std::numeric_limits<std::int32_t>::max())
                               ? std::numeric_limits<std::int32_t>::max()
                               : static_cast<std::int32_t>(quotient);
    if (divisor < 1)
        divisor = 1;

    // A divisor above the model's rate would give ticks that never step the model.
    const GLIMO::NAContainer* sample =
        Storage ? Storage->SampleOf(Storage->ClassIdOf(GLIMO::ClassNames::Model)) : nullptr;
    if (sample != nullptr && sample->TimeStep.Value() / divisor < 1)
        Fail(QStringLiteral("Интервал наблюдения %1 с слишком мал: модель делает %2 шагов в "
                            "секунду модели («TimeStep»), и при таком интервале за один такт "
                            "таймера она не сделала бы ни одного. Задайте интервал не меньше %3 с.")
                 .arg(typed)
                 .arg(sample->TimeStep.Value())
                 .arg(1000.0 / sample->TimeStep.Value()));
    return {interval, divisor};
}

void TMainForm::DetachWindows()
{
    NetDrawing.SetNet(nullptr);
    for (TWatchFrame* chart : ResultCharts())
        chart->ClearWatches();
    if (SourcesWindow)
        SourcesWindow->ClearSources();
    if (EnsembleActivityWindow)
        EnsembleActivityWindow->SetNet(nullptr);
    if (EnsembleStatisticsWindow)
        EnsembleStatisticsWindow->SetNet(nullptr);
    if (LinksWindow)
        LinksWindow->SetNet(nullptr);
    if (ClassRegistryFrame)
        ClassRegistryFrame->SetRegistry(nullptr);
    Registry.DeleteChildren();
    Model = nullptr;
}

void TMainForm::CreateNetwork(std::int32_t neurons, std::int32_t sensors)
{
    if (!Storage)
        return;
    GLIMO::LifeNetworkOptions options;
    options.Neurons = neurons;
    options.Sensors = sensors;
    options.Sensor = GenTypeComboBox->currentIndex() == PulseGenerators ? GLIMO::SensorKind::Pulse
                                                                          : GLIMO::SensorKind::File;
    options.Layout = NetworkTypeIndex() == LayeredNetwork ? GLIMO::LifeLayout::Layers
                                                          : GLIMO::LifeLayout::AllToAll;
    options.CellDivision = CellDivisionCheckBox->isChecked();
    // Whatever refers to the old model lets go of it before the builder releases it.
    DetachWindows();
    NeuronCount = 0;
    BatchDone = 0;
    BoundReported = false;
    NLifeNet* net = GLIMO::CreateLifeNetwork(Environment, options);
    if (net == nullptr)
        Fail(QStringLiteral("Не удалось создать сеть: библиотеки не дают всех её классов."));
    NetDrawing.SetNet(net);
    // The neurons in the order the network added them, each with its cell of the layers.
    std::int32_t index = 0;
    for (std::uint32_t i = 0; i < net->ChildCount(); ++i)
        if (auto* neuron = dynamic_cast<GLIMO::NNeuron*>(net->ChildAt(i))) {
            // Without sensors there is no layer height: every neuron stands in cell 0, 0.
            const std::int32_t column = sensors > 0 ? index / sensors : 0;
            const std::int32_t row = sensors > 0 ? index % sensors : 0;
            NetDrawing.OnComponentAdded(neuron->Id.Value(), column, row);
            ++index;
        }
    NeuronCount = neurons;
}

void TMainForm::Button1Click()
{
    if (!Storage)
        return;
    const Platform::BusyCursor busy;
    const std::int32_t neurons = NeuronsComboBox->currentIndex() + 1;
    const std::int32_t sensors = SensorsComboBox->currentIndex() + 1;
    if (neurons < 1 || sensors < 1)
        Fail(QStringLiteral("Не выбрано число нейронов или сенсоров."));
    // Checked before anything is released, so bad text leaves the network as it was.
    const Timing timing = ReadTiming();

    CreateNetwork(neurons, sensors);
    if (ResultsForm)
        ResultsForm->show();
    Environment.Restart();
    Environment.Step();
    NLifeNet* net = LifeNet();
    Model = Environment.GetModel();

    std::vector<TWatchFrame*> charts = ResultCharts();
    charts.push_back(SourcesChart());
    charts.push_back(EnsembleActivityChart());
    for (TWatchFrame* chart : charts)
        chart->ClearWatches();
    for (TWatchFrame* chart : charts)
        chart->ClearPoints();

    WatchInterval = timing.WatchInterval;
    StepDivisor = timing.StepDivisor;
    ElapsedTime = 0;
    for (TWatchFrame* chart : ResultCharts())
        chart->SetUpdateInterval(StepDivisor);
    SourcesChart()->SetUpdateInterval(StepDivisor);
    // The ensembles change rarely: their chart draws at every sample.
    EnsembleActivityChart()->SetUpdateInterval(0);

    if (net != nullptr)
        net->EnsembleCalculationStep = 0.01f * WatchInterval;
    // Exported after the last value is set, so the tree shows what the model holds.
    RefreshRegistry();
    if (net == nullptr)
        return;
    if (EnsembleActivityWindow) {
        EnsembleActivityWindow->SetWatchWindow(WatchInterval);
        EnsembleActivityWindow->SetNet(net);
    }
    if (EnsembleStatisticsWindow)
        EnsembleStatisticsWindow->SetNet(net);
    if (LinksWindow)
        LinksWindow->FollowNet(Model);

    AddPopulationSeries(*net);
    AddNetworkSeries(*net);

    if (SourcesWindow) {
        SourcesWindow->ClearSources();
        SourcesWindow->SetWatchWindow(WatchInterval);
        SourcesWindow->AddSources(net);
        // Its series at once, as the result charts have theirs: the legend names the new
        // sources before the first tick.
        SourcesWindow->UpdateWatches();
    }

    const QStringList failures = RestoreChartSettings();
    QStringList problems;
    if (!failures.isEmpty())
        problems << QStringLiteral("настройки графиков не прочитаны:\n") +
                        failures.join(QLatin1Char('\n'));
    // A file sensor whose table did not load gives only zeros: the user is told which.
    const QStringList tables = TFileSensorReport::Problems(*net);
    if (!tables.isEmpty())
        problems << QStringLiteral("таблицы генераторов не прочитаны или прочитаны не все:\n") +
                        tables.join(QLatin1Char('\n'));
    // The network is built and runs all the same: the user is told, and "Start" goes on.
    if (!problems.isEmpty())
        Platform::ShowError(QStringLiteral("Сеть создана, но ") + problems.join(QStringLiteral("\nи ")));
}

QStringList TMainForm::RestoreChartSettings()
{
    // A file that stays as it was would be reported at every network creation: each problem
    // is told once while the program runs, and again only when it changes.
    QStringList failures;
    for (const Page* page : TMuscleTestForm::InOrder(TMuscleTestForm::Pass::Settings)) {
        if (!ResultsForm || !page->Restored())
            continue;
        TWatchFrame* chart = ResultsForm->*page->Frame;
        if (chart->LoadFromIni(chart->objectName(), false))
            continue;
        const QString failure =
            QStringLiteral("«%1»: ").arg(QDir::toNativeSeparators(QDir::current().absoluteFilePath(
                chart->objectName()))) +
            QString::fromStdString(chart->GetLastError());
        if (ToldSettingsFailures.contains(failure))
            continue;
        ToldSettingsFailures << failure;
        failures << failure;
    }
    return failures;
}

GLIMO::NLifeNet* TMainForm::LifeNet()
{
    if (!Storage || Environment.GetModel() == nullptr)
        return nullptr;
    return dynamic_cast<NLifeNet*>(Environment.SelectComponent(NetworkPath));
}

void TMainForm::RefreshRegistry()
{
    if (ClassRegistryFrame)
        ClassRegistryFrame->SetRegistry(nullptr);
    Registry.DeleteChildren();
    if (Model)
        Model->ExportToRegistry(&Registry);
    if (ClassRegistryFrame)
        ClassRegistryFrame->SetRegistry(&Registry);
}

// ---- Series

namespace {

using SeriesOf = TMuscleTestForm::SeriesOf;

// Every chart of the group gets a series for each of its outputs of the component.
void AddSeries(const TMuscleTestForm& form, GLIMO::NAContainer* component, SeriesOf group,
               float window)
{
    if (component == nullptr)
        return;
    for (const Page& page : TMuscleTestForm::Pages())
        if (page.Of == group)
            for (const std::int32_t output : page.Plotted)
                AddOutputWatch(form.*page.Frame, component, output, 0, window, 0, SolidPen,
                               NextColor);
}

// The series of one controller, its neuron and the neuron's zone; those that exist already
// are ignored by the charts.
void AddControllerSeries(const TMuscleTestForm& form, GLIMO::NVesplin* controller, float window)
{
    AddSeries(form, controller, SeriesOf::Controller, window);
    auto* neuron = dynamic_cast<GLIMO::NPulseLifeNeuron*>(controller->GetOwner());
    if (neuron == nullptr)
        return;
    AddSeries(form, neuron, SeriesOf::Neuron, window);
    AddSeries(form, neuron->GetLTZone(), SeriesOf::Zone, window);
}

std::vector<TWatchFrame*> ChartsOf(const TMuscleTestForm& form,
                                   std::initializer_list<SeriesOf> groups)
{
    std::vector<TWatchFrame*> charts;
    for (const Page& page : TMuscleTestForm::Pages())
        if (std::find(groups.begin(), groups.end(), page.Of) != groups.end())
            charts.push_back(form.*page.Frame);
    return charts;
}

}  // namespace

void TMainForm::AddPopulationSeries(GLIMO::NLifeNet& net)
{
    if (!ResultsForm)
        return;
    for (std::int32_t i = 0; i < net.VesplinCount(); ++i)
        if (GLIMO::NVesplin* controller = net.VesplinAt(i))
            AddControllerSeries(*ResultsForm, controller, WatchInterval);
}

void TMainForm::AddNetworkSeries(GLIMO::NLifeNet& net)
{
    if (ResultsForm)
        AddSeries(*ResultsForm, &net, SeriesOf::Network, WatchInterval);
}

// Neurons that were born get their series; a dead one loses all of its series before it is
// released, so no chart keeps a pointer into it.
void TMainForm::UpdatePopulation(GLIMO::NLifeNet& net)
{
    if (!(net.SummaryLiveNeurons.Value() > static_cast<float>(NeuronCount)))
        return;
    // The charts whose series belong to one controller, its neuron and the neuron's zone.
    const std::vector<TWatchFrame*> perNeuron =
        ChartsOf(*ResultsForm, {SeriesOf::Controller, SeriesOf::Neuron, SeriesOf::Zone});
    const std::vector<TWatchFrame*> perController = ChartsOf(*ResultsForm, {SeriesOf::Controller});
    for (std::int32_t j = 0; j < net.VesplinCount(); ++j) {
        GLIMO::NVesplin* controller = net.VesplinAt(j);
        if (controller == nullptr)
            continue;
        AddSeries(*ResultsForm, controller, SeriesOf::Controller, WatchInterval);
        if (!controller->Activity.Value())
            for (TWatchFrame* chart : perController)
                DeleteWatchesOf(*chart, {controller});
        auto* neuron = dynamic_cast<GLIMO::NPulseLifeNeuron*>(controller->GetOwner());
        if (neuron == nullptr)
            continue;
        AddSeries(*ResultsForm, neuron, SeriesOf::Neuron, WatchInterval);
        AddSeries(*ResultsForm, neuron->GetLTZone(), SeriesOf::Zone, WatchInterval);
        if (neuron->Activity.Value())
            continue;
        for (TWatchFrame* chart : perNeuron)
            DeleteWatchesOf(*chart, {neuron, controller, neuron->GetLTZone()});
        // The network drops the controller from its list as the neuron leaves; the next
        // controller moves into this index and is seen at the next tick.
        neuron->Release();
    }
}

// ---- Simulation loop

std::int32_t TMainForm::BatchSize() const
{
    const GLIMO::NModel* model = Storage ? Environment.GetModel() : nullptr;
    if (model == nullptr)
        return 0;
    return model->TimeStep.Value() / std::max<std::int32_t>(StepDivisor, 1);
}

void TMainForm::TimerTimer()
{
    Timer->stop();
    Tick();
    Timer->start();
}

bool TMainForm::StepBatch()
{
    if (!Storage || Environment.GetModel() == nullptr)
        return true;
    NLifeNet* net = LifeNet();
    if (BatchSize() < 1)
        Fail(QStringLiteral("За такт таймера модель не делает ни одного шага: её \"TimeStep\" "
                            "(%1) меньше делителя шага (%2). Моделирование остановлено.")
                 .arg(Environment.GetModel()->TimeStep.Value())
                 .arg(StepDivisor));
    // A batch larger than the tick's time goes on at the next tick: the windows stay
    // responsive whatever "TimeStep" a user typed, and the batch keeps its steps.
    QElapsedTimer clock;
    clock.start();
    std::int32_t sinceCheck = 0;
    // Every step's values reach the sources chart, so that a pulse between two samples is not
    // lost. The result charts take their values at the samples alone: folding their hundreds of
    // series after every step would cost the run a third of its pace.
    TWatchFrame* folded = SourcesWindow ? SourcesWindow->Chart() : nullptr;
    if (folded != nullptr)
        folded->StartStepFolding();
    while (BatchDone < BatchSize()) {
        // A failed step leaves the model where it stood: the timer stays off (TimerTimer) and
        // the user is told once, rather than watching a model that no longer moves.
        if (!Environment.Step()) {
            const std::string why = Environment.StepFailure();
            Fail(QStringLiteral("Шаг модели не выполнен (модельное время %1 с)%2: модель не может "
                                "продолжать с нынешними параметрами. Моделирование остановлено.")
                     .arg(static_cast<double>(GLIMO::ModelTime()))
                     .arg(why.empty() ? QString() : QStringLiteral(", ") + QString::fromStdString(why)));
        }
        if (folded != nullptr)
            folded->FoldStep();
        if (net != nullptr)
            ElapsedTime += 1.0f / static_cast<float>(net->TimeStep.Value());
        ++BatchDone;
        if (++sinceCheck >= StepsPerClockCheck) {
            sinceCheck = 0;
            if (clock.elapsed() >= TickBudgetMs && BatchDone < BatchSize())
                return false;
        }
    }
    BatchDone = 0;
    return true;
}

void TMainForm::SampleResultCharts()
{
    if (!ResultsForm)
        return;
    for (const Page* page : TMuscleTestForm::InOrder(TMuscleTestForm::Pass::Sampled))
        (ResultsForm->*page->Frame)->SampleAndDraw(true);
}

// The network refuses divisions at its bound and goes on stepping: the user is told once per
// network, so that a population that stopped growing is not taken for the model's own doing.
void TMainForm::ReportPopulationBound(const NLifeNet& net)
{
    if (BoundReported || net.RefusedDivisions() <= 0)
        return;
    BoundReported = true;
    Platform::ShowError(QStringLiteral("Сеть достигла предела в %1 нейронов: деление остановлено, "
                               "моделирование продолжается.")
                    .arg(NLifeNet::MaxNeurons));
}

void TMainForm::Tick()
{
    if (!Storage)
        return;
    // The charts, sources and ensembles see only whole batches.
    if (!StepBatch())
        return;
    NLifeNet* net = LifeNet();
    if (net != nullptr)
        ReportPopulationBound(*net);
    // Shown or not, the results window's charts hold the whole run: closing it only hides it,
    // and a hidden chart renders when it is shown again.
    if (ResultsForm) {
        if (net != nullptr)
            UpdatePopulation(*net);
        SampleResultCharts();
    }
    if (SourcesWindow) {
        SourcesWindow->UpdateWatches();
        SourcesWindow->UpdateChart();
    }
    // The parameter rows follow what the model does to its own values, at the pace of the
    // charts' frames.
    if (!ParameterClock.isValid() || ParameterClock.elapsed() >= Platform::Chart::MaxReplotIntervalMs) {
        ParameterClock.start();
        ShowModelParameters();
    }
    if (net != nullptr && ElapsedTime > net->EnsembleCalculationStep.Value()) {
        if (EnsembleStatisticsWindow)
            EnsembleStatisticsWindow->UpdateView();
        if (EnsembleActivityWindow)
            EnsembleActivityWindow->UpdateView();
        ElapsedTime = 0;
    }
}

// ---- Commands

void TMainForm::Button3Click()
{
    if (!Storage)
        return;
    if (LifeNet() == nullptr)
        Button1Click();
    Timer->start();
}

GLIMO::NAContainer* TMainForm::ComponentOfNode(const std::string& path) const
{
    if (!Model || path.empty())
        return nullptr;
    // Each node is named "component: class".
    std::vector<std::string> names;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t dot = std::min(path.find('.', start), path.size());
        const std::string node = path.substr(start, dot - start);
        names.push_back(node.substr(0, node.find(':')));
        start = dot + 1;
    }
    if (names.front() != Model->Name.Value())
        return nullptr;
    std::string below;
    for (std::size_t i = 1; i < names.size(); ++i)
        below += (i > 1 ? "." : "") + names[i];
    return below.empty() ? Model : Model->ChildByPath(below);
}

void TMainForm::ShowModelParameters()
{
    if (!ClassRegistryFrame)
        return;
    Utilities::UClassRegData* shown = ClassRegistryFrame->ShownData();
    const GLIMO::NAContainer* component = ComponentOfNode(ClassRegistryFrame->ShownNodePath());
    if (shown == nullptr || component == nullptr)
        return;
    Utilities::UClassRegData held;
    component->ExportParameters(held);
    if (held == *shown)
        return;
    *shown = std::move(held);
    ClassRegistryFrame->ShowParameterValues();
}

void TMainForm::Button4Click()
{
    const Platform::BusyCursor busy;
    Timer->stop();
    ShowModelParameters();
    std::vector<TWatchFrame*> charts = Charts(TMuscleTestForm::Pass::Sampled);
    charts.push_back(EnsembleActivityChart());
    charts.push_back(SourcesChart());
    for (TWatchFrame* chart : charts)
        chart->SampleAndDraw(false);
}

void TMainForm::Button6Click()
{
    Button1Click();
    for (TWatchFrame* chart : ResultCharts())
        chart->ClearPoints();
    ElapsedTime = 0;
}

namespace {

void ShowWindow(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

void TMainForm::ResultsButtonClick()
{
    if (ResultsForm)
        ShowWindow(ResultsForm);
}

void TMainForm::Button2Click()
{
    if (!EnsembleStatisticsWindow)
        return;
    const Platform::BusyCursor busy;
    EnsembleStatisticsWindow->SetNet(LifeNet());
    EnsembleStatisticsWindow->ShowWindow();
}

void TMainForm::EnsembleActivityButtonClick()
{
    if (EnsembleActivityWindow)
        EnsembleActivityWindow->ShowWindow();
}

void TMainForm::LinksButtonClick()
{
    if (!LinksWindow)
        return;
    const Platform::BusyCursor busy;
    if (Storage && Environment.GetModel() != nullptr)
        LinksWindow->SetNet(Environment.GetModel());
    LinksWindow->ShowWindow();
}

void TMainForm::Button5Click()
{
    if (SourcesWindow)
        SourcesWindow->ShowWindow();
}

void TMainForm::ClassRegistryFrameSetBitBtnClick()
{
    if (!ClassRegistryFrame)
        return;
    const Platform::BusyCursor busy;
    ClassRegistryFrame->UpdateView();
    if (!Model)
        return;
    Utilities::UClassRegistry* changes = ClassRegistryFrame->GetChanges();
    std::vector<TRefusedValue> refused;
    // A file sensor's table is read again when its file is named anew.
    const GLIMO::NLifeNet* net = LifeNet();
    const QStringList tables = net != nullptr ? TFileSensorReport::Problems(*net) : QStringList();
    if (changes != nullptr && changes->ChildCount() > 0) {
        // Renamed, the network would be lost to the windows, and "Start" would build another.
        refused = TParameterImport::KeepChildName(*changes->ChildAt(0), NetworkPath);
        const std::vector<TRefusedValue> more =
            TParameterImport::Import(*Model, *changes->ChildAt(0));
        refused.insert(refused.end(), more.begin(), more.end());
    }
    // The rebuilt tree shows what the model holds; the user also learns what it did not take.
    RefreshRegistry();
    RenewSourceLegends();
    TParameterImport::Report(refused);
    if (net != nullptr && net == LifeNet())
        TFileSensorReport::ReportAdded(tables, TFileSensorReport::Problems(*net));
}

void TMainForm::RenewSourceLegends()
{
    std::vector<TWatchFrame*> charts = ResultCharts();
    charts.push_back(SourcesChart());
    charts.push_back(EnsembleActivityChart());
    for (TWatchFrame* chart : charts)
        chart->RenewSourceLegends();
}

void TMainForm::ClassRegistryFrameLabeledEditKeyPress(char key)
{
    if (key == EnterKey)
        ClassRegistryFrameSetBitBtnClick();
}

// ---- Results saving

namespace {

// The progress dialog over every window while the pictures are written. The other windows
// take no input meanwhile (what is clicked there is dropped, not applied once the save ends);
// the timer pauses, so that no model step changes a chart between its pictures.
class SaveProgress {
public:
    SaveProgress(TShowProgressBarForm* form, QTimer& timer, std::int32_t pictures)
        : Form(form), Timer(timer), WasRunning(timer.isActive()), Pictures(pictures)
    {
        Timer.stop();
        if (Form == nullptr)
            return;
        Modality = Form->windowModality();
        Form->setWindowModality(Qt::ApplicationModal);
        Form->show();
        Form->raise();
        QCoreApplication::processEvents();
        Form->SetProgress(2, 0, Pictures);
    }
    ~SaveProgress()
    {
        if (Form != nullptr) {
            Form->hide();
            Form->setWindowModality(Modality);
        }
        if (WasRunning)
            Timer.start();
    }
    SaveProgress(const SaveProgress&) = delete;
    SaveProgress& operator=(const SaveProgress&) = delete;

    void Writing(std::int32_t index, const QString& file)
    {
        if (Form == nullptr)
            return;
        Form->SetLineText(1, QStringLiteral("Текущая операция: ") + file);
        Form->SetProgress(1, 0, 1);
        Form->SetLineText(2, QStringLiteral("Всего: %1 из %2").arg(index + 1).arg(Pictures));
        QCoreApplication::processEvents();
    }
    void Written(std::int32_t index)
    {
        if (Form == nullptr)
            return;
        Form->SetProgress(1, 1, 1);
        Form->SetProgress(2, index + 1, Pictures);
    }

private:
    QPointer<TShowProgressBarForm> Form;
    QTimer& Timer;
    bool WasRunning;
    std::int32_t Pictures;
    Qt::WindowModality Modality = Qt::NonModal;
};

}  // namespace

void TMainForm::SaveResultsButtonClick()
{
    Button4Click();
    if (!SaveResultsForm || SaveResultsForm->exec() != QDialog::Accepted)
        return;
    SaveResults(SaveResultsForm->DirEdit->text(), SaveResultsForm->ResultsNameComboBox->currentText(),
                SaveResultsForm->ImageTypeComboBox->currentIndex());
}

void TMainForm::SaveResults(const QString& parent, const QString& name, std::int32_t imageType)
{
    QString message;
    const std::optional<QString> folder = TSaveResultsForm::ResultsFolder(parent, name, message);
    if (!folder)
        Fail(message);
    if (!QDir().mkpath(*folder))
        Fail(QStringLiteral("Не удалось создать папку «%1».").arg(QDir::toNativeSeparators(*folder)));

    const bool bitmaps = imageType == TSaveResultsForm::BitmapImages;
    const QString extension = bitmaps ? QStringLiteral(".bmp") : QStringLiteral(".emf");
    std::vector<TWatchFrame*> charts = Charts(TMuscleTestForm::Pass::Cleared);
    charts.push_back(SourcesChart());
    charts.push_back(EnsembleActivityChart());
    const std::vector<std::string>& pictures = PictureNames();

    QStringList failures;
    const QDir dir(*folder);
    const std::size_t count = std::min(charts.size(), pictures.size());
    SaveProgress progress(ProgressForm, *Timer, static_cast<std::int32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const QString picture = QString::fromStdString(pictures[i]) + extension;
        const QString path = dir.filePath(picture);
        const std::string file = path.toStdString();
        progress.Writing(static_cast<std::int32_t>(i), picture);
        const bool saved = bitmaps ? charts[i]->SaveToBitmap(file) : charts[i]->SaveToMetafile(file);
        progress.Written(static_cast<std::int32_t>(i));
        if (!saved)
            failures << QDir::toNativeSeparators(path);
    }
    if (!failures.isEmpty())
        Fail(QStringLiteral("Не удалось записать рисунки:\n") + failures.join(QLatin1Char('\n')));
}
