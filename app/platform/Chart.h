#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "app/platform/ChartSeries.h"

class QCustomPlot;
class QCPAxis;
class QCPAxisRect;
class QCPLayoutElement;
class QCPLayoutGrid;
class QCPLegend;
class QCPTextElement;
class QMouseEvent;
class QWheelEvent;

namespace Platform {

enum class ChartAxis { Bottom, Left };
enum class LegendAlignment { Left, Right, Top, Bottom };

// A line chart on a white background: series made at run time, a bottom (X) and a left (Y)
// axis, and a legend listing the visible series, last series first.
//
// Changes never render at once. Invalidate queues one render; renders are coalesced, at most
// one per replot interval, and happen only while the chart is visible (a hidden chart renders
// when it is shown again). Point operations of the series do not even queue: the caller
// invalidates after a batch.
//
// The replot interval is ReplotIntervalMs, longer for a chart whose renders are slow, so that
// rendering takes at most about one part in RenderShare of the time, but never longer than
// MaxReplotIntervalMs: a busy chart still shows several frames a second.
//
// On screen series are drawn without antialiasing, a solid line as separate segments
// (QCustomPlot's fast polylines), and throttled series (DrawAllPoints off) draw only the
// extremes of points that share a pixel column (its adaptive sampling); pictures draw them
// antialiased with the same pens, a bitmap in segments and a metafile each line as one polyline.
class Chart : public QWidget, private ChartSeriesOwner {
    Q_OBJECT

public:
    explicit Chart(QWidget* parent = nullptr);
    ~Chart() override;

    static constexpr int ReplotIntervalMs = 33;
    static constexpr int MaxReplotIntervalMs = 200;
    static constexpr int RenderShare = 8;
    // The interval that follows a render of the given cost.
    static int ReplotIntervalFor(double renderMs);

    // The new series is last, visible, solid, 1 pixel wide, titled "", in DefaultColor.
    ChartSeries& AddSeries();
    // An index out of range does nothing; later series move down by one.
    void DeleteSeries(int index);
    void ClearSeries();
    int SeriesCount() const { return static_cast<int>(SeriesList.size()); }
    // Null for an index out of range.
    ChartSeries* Series(int index);
    const ChartSeries* Series(int index) const;

    // The first palette colour that no series draws in and that is not the background; when
    // every one is taken, the palette is reused in order of the series count.
    std::int32_t FreeSeriesColor() const;

    // An automatic end follows the visible series' points at each render; a fixed end keeps
    // the value set. Reading an automatic end gives the value of the last render.
    void SetAxisAutomatic(ChartAxis axis, bool automatic);
    void SetAxisAutomaticMinimum(ChartAxis axis, bool automatic);
    void SetAxisAutomaticMaximum(ChartAxis axis, bool automatic);
    bool AxisAutomaticMinimum(ChartAxis axis) const;
    bool AxisAutomaticMaximum(ChartAxis axis) const;
    // Kept as given even when the minimum passes the maximum for a moment; an empty range
    // is widened when drawn.
    void SetAxisMinimum(ChartAxis axis, double value);
    void SetAxisMaximum(ChartAxis axis, double value);
    double AxisMinimum(ChartAxis axis) const;
    double AxisMaximum(ChartAxis axis) const;

    // The left axis title is drawn horizontally above the plot area.
    void SetAxisTitle(ChartAxis axis, const QString& title);
    QString AxisTitle(ChartAxis axis) const;
    void SetAxisLabels(ChartAxis axis, bool shown);
    bool AxisLabels(ChartAxis axis) const;

    void SetLegendVisible(bool visible);
    bool LegendVisible() const { return LegendShown; }
    // resizeChart: the plot area shrinks to make room; otherwise the legend lies over it.
    void SetLegendPlacement(LegendAlignment alignment, bool resizeChart);
    LegendAlignment LegendPlacement() const { return LegendAlign; }
    bool LegendResizesChart() const { return LegendResize; }
    // A legend with more entries than its share of the chart holds shows them a page at a
    // time: above or below the plot it takes at most LegendShare of the chart's height, beside
    // it at most the height. The last entry of a page is a pager: a click on its left half turns
    // back, on its right half on; the wheel over the legend turns the pages too.
    static constexpr double LegendShare = 0.5;
    int LegendPageCount() const { return LegendPages; }
    int LegendPage() const { return LegendPageIndex; }
    // Kept within the pages at the next render.
    void SetLegendPage(int page);
    // The series (by index) that the legend shows now, in its order: last series first.
    std::vector<int> LegendEntries() const;
    // The plot area as last laid out, in chart coordinates.
    QRect PlotRect() const;

    // At an automatic end the left axis leaves ValueMargin of the data's span free beyond the
    // data, so that a line at the data's maximum stands clear of the frame.
    static constexpr double ValueMargin = 0.05;
    // The range the axis is drawn over at the last render.
    double DrawnMinimum(ChartAxis axis) const;
    double DrawnMaximum(ChartAxis axis) const;

    // Queues a render; cheap enough to call after every drawing of the caller.
    void Invalidate();
    bool IsReplotPending() const { return NeedsReplot; }
    // Renders at once, whether queued or not, when the chart is visible; whether it rendered.
    bool Render();
    // Renders done since construction.
    int ReplotCount() const { return Replots; }
    // Milliseconds the last render took, and the replot interval that follows from it.
    double LastRenderMs() const { return LastRenderCost; }
    int CurrentReplotIntervalMs() const { return ReplotTimer.interval(); }

    // Pictures are at least this size, the results window's first page, at which a chart and
    // its legend read, and wide enough for the longest legend entry.
    static constexpr int MinPictureWidth = 1001;
    static constexpr int MinPictureHeight = 415;
    QSize PictureSize() const;
    // The width of the legend's widest entry (symbol, title and margins).
    int LegendEntryWidth() const;

    // The chart as it would render now, at its picture size.
    QImage ToImage();
    // Windows bitmap (".bmp") and enhanced metafile (".emf") of the chart at its picture
    // size. False for an empty name or a file that cannot be written; an earlier file is
    // replaced only by a complete new one.
    bool SaveToBitmap(const QString& fileName);
    bool SaveToMetafile(const QString& fileName);

protected:
    void showEvent(QShowEvent* event) override;

private:
    class PictureMode;

    struct AxisState {
        bool AutomaticMinimum = true;
        bool AutomaticMaximum = true;
        double Minimum = 0;
        double Maximum = 1;
        QString Title;
        bool Labels = true;
    };

    AxisState& Axis(ChartAxis axis) { return axis == ChartAxis::Bottom ? BottomAxis : LeftAxis; }
    const AxisState& Axis(ChartAxis axis) const
    {
        return axis == ChartAxis::Bottom ? BottomAxis : LeftAxis;
    }
    std::int32_t FreeSeriesColorExcept(const ChartSeries* except) const;
    void SeriesAppearanceChanged(bool legendToo);
    void SeriesChanged(bool legendToo) override { SeriesAppearanceChanged(legendToo); }
    std::int32_t FreeColorFor(const ChartSeries& series) const override
    {
        return FreeSeriesColorExcept(&series);
    }
    void RebuildLayout();
    void RebuildLegend();
    void FitLegendColumns(int width);
    // The legend's pages at the chart's height; the page's entries go into the legend.
    void FitLegendPages(int height);
    int LegendRowHeight() const;
    void LegendPagerClicked(const QRect& pager, const QMouseEvent* event);
    void LegendWheel(const QWheelEvent* event);
    void ApplyAxis(ChartAxis axis);
    // The size the chart is about to be drawn at.
    void SyncToPlot(int width, int height);
    void ReplotTimeout();
    // The legend's margins and its holder's, beside its entries.
    int LegendRoomAround() const;

    QCustomPlot* Plot;  // child widget
    QCPAxisRect* PlotArea;
    QCPLegend* Legend;
    // Beside the plot area the legend sits between two empty fillers in this holder, so it
    // keeps its own size and is centred along that side.
    QCPLayoutGrid* LegendHolder;
    QCPLayoutElement* LegendFillers[2];
    // The title and the holder are in the plot's layout only while they are shown; out of it
    // they are ours to delete.
    QCPTextElement* LeftTitle;
    std::vector<std::unique_ptr<ChartSeries>> SeriesList;
    AxisState BottomAxis;
    AxisState LeftAxis;
    bool LegendShown = true;
    LegendAlignment LegendAlign = LegendAlignment::Bottom;
    bool LegendResize = true;
    bool LegendDirty = true;
    // The widest visible title, for FitLegendColumns; measured again after any change of the
    // series.
    mutable int LegendWidest = 0;
    mutable bool LegendWidestDirty = true;
    int LegendPages = 1;
    int LegendPageIndex = 0;
    // The entries of the legend as last filled: first index into the visible series and count.
    int LegendFirst = -1;
    int LegendCount = -1;
    QTimer ReplotTimer;
    bool NeedsReplot = false;
    int Replots = 0;
    double LastRenderCost = 0;
};

}  // namespace Platform
