#include "app/platform/ChartSeries.h"

#include <algorithm>

#include <qcustomplot.h>

#include "app/platform/Chart.h"
#include "app/platform/ChartStyle.h"

namespace Platform {
namespace {

// Widths come from settings files; a huge one would only make every render crawl.
constexpr std::int32_t MaxDrawnWidth = 100;

}  // namespace

ChartSeries::ChartSeries(Chart& owner, QCPGraph* graph, QColor drawn)
    : Owner(owner), Graph(graph), ColorValue(DefaultColor), Drawn(drawn)
{
    Graph->setAdaptiveSampling(!DrawAll);
    ApplyPen();
}

ChartSeries::~ChartSeries() = default;

void ChartSeries::AddPoint(double x, double y)
{
    if (!Points.empty() && x < Points.back().X)
        Sorted = false;
    Points.push_back({x, y});
    DataDirty = true;
}

void ChartSeries::Clear()
{
    Points.clear();
    Sorted = true;
    DataDirty = true;
}

void ChartSeries::DeleteFirst()
{
    if (Points.empty())
        return;
    Points.pop_front();
    if (Points.empty())
        Sorted = true;
    DataDirty = true;
}

double ChartSeries::XValue(int index) const
{
    return index >= 0 && index < Count() ? Points[static_cast<std::size_t>(index)].X : 0.0;
}

double ChartSeries::YValue(int index) const
{
    return index >= 0 && index < Count() ? Points[static_cast<std::size_t>(index)].Y : 0.0;
}

void ChartSeries::SetTitle(const QString& title)
{
    TitleText = title;
    Graph->setName(title);
    Owner.SeriesAppearanceChanged(false);
}

void ChartSeries::SetColor(std::int32_t color)
{
    ColorValue = color;
    Drawn = IsPlainColor(color) ? ToQColor(color) : ToQColor(Owner.FreeSeriesColorExcept(this));
    ApplyPen();
    Owner.SeriesAppearanceChanged(false);
}

void ChartSeries::SetPenStyle(std::int32_t style)
{
    Style = style;
    ApplyPen();
    Owner.SeriesAppearanceChanged(false);
}

void ChartSeries::SetWidth(std::int32_t width)
{
    LineWidth = width;
    ApplyPen();
    Owner.SeriesAppearanceChanged(false);
}

void ChartSeries::SetVisible(bool visible)
{
    if (Visible == visible)
        return;
    Visible = visible;
    Graph->setVisible(visible);
    Owner.SeriesAppearanceChanged(true);
}

void ChartSeries::SetDrawAllPoints(bool drawAll)
{
    DrawAll = drawAll;
    Graph->setAdaptiveSampling(!drawAll);
}

void ChartSeries::ApplyPen()
{
    QPen pen(Drawn);
    pen.setStyle(ToQtPenStyle(Style));
    pen.setWidth(std::clamp<std::int32_t>(LineWidth, 1, MaxDrawnWidth));
    pen.setCapStyle(Qt::FlatCap);
    Graph->setPen(pen);
}

void ChartSeries::SyncData()
{
    if (!DataDirty)
        return;
    QVector<QCPGraphData> data;
    data.reserve(static_cast<qsizetype>(Points.size()));
    for (const ChartPoint& point : Points)
        data.append(QCPGraphData(point.X, point.Y));
    Graph->data()->set(data, Sorted);
    DataDirty = false;
}

}  // namespace Platform
