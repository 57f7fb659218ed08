#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>

#include <QColor>
#include <QSharedPointer>
#include <QString>

class QCPAxis;
class QCPGraph;
class QCPGraphData;
template <class DataType>
class QCPDataContainer;

namespace Platform {

class ChartSeries;

struct ChartPoint {
    double X = 0;
    double Y = 0;
};

// What a series needs of the chart that holds it. The chart implements it, so that a series
// calls nothing of the chart itself.
class ChartSeriesOwner {
public:
    // A title, colour, pen or visibility changed; legendToo when the legend's entries change.
    virtual void SeriesChanged(bool legendToo) = 0;
    // The palette colour a series of the default colour draws in.
    virtual std::int32_t FreeColorFor(const ChartSeries& series) const = 0;

protected:
    ~ChartSeriesOwner() = default;
};

// One line series of a chart. Its points live here, in the order they were added; the plot's
// own data container holds them ordered by X and learns of the changes only when the chart
// renders, so adding and deleting points never draws and a chart that is not shown pays
// nothing for its plot. While the points come in X order a render passes on only what changed.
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
    // Halves the points: each four in a row give way to the lowest and the highest of them,
    // in the order they were added; a shorter rest at the end stays.
    void Thin();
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

    // Off: the plot may draw, for points that share a pixel column, only the extremes.
    void SetDrawAllPoints(bool drawAll);
    bool DrawAllPoints() const { return DrawAll; }

private:
    friend class Chart;
    ChartSeries(ChartSeriesOwner& owner, QCPAxis* keyAxis, QCPAxis* valueAxis, QColor drawn);
    void ApplyPen();
    // Brings the plot's container up to date with the points.
    void SyncData();

    ChartSeriesOwner& Owner;
    QCPGraph* Graph;  // owned by the plot
    // The graph's container: points without a place on the X axis are left out of it.
    QSharedPointer<QCPDataContainer<QCPGraphData>> Data;
    std::deque<ChartPoint> Points;
    // The finite X values were added in order; LastX is the last of them.
    bool Sorted = true;
    double LastX = -std::numeric_limits<double>::infinity();
    // The first Synced points are in the container, after Dropped points at its front that
    // have been deleted since.
    std::size_t Synced = 0;
    std::size_t Dropped = 0;
    QString TitleText;
    std::int32_t ColorValue;
    QColor Drawn;
    std::int32_t Style = 0;
    std::int32_t LineWidth = 1;
    bool Visible = true;
    bool DrawAll = false;
};

}  // namespace Platform
