#include "app/platform/ChartSeries.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <qcustomplot.h>

#include "app/platform/Chart.h"
#include "app/platform/ChartStyle.h"

namespace Platform {
namespace {

// Widths come from settings files; a huge one would only make every render crawl.
constexpr std::int32_t MaxDrawnWidth = 100;

bool Finite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

double Cross(const QPointF& a, const QPointF& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

// The stretch of the segment inside the rectangle, as fractions of it (Liang-Barsky); false
// when none of it is inside.
bool ClipSegment(const QLineF& segment, const QRectF& clip, qreal& from, qreal& to)
{
    from = 0;
    to = 1;
    const qreal p[4] = {-segment.dx(), segment.dx(), -segment.dy(), segment.dy()};
    const qreal q[4] = {segment.x1() - clip.left(), clip.right() - segment.x1(),
                        segment.y1() - clip.top(), clip.bottom() - segment.y1()};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0)
                return false;
            continue;
        }
        const qreal t = q[k] / p[k];
        if (p[k] < 0)
            from = std::max(from, t);
        else
            to = std::min(to, t);
    }
    return from < to;
}

// The run points[begin, end) as segments, each run of points that stay within the tolerance
// of one straight segment from its first point merged into that segment. One pass: the
// directions from the segment's start that pass within the tolerance of every merged point
// form a cone, which each new point narrows; a point outside the cone, or nearer to the start
// than one merged before it (the line turns back), starts the next segment. Only the signs of
// cross products are used, so the direction vectors need no normalising.
void AppendMergedRun(const QVector<QPointF>& points, qsizetype begin, qsizetype end,
                     double tolerance, QVector<QLineF>& segments)
{
    const double tolerance2 = tolerance * tolerance;
    QPointF anchor = points[begin];
    QPointF last = anchor;
    bool cone = false;
    QPointF low;  // the cone runs counter-clockwise from low to high
    QPointF high;
    double reach2 = 0;
    qsizetype k = begin + 1;
    while (k < end) {
        const QPointF& q = points[k];
        const QPointF v = q - anchor;
        const double distance2 = QPointF::dotProduct(v, v);
        const bool narrows = distance2 > tolerance2;
        bool fits = distance2 >= reach2 &&
                    (!narrows || !cone || (Cross(low, v) >= 0 && Cross(v, high) >= 0));
        if (!fits) {
            // The merged points end at the last one that fitted; q is tried again from there.
            segments.append(QLineF(anchor, last));
            anchor = last;
            cone = false;
            reach2 = 0;
            continue;
        }
        if (narrows) {
            // v turned by the angle whose sine is tolerance / |v|, either way.
            const double along = std::sqrt(distance2 - tolerance2);
            const QPointF vLow(v.x() * along + v.y() * tolerance,
                               v.y() * along - v.x() * tolerance);
            const QPointF vHigh(v.x() * along - v.y() * tolerance,
                                v.y() * along + v.x() * tolerance);
            if (!cone) {
                low = vLow;
                high = vHigh;
                cone = true;
            } else {
                if (Cross(low, vLow) > 0)
                    low = vLow;
                if (Cross(vHigh, high) > 0)
                    high = vHigh;
            }
        }
        reach2 = distance2;
        last = q;
        ++k;
    }
    if (end - begin >= 2)
        segments.append(QLineF(anchor, last));
}

}  // namespace

QVector<QLineF> PolylineSegments(const QVector<QPointF>& points, double tolerance)
{
    QVector<QLineF> segments;
    segments.reserve(points.size());
    const qsizetype n = points.size();
    qsizetype begin = 0;
    while (begin < n) {
        while (begin < n && !Finite(points[begin]))
            ++begin;
        qsizetype end = begin;
        while (end < n && Finite(points[end]))
            ++end;
        if (tolerance > 0 && end - begin > 2) {
            AppendMergedRun(points, begin, end, tolerance, segments);
        } else {
            for (qsizetype k = begin + 1; k < end; ++k)
                segments.append(QLineF(points[k - 1], points[k]));
        }
        begin = end;
    }
    return segments;
}

QVector<QLineF> DashPieces(const QVector<QLineF>& segments, const QVector<qreal>& pattern,
                           const QRectF& clip)
{
    qreal period = 0;
    for (const qreal length : pattern)
        period += std::max<qreal>(length, 0);
    if (!(period > 0) || !std::isfinite(period))
        return segments;
    const auto entryLength = [&](qsizetype entry) { return std::max<qreal>(pattern[entry], 0); };
    QVector<QLineF> pieces;
    // How far into the pattern the line is at the start of the segment.
    qreal phase = 0;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QLineF& segment = segments[i];
        if (i > 0 && segment.p1() != segments[i - 1].p2())
            phase = 0;
        const qreal length = segment.length();
        if (!(length > 0) || !std::isfinite(length))
            continue;
        qreal from = 0;
        qreal to = 1;
        if (ClipSegment(segment, clip, from, to)) {
            // Only the visible stretch is walked, however far the segment reaches.
            qreal at = from * length;
            const qreal end = to * length;
            qreal into = std::fmod(phase + at, period);
            qsizetype entry = 0;
            for (qsizetype k = 0; k < pattern.size() && into >= entryLength(entry); ++k) {
                into -= entryLength(entry);
                entry = (entry + 1) % pattern.size();
            }
            qreal left = entryLength(entry) - into;
            while (at < end) {
                const qreal step = std::min(left, end - at);
                if (entry % 2 == 0 && step > 0)
                    pieces.append(QLineF(segment.pointAt(at / length),
                                         segment.pointAt((at + step) / length)));
                at += step;
                left -= step;
                if (left <= 0) {
                    entry = (entry + 1) % pattern.size();
                    left = entryLength(entry);
                }
            }
        }
        phase = std::fmod(phase + length, period);
    }
    return pieces;
}

// On screen draws the line as one batch of separate segments: Qt's raster engine strokes a
// wide polyline through a general path fill, many times slower than the same line as
// segments, which it rasterizes directly. Square caps close the joints between solid
// segments; a patterned line is cut into its dashes here, because the engine starts the
// pattern again at every segment. Pictures keep the polyline, with its joins: they are drawn
// once, antialiased, where overlapping segment ends would show.
class SeriesGraph : public QCPGraph {
public:
    SeriesGraph(const ChartSeries& series, QCPAxis* keyAxis, QCPAxis* valueAxis)
        : QCPGraph(keyAxis, valueAxis), Series(series)
    {
    }

protected:
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override
    {
        if (Series.Owner.DrawingPicture() || painter->modes().testFlag(QCPPainter::pmVectorized)) {
            QCPGraph::drawLinePlot(painter, lines);
            return;
        }
        QPen pen = painter->pen();
        if (pen.style() == Qt::NoPen || pen.color().alpha() == 0)
            return;
        applyDefaultAntialiasingHint(painter);
        QVector<QLineF> segments =
            PolylineSegments(lines, Series.DrawAll ? 0 : ScreenMergeTolerance);
        if (pen.style() == Qt::SolidLine) {
            pen.setCapStyle(Qt::SquareCap);
        } else {
            // The pattern is in pen widths; the dashes keep the pen's flat caps.
            QVector<qreal> pattern = pen.dashPattern();
            const qreal unit = std::max<qreal>(pen.widthF(), 1);
            for (qreal& length : pattern)
                length *= unit;
            const qreal margin = 2 * unit;
            segments = DashPieces(segments, pattern,
                                  QRectF(clipRect()).adjusted(-margin, -margin, margin, margin));
            pen.setStyle(Qt::SolidLine);
        }
        painter->setPen(pen);
        painter->drawLines(segments);
    }

private:
    const ChartSeries& Series;
};

ChartSeries::ChartSeries(Chart& owner, QCPAxis* keyAxis, QCPAxis* valueAxis, QColor drawn)
    : Owner(owner), Graph(new SeriesGraph(*this, keyAxis, valueAxis)), ColorValue(DefaultColor),
      Drawn(drawn)
{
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
    DataDirty = true;
}

void ChartSeries::Clear()
{
    Points.clear();
    Sorted = true;
    LastX = -std::numeric_limits<double>::infinity();
    DataDirty = true;
}

void ChartSeries::DeleteFirst()
{
    if (Points.empty())
        return;
    Points.pop_front();
    if (Points.empty())
        Clear();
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
    if (DrawAll == drawAll)
        return;
    DrawAll = drawAll;
    Graph->setAdaptiveSampling(!drawAll);
    // The line on screen may change with it.
    Owner.Invalidate();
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
    // Points without a place on the X axis are left out; the plot sorts the rest when they
    // came out of order.
    QVector<QCPGraphData> data;
    data.reserve(static_cast<qsizetype>(Points.size()));
    for (const ChartPoint& point : Points)
        if (std::isfinite(point.X))
            data.append(QCPGraphData(point.X, point.Y));
    Graph->data()->set(data, Sorted);
    DataDirty = false;
}

}  // namespace Platform
