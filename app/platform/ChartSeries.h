#pragma once

#include <cstdint>
#include <deque>

#include <QColor>
#include <QString>

class QCPGraph;

namespace Platform {

class Chart;

struct ChartPoint {
    double X = 0;
    double Y = 0;
};

// One line series of a chart. Its points live here, in the order they were added; the plot
// gets a copy only when the chart renders, so adding and deleting points never draws.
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

    // Off: points that fall on the same pixel may be merged when drawn.
    void SetDrawAllPoints(bool drawAll);
    bool DrawAllPoints() const { return DrawAll; }

private:
    friend class Chart;
    ChartSeries(Chart& owner, QCPGraph* graph, QColor drawn);
    void ApplyPen();
    void SyncData();

    Chart& Owner;
    QCPGraph* Graph;  // owned by the plot
    std::deque<ChartPoint> Points;
    bool Sorted = true;
    bool DataDirty = false;
    QString TitleText;
    std::int32_t ColorValue;
    QColor Drawn;
    std::int32_t Style = 0;
    std::int32_t LineWidth = 1;
    bool Visible = true;
    bool DrawAll = false;
};

}  // namespace Platform
