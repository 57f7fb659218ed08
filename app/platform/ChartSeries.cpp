#include "app/platform/ChartSeries.h"

#include <algorithm>
#include <cmath>

#include <qcustomplot.h>

#include "app/platform/ChartStyle.h"

namespace Platform {
namespace {

// Widths come from settings files; a huge one would only make every render crawl.
constexpr std::int32_t MaxDrawnWidth = 100;

}  // namespace

ChartSeries::ChartSeries(ChartSeriesOwner& owner, QCPAxis* keyAxis, QCPAxis* valueAxis,
                         QColor drawn)
    : Owner(owner), Graph(new QCPGraph(keyAxis, valueAxis)),
      Data(QSharedPointer<QCPGraphDataContainer>::create()), ColorValue(DefaultColor),
      Drawn(drawn)
{
    Graph->setData(Data);
    Graph->setAdaptiveSampling(!DrawAll);
    ApplyPen();
}

ChartSeries::~ChartSeries() = default;

void ChartSeries::AddPoint(double x, double y)
{
    Points.push_back({x, y});
    // Appending in X order, as the charts add their points, costs no more than a vector's
    // append; a point out of order is inserted at its place.
    if (std::isfinite(x))
        Data->add(QCPGraphData(x, y));
}

void ChartSeries::Clear()
{
    Points.clear();
    Data->clear();
}

void ChartSeries::DeleteFirst()
{
    if (Points.empty())
        return;
    const double x = Points.front().X;
    Points.pop_front();
    // The first point of that X: the first added of equal times, and in X order the
    // container's first, which it drops without moving the others.
    if (std::isfinite(x))
        Data->remove(x);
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
    Owner.SeriesChanged(false);
}

void ChartSeries::SetColor(std::int32_t color)
{
    ColorValue = color;
    Drawn = ToQColor(IsPlainColor(color) ? color : Owner.FreeColorFor(*this));
    ApplyPen();
    Owner.SeriesChanged(false);
}

void ChartSeries::SetPenStyle(std::int32_t style)
{
    Style = style;
    ApplyPen();
    Owner.SeriesChanged(false);
}

void ChartSeries::SetWidth(std::int32_t width)
{
    LineWidth = width;
    ApplyPen();
    Owner.SeriesChanged(false);
}

void ChartSeries::SetVisible(bool visible)
{
    if (Visible == visible)
        return;
    Visible = visible;
    Graph->setVisible(visible);
    Owner.SeriesChanged(true);
}

void ChartSeries::SetDrawAllPoints(bool drawAll)
{
    if (DrawAll == drawAll)
        return;
    DrawAll = drawAll;
    Graph->setAdaptiveSampling(!drawAll);
    // The line on screen may change with it.
    Owner.SeriesChanged(false);
}

void ChartSeries::ApplyPen()
{
    QPen pen(Drawn);
    pen.setStyle(ToQtPenStyle(Style));
    pen.setWidth(std::clamp<std::int32_t>(LineWidth, 1, MaxDrawnWidth));
    // Dashes keep their length only with flat caps.
    pen.setCapStyle(Qt::FlatCap);
    Graph->setPen(pen);
}

}  // namespace Platform
