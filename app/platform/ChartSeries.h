#pragma once

#include <cstdint>
#include <deque>
#include <limits>

#include <QColor>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

class QCPAxis;
class QCPGraph;

namespace Platform {

class Chart;
class SeriesGraph;

struct ChartPoint {
    double X = 0;
    double Y = 0;
};

// One line series of a chart. Its points live here, in the order they were added; the plot
// gets a copy, ordered by X, only when the chart renders, so adding and deleting points never
// draws and a chart that is not shown pays nothing for its plot.
// Created and destroyed only by its chart (Chart::AddSeries, Chart::DeleteSeries).
class ChartSeries {
public:
    ChartSeries(const ChartSeries&) = delete;
    ChartSeries& operator=(const ChartSeries&) = delete;
    ~ChartSeries();

    // Point operations store only: call Chart::Invalidate after a batch to have it shown.
    void AddPoint(double x, double y);
    void Clear();
    // Does nothing on an empty series.
    void DeleteFirst();
    int Count() const { return static_cast<int>(Points.size()); }
    // 0 for an index out of range.
    double XValue(int index) const;
    double YValue(int index) const;

    void SetTitle(const QString& title);
    const QString& Title() const { return TitleText; }

    // A plain colour 0x00BBGGRR is drawn as it is; DefaultColor (or any other value that is
    // not a plain colour) is kept as given and drawn in the chart's first free palette colour.
    void SetColor(std::int32_t color);
    std::int32_t Color() const { return ColorValue; }
    QColor DrawColor() const { return Drawn; }

    void SetPenStyle(std::int32_t style);
    std::int32_t PenStyle() const { return Style; }

    // Pixels; kept as given, drawn between 1 and 100 pixels wide.
    void SetWidth(std::int32_t width);
    std::int32_t Width() const { return LineWidth; }

    // A hidden series keeps its points and is left out of the plot and the legend.
    void SetVisible(bool visible);
    bool IsVisible() const { return Visible; }

    // Off: points that fall on the same pixel may be merged, and on screen a point that lies
    // within half a pixel of the line through its neighbours may be left out.
    void SetDrawAllPoints(bool drawAll);
    bool DrawAllPoints() const { return DrawAll; }

private:
    friend class Chart;
    friend class SeriesGraph;
    ChartSeries(Chart& owner, QCPAxis* keyAxis, QCPAxis* valueAxis, QColor drawn);
    void ApplyPen();
    // Gives the plot a copy of the points when they changed.
    void SyncData();

    Chart& Owner;
    QCPGraph* Graph;  // a SeriesGraph, owned by the plot
    std::deque<ChartPoint> Points;
    // The finite X values were added in order; LastX is the last of them.
    bool Sorted = true;
    double LastX = -std::numeric_limits<double>::infinity();
    bool DataDirty = false;
    QString TitleText;
    std::int32_t ColorValue;
    QColor Drawn;
    std::int32_t Style = 0;
    std::int32_t LineWidth = 1;
    bool Visible = true;
    bool DrawAll = false;
};

// The polyline through the points as separate segments, the form the raster engine draws a
// wide line fastest in; a point that is not finite breaks the line. With a tolerance above 0,
// each run of points that stays within it of one straight segment from the run's first point
// becomes that segment: the segments still join point to point, in order, and every point
// left out lies within the tolerance of the segment drawn in its place.
QVector<QLineF> PolylineSegments(const QVector<QPointF>& points, double tolerance);

// The pieces of chained segments that a dash pattern draws, within the clip rectangle:
// lengths in pixels, dash first, then space, and so on. The pattern runs on across segments
// that join and starts again after a gap; a pattern without length leaves the segments whole.
QVector<QLineF> DashPieces(const QVector<QLineF>& segments, const QVector<qreal>& pattern,
                           const QRectF& clip);

// On screen a left-out point lies within this many pixels of the segment drawn in its place:
// below what a line of a pixel or more can show.
inline constexpr double ScreenMergeTolerance = 0.5;

}  // namespace Platform
