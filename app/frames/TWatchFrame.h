#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <QString>
#include <QWidget>

class QAction;
class QMenu;
class TShowProgressBarForm;

namespace GLIMO {
class NAContainer;
class NADItem;
class NIOData;
}  // namespace GLIMO

namespace Platform {
class Chart;
class ChartSeries;
class MemIniFile;
}  // namespace Platform

// One watched value and the look of its series. A component's output is watched by
// (Item, Output, Element) and looked up at every sample, so a buffer that was resized or
// released is never read through a stale address; a plain variable is watched through YData.
struct OutGateWatchData {
    // The component whose output is watched; null for a plain variable. Not owned: its series
    // must be deleted before the component is.
    GLIMO::NADItem* Item = nullptr;
    std::int32_t Output = 0;
    std::int32_t Element = 0;
    // X source, DataSize floats (the model time for every series the windows make).
    const float* XData = nullptr;
    // Y source of a plain variable, DataSize floats; unused when Item is set.
    const float* YData = nullptr;
    std::int32_t DataSize = 0;

    // Where the largest and the smallest Y since the last drawing were sampled.
    float MaxX = 0;
    float MaxY = 0;
    float MinX = 0;
    float MinY = 0;
    bool EnvelopeEmpty = true;

    // Each drawing replaces the series by the DataSize current pairs.
    bool FullRedraw = false;
    // Seconds shown: 0 is never drawn as an envelope, above 0 scrolls, below 0 keeps every point.
    double XWindow = -1;
    bool Visible = true;
    double YShift = 0;
    // 0x00BBGGRR, or Platform::DefaultColor; pen styles 0 to 4 (Platform::PenStyleValue).
    std::int32_t Color = 0;
    std::int32_t Style = 2;
    std::string Legend;
    // The legend made from the source's path (AddOutputWatch); "" for other series. A legend
    // the user left as it was follows the source's name (TWatchFrame::RenewSourceLegends).
    std::string SourceLegend;
    std::int32_t LineWidth = 3;
    // Given by the frame as the record joins it, never twice in the program: a copy finds its
    // series again by it (TWatchFrame::FindWatch), wherever the series moved meanwhile.
    std::uint64_t SeriesKey = 0;

    // Records read from a settings file have no source: they are never sampled or drawn.
    bool HasSource() const;
    // The duplicate rule: the same (Item, Output, Element), or the same variable.
    bool SameSource(const OutGateWatchData& other) const;
    void ClearEnvelope() { EnvelopeEmpty = true; }
    // Takes one value into the envelope; ties go to the later one.
    void Fold(float time, float value)
    {
        if (EnvelopeEmpty) {
            MaxX = MinX = time;
            MaxY = MinY = value;
            EnvelopeEmpty = false;
            return;
        }
        if (value >= MaxY) {
            MaxX = time;
            MaxY = value;
        }
        if (value <= MinY) {
            MinX = time;
            MinY = value;
        }
    }
};

// The chart of every chart window: line series of model values against model time, one
// record per series in the chart's order. Each series folds its values into a min/max
// envelope, at every sample and, where the owner calls FoldStep, after every model step; every
// sample closes the envelope as the interval's lowest and highest point, so a pulse shorter than
// the time between two samples is kept and a pulse train shows at its own rate. Every UpdateInterval counted samples the time axis scrolls and
// the chart is drawn. Drawing only queues: the chart renders later, coalesced, and only while
// it is visible (Platform::Chart).
class TWatchFrame : public QWidget {
    Q_OBJECT

public:
    explicit TWatchFrame(QWidget* parent = nullptr);
    ~TWatchFrame() override;

    // ---- X source that AddOutputWatch and AddVariableWatch give their records: the model
    // time unless set otherwise. The float must outlive the frame's series; with none the
    // helpers add nothing.
    void SetTimeSource(const float* time) { TimeSource = time; }
    const float* GetTimeSource() const { return TimeSource; }

    // ---- Watches.
    // False, with nothing added, for a watch of the same source as an existing one, or for
    // an output or element the item does not have (or whose elements are not floats).
    bool AddWatch(const OutGateWatchData& watch);
    // An index out of range does nothing; later series move down by one.
    void DeleteWatch(std::int32_t index);
    void ClearWatches();
    // Null for an index out of range.
    const OutGateWatchData* GetWatch(std::int32_t index) const;
    std::int32_t GetWatchCount() const { return static_cast<std::int32_t>(Watches.size()); }
    // Index in the frame -> copy of the record.
    std::map<std::int32_t, OutGateWatchData> GetWatches() const;
    std::map<std::int32_t, OutGateWatchData> GetVisibleWatches() const;
    std::map<std::int32_t, OutGateWatchData> GetHiddenWatches() const;
    // The index at which the record that the copy was taken of stands now; -1 once it is gone.
    std::int32_t FindWatch(const OutGateWatchData& copy) const;

    // Per series; an index out of range does nothing.
    void SetWatchLegend(std::int32_t index, const std::string& legend);
    // After components were renamed: every series whose legend is still the one made from its
    // source's path takes the path as it reads now; legends the user gave stay.
    void RenewSourceLegends();
    void SetWatchColor(std::int32_t index, std::int32_t color);
    void SetWatchStyle(std::int32_t index, std::int32_t style);
    void SetWatchVisible(std::int32_t index, bool visible);
    // Points drawn later use it.
    void SetWatchYShift(std::int32_t index, float shift);
    void SetWatchLineWidth(std::int32_t index, std::int32_t width);

    // ---- Chart-wide settings.
    void SetXAxisLabels(bool shown);
    bool GetXAxisLabels() const;
    void SetYAxisLabels(bool shown);
    bool GetYAxisLabels() const;
    void SetXAxisTitle(const std::string& title);
    std::string GetXAxisTitle() const;
    void SetYAxisTitle(const std::string& title);
    std::string GetYAxisTitle() const;
    void SetLegendVisible(bool visible);
    bool GetLegendVisible() const;
    // 0 left, 1 left over the plot, 2 right, 3 right over the plot, 4 top, 5 bottom; other
    // modes are ignored.
    void SetLegendPosition(std::int32_t mode);
    std::int32_t GetLegendPosition() const;

    // ---- Sampling and drawing.
    // A negative interval is refused.
    bool SetUpdateInterval(std::int32_t interval);
    std::int32_t GetUpdateInterval() const { return UpdateInterval; }
    std::int32_t GetStepCounter() const { return StepCounter; }
    // Closes every series' sampling interval: its lowest and highest value since the last
    // sample become its two points. Throttled, the chart is drawn once
    // the counted samples (one per series and call) reach the interval; not throttled, at once.
    void SampleAndDraw(bool throttled);
    // Between two samples, after every model step: StartStepFolding finds where each series'
    // value is read (once per batch of steps: outputs may have been resized since), FoldStep
    // takes every series' value of this step into its envelope. Any change of the series drops
    // what StartStepFolding found until it runs again.
    void StartStepFolding();
    void FoldStep();
    // Every series loses its points; the records stay.
    void ClearPoints();
    bool GetModified() const { return Modified; }

    // ---- Settings files. One section per series, named by its index, keys "Legend",
    // "YShift", "Color", "Style", "Visible", "LineWidth" (and "XDATA", "YDATA" with points).
    // A chart without series writes nothing and succeeds. False when the file cannot be
    // written; an earlier file is replaced only by a complete one.
    bool SaveToIni(const QString& fileName, bool withPoints);
    // A missing file changes nothing and succeeds. A file that cannot be read, or holds a
    // section or value that is not what it should be, changes nothing and gives false with
    // the reason in GetLastError.
    bool LoadFromIni(const QString& fileName, bool withPoints);
    // The same as text, for tests and for callers with their own files.
    std::string SettingsText(bool withPoints) const;
    bool LoadSettingsText(std::string_view text, bool withPoints);
    const std::string& GetLastError() const { return LastError; }

    // A file with more sections than fit beside the series is refused rather than built.
    static constexpr std::int32_t MaxWatchCount = 1000;
    static constexpr std::int32_t MaxLineWidth = 100;

    // Saving and loading report through it when given (it ignores reports while hidden).
    void SetProgressForm(TShowProgressBarForm* form) { ProgressForm = form; }

    // ---- Pictures of the chart at its size in its window, but at least the size at which a
    // chart and its legend read (Platform::Chart::PictureSize). False for an empty name or a
    // file that cannot be written; an earlier file is replaced only by a complete one.
    bool SaveToBitmap(const std::string& fileName);
    bool SaveToMetafile(const std::string& fileName);
    // Picture types of the save dialog.
    enum PictureType : std::int32_t { BitmapPicture = 0, MetafilePicture = 1 };
    // The chosen name with ".bmp" or ".emf" appended unless it already ends in "bmp" or
    // "emf" (case-sensitive).
    static QString PictureFileName(const QString& chosen, std::int32_t type);
    // PictureFileName, then the save of that type.
    bool SavePictureAs(const QString& chosen, std::int32_t type);
    // Asks for a file name and saves; a failed save raises an error for the application's
    // display.
    void SavePicture();

    // ---- Series manager: one for every chart of the program, installed by its owner (an
    // empty handler removes it); without one "Управление" does nothing.
    static void SetSeriesControlHandler(std::function<void(TWatchFrame&)> handler);
    void ShowSeriesControl();

    // Pop-up menu handlers.
    void N1Click() { ShowSeriesControl(); }
    void bmp1Click() { SavePicture(); }

    // Published components.
    Platform::Chart* Chart1;
    QMenu* PopupMenu;
    QAction* N1;
    QAction* bmp1;

private:
    // One section of a settings file, checked before anything is applied.
    struct SeriesSettings {
        std::int32_t Index = 0;
        std::string Legend;
        double YShift = 0;
        std::int32_t Color = 0;
        std::int32_t Style = 0;
        bool Visible = true;
        std::int32_t LineWidth = 1;
        std::vector<double> X;
        std::vector<double> Y;
    };

    bool ValidIndex(std::int32_t index) const;
    // The per-series setters' common part: at a valid index the series shows the value through
    // show (when not null) and the record keeps it.
    template <typename Field, typename Show>
    void SetWatchField(std::int32_t index, Field OutGateWatchData::*field,
                       std::type_identity_t<Field> value, Show show, bool marksModified = true);
    void WriteSettings(Platform::MemIniFile& ini, bool withPoints) const;
    bool ReadSettings(const Platform::MemIniFile& ini, bool withPoints,
                      std::vector<SeriesSettings>& out);
    void ApplySettings(const std::vector<SeriesSettings>& settings, bool withPoints);
    void Progress(std::int32_t maximum) const;
    void ProgressStep(const QString& base, const std::string& name) const;
    // Where FoldStep reads one series' value: an output element, or a plain variable.
    struct StepProbe {
        const GLIMO::NIOData* Buffer = nullptr;
        const float* Variable = nullptr;
        std::uint32_t Element = 0;
        std::uint32_t Watch = 0;
    };
    // The step envelopes, side by side for the loop that runs after every step, go into the
    // series' own envelopes before the probes change and at every sample.
    void MergeProbes();

    // Whether the series changed.
    bool CloseInterval(std::size_t index);
    bool DrawWatch(std::size_t index, bool throttled);
    void ScrollTimeAxis(std::size_t index, double window);
    void DropOldPoints(std::size_t index, double window);
    bool Fail(std::string message);
    static std::uint64_t NewSeriesKey();
    bool SavePictureWith(const std::string& fileName, bool (Platform::Chart::*save)(const QString&));
    // Gives the frame and its chart the size they have in the frame's window.
    void LayOutAsInWindow();

    std::vector<OutGateWatchData> Watches;
    std::vector<StepProbe> Probes;
    std::vector<float> ProbeLow;
    std::vector<float> ProbeLowTime;
    std::vector<float> ProbeHigh;
    std::vector<float> ProbeHighTime;
    // Points were added since the chart was last drawn.
    bool PointsSinceDraw = false;
    std::int32_t UpdateInterval = 100;
    std::int32_t StepCounter = 0;
    bool Modified = false;
    const float* TimeSource;
    TShowProgressBarForm* ProgressForm = nullptr;
    std::string LastError;
};

// The legend of a component's output element: its path below its owner's owner with
// "[output:element]".
std::string OutputLegend(const GLIMO::NADItem& item, std::int32_t output, std::int32_t element);
// A series for one element of a component's output, X the frame's time source (the model
// time), legend the component's path below its owner's owner with "[output:element]".
// Colour 0 takes the chart's first free colour. False when nothing was added: no frame or time source, a
// component that is not a data item, an output or element it does not have, or a duplicate.
bool AddOutputWatch(TWatchFrame* frame, GLIMO::NAContainer* component, std::int32_t output,
                    std::int32_t element, float xWindow, float yShift, std::int32_t style,
                    std::int32_t color);
// A series for a plain float that outlives it.
bool AddVariableWatch(TWatchFrame* frame, const std::string& legend, const float* data,
                      float xWindow, float yShift, std::int32_t style, std::int32_t color);
