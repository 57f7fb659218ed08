#include "app/platform/ChartSeries.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <qcustomplot.h>

#include "app/platform/ChartStyle.h"

namespace Platform {
namespace {

// Widths come from settings files; a huge one would only make every render crawl.
constexpr std::int32_t MaxDrawnWidth = 100;
// Points of one stroke of an antialiased wide line.
constexpr qsizetype StrokePoints = 16;

// Qt fills an antialiased wide polyline as one outline, whose cells overflow the rasterizer's
// buffer once the line zigzags across a large picture (a busy conductance series): it then
// rasterizes the outline again band by band, seconds for one chart. Strokes of a few points
// each stay inside the buffer; consecutive strokes share one segment, so that every join is
// drawn.
class SeriesGraph : public QCPGraph {
public:
    using QCPGraph::QCPGraph;

protected:
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override
    {
        // A metafile keeps each line whole: its reader strokes it.
        if (lines.size() <= StrokePoints || !painter->antialiasing() ||
            mPen.style() != Qt::SolidLine || painter->paintEngine() == nullptr ||
            painter->paintEngine()->type() != QPaintEngine::Raster)
            return QCPGraph::drawLinePlot(painter, lines);
        for (qsizetype first = 0; first + 2 < lines.size(); first += StrokePoints - 2) {
            const qsizetype count = std::min(StrokePoints, lines.size() - first);
            QCPGraph::drawLinePlot(painter, lines.mid(first, count));
        }
    }
};

}  // namespace

ChartSeries::ChartSeries(ChartSeriesOwner& owner, QCPAxis* keyAxis, QCPAxis* valueAxis,
                         QColor drawn)
    : Owner(owner), Graph(new SeriesGraph(keyAxis, valueAxis)),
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
    if (std::isfinite(x)) {
        if (x < LastX)
            Sorted = false;
        LastX = x;
    }
    Points.push_back({x, y});
}

void ChartSeries::Clear()
{
    Points.clear();
    Sorted = true;
    LastX = -std::numeric_limits<double>::infinity();
    Synced = 0;
    Dropped = 0;
    Data->clear();
}

void ChartSeries::DeleteFirst()
{
    if (Points.empty())
        return;
    if (Synced > 0) {
        --Synced;
        if (std::isfinite(Points.front().X))
            ++Dropped;
    }
    Points.pop_front();
    if (Points.empty())
        Clear();
}

void ChartSeries::Thin()
{
    constexpr std::size_t Group = 4;
    std::deque<ChartPoint> kept;
    std::size_t k = 0;
    for (; k + Group <= Points.size(); k += Group) {
        std::size_t low = k;
        std::size_t high = k;
        for (std::size_t j = k + 1; j < k + Group; ++j) {
            if (Points[j].Y < Points[low].Y)
                low = j;
            if (Points[j].Y > Points[high].Y)
                high = j;
        }
        if (low == high)
            high = low == k ? k + 1 : k;
        kept.push_back(Points[std::min(low, high)]);
        kept.push_back(Points[std::max(low, high)]);
    }
    kept.insert(kept.end(), Points.begin() + static_cast<std::ptrdiff_t>(k), Points.end());
    Points = std::move(kept);
    // The plot takes the thinned points afresh at the next render.
    Synced = 0;
    Dropped = 0;
    Data->clear();
}

void ChartSeries::SyncData()
{
    if (!Sorted) {
        // Out of X order: the plot sorts a fresh copy.
        QVector<QCPGraphData> data;
        data.reserve(static_cast<qsizetype>(Points.size()));
        for (const ChartPoint& point : Points)
            if (std::isfinite(point.X))
                data.append(QCPGraphData(point.X, point.Y));
        Data->set(data, false);
    } else {
        // In X order the first added is the container's first, also among equal times, and
        // new points go at its end; dropping its first point moves no other.
        for (; Dropped > 0 && !Data->isEmpty(); --Dropped)
            Data->remove(Data->constBegin()->key);
        QVector<QCPGraphData> added;
        for (std::size_t k = Synced; k < Points.size(); ++k)
            if (std::isfinite(Points[k].X))
                added.append(QCPGraphData(Points[k].X, Points[k].Y));
        if (!added.isEmpty())
            Data->add(added, true);
    }
    Synced = Points.size();
    Dropped = 0;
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
