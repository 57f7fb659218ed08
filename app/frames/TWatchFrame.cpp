/*
 * Plots live values of a model, keeping one watch record and one chart series at the same index.
 * Between samplings a record gathers the lowest and highest value it sees; SampleAndDraw turns
 * them into two points and, once enough samples are counted, scrolls the time axis and queues a
 * repaint. To catch every model step, StartStepFolding prepares compact probes, FoldStep feeds
 * them and MergeProbes hands their extremes to the records. Probes refer to records by index, so
 * deleting a record drops them. Settings are checked whole before they are applied, and failures
 * leave their text in LastError.
 */
#include "app/frames/TWatchFrame.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include <QAction>
#include <QByteArrayView>
#include <QStringDecoder>
#include <QFileDialog>
#include <QMenu>
#include <QPixmap>
#include <QRegion>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/windows/TShowProgressBarForm.h"
#include "app/platform/Application.h"
#include "app/platform/Chart.h"
#include "app/platform/ChartStyle.h"
#include "app/platform/MemIniFile.h"
#include "app/platform/NumberConversion.h"
#include "kernel/NADItem.h"
#include "kernel/NIOData.h"
#include "kernel/NModelTime.h"
#include "utilities/UIniFile.h"
#include "utilities/UTextForms.h"

using Platform::ChartAxis;
using Platform::ChartSeries;
using Platform::LegendAlignment;

namespace {

// The size in pixels that a frame has until its parent lays it out.
constexpr int FrameWidth = 656;
constexpr int FrameHeight = 469;
// A series holds at most this many points whatever its X window: a drawing adds two, and a
// window of up to 1000 s at any model rate gives about 4,002 at most. Past it the series is thinned
// to half, so a longer window keeps its whole span at a coarser grain (and bounded memory).
constexpr int MaxSeriesPoints = 4096;

// One handler for all frames, made on first use, so it can be installed before a frame exists.
std::function<void(TWatchFrame&)>& SeriesControlHandler()
{
    static std::function<void(TWatchFrame&)> handler;
    return handler;
}

// The Y values a record can read at this moment: none once its output or element is gone.
struct YValues {
    const float* Data = nullptr;
    std::int32_t Count = 0;
};

// Null when the item has no such output of floats with that element.
const GLIMO::NIOData* FloatOutput(const GLIMO::NADItem& item, std::int32_t output,
                                  std::int32_t element)
{
    const GLIMO::NIOData* buffer = item.OutputAt(output);
    // An element size of four bytes is the only sign of floats that is tested. The element is
    // known not to be negative before it is compared as unsigned.
    if (buffer == nullptr || buffer->GetElementSize() != sizeof(float) || element < 0 ||
        static_cast<std::uint32_t>(element) >= buffer->GetSize())
        return nullptr;
    return buffer;
}

// Resolved anew at each call, because a step may have resized or removed the output since the last
// one. The pointer in the result is for immediate use, not for keeping.
YValues ReadableY(const OutGateWatchData& watch)
{
    if (!watch.HasSource())
        return {};
    // A plain variable has no size of its own to check, so DataSize is taken at its word.
    if (watch.Item == nullptr)
        return {watch.YData, watch.DataSize};
    const GLIMO::NIOData* buffer = FloatOutput(*watch.Item, watch.Output, watch.Element);
    if (buffer == nullptr)
        return {};
    // FloatOutput has made sure that Element is below the size, so this cannot wrap. An output of
    // 10 floats read from element 7 with a DataSize of 5 gives 3 values.
    const std::uint32_t available = buffer->GetSize() - static_cast<std::uint32_t>(watch.Element);
    return {buffer->GetFloats() + watch.Element,
            static_cast<std::int32_t>(
                std::min<std::uint32_t>(available, static_cast<std::uint32_t>(watch.DataSize)))};
}

std::string Quoted(std::string_view text)
{
    std::string quoted(1, '"');
    quoted += text;
    quoted += '"';
    return quoted;
}

// Point values as C's "%f" writes them in the classic locale, each followed by "|".
std::string PointList(const ChartSeries& series, bool xValues)
{
    std::string text;
    std::array<char, 400> buffer{};  // a double in fixed form has at most 309 integer digits
    for (int k = 0; k < series.Count(); ++k) {
        const double value = xValues ? series.XValue(k) : series.YValue(k);
        // A sign, 309 digits, the point and 6 decimals make 317 characters, so the buffer holds
        // every double and the result needs no error check. 2.5 becomes "2.500000|".
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                          std::chars_format::fixed, 6);
        text.append(buffer.data(), result.ptr);
        text += '|';
    }
    return text;
}

// What "%f" writes for a value that is not finite, which the lists read back as it was.
std::optional<double> SpecialPointValue(std::string_view piece)
{
    // The sign is taken off first, so "-inf" and "-nan" are read too; other text is left to the
    // number parser.
    const bool negative = !piece.empty() && piece.front() == '-';
    if (negative)
        piece.remove_prefix(1);
    double value = 0.0;
    if (piece == "inf")
        value = std::numeric_limits<double>::infinity();
    else if (piece == "nan")
        value = std::numeric_limits<double>::quiet_NaN();
    else
        return std::nullopt;
    return negative ? -value : value;
}

// Empty pieces, such as the one after the last "|", are skipped.
bool ParsePointList(std::string_view text, std::vector<double>& values)
{
    // The text "1.000000||2.500000|" gives two values. Values read before a bad piece stay in the
    // vector, so a caller has to discard it on false.
    while (!text.empty()) {
        const std::size_t bar = text.find('|');
        const std::string_view piece = text.substr(0, bar);
        // Without a bar the rest of the text is the last piece, and removing all of it ends the
        // loop.
        text.remove_prefix(bar == std::string_view::npos ? text.size() : bar + 1);
        if (piece.empty())
            continue;
        std::optional<double> value = SpecialPointValue(piece);
        if (!value)
            value = Platform::TryStrToFloat(piece);
        if (!value)
            return false;
        values.push_back(*value);
    }
    return true;
}

}  // namespace

// ---- OutGateWatchData

bool OutGateWatchData::HasSource() const
{
    // Says that pointers were given, not that the output still exists; ReadableY finds that out.
    return XData != nullptr && DataSize > 0 && (Item != nullptr || YData != nullptr);
}

bool OutGateWatchData::SameSource(const OutGateWatchData& other) const
{
    // As soon as one side reads an output, the two are equal only with the same item, output and
    // element. Plain variables compare by address, and records without a source, such as those
    // read from a file, never equal each other. Window and look do not count.
    if (Item != nullptr || other.Item != nullptr)
        return Item == other.Item && Output == other.Output && Element == other.Element;
    return YData != nullptr && YData == other.YData;
}

// ---- Construction

TWatchFrame::TWatchFrame(QWidget* parent)
    : QWidget(parent),
      Chart1(new Platform::Chart(this)),
      PopupMenu(new QMenu(this)),
      TimeSource(GLIMO::ModelTimeAddress())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Chart1);
    resize(FrameWidth, FrameHeight);
    // Gives the chart its size now, since the layout acts only when the frame is shown.
    Chart1->setGeometry(rect());

    N1 = PopupMenu->addAction(QStringLiteral("Управление"));
    bmp1 = PopupMenu->addAction(QStringLiteral("Сохранить график"));
    connect(N1, &QAction::triggered, this, Platform::Guarded([this] { N1Click(); }));
    connect(bmp1, &QAction::triggered, this, Platform::Guarded([this] { bmp1Click(); }));
    Chart1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in the chart's own coordinates, while popup takes those of the screen.
    connect(Chart1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { PopupMenu->popup(Chart1->mapToGlobal(position)); });
    // The keyboard's ways to the menu, once a click has given the chart the focus.
    Chart1->setFocusPolicy(Qt::StrongFocus);
    auto* menuKeys = new QAction(this);
    menuKeys->setShortcuts({QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)});
    // The keys work while the frame or a child such as the chart has the focus, so several frames
    // in one window do not answer together.
    menuKeys->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(menuKeys);
    connect(menuKeys, &QAction::triggered, this,
            [this] { PopupMenu->popup(Chart1->mapToGlobal(Chart1->rect().center())); });

    SetLegendPosition(5);
}

TWatchFrame::~TWatchFrame() = default;

// ---- Watches

bool TWatchFrame::AddWatch(const OutGateWatchData& watch)
{
    // An item is checked at once; a plain variable cannot be. A refusal, here or for a duplicate,
    // leaves the frame as it was.
    if (watch.Item != nullptr && FloatOutput(*watch.Item, watch.Output, watch.Element) == nullptr)
        return false;
    const bool duplicate = std::any_of(Watches.begin(), Watches.end(),
                                       [&](const OutGateWatchData& w) { return w.SameSource(watch); });
    if (duplicate)
        return false;
    Watches.push_back(watch);
    // Only the stored copy gets the key, so FindWatch needs a copy taken from the frame after
    // this, not the record the caller passed in.
    Watches.back().SeriesKey = NewSeriesKey();
    // Added in step with the record: an index means the same in Watches and in the chart.
    ChartSeries& series = Chart1->AddSeries();
    series.SetTitle(QString::fromStdString(watch.Legend));
    series.SetColor(watch.Color);
    series.SetPenStyle(watch.Style);
    series.SetWidth(watch.LineWidth);
    // The new series starts its envelope with the value it finds; the others' intervals run on,
    // so adding a series gives none of them a point.
    MergeProbes();
    // Without probes FoldStep does nothing until StartStepFolding builds a new set, in which this
    // record can take part.
    Probes.clear();
    OutGateWatchData& added = Watches.back();
    const YValues y = ReadableY(added);
    for (std::int32_t k = 0; k < y.Count; ++k)
        added.Fold(added.XData[k], y.Data[k]);
    Modified = true;
    return true;
}

void TWatchFrame::DeleteWatch(std::int32_t index)
{
    if (index < 0 || index >= GetWatchCount())
        return;
    // Merged while the indices in the probes still fit, then dropped, because erasing a record
    // shifts those behind it: deleting record 1 of three turns record 2 into record 1.
    MergeProbes();
    Probes.clear();
    Chart1->DeleteSeries(index);
    Watches.erase(Watches.begin() + index);
    Modified = true;
}

void TWatchFrame::ClearWatches()
{
    if (Watches.empty())
        return;
    Chart1->ClearSeries();
    Watches.clear();
    // Not merged first: the envelopes that would take the values are gone.
    Probes.clear();
    Modified = true;
}

// The pointer leads into the vector, so it must not be used after a watch is added or deleted.
const OutGateWatchData* TWatchFrame::GetWatch(std::int32_t index) const
{
    return index >= 0 && index < GetWatchCount() ? &Watches[static_cast<std::size_t>(index)]
                                                 : nullptr;
}

// The records are copies, so changing one does not change the frame. Its SeriesKey leads back to
// the record through FindWatch, even after indices have shifted.
std::map<std::int32_t, OutGateWatchData> TWatchFrame::GetWatches() const
{
    std::map<std::int32_t, OutGateWatchData> result;
    for (std::int32_t i = 0; i < GetWatchCount(); ++i)
        result.emplace(i, Watches[static_cast<std::size_t>(i)]);
    return result;
}

// The map keys are the indices of the full list: with record 0 hidden, records 1 and 2 stand under
// 1 and 2, not under 0 and 1.
std::map<std::int32_t, OutGateWatchData> TWatchFrame::GetVisibleWatches() const
{
    std::map<std::int32_t, OutGateWatchData> result;
    for (std::int32_t i = 0; i < GetWatchCount(); ++i)
        if (Watches[static_cast<std::size_t>(i)].Visible)
            result.emplace(i, Watches[static_cast<std::size_t>(i)]);
    return result;
}

std::map<std::int32_t, OutGateWatchData> TWatchFrame::GetHiddenWatches() const
{
    std::map<std::int32_t, OutGateWatchData> result;
    for (std::int32_t i = 0; i < GetWatchCount(); ++i)
        if (!Watches[static_cast<std::size_t>(i)].Visible)
            result.emplace(i, Watches[static_cast<std::size_t>(i)]);
    return result;
}

std::int32_t TWatchFrame::FindWatch(const OutGateWatchData& copy) const
{
    // Zero marks a record that was never added, as the keys start at 1.
    if (copy.SeriesKey == 0)
        return -1;
    for (std::int32_t i = 0; i < GetWatchCount(); ++i)
        if (Watches[static_cast<std::size_t>(i)].SeriesKey == copy.SeriesKey)
            return i;
    return -1;
}

std::uint64_t TWatchFrame::NewSeriesKey()
{
    // Shared by all frames, so a copy taken from one frame is not found in another.
    static std::uint64_t last = 0;
    return ++last;
}

bool TWatchFrame::ValidIndex(std::int32_t index) const
{
    // Both counts are asked, since the setters write to the record and to its series.
    return index >= 0 && index < GetWatchCount() && index < Chart1->SeriesCount();
}

// Sets one field of a record and shows it on the series of the same index; a bad index changes
// nothing. Show is called with the series and the value, which std::invoke allows for a member
// function as well as for a lambda; nullptr means that the series has nothing to show.
// type_identity_t lets Field be deduced from the member pointer alone, and the value converts to
// it.
template <typename Field, typename Show>
void TWatchFrame::SetWatchField(std::int32_t index, Field OutGateWatchData::*field,
                                std::type_identity_t<Field> value, Show show, bool marksModified)
{
    if (!ValidIndex(index))
        return;
    // Has to come before the assignment, which moves the value away.
    if constexpr (!std::is_null_pointer_v<Show>)
        std::invoke(show, *Chart1->Series(index), value);
    Watches[static_cast<std::size_t>(index)].*field = std::move(value);
    if (marksModified)
        Modified = true;
}

void TWatchFrame::SetWatchLegend(std::int32_t index, const std::string& legend)
{
    SetWatchField(index, &OutGateWatchData::Legend, legend,
                  [](ChartSeries& series, const std::string& title) {
                      series.SetTitle(QString::fromStdString(title));
                  });
}

// Rebuilds the text of each watched output and compares it with the one made last time. A legend
// still equal to the old source text is renewed; one that was changed stays, and only SourceLegend
// moves on.
void TWatchFrame::RenewSourceLegends()
{
    for (std::int32_t i = 0; i < GetWatchCount(); ++i) {
        OutGateWatchData& watch = Watches[static_cast<std::size_t>(i)];
        if (watch.Item == nullptr || watch.SourceLegend.empty())
            continue;
        std::string legend = OutputLegend(*watch.Item, watch.Output, watch.Element);
        if (legend == watch.SourceLegend)
            continue;
        // Must be read before SourceLegend is overwritten on the next line; after that, each
        // outdated legend would look like one the user had chosen.
        const bool followsSource = watch.Legend == watch.SourceLegend;
        watch.SourceLegend = legend;
        if (followsSource)
            SetWatchLegend(i, legend);
    }
}

void TWatchFrame::SetWatchColor(std::int32_t index, std::int32_t color)
{
    SetWatchField(index, &OutGateWatchData::Color, color, &ChartSeries::SetColor);
}

void TWatchFrame::SetWatchStyle(std::int32_t index, std::int32_t style)
{
    SetWatchField(index, &OutGateWatchData::Style, style, &ChartSeries::SetPenStyle);
}

void TWatchFrame::SetWatchVisible(std::int32_t index, bool visible)
{
    // The last argument keeps showing or hiding a series from marking the chart as modified.
    SetWatchField(index, &OutGateWatchData::Visible, visible, &ChartSeries::SetVisible, false);
}

void TWatchFrame::SetWatchYShift(std::int32_t index, float shift)
{
    // The series is not told: the shift is added when a point is made. Points already on the chart
    // keep the old shift, except in a record that is redrawn in full.
    SetWatchField(index, &OutGateWatchData::YShift, shift, nullptr);
}

void TWatchFrame::SetWatchLineWidth(std::int32_t index, std::int32_t width)
{
    SetWatchField(index, &OutGateWatchData::LineWidth, width, &ChartSeries::SetWidth);
}

// ---- Chart-wide settings

void TWatchFrame::SetXAxisLabels(bool shown) { Chart1->SetAxisLabels(ChartAxis::Bottom, shown); }
bool TWatchFrame::GetXAxisLabels() const { return Chart1->AxisLabels(ChartAxis::Bottom); }
void TWatchFrame::SetYAxisLabels(bool shown) { Chart1->SetAxisLabels(ChartAxis::Left, shown); }
bool TWatchFrame::GetYAxisLabels() const { return Chart1->AxisLabels(ChartAxis::Left); }

void TWatchFrame::SetXAxisTitle(const std::string& title)
{
    Chart1->SetAxisTitle(ChartAxis::Bottom, QString::fromStdString(title));
}

std::string TWatchFrame::GetXAxisTitle() const
{
    return Chart1->AxisTitle(ChartAxis::Bottom).toStdString();
}

void TWatchFrame::SetYAxisTitle(const std::string& title)
{
    Chart1->SetAxisTitle(ChartAxis::Left, QString::fromStdString(title));
}

std::string TWatchFrame::GetYAxisTitle() const
{
    return Chart1->AxisTitle(ChartAxis::Left).toStdString();
}

void TWatchFrame::SetLegendVisible(bool visible) { Chart1->SetLegendVisible(visible); }
bool TWatchFrame::GetLegendVisible() const { return Chart1->LegendVisible(); }

// Each mode names a side and whether the legend resizes the chart: 0 and 1 are left, 2 and 3
// right, each with and without resizing; 4 is top and 5 bottom. Other numbers change nothing.
void TWatchFrame::SetLegendPosition(std::int32_t mode)
{
    switch (mode) {
    case 0: Chart1->SetLegendPlacement(LegendAlignment::Left, true); break;
    case 1: Chart1->SetLegendPlacement(LegendAlignment::Left, false); break;
    case 2: Chart1->SetLegendPlacement(LegendAlignment::Right, true); break;
    case 3: Chart1->SetLegendPlacement(LegendAlignment::Right, false); break;
    case 4: Chart1->SetLegendPlacement(LegendAlignment::Top, true); break;
    case 5: Chart1->SetLegendPlacement(LegendAlignment::Bottom, true); break;
    default: break;
    }
}

// The inverse of SetLegendPosition. Top and bottom have one number each, so resizing is asked only
// for the two sides.
std::int32_t TWatchFrame::GetLegendPosition() const
{
    switch (Chart1->LegendPlacement()) {
    case LegendAlignment::Left: return Chart1->LegendResizesChart() ? 0 : 1;
    case LegendAlignment::Right: return Chart1->LegendResizesChart() ? 2 : 3;
    case LegendAlignment::Top: return 4;
    case LegendAlignment::Bottom: return 5;
    }
    return 5;
}

// ---- Sampling and drawing

bool TWatchFrame::SetUpdateInterval(std::int32_t interval)
{
    if (interval == UpdateInterval)
        return true;
    if (interval < 0)
        return false;
    // The interval counts samples, not time, since SampleAndDraw adds one per record and call.
    // With 0 each throttled call draws.
    UpdateInterval = interval;
    return true;
}

void TWatchFrame::SampleAndDraw(bool throttled)
{
    // The values of the past steps go in first, so that the present value, folded next, is the
    // latest of the interval.
    MergeProbes();
    // A plain loop over values resolved by look-up: this runs at every timer tick.
    for (OutGateWatchData& watch : Watches) {
        const YValues y = ReadableY(watch);
        for (std::int32_t k = 0; k < y.Count; ++k)
            watch.Fold(watch.XData[k], y.Data[k]);
    }
    // The call stands left of the ||, so it runs for each record even once the flag is set. The
    // flag outlives a throttled return, so points added now still cause a repaint at a later
    // drawing.
    for (std::size_t j = 0; j < Watches.size(); ++j)
        PointsSinceDraw = CloseInterval(j) || PointsSinceDraw;
    // One count per record and call; held below overflow for huge intervals.
    const auto records = static_cast<std::int32_t>(Watches.size());
    // With 3 records and an interval of 10 the counter goes 3, 6, 9, 12, so the fourth call draws.
    // Comparing with the maximum less the records keeps the test itself from overflowing.
    StepCounter = StepCounter > std::numeric_limits<std::int32_t>::max() - records
                      ? std::numeric_limits<std::int32_t>::max()
                      : StepCounter + records;
    if (throttled && StepCounter < UpdateInterval)
        return;
    StepCounter = 0;
    // Only a drawing that changed a series queues a render.
    bool changed = PointsSinceDraw;
    PointsSinceDraw = false;
    // The call comes first here too: each record has to be drawn, whatever the flag already says.
    for (std::size_t j = 0; j < Watches.size(); ++j)
        changed = DrawWatch(j, throttled) || changed;
    if (changed)
        Chart1->Invalidate();
}

// Builds one probe for each record that takes a single value per step against the model time. Call
// it again after records are added or deleted, before the steps that FoldStep is to see. What the
// previous probes gathered is merged, not lost.
void TWatchFrame::StartStepFolding()
{
    MergeProbes();
    Probes.clear();
    if (TimeSource == nullptr)
        return;
    for (std::size_t i = 0; i < Watches.size(); ++i) {
        const OutGateWatchData& watch = Watches[i];
        // Every series the windows make: one value against the model time. Others take their
        // samples alone.
        if (watch.FullRedraw || watch.XWindow == 0 || !watch.HasSource() ||
            watch.XData != TimeSource || watch.DataSize != 1)
            continue;
        StepProbe probe;
        probe.Watch = static_cast<std::uint32_t>(i);
        if (watch.Item != nullptr) {
            // The buffer object stays where it is while its output lives; its bytes may move.
            probe.Buffer = FloatOutput(*watch.Item, watch.Output, watch.Element);
            // A vanished output gets no probe, just as ReadableY finds no values in it.
            if (probe.Buffer == nullptr)
                continue;
            probe.Element = static_cast<std::uint32_t>(watch.Element);
        } else {
            probe.Variable = watch.YData;
        }
        Probes.push_back(probe);
    }
    constexpr float Infinity = std::numeric_limits<float>::infinity();
    // An empty probe has its low at plus infinity and its high at minus infinity. The first number
    // therefore sets both, and a high below the low tells MergeProbes that no value came.
    ProbeLow.assign(Probes.size(), Infinity);
    ProbeHigh.assign(Probes.size(), -Infinity);
    ProbeLowTime.assign(Probes.size(), 0.0f);
    ProbeHighTime.assign(Probes.size(), 0.0f);
}

// Takes the present value of each probe into its running extremes. It adds no points and touches
// no record, which keeps the work per model step small. Without probes, as after AddWatch or
// DeleteWatch, it returns at once.
void TWatchFrame::FoldStep()
{
    if (Probes.empty())
        return;
    const float time = *TimeSource;
    const std::size_t count = Probes.size();
    float* low = ProbeLow.data();
    float* high = ProbeHigh.data();
    float* lowTime = ProbeLowTime.data();
    float* highTime = ProbeHighTime.data();
    for (std::size_t i = 0; i < count; ++i) {
        const StepProbe& probe = Probes[i];
        float value;
        if (probe.Buffer != nullptr) {
            // A step that resized the output is read within its present bytes.
            if (probe.Element >= probe.Buffer->GetByteSize() / sizeof(float))
                continue;
            value = probe.Buffer->GetFloats()[probe.Element];
        } else {
            value = *probe.Variable;
        }
        // Ties go to the later step, as in the series' own envelope.
        if (value >= high[i]) {
            high[i] = value;
            highTime[i] = time;
        }
        if (value <= low[i]) {
            low[i] = value;
            lowTime[i] = time;
        }
    }
}

// Hands the extremes to the records and empties the probes, which stay usable for the next steps.
// A probe holds its record's index, not a pointer, so the record is still found after the vector
// has grown and moved.
void TWatchFrame::MergeProbes()
{
    constexpr float Infinity = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < Probes.size(); ++i) {
        if (!(ProbeHigh[i] >= ProbeLow[i]))
            continue;  // no value taken since the last merge
        OutGateWatchData& watch = Watches[Probes[i].Watch];
        // The earlier extreme first, so that a tie goes to the later one.
        if (ProbeLowTime[i] <= ProbeHighTime[i]) {
            watch.Fold(ProbeLowTime[i], ProbeLow[i]);
            watch.Fold(ProbeHighTime[i], ProbeHigh[i]);
        } else {
            watch.Fold(ProbeHighTime[i], ProbeHigh[i]);
            watch.Fold(ProbeLowTime[i], ProbeLow[i]);
        }
        // The times need no reset: they are read only after a value has replaced the infinities.
        ProbeLow[i] = Infinity;
        ProbeHigh[i] = -Infinity;
    }
}

// Turns the envelope into two points, the lowest and the highest value since the last closing, so
// that a short peak between two samplings still shows. Returns whether points were added.
bool TWatchFrame::CloseInterval(std::size_t index)
{
    OutGateWatchData& watch = Watches[index];
    ChartSeries* series = Chart1->Series(static_cast<int>(index));
    // A hidden series keeps its envelope growing until it is shown; an empty envelope has
    // nothing to show: no made-up point at time 0.
    if (series == nullptr || !watch.Visible || watch.FullRedraw || watch.XWindow == 0 ||
        !watch.HasSource() || watch.EnvelopeEmpty)
        return false;
    // The shift enters the stored points here, so points written to a settings file already
    // include it.
    const double low = watch.MinY + watch.YShift;
    const double high = watch.MaxY + watch.YShift;
    // The two points go in by time. With the low -1 at time 2, the high 3 at time 1.5 and a shift
    // of 10, the series gets (1.5, 13) and then (2, 9). A single sample gives the same point
    // twice.
    if (watch.MinX >= watch.MaxX) {
        series->AddPoint(watch.MaxX, high);
        series->AddPoint(watch.MinX, low);
    } else {
        series->AddPoint(watch.MinX, low);
        series->AddPoint(watch.MaxX, high);
    }
    // A negative window gets points too but keeps all its past, and DrawWatch does not scroll the
    // axis for it.
    if (watch.XWindow > 0)
        DropOldPoints(index, watch.XWindow);
    if (series->Count() > MaxSeriesPoints)
        series->Thin();
    Modified = true;
    // Emptied only once its points exist; each return above leaves the envelope to go on growing.
    watch.ClearEnvelope();
    return true;
}

// Brings one series up to date for a drawing and says whether its picture changed. A full redraw
// replaces the points by the present contents of the source arrays; a series with a window already
// got its points in CloseInterval and only scrolls.
bool TWatchFrame::DrawWatch(std::size_t index, bool throttled)
{
    OutGateWatchData& watch = Watches[index];
    ChartSeries* series = Chart1->Series(static_cast<int>(index));
    if (series == nullptr)
        return false;
    // A throttled drawing lets the chart leave points out, a direct one asks for all. It is set
    // for hidden series too.
    series->SetDrawAllPoints(!throttled);
    if (!watch.Visible)
        return false;
    if (watch.FullRedraw) {
        series->Clear();
        Modified = true;
        // Still a change, since the series has just been cleared.
        if (!watch.HasSource())
            return true;
        const YValues y = ReadableY(watch);
        for (std::int32_t k = 0; k < y.Count; ++k)
            series->AddPoint(watch.XData[k], y.Data[k] + watch.YShift);
        return true;
    }
    if (watch.XWindow <= 0 || !watch.HasSource() || series->Count() == 0)
        return false;
    ScrollTimeAxis(index, watch.XWindow);
    return true;
}

// The series must have a point and the window must be positive; DrawWatch checks both. The series
// share the bottom axis, so where windows or last times differ, the series drawn last decides what
// it shows.
void TWatchFrame::ScrollTimeAxis(std::size_t index, double window)
{
    ChartSeries& series = *Chart1->Series(static_cast<int>(index));
    // The axis follows the points as 32-bit floats, the precision of the model time.
    const auto last = static_cast<float>(series.XValue(series.Count() - 1));
    Chart1->SetAxisAutomatic(ChartAxis::Bottom, false);
    // Ordered so that the minimum never passes the maximum in between.
    if (last - window >= Chart1->AxisMaximum(ChartAxis::Bottom)) {
        // With an axis from 0 to 1, a last point at 10 and a window of 5, the new minimum 5 lies
        // beyond the old maximum 1, so the maximum moves first.
        Chart1->SetAxisMaximum(ChartAxis::Bottom, last);
        Chart1->SetAxisMinimum(ChartAxis::Bottom, last - window);
    } else {
        // With an axis from 0 to 10 and a last point at 11, the new minimum 6 still lies below the
        // old maximum and can be set at once.
        Chart1->SetAxisMinimum(ChartAxis::Bottom, last - window);
        Chart1->SetAxisMaximum(ChartAxis::Bottom, last);
    }
    DropOldPoints(index, window);
}

void TWatchFrame::DropOldPoints(std::size_t index, double window)
{
    ChartSeries& series = *Chart1->Series(static_cast<int>(index));
    if (series.Count() == 0)
        return;
    const auto last = static_cast<float>(series.XValue(series.Count() - 1));
    // Points come in time order, so the loop can stop at the first one that fits. With a window of
    // 5 and the last point at 10, a point at 4.9 goes and one at 5 stays. The last point itself
    // stays too, its age being 0.
    while (series.Count() > 0 && last - static_cast<float>(series.XValue(0)) > window)
        series.DeleteFirst();
}

// Empties the series but keeps them, with their records and settings.
void TWatchFrame::ClearPoints()
{
    for (int i = 0; i < Chart1->SeriesCount(); ++i)
        Chart1->Series(i)->Clear();
    if (Chart1->SeriesCount() > 0)
        Modified = true;
    StepCounter = 0;
    PointsSinceDraw = false;
    for (OutGateWatchData& watch : Watches)
        watch.ClearEnvelope();
    // An empty chart starts again from the time axis of a new one, not the run it showed.
    Chart1->SetAxisMinimum(ChartAxis::Bottom, 0);
    Chart1->SetAxisMaximum(ChartAxis::Bottom, 1);
    // ScrollTimeAxis switches this off; until it does so again, the axis fits itself to the
    // points.
    Chart1->SetAxisAutomatic(ChartAxis::Bottom, true);
    Chart1->Invalidate();
}

// ---- Settings files

bool TWatchFrame::Fail(std::string message)
{
    // Returns false so that a caller can store the reason and leave in one statement.
    LastError = std::move(message);
    return false;
}

void TWatchFrame::Progress(std::int32_t maximum) const
{
    // The form is optional: without one, saving and loading run the same, only unreported.
    if (ProgressForm != nullptr)
        ProgressForm->SetProgress(1, 0, maximum);
}

void TWatchFrame::ProgressStep(const QString& base, const std::string& name) const
{
    if (ProgressForm == nullptr)
        return;
    ProgressForm->SetLineText(1, base + QStringLiteral(" - ") + QString::fromStdString(name) +
                                     QStringLiteral(":"));
    ProgressForm->StepProgress(1, 1);
}

void TWatchFrame::WriteSettings(Platform::MemIniFile& ini, bool withPoints) const
{
    // Read once before the loop, since ProgressStep writes its own text into the same line; read
    // at each step, the names would pile up.
    const QString base = ProgressForm != nullptr ? ProgressForm->GetLineText(1) : QString();
    Progress(GetWatchCount());
    for (std::int32_t i = 0; i < GetWatchCount(); ++i) {
        const OutGateWatchData& watch = Watches[static_cast<std::size_t>(i)];
        // The section is named by the series index, by which ReadSettings finds the record again.
        // Source and window are not written: the file carries the look and, if asked, the points,
        // but not what is watched.
        const std::string section = Platform::IntToStr(i);
        ini.WriteString(section, "Legend", watch.Legend);
        // The classic separator whatever the user's locale; reading takes either.
        ini.WriteString(section, "YShift", Platform::FloatToStr(watch.YShift));
        ini.WriteInteger(section, "Color", watch.Color);
        ini.WriteInteger(section, "Style", watch.Style);
        ini.WriteBool(section, "Visible", watch.Visible);
        ini.WriteInteger(section, "LineWidth", watch.LineWidth);
        if (withPoints) {
            const ChartSeries& series = *Chart1->Series(i);
            ini.WriteString(section, "XDATA", PointList(series, true));
            ini.WriteString(section, "YDATA", PointList(series, false));
        }
        ProgressStep(base, watch.Legend);
    }
}

// Unlike SaveToIni this leaves Modified alone, so taking the text does not count as saving.
std::string TWatchFrame::SettingsText(bool withPoints) const
{
    Platform::MemIniFile ini;
    WriteSettings(ini, withPoints);
    return ini.ToText();
}

bool TWatchFrame::SaveToIni(const QString& fileName, bool withPoints)
{
    LastError.clear();
    // A chart without series writes no file, and an older file of that name stays as it was.
    if (Watches.empty())
        return true;
    Platform::MemIniFile ini;
    WriteSettings(ini, withPoints);
    if (!ini.SaveToFile(fileName))
        return Fail("cannot write the chart settings file " + Quoted(fileName.toStdString()));
    // Cleared only after the file is written, so a failed save leaves the chart marked as changed.
    Modified = false;
    return true;
}

// Collects and checks the values without touching the chart, so a bad value in the last section
// leaves no half-applied settings. On false, out may still hold the sections read before the bad
// one.
bool TWatchFrame::ReadSettings(const Platform::MemIniFile& ini, bool withPoints,
                               std::vector<SeriesSettings>& out)
{
    const std::int32_t count = GetWatchCount();
    std::int32_t total = count;
    for (const std::string& name : ini.ReadSections()) {
        const std::optional<std::int32_t> index = Platform::TryStrToInt(name);
        if (!index)
            return Fail("section [" + name + "] is not a series number");
        if (*index < 0)
            continue;
        // Known series are updated, the others appended in the order of the file. With 3 series on
        // the chart, sections 0, 1 and 7 update two and add one, so the total is 4; gaps in the
        // numbers do not count.
        const bool isNew = *index >= count;
        if (isNew && ++total > MaxWatchCount)
            return Fail("more series than a chart holds (" + Platform::IntToStr(MaxWatchCount) +
                        ")");
        // An empty value counts as a missing key.
        const auto text = [&](std::string_view key) { return ini.ReadString(name, key, ""); };
        // Reads a whole number from low to high, both included. A missing key gives the fallback,
        // not the value the series has now, so an incomplete section resets an existing series to
        // the defaults.
        const auto integer = [&](std::string_view key, std::int32_t fallback,
                                 std::int32_t low, std::int32_t high,
                                 std::int32_t& value) -> bool {
            const std::string written = text(key);
            const std::optional<std::int32_t> read =
                written.empty() ? fallback : Platform::TryStrToInt(written);
            if (!read || *read < low || *read > high)
                return Fail("section [" + name + "]: " + std::string(key) + " " +
                            Quoted(written) + " is not a valid value");
            value = *read;
            return true;
        };
        constexpr auto anyInt = std::numeric_limits<std::int32_t>::min();
        constexpr auto maxInt = std::numeric_limits<std::int32_t>::max();

        SeriesSettings settings;
        settings.Index = *index;
        settings.Legend = text("Legend");
        const std::string shift = text("YShift");
        if (!shift.empty()) {
            // Files written where the decimal separator is a comma stay readable.
            std::optional<double> value = Platform::TryStrToFloat(shift, '.');
            if (!value)
                value = Platform::TryStrToFloat(shift, ',');
            // The negated comparison refuses a NaN as well, for which <= is false. The bound keeps
            // the later cast to float within range.
            if (!value || !(std::fabs(*value) <= std::numeric_limits<float>::max()))
                return Fail("section [" + name + "]: YShift " + Quoted(shift) +
                            " is not a valid value");
            settings.YShift = *value;
        }
        std::int32_t visible = 1;
        if (!integer("Color", Platform::DefaultColor, anyInt, maxInt, settings.Color) ||
            !integer("Style", Platform::PenSolid, Platform::PenSolid, Platform::PenDashDotDot,
                     settings.Style) ||
            !integer("LineWidth", 1, 0, MaxLineWidth, settings.LineWidth))
            return false;
        // A new series is always visible; only existing ones take the key.
        if (!isNew && !integer("Visible", 1, anyInt, maxInt, visible))
            return false;
        // A number other than 0 means visible.
        settings.Visible = visible != 0;
        // The point lists of an existing series are neither read nor checked, so its points stay.
        if (withPoints && isNew &&
            (!ParsePointList(text("XDATA"), settings.X) ||
             !ParsePointList(text("YDATA"), settings.Y)))
            return Fail("section [" + name + "]: the point lists are not lists of numbers");
        out.push_back(std::move(settings));
    }
    return true;
}

void TWatchFrame::ApplySettings(const std::vector<SeriesSettings>& settings, bool withPoints)
{
    // Taken before the loop, because Watches grows as series are appended. Old and new must be
    // told apart by the same count that ReadSettings used.
    const std::int32_t count = GetWatchCount();
    const QString base = ProgressForm != nullptr ? ProgressForm->GetLineText(1) : QString();
    Progress(static_cast<std::int32_t>(settings.size()));
    for (const SeriesSettings& s : settings) {
        if (s.Index < count) {
            // These setters mark the chart as modified; LoadSettingsText clears the mark once all
            // sections are applied.
            SetWatchLegend(s.Index, s.Legend);
            SetWatchColor(s.Index, s.Color);
            SetWatchStyle(s.Index, s.Style);
            SetWatchVisible(s.Index, s.Visible);
            SetWatchYShift(s.Index, static_cast<float>(s.YShift));
            SetWatchLineWidth(s.Index, s.LineWidth);
        } else {
            // No source: it shows only the points read with it.
            OutGateWatchData watch;
            watch.Legend = s.Legend;
            // The points in the file already contain this shift, so they are added below as they
            // stand.
            watch.YShift = s.YShift;
            watch.Color = s.Color;
            watch.Style = s.Style;
            watch.LineWidth = s.LineWidth;
            watch.SeriesKey = NewSeriesKey();
            Watches.push_back(watch);
            ChartSeries& series = Chart1->AddSeries();
            series.SetTitle(QString::fromStdString(watch.Legend));
            series.SetColor(watch.Color);
            series.SetPenStyle(watch.Style);
            // The record and its series keep one width.
            series.SetWidth(watch.LineWidth);
            // A Y list shorter than the X list gives no points at all.
            if (withPoints && s.Y.size() >= s.X.size())
                for (std::size_t k = 0; k < s.X.size(); ++k)
                    series.AddPoint(s.X[k], s.Y[k]);
        }
        ProgressStep(base, Platform::IntToStr(s.Index));
    }
    Chart1->Invalidate();
}

namespace {

// The first line that the settings layout has no place for, as "line N "text""; "" when there
// is none. A file cut short mid-line, or of random bytes, shows one where the ini reader would
// pass over it and read what is left as a file of fewer series.
std::string ForeignLine(std::string_view text)
{
    // A byte order mark at the start is no part of the first line and would hide its opening
    // bracket.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    for (std::size_t number = 1; !text.empty(); ++number) {
        const std::string_view whole = Utilities::TakeLine(text);
        std::string_view line = whole;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        std::string_view name;
        std::string_view value;
        // Stateless makes a character cut off at the end of the line an error, instead of holding
        // it back for a next piece.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // Decoding is what finds bytes that are no UTF-8.
        const QString decoded = utf8(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
        // A zero byte is valid UTF-8, so it takes a test of its own.
        const bool readable = !utf8.hasError() && line.find('\0') == std::string_view::npos;
        if (readable && (line.empty() || line.front() == ';' ||
                         Utilities::ParseIniSectionLine(line, name) ||
                         Utilities::ParseIniKeyLine(line, name, value)))
            continue;
        // The quotation stops after 60 bytes, as a damaged file may hold a very long line.
        constexpr std::size_t Shown = 60;
        std::string shown;
        for (const char c : whole.substr(0, Shown)) {
            // Control characters would break up the message and are replaced one for one. Bytes
            // from 0x80 up pass, being parts of UTF-8 characters.
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x20 && byte != 0x7F)
                shown += c;
            else
                shown += '?';
        }
        // What cannot be shown as text is shown as "?".
        if (!readable)
            shown = QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()))
                        .toStdString();
        return "line " + std::to_string(number) + " " + Quoted(shown);
    }
    return {};
}

const char* const ForeignLineReason =
    " is no section or key line: the file is cut short or no chart settings file";

}  // namespace

// Three checks come before the first change: lines of no known form, the ini parser, and the
// values in ReadSettings. On false the series are as they were, and LastError tells why.
bool TWatchFrame::LoadSettingsText(std::string_view text, bool withPoints)
{
    LastError.clear();
    if (const std::string line = ForeignLine(text); !line.empty())
        return Fail(line + ForeignLineReason);
    Platform::MemIniFile ini;
    if (!ini.LoadFromText(text))
        return Fail("the chart settings hold more sections and keys than a chart writes");
    std::vector<SeriesSettings> settings;
    if (!ReadSettings(ini, withPoints, settings))
        return false;
    ApplySettings(settings, withPoints);
    Modified = false;
    return true;
}

bool TWatchFrame::LoadFromIni(const QString& fileName, bool withPoints)
{
    LastError.clear();
    // Read once: the text that is checked is the text that is loaded.
    std::string text;
    if (!Platform::MemIniFile::ReadFile(fileName, text))
        return Fail("cannot read the chart settings file " + Quoted(fileName.toStdString()));
    if (LoadSettingsText(text, withPoints))
        return true;
    // LoadSettingsText words its reason without knowing a file, so the name is put before it here.
    LastError = fileName.toStdString() + ": " + LastError;
    return false;
}

// ---- Pictures

bool TWatchFrame::SavePictureWith(const std::string& fileName,
                                  bool (Platform::Chart::*save)(const QString&))
{
    LastError.clear();
    if (fileName.empty())
        return Fail("no picture file name");
    // The picture is taken at the chart's present size, and a frame that was never shown may not
    // have its proper one yet.
    LayOutAsInWindow();
    if (!(Chart1->*save)(QString::fromStdString(fileName)))
        return Fail("cannot write the picture " + Quoted(fileName));
    return true;
}

void TWatchFrame::LayOutAsInWindow()
{
    // Qt lays out a window, a tab page and a chart only when they are shown. Rendering a
    // pixel of a hidden frame lays out its window and the frame as they will be shown.
    if (!isVisible()) {
        QPixmap pixel(1, 1);
        render(&pixel, QPoint(), QRegion(0, 0, 1, 1));
    }
    // A page that was never current keeps its first size; its place is the current page's.
    if (const auto* stack = qobject_cast<const QStackedWidget*>(parentWidget());
        stack != nullptr && stack->currentWidget() != this)
        setGeometry(stack->currentWidget() != nullptr ? stack->currentWidget()->geometry()
                                                      : stack->rect());
    // Passes the frame's size on by hand, as the layout of a hidden frame may not have run.
    Chart1->setGeometry(rect());
}

bool TWatchFrame::SaveToBitmap(const std::string& fileName)
{
    return SavePictureWith(fileName, &Platform::Chart::SaveToBitmap);
}

bool TWatchFrame::SaveToMetafile(const std::string& fileName)
{
    return SavePictureWith(fileName, &Platform::Chart::SaveToMetafile);
}

// Adds the extension of the type unless the name ends with it: "plot" becomes "plot.bmp", and
// "plot.bmp" stays. Case counts, so "plot.BMP" becomes "plot.BMP.bmp". An unknown type leaves the
// name alone.
QString TWatchFrame::PictureFileName(const QString& chosen, std::int32_t type)
{
    const QString extension = type == BitmapPicture     ? QStringLiteral("bmp")
                              : type == MetafilePicture ? QStringLiteral("emf")
                                                        : QString();
    if (extension.isEmpty() || chosen.endsWith(extension, Qt::CaseSensitive))
        return chosen;
    return chosen + QStringLiteral(".") + extension;
}

bool TWatchFrame::SavePictureAs(const QString& chosen, std::int32_t type)
{
    const std::string fileName = PictureFileName(chosen, type).toStdString();
    switch (type) {
    case BitmapPicture: return SaveToBitmap(fileName);
    case MetafilePicture: return SaveToMetafile(fileName);
    // Also reached with -1, which SavePicture passes when the dialog's filter is not in its list.
    default: return Fail("unknown picture type");
    }
}

void TWatchFrame::SavePicture()
{
    QFileDialog dialog(this, QStringLiteral("Сохранить график как"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The place in this list is the picture type handed to SavePictureAs, so the order has to
    // match the type constants.
    const QStringList filters = {QStringLiteral("Bitmaps (*.bmp)"),
                                 QStringLiteral("Enhanced Metafiles (*.emf)")};
    dialog.setNameFilters(filters);
    // The dialog adds no suffix; PictureFileName does, by the chosen type.
    dialog.setDefaultSuffix(QString());
    dialog.setSizeGripEnabled(true);
    // Cancelling is no error: nothing is written, and LastError keeps its text.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = dialog.selectedFiles().constFirst();
    const auto type = static_cast<std::int32_t>(filters.indexOf(dialog.selectedNameFilter()));
    // A failure leaves as an exception, so a caller needs a handler around this. The message names
    // the file with the extension that was added.
    if (!SavePictureAs(chosen, type))
        throw std::runtime_error("Не удалось сохранить график в файл " +
                                 PictureFileName(chosen, type).toStdString());
}

// ---- Series manager

void TWatchFrame::SetSeriesControlHandler(std::function<void(TWatchFrame&)> handler)
{
    // An empty function uninstalls the handler, after which ShowSeriesControl does nothing.
    SeriesControlHandler() = std::move(handler);
}

void TWatchFrame::ShowSeriesControl()
{
    // A copy: the handler may install another while it runs.
    if (const std::function<void(TWatchFrame&)> handler = SeriesControlHandler())
        handler(*this);
}

// ---- Helpers

std::string OutputLegend(const GLIMO::NADItem& item, std::int32_t output, std::int32_t element)
{
    const GLIMO::NAContainer* owner = item.GetOwner();
    // PathName gets the owner's owner as its reference, or null where the item has no owner. For
    // output 2 and element 0 the legend ends with "[2:0]".
    return item.PathName(owner != nullptr ? owner->GetOwner() : nullptr) + "[" +
           Platform::IntToStr(output) + ":" + Platform::IntToStr(element) + "]";
}

namespace {

// What the two helpers' series share: one value sampled at the frame's model time, shown
// from the start as a line 3 pixels wide.
bool AddSampledWatch(TWatchFrame& frame, OutGateWatchData watch, float xWindow, float yShift,
                     std::int32_t style, std::int32_t color)
{
    // StartStepFolding compares this pointer with the frame's time source. Together with a single
    // value, no full redraw and a window other than 0, it lets the series take part in step
    // folding.
    watch.XData = frame.GetTimeSource();
    watch.DataSize = 1;
    watch.FullRedraw = false;
    watch.XWindow = xWindow;
    watch.YShift = yShift;
    watch.Style = style;
    // 0 asks for a colour that the chart has free, picked before AddWatch adds the series.
    watch.Color = color != 0 ? color : frame.Chart1->FreeSeriesColor();
    watch.Visible = true;
    watch.LineWidth = 3;
    return frame.AddWatch(watch);
}

}  // namespace

// Returns false, adding nothing, for a missing frame or one without a time source, a component
// that is no item, an output or element that cannot be read as a float, and a source the frame
// already shows.
bool AddOutputWatch(TWatchFrame* frame, GLIMO::NAContainer* component, std::int32_t output,
                    std::int32_t element, float xWindow, float yShift, std::int32_t style,
                    std::int32_t color)
{
    if (frame == nullptr || frame->GetTimeSource() == nullptr)
        return false;
    // Gives null for a null component as well as for one of another type.
    auto* item = dynamic_cast<GLIMO::NADItem*>(component);
    if (item == nullptr)
        return false;
    OutGateWatchData watch;
    watch.Item = item;
    watch.Output = output;
    watch.Element = element;
    // The two texts start equal, which is what lets RenewSourceLegends update the legend until
    // someone changes it.
    watch.Legend = watch.SourceLegend = OutputLegend(*item, output, element);
    return AddSampledWatch(*frame, std::move(watch), xWindow, yShift, style, color);
}

// The address is kept and read at each sampling, so the variable must live as long as its watch.
// No SourceLegend is set, and RenewSourceLegends leaves the given legend alone.
bool AddVariableWatch(TWatchFrame* frame, const std::string& legend, const float* data,
                      float xWindow, float yShift, std::int32_t style, std::int32_t color)
{
    if (frame == nullptr || data == nullptr || frame->GetTimeSource() == nullptr)
        return false;
    OutGateWatchData watch;
    watch.YData = data;
    watch.Legend = legend;
    return AddSampledWatch(*frame, std::move(watch), xWindow, yShift, style, color);
}
