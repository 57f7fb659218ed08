#include "app/platform/Chart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QBuffer>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QShowEvent>
#include <QWheelEvent>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include "app/platform/AtomicFile.h"
#include "app/platform/ChartStyle.h"
#include "app/platform/EmfPaintDevice.h"

namespace Platform {
namespace {

// Smallest stretch QCustomPlot accepts: the legend's cell keeps just its own size.
constexpr double LegendStretch = 0.001;

constexpr int PixelsPerMetre = 3780;  // 96 dpi

// A legend entry that measures its text only when the text or its look changed: QCustomPlot
// lays the legend out at every render, and shaping the titles again is a good part of it.
class SeriesLegendItem : public QCPPlottableLegendItem {
public:
    using QCPPlottableLegendItem::QCPPlottableLegendItem;

protected:
    QSize minimumOuterSizeHint() const override
    {
        const QString name = mPlottable->name();
        const QFont font = getFont();
        const QSize icon = mParentLegend->iconSize();
        const int padding = mParentLegend->iconTextPadding();
        if (!Measured || name != Name || font != Font || icon != Icon || padding != Padding ||
            margins() != Margins) {
            Size = QCPPlottableLegendItem::minimumOuterSizeHint();
            Name = name;
            Font = font;
            Icon = icon;
            Padding = padding;
            Margins = margins();
            Measured = true;
        }
        return Size;
    }

private:
    mutable bool Measured = false;
    mutable QString Name;
    mutable QFont Font;
    mutable QSize Icon;
    mutable int Padding = 0;
    mutable QMargins Margins;
    mutable QSize Size;
};

// The last entry of a legend with several pages: the page shown and the arrows that turn it.
class LegendPagerItem : public QCPAbstractLegendItem {
public:
    using QCPAbstractLegendItem::QCPAbstractLegendItem;

    static QString TextFor(int page, int pages)
    {
        return QStringLiteral("\u25B2 %1/%2 \u25BC").arg(page + 1).arg(pages);
    }
    void SetText(const QString& text) { Text = text; }

protected:
    void draw(QCPPainter* painter) override
    {
        painter->setFont(mParentLegend->font());
        painter->setPen(QPen(mParentLegend->textColor()));
        painter->drawText(mRect, Qt::AlignCenter, Text);
    }
    QSize minimumOuterSizeHint() const override
    {
        const QFontMetrics metrics(mParentLegend->font());
        return QSize(metrics.horizontalAdvance(Text) + mMargins.left() + mMargins.right(),
                     metrics.height() + mMargins.top() + mMargins.bottom());
    }

private:
    QString Text;
};

}  // namespace

namespace {

// QCustomPlot's toPainter switches the painter to its no-caching mode, in which a solid line
// is always one polyline: drawn into an image, the picture goes the screen's way instead.
class ChartPlot : public QCustomPlot {
public:
    using QCustomPlot::QCustomPlot;

    void DrawInto(QCPPainter& painter, int width, int height)
    {
        const QRect screen = viewport();
        setViewport(QRect(0, 0, width, height));
        draw(&painter);
        setViewport(screen);
    }
};

}  // namespace

// While it lives the plot draws a picture: antialiased. A metafile draws each line as one
// polyline (its vector painter never takes the fast path); a bitmap draws it in segments, as
// the screen does, since an antialiased wide polyline of a busy chart costs many times more.
class Chart::PictureMode {
public:
    explicit PictureMode(Chart& chart)
        : Owner(chart), ScreenOnly(chart.Plot->notAntialiasedElements())
    {
        Owner.Plot->setNotAntialiasedElements(QCP::aeNone);
    }
    ~PictureMode()
    {
        Owner.Plot->setNotAntialiasedElements(ScreenOnly);
    }
    PictureMode(const PictureMode&) = delete;
    PictureMode& operator=(const PictureMode&) = delete;

private:
    Chart& Owner;
    QCP::AntialiasedElements ScreenOnly;
};

Chart::Chart(QWidget* parent)
    : QWidget(parent), Plot(new ChartPlot(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Plot);
    // QCustomPlot keeps mouse events from its parents, the context-menu request among them:
    // the plot hands it on to the chart, whose own policy then decides.
    Plot->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Plot, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        QContextMenuEvent request(QContextMenuEvent::Mouse, Plot->mapTo(this, position),
                                  Plot->mapToGlobal(position));
        QCoreApplication::sendEvent(this, &request);
    });

    Plot->setBackground(QBrush(ToQColor(BackgroundColor)));
    Plot->setAutoAddPlottableToLegend(false);
    // Antialiasing a wide line is most of what a render costs: the screen goes without it,
    // pictures keep it (PictureMode).
    Plot->setNotAntialiasedElements(QCP::aePlottables);
    // Qt's raster engine strokes a wide polyline through a general path fill, many times
    // slower than the same line as segments, which it rasterizes directly.
    Plot->setPlottingHint(QCP::phFastPolylines, true);
    PlotArea = Plot->axisRect();
    Legend = Plot->legend;
    Legend->setIconSize(50, 10);
    LegendHolder = new QCPLayoutGrid;
    // A frame's outline is drawn past its rectangle, by up to two pixels when antialiased:
    // room for the legend's border where it meets the chart's lower or right edge.
    LegendHolder->setMargins(QMargins(0, 0, 2, 2));
    LegendHolder->setRowSpacing(0);
    LegendHolder->setColumnSpacing(0);
    for (QCPLayoutElement*& filler : LegendFillers)
        filler = new QCPLayoutElement(Plot);
    LeftTitle = new QCPTextElement(Plot);
    LeftTitle->setTextFlags(Qt::AlignLeft | Qt::AlignVCenter);
    Plot->xAxis->setRange(BottomAxis.Minimum, BottomAxis.Maximum);
    Plot->yAxis->setRange(LeftAxis.Minimum, LeftAxis.Maximum);
    RebuildLayout();
    // Renders that QCustomPlot starts itself (resizes) see the same data as ours.
    connect(Plot, &QCustomPlot::beforeReplot, this,
            [this] { SyncToPlot(Plot->width(), Plot->height()); });
    connect(Plot, &QCustomPlot::legendClick, this,
            [this](QCPLegend*, QCPAbstractLegendItem* item, QMouseEvent* event) {
                if (dynamic_cast<LegendPagerItem*>(item) != nullptr)
                    LegendPagerClicked(item->rect(), event);
            });
    connect(Plot, &QCustomPlot::mouseWheel, this,
            [this](QWheelEvent* event) { LegendWheel(event); });

    ReplotTimer.setSingleShot(true);
    ReplotTimer.setInterval(ReplotIntervalMs);
    connect(&ReplotTimer, &QTimer::timeout, this, [this] { ReplotTimeout(); });
}

Chart::~Chart()
{
    // The fillers stay in the holder, and the legend is in the holder only while the holder
    // is in the plot's layout.
    if (LeftTitle->layout() == nullptr)
        delete LeftTitle;
    if (LegendHolder->layout() == nullptr)
        delete LegendHolder;
}

ChartSeries& Chart::AddSeries()
{
    SeriesList.push_back(std::unique_ptr<ChartSeries>(new ChartSeries(
        *this, Plot->xAxis, Plot->yAxis, ToQColor(FreeSeriesColorExcept(nullptr)))));
    SeriesAppearanceChanged(true);
    return *SeriesList.back();
}

void Chart::DeleteSeries(int index)
{
    if (index < 0 || index >= SeriesCount())
        return;
    const auto it = SeriesList.begin() + index;
    Plot->removeGraph((*it)->Graph);
    SeriesList.erase(it);
    SeriesAppearanceChanged(true);
}

void Chart::ClearSeries()
{
    if (SeriesList.empty())
        return;
    for (const auto& series : SeriesList)
        Plot->removeGraph(series->Graph);
    SeriesList.clear();
    SeriesAppearanceChanged(true);
}

ChartSeries* Chart::Series(int index)
{
    return index >= 0 && index < SeriesCount() ? SeriesList[static_cast<std::size_t>(index)].get()
                                                : nullptr;
}

const ChartSeries* Chart::Series(int index) const
{
    return const_cast<Chart*>(this)->Series(index);
}

std::int32_t Chart::FreeSeriesColor() const
{
    return FreeSeriesColorExcept(nullptr);
}

std::int32_t Chart::FreeSeriesColorExcept(const ChartSeries* except) const
{
    const auto palette = DefaultSeriesColors();
    for (const std::int32_t color : palette) {
        if (color == BackgroundColor)
            continue;
        const bool used = std::any_of(SeriesList.begin(), SeriesList.end(), [&](const auto& s) {
            return s.get() != except && FromQColor(s->DrawColor()) == color;
        });
        if (!used)
            return color;
    }
    return palette[SeriesList.size() % palette.size()];
}

void Chart::SetAxisAutomatic(ChartAxis axis, bool automatic)
{
    Axis(axis).AutomaticMinimum = automatic;
    Axis(axis).AutomaticMaximum = automatic;
    Invalidate();
}

void Chart::SetAxisAutomaticMinimum(ChartAxis axis, bool automatic)
{
    Axis(axis).AutomaticMinimum = automatic;
    Invalidate();
}

void Chart::SetAxisAutomaticMaximum(ChartAxis axis, bool automatic)
{
    Axis(axis).AutomaticMaximum = automatic;
    Invalidate();
}

bool Chart::AxisAutomaticMinimum(ChartAxis axis) const { return Axis(axis).AutomaticMinimum; }
bool Chart::AxisAutomaticMaximum(ChartAxis axis) const { return Axis(axis).AutomaticMaximum; }

void Chart::SetAxisMinimum(ChartAxis axis, double value)
{
    Axis(axis).Minimum = value;
    Invalidate();
}

void Chart::SetAxisMaximum(ChartAxis axis, double value)
{
    Axis(axis).Maximum = value;
    Invalidate();
}

double Chart::AxisMinimum(ChartAxis axis) const { return Axis(axis).Minimum; }
double Chart::DrawnMinimum(ChartAxis axis) const
{
    return (axis == ChartAxis::Bottom ? Plot->xAxis : Plot->yAxis)->range().lower;
}
double Chart::DrawnMaximum(ChartAxis axis) const
{
    return (axis == ChartAxis::Bottom ? Plot->xAxis : Plot->yAxis)->range().upper;
}
double Chart::AxisMaximum(ChartAxis axis) const { return Axis(axis).Maximum; }

void Chart::SetAxisTitle(ChartAxis axis, const QString& title)
{
    const bool layoutChanges = axis == ChartAxis::Left && title.isEmpty() != LeftAxis.Title.isEmpty();
    Axis(axis).Title = title;
    if (axis == ChartAxis::Bottom)
        Plot->xAxis->setLabel(title);
    else
        LeftTitle->setText(title);
    if (layoutChanges)
        RebuildLayout();
    Invalidate();
}

QString Chart::AxisTitle(ChartAxis axis) const { return Axis(axis).Title; }

void Chart::SetAxisLabels(ChartAxis axis, bool shown)
{
    Axis(axis).Labels = shown;
    (axis == ChartAxis::Bottom ? Plot->xAxis : Plot->yAxis)->setTickLabels(shown);
    Invalidate();
}

bool Chart::AxisLabels(ChartAxis axis) const { return Axis(axis).Labels; }

void Chart::SetLegendVisible(bool visible)
{
    LegendShown = visible;
    RebuildLayout();
    Invalidate();
}

void Chart::SetLegendPlacement(LegendAlignment alignment, bool resizeChart)
{
    LegendAlign = alignment;
    LegendResize = resizeChart;
    RebuildLayout();
    Invalidate();
}

void Chart::Invalidate()
{
    NeedsReplot = true;
    // A hidden chart waits for showEvent: no timer runs for the pages nobody looks at.
    if (isVisible() && !ReplotTimer.isActive())
        ReplotTimer.start();
}

int Chart::ReplotIntervalFor(double renderMs)
{
    const double share = std::ceil(renderMs * RenderShare);
    if (!(share > ReplotIntervalMs))
        return ReplotIntervalMs;
    return share < MaxReplotIntervalMs ? static_cast<int>(share) : MaxReplotIntervalMs;
}

void Chart::ReplotTimeout()
{
    // A hidden chart stays pending; showEvent queues the render again.
    if (NeedsReplot)
        Render();
}

bool Chart::Render()
{
    if (!isVisible())
        return false;
    ReplotTimer.stop();
    NeedsReplot = false;
    ++Replots;
    QElapsedTimer clock;
    clock.start();
    // Paints the widget too, so the cost is the whole frame.
    Plot->replot();
    LastRenderCost = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    ReplotTimer.setInterval(ReplotIntervalFor(LastRenderCost));
    return true;
}

void Chart::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (NeedsReplot && !ReplotTimer.isActive())
        ReplotTimer.start();
}

void Chart::SeriesAppearanceChanged(bool legendToo)
{
    if (legendToo)
        LegendDirty = true;
    LegendWidestDirty = true;
    Invalidate();
}

void Chart::RebuildLayout()
{
    for (QCPLayoutElement* element :
         {static_cast<QCPLayoutElement*>(Legend), LegendFillers[0], LegendFillers[1],
          static_cast<QCPLayoutElement*>(LegendHolder), static_cast<QCPLayoutElement*>(LeftTitle),
          static_cast<QCPLayoutElement*>(PlotArea)}) {
        if (element->layout() != nullptr)
            element->layout()->take(element);
    }
    QCPLayoutGrid* grid = Plot->plotLayout();
    grid->simplify();
    LegendHolder->simplify();

    const bool rows = LegendAlign == LegendAlignment::Top || LegendAlign == LegendAlignment::Bottom;
    const bool beside = LegendShown && LegendResize;
    const bool left = beside && LegendAlign == LegendAlignment::Left;
    const int column = left ? 1 : 0;
    int row = 0;
    if (beside && LegendAlign == LegendAlignment::Top)
        grid->addElement(row++, column, LegendHolder);
    if (!LeftAxis.Title.isEmpty())
        grid->addElement(row++, column, LeftTitle);
    const int plotRow = row;
    grid->addElement(plotRow, column, PlotArea);
    if (beside) {
        switch (LegendAlign) {
        case LegendAlignment::Left: grid->addElement(plotRow, 0, LegendHolder); break;
        case LegendAlignment::Right: grid->addElement(plotRow, column + 1, LegendHolder); break;
        case LegendAlignment::Bottom: grid->addElement(plotRow + 1, column, LegendHolder); break;
        case LegendAlignment::Top: break;
        }
        for (int k = 0; k < 3; ++k) {
            QCPLayoutElement* element = k == 1 ? Legend : LegendFillers[k / 2];
            LegendHolder->addElement(rows ? 0 : k, rows ? k : 0, element);
        }
        for (int k = 0; k < 3; ++k) {
            if (rows)
                LegendHolder->setColumnStretchFactor(k, k == 1 ? LegendStretch : 1.0);
            else
                LegendHolder->setRowStretchFactor(k, k == 1 ? LegendStretch : 1.0);
        }
    }
    for (int r = 0; r < grid->rowCount(); ++r)
        grid->setRowStretchFactor(r, r == plotRow ? 1.0 : LegendStretch);
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnStretchFactor(c, c == column ? 1.0 : LegendStretch);

    if (!beside) {
        Qt::Alignment inside = Qt::AlignRight | Qt::AlignTop;
        switch (LegendAlign) {
        case LegendAlignment::Left: inside = Qt::AlignLeft | Qt::AlignTop; break;
        case LegendAlignment::Right: inside = Qt::AlignRight | Qt::AlignTop; break;
        case LegendAlignment::Top: inside = Qt::AlignHCenter | Qt::AlignTop; break;
        case LegendAlignment::Bottom: inside = Qt::AlignHCenter | Qt::AlignBottom; break;
        }
        PlotArea->insetLayout()->addElement(Legend, inside);
        // Kept in the holder, so that deleting an unused holder deletes them too.
        LegendHolder->addElement(0, 0, LegendFillers[0]);
        LegendHolder->addElement(0, 1, LegendFillers[1]);
    }
    Legend->setFillOrder(rows ? QCPLayoutGrid::foColumnsFirst : QCPLayoutGrid::foRowsFirst);
    Legend->setWrap(0);
    Legend->setVisible(LegendShown);
    LegendDirty = true;
}

void Chart::RebuildLegend()
{
    Legend->clearItems();
    int shown = 0;
    int index = 0;
    for (auto it = SeriesList.rbegin(); it != SeriesList.rend(); ++it) {
        if (!(*it)->IsVisible())
            continue;
        if (index >= LegendFirst && shown < LegendCount) {
            Legend->addItem(new SeriesLegendItem(Legend, (*it)->Graph));
            ++shown;
        }
        ++index;
    }
    if (LegendPages > 1) {
        auto* pager = new LegendPagerItem(Legend);
        pager->SetText(LegendPagerItem::TextFor(LegendPageIndex, LegendPages));
        Legend->addItem(pager);
    }
    LegendDirty = false;
}

int Chart::LegendRowHeight() const
{
    const QMargins itemMargins(8, 2, 8, 2);  // QCustomPlot's margins of every legend entry
    return std::max(QFontMetrics(Legend->font()).height(), Legend->iconSize().height()) +
           itemMargins.top() + itemMargins.bottom();
}

void Chart::FitLegendPages(int height)
{
    int entries = 0;
    for (const auto& series : SeriesList)
        if (series->IsVisible())
            ++entries;
    const bool rows = LegendAlign == LegendAlignment::Top || LegendAlign == LegendAlignment::Bottom;
    // Above or below the plot the legend keeps to its share; beside it, to the plot's row.
    int room = rows ? static_cast<int>(height * LegendShare) : height;
    if (!rows && !LeftAxis.Title.isEmpty())
        room -= QFontMetrics(LeftTitle->font()).height() + LeftTitle->margins().top() +
                LeftTitle->margins().bottom();
    room -= LegendHolder->margins().top() + LegendHolder->margins().bottom() +
            Legend->margins().top() + Legend->margins().bottom();
    const int spacing = Legend->rowSpacing();
    const int lines = std::max(1, (room + spacing) / std::max(LegendRowHeight() + spacing, 1));
    const int columns = rows ? std::max(Legend->wrap(), 1) : 1;
    const int capacity = lines * columns;

    int pages = 1;
    int first = 0;
    int count = entries;
    if (entries > capacity) {
        // The pager takes the last place of a page.
        const int perPage = std::max(capacity - 1, 1);
        pages = (entries + perPage - 1) / perPage;
        LegendPageIndex = std::clamp(LegendPageIndex, 0, pages - 1);
        first = LegendPageIndex * perPage;
        count = std::min(perPage, entries - first);
    } else {
        LegendPageIndex = 0;
    }
    if (pages != LegendPages || first != LegendFirst || count != LegendCount)
        LegendDirty = true;
    LegendPages = pages;
    LegendFirst = first;
    LegendCount = count;
    if (LegendDirty)
        RebuildLegend();
}

void Chart::SetLegendPage(int page)
{
    if (page == LegendPageIndex)
        return;
    LegendPageIndex = std::max(page, 0);
    LegendDirty = true;
    Invalidate();
}

std::vector<int> Chart::LegendEntries() const
{
    std::vector<int> shown;
    int index = 0;
    for (int i = SeriesCount() - 1; i >= 0; --i) {
        if (!SeriesList[static_cast<std::size_t>(i)]->IsVisible())
            continue;
        if (LegendShown && index >= LegendFirst && index < LegendFirst + LegendCount)
            shown.push_back(i);
        ++index;
    }
    return shown;
}

void Chart::LegendPagerClicked(const QRect& pager, const QMouseEvent* event)
{
    const bool back = event->position().x() < pager.center().x();
    SetLegendPage(LegendPageIndex + (back ? -1 : 1));
}

void Chart::LegendWheel(const QWheelEvent* event)
{
    if (LegendPages <= 1 || !Legend->visible() ||
        !Legend->outerRect().contains(event->position().toPoint()))
        return;
    const int step = event->angleDelta().y() > 0 ? -1 : event->angleDelta().y() < 0 ? 1 : 0;
    if (step != 0)
        SetLegendPage(std::clamp(LegendPageIndex + step, 0, LegendPages - 1));
}

QRect Chart::PlotRect() const
{
    return PlotArea->outerRect();
}

int Chart::LegendEntryWidth() const
{
    if (LegendWidestDirty) {
        const QFontMetrics metrics(Legend->font());
        LegendWidest = 0;
        for (const auto& series : SeriesList)
            if (series->IsVisible())
                LegendWidest = std::max(LegendWidest, metrics.horizontalAdvance(series->Title()));
        LegendWidestDirty = false;
    }
    const QMargins itemMargins(8, 2, 8, 2);  // QCustomPlot's margins of every legend entry
    return LegendWidest + Legend->iconSize().width() + Legend->iconTextPadding() +
           itemMargins.left() + itemMargins.right() + Legend->columnSpacing();
}

int Chart::LegendRoomAround() const
{
    return Legend->margins().left() + Legend->margins().right() +
           LegendHolder->margins().left() + LegendHolder->margins().right();
}

void Chart::FitLegendColumns(int width)
{
    if (LegendAlign != LegendAlignment::Top && LegendAlign != LegendAlignment::Bottom)
        return;
    // QCustomPlot does not wrap by width, so a line holds as many entries as fit beside
    // each other at the widest entry's width.
    const int entry = LegendEntryWidth();
    const int room = width - Legend->margins().left() - Legend->margins().right();
    const int columns = std::max(1, room / std::max(entry, 1));
    if (Legend->wrap() != columns) {
        Legend->setWrap(columns);
        Legend->setFillOrder(Legend->fillOrder(), true);  // lays the entries out again
    }
}

void Chart::ApplyAxis(ChartAxis which)
{
    AxisState& axis = Axis(which);
    if (axis.AutomaticMinimum || axis.AutomaticMaximum) {
        double low = std::numeric_limits<double>::infinity();
        double high = -low;
        for (const auto& series : SeriesList) {
            if (!series->IsVisible())
                continue;
            for (const ChartPoint& point : series->Points) {
                const double v = which == ChartAxis::Bottom ? point.X : point.Y;
                if (std::isfinite(v)) {
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
            }
        }
        if (low <= high) {
            if (axis.AutomaticMinimum)
                axis.Minimum = low;
            if (axis.AutomaticMaximum)
                axis.Maximum = high;
        }
    }
    double low = axis.Minimum;
    double high = axis.Maximum;
    if (!(high > low)) {
        if (axis.AutomaticMinimum && !axis.AutomaticMaximum)
            low = high - 1;
        else
            high = low + 1;
    }
    if (which == ChartAxis::Left) {
        const double margin = (high - low) * ValueMargin;
        if (axis.AutomaticMaximum)
            high += margin;
        if (axis.AutomaticMinimum)
            low -= margin;
    }
    QCPAxis* plotAxis = which == ChartAxis::Bottom ? Plot->xAxis : Plot->yAxis;
    if (QCPRange::validRange(low, high))
        plotAxis->setRange(low, high);
}

void Chart::SyncToPlot(int width, int height)
{
    for (const auto& series : SeriesList)
        series->SyncData();
    FitLegendColumns(width);
    FitLegendPages(height);
    ApplyAxis(ChartAxis::Bottom);
    ApplyAxis(ChartAxis::Left);
}

QSize Chart::PictureSize() const
{
    // The chart's size, but never below the size at which a chart and its legend read, nor
    // narrower than the longest legend entry with the plot beside it.
    int least = MinPictureWidth;
    if (LegendShown && !SeriesList.empty()) {
        const int legend = LegendEntryWidth() + LegendRoomAround();
        const bool rows =
            LegendAlign == LegendAlignment::Top || LegendAlign == LegendAlignment::Bottom;
        least = std::max(least, rows ? legend : legend + MinPictureWidth / 2);
    }
    return QSize(std::max(width(), least), std::max(height(), MinPictureHeight));
}

QImage Chart::ToImage()
{
    const QSize size = PictureSize();
    const PictureMode picture(*this);
    SyncToPlot(size.width(), size.height());
    QImage image(size, QImage::Format_RGB32);
    image.fill(ToQColor(BackgroundColor));
    QCPPainter painter(&image);
    static_cast<ChartPlot*>(Plot)->DrawInto(painter, size.width(), size.height());
    painter.end();
    return image;
}

bool Chart::SaveToBitmap(const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    // Qt's writer gives the standard file: 24 bits per pixel, rows bottom first, padded.
    QImage image = ToImage();
    image.setDotsPerMeterX(PixelsPerMetre);
    image.setDotsPerMeterY(PixelsPerMetre);
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "BMP"))
        return false;
    return WriteFileAtomically(fileName, data);
}

bool Chart::SaveToMetafile(const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    const QSize size = PictureSize();
    const PictureMode picture(*this);
    SyncToPlot(size.width(), size.height());
    EmfPaintDevice metafile(size.width(), size.height());
    QCPPainter painter(&metafile);
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    Plot->toPainter(&painter, size.width(), size.height());
    painter.end();
    return WriteFileAtomically(fileName, metafile.Data());
}

}  // namespace Platform
