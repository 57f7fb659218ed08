#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "app/windows/TMainFormHooks.h"
#include "app/windows/TMuscleTestForm.h"
#include "kernel/NEnvironment.h"
#include "kernel/NGraphics.h"
#include "utilities/UBitmap.h"
#include "utilities/UBitmapFont.h"
#include "utilities/UClassRegistry.h"
#include "utilities/UGraphics.h"

class QButtonGroup;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QStatusBar;
class QTimer;
class QVBoxLayout;
class TMuscleTestForm;
class TSaveResultsForm;
class TShowProgressBarForm;
class TUClassRegistryFrame;
class TWatchFrame;

namespace GLIMO {
class NAContainer;
class NLifeNet;
class NModel;
class NStorage;
struct NProgramLibraries;
}  // namespace GLIMO

// The main window: it owns the modelling side of the program (environment, class libraries,
// storage, parameter tree), holds the user's network settings and the simulation timer, and
// drives every other window. Closing it ends the program.
class TMainForm : public QMainWindow {
    Q_OBJECT

    // ---- Drawing side: the first members, so the net drawing goes before the graphics and
    // canvas it draws on, and all of them after the environment and its nets.
    Utilities::UBitmap Canvas;
    Utilities::UGraphics Graphics;
    GLIMO::NGraphics NetDrawing;
    Utilities::UBitmapFont Font;

public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // ---- Windows it drives; created beside it and not owned.
    void SetResultsForm(TMuscleTestForm* form);
    void SetSaveResultsForm(TSaveResultsForm* form);
    // Shown while the results are saved, with the picture being written.
    void SetProgressForm(TShowProgressBarForm* form);
    // Each of these enables its window's button; null disables it again.
    void SetSourcesWindow(TSourcesHook* window);
    void SetEnsembleStatisticsWindow(TEnsembleStatisticsHook* window);
    void SetEnsembleActivityWindow(TEnsembleActivityHook* window);
    void SetLinksWindow(TLinksHook* window);
    // Embeds the frame below the panel.
    void SetClassRegistryFrame(TParameterFrameHook* frame);

    // ---- Start-up and closing. FormShow runs its work once, at the first show.
    void FormShow();
    void FormClose();

    // ---- Network construction.
    // Builds the model: a life network of n neurons fed by min(n, s) generators.
    void CreateNetwork(std::int32_t neurons, std::int32_t sensors);
    // "Создать сеть". The settings are read and checked before the old network is released;
    // bad ones raise an error and leave everything as it was.
    void Button1Click();

    // ---- Simulation loop and commands.
    // The timer's handler: one tick between switching the timer off and on again, so a tick
    // that raises an error leaves the simulation stopped.
    void TimerTimer();
    // One tick: a batch of model steps, the charts' samples, the population's series, the
    // sources and, at the ensemble period, the ensemble windows.
    void Tick();
    // The parts of a tick, for the benchmark. StepBatch steps until the batch is done or the
    // tick's time is up, and tells whether the batch is done; the rest waits for the next call.
    bool StepBatch();
    void SampleResultCharts();
    // Steps in one batch for the current model; 0 without one.
    std::int32_t BatchSize() const;
    // Steps of the current batch done by earlier ticks.
    std::int32_t GetBatchDone() const { return BatchDone; }
    // How long a tick may step before it leaves the rest of its batch to the next one.
    static constexpr int DefaultTickBudgetMs = 50;
    void SetTickBudgetMs(int milliseconds) { TickBudgetMs = milliseconds; }

    void Button3Click();  // "Start"
    void Button4Click();  // "Stop"
    void Button6Click();  // "Reset"
    void ResultsButtonClick();
    void Button2Click();  // "Ансамбли"
    void EnsembleActivityButtonClick();
    void LinksButtonClick();
    void Button5Click();  // "Источники"
    void ClassRegistryFrameSetBitBtnClick();
    void ClassRegistryFrameLabeledEditKeyPress(char key);

    // ---- Results saving.
    // "Сохранить": stops, asks for the folder, saves the seventeen pictures.
    void SaveResultsButtonClick();
    // Saves the pictures into the results folder name inside parent (the current folder when
    // empty), creating it; a folder or picture that cannot be made raises an error naming it.
    void SaveResults(const QString& parent, const QString& name, std::int32_t imageType);
    // The picture names in the order they are saved.
    static const std::vector<std::string>& PictureNames();
    // The fifteen result charts in the order their settings are written at closing.
    static const std::vector<std::string>& SettingsChartNames();

    // ---- State, for the windows and tests.
    GLIMO::NEnvironment& GetEnvironment() { return Environment; }
    // The canvas the net drawing paints into; no window shows it.
    Utilities::UBitmap& GetCanvas() { return Canvas; }
    Utilities::UGraphics& GetGraphics() { return Graphics; }
    GLIMO::NGraphics& GetNetDrawing() { return NetDrawing; }
    Utilities::UBitmapFont& GetFont() { return Font; }
    // The glyph folder FormShow reads, relative to the working folder.
    static const char* GlyphFolder() { return "Font"; }
    GLIMO::NStorage* GetStorage() const { return Storage.get(); }
    // The network at "LifeControl" below the model, or null.
    GLIMO::NLifeNet* LifeNet();
    GLIMO::NModel* GetModel() const { return Model; }
    Utilities::UClassRegistry& GetRegistry() { return Registry; }
    float GetWatchInterval() const { return WatchInterval; }
    std::int32_t GetStepDivisor() const { return StepDivisor; }
    float GetElapsedTime() const { return ElapsedTime; }
    std::int32_t GetNeuronCount() const { return NeuronCount; }
    bool IsRunning() const;
    // The sources and ensemble-activity charts, or an empty stand-in while their windows are
    // not there.
    TWatchFrame* SourcesChart() const;
    TWatchFrame* EnsembleActivityChart() const;

    // ---- Controls.
    QWidget* Panel1;
    QLabel* Label1;
    QComboBox* NeuronsComboBox;
    QLabel* Label2;
    QComboBox* SensorsComboBox;
    // Tells how many sensors are built when more are chosen than there are neurons.
    QLabel* SensorsNoteLabel;
    QLabel* Label3;
    QComboBox* GenTypeComboBox;
    QLabel* WatchIntervalLabel;
    QLineEdit* WatchIntervalLabeledEdit;
    QCheckBox* CellDivisionCheckBox;
    QGroupBox* NetworkTypeRadioGroup;
    QButtonGroup* NetworkTypeButtons;
    QPushButton* Button1;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button6;
    QPushButton* ResultsButton;
    QPushButton* Button2;
    QPushButton* EnsembleActivityButton;
    QPushButton* LinksButton;
    QPushButton* Button5;
    QPushButton* SaveResultsButton;
    QStatusBar* StatusBar;
    QTimer* Timer;
    // The window's own parameter-tree frame, embedded at construction; SetClassRegistryFrame
    // may put another in its place.
    TUClassRegistryFrame* RegistryFrame = nullptr;

    // Indexes of the settings controls.
    enum GenType : std::int32_t { PulseGenerators = 0, FileGenerators = 1 };
    enum NetworkType : std::int32_t { AllToAllNetwork = 0, LayeredNetwork = 1 };
    std::int32_t NetworkTypeIndex() const;
    void SetNetworkTypeIndex(std::int32_t index);

    // The version the status bar shows after "Version ".
    static QString VersionText();

signals:
    // After closing has done its work.
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Timing {
        float WatchInterval;
        std::int32_t StepDivisor;
    };
    // The watch interval and its step divisor from the edit; an error when the text is no
    // number or when no model step would run per tick.
    Timing ReadTiming() const;
    // The longest watch interval taken, in model seconds: about eleven days of model time,
    // more than a run covers.
    static constexpr double MaxWatchInterval = 1e6;
    // Every window lets go of the network and its parts, before they are released.
    void DetachWindows();
    void AddPopulationSeries(GLIMO::NLifeNet& net);
    void AddNetworkSeries(GLIMO::NLifeNet& net);
    void UpdatePopulation(GLIMO::NLifeNet& net);
    void ReportPopulationBound(const GLIMO::NLifeNet& net);
    void RefreshRegistry();
    // The component of a node of the parameter tree, by the node's path; null for none.
    GLIMO::NAContainer* ComponentOfNode(const std::string& path) const;
    // The parameter frame's shown node takes the values its component holds now.
    void ShowModelParameters();
    std::vector<TWatchFrame*> ResultCharts() const;
    // A component renamed in the tree: the series of every chart follow its name.
    void RenewSourceLegends();
    // Reads the saved series settings of the network charts; the failures not told before.
    QStringList RestoreChartSettings();
    // The chart, or the blank stand-in when there is none.
    TWatchFrame* ChartOrBlank(TWatchFrame* chart) const;
    // The result charts in the order of one pass over them.
    std::vector<TWatchFrame*> Charts(TMuscleTestForm::Pass pass) const;
    void BuildControls();
    void BuildNetworkSettings();
    void BuildCommandButtons();
    void LayOutPanel(QGridLayout& grid);
    void ConnectCommands();
    void EmbedOwnRegistryFrame(QWidget& client);
    void PlaceAtTopLeft();
    void PlaceFrameAtTopLeft(int attempts);
    void UpdateButtons();
    void ShowSensorsNote();

    // ---- Modelling side, in order of construction.
    GLIMO::NEnvironment Environment;
    std::unique_ptr<GLIMO::NProgramLibraries> Libraries;
    Utilities::UClassRegistry Registry;
    std::unique_ptr<GLIMO::NStorage> Storage;

    GLIMO::NModel* Model = nullptr;
    float WatchInterval = 0;
    std::int32_t StepDivisor = 0;
    float ElapsedTime = 0;
    std::int32_t NeuronCount = 0;
    std::int32_t BatchDone = 0;
    // Whether the current network's refused divisions were reported.
    bool BoundReported = false;
    // The chart settings problems the user was told of while the program runs.
    QStringList ToldSettingsFailures;
    int TickBudgetMs = DefaultTickBudgetMs;
    // Since the shown parameters were last refreshed from the model.
    QElapsedTimer ParameterClock;
    // The clock is read after every few steps: a small network's step costs not much more.
    static constexpr std::int32_t StepsPerClockCheck = 8;

    bool ShownOnce = false;
    bool ClosedOnce = false;

    // Guarded: the windows may go before this one.
    QPointer<TMuscleTestForm> ResultsForm;
    QPointer<TSaveResultsForm> SaveResultsForm;
    QPointer<TShowProgressBarForm> ProgressForm;
    TSourcesHook* SourcesWindow = nullptr;
    TEnsembleStatisticsHook* EnsembleStatisticsWindow = nullptr;
    TEnsembleActivityHook* EnsembleActivityWindow = nullptr;
    TLinksHook* LinksWindow = nullptr;
    TParameterFrameHook* ClassRegistryFrame = nullptr;
    QVBoxLayout* ClientLayout = nullptr;
    QWidget* ClassRegistryPlace = nullptr;
    // Saved in place of the sources and ensemble-activity charts while their windows are
    // not there; never given a series.
    mutable std::unique_ptr<TWatchFrame> BlankChart;
};
