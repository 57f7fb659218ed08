/*
 * Turns a net's children into records with grid positions, then paints from those records alone,
 * looking at the net again only to find links. SetNet builds the records using the canvas size
 * known at that moment, and SetCanvas stores a new size and paints the existing records without
 * laying them out again. The canvas therefore has to be set before the net for the cells to have
 * its size. Painting goes from Repaint to each component and its outgoing links.
 */
#include "kernel/NGraphics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/NAItem.h"
#include "kernel/NANet.h"
#include "kernel/NLinkTypes.h"

namespace GLIMO {

using Utilities::UBitmapColor;

bool NGraphics::SetNet(NAContainer* net)
{
    if (net == Net)
        return true;
    Net = net;
    // LayoutGrid skips ids that already have a record, so the old net's records must go first or a
    // child with the same id would keep a stale position and name.
    Descriptions.clear();
    LayoutGrid();
    return true;
}

bool NGraphics::SetCanvas(Utilities::UGraphics* canvas)
{
    if (canvas == Canvas)
        return true;
    Canvas = canvas;
    CanvasWidth = canvas ? canvas->GetCanvasWidth() : 0;
    CanvasHeight = canvas ? canvas->GetCanvasHeight() : 0;
    Repaint();
    return true;
}

bool NGraphics::OnComponentAdded(std::int32_t /*id*/, std::int32_t /*column*/, std::int32_t /*row*/)
{
    return true;
}

void NGraphics::LayoutGrid()
{
    if (!Net)
        return;
    const auto n = static_cast<std::int32_t>(Net->ChildCount());
    // The grid starts from the rounded-up square root of the child count: 9 children give 3
    // columns and 3 rows, and an empty net still gets one column.
    Columns = std::max(1, static_cast<std::int32_t>(std::ceil(std::sqrt(static_cast<double>(n)))));
    // When the full rows leave children over, the grid grows by a column. For 5 children the root
    // gives 3 columns, 3 * (5 / 3) = 3 is less than 5, so there are 4 columns and (5 + 3) / 4 = 2
    // rows.
    if (Columns * (n / Columns) < n)
        ++Columns;
    // At least one row, so that a net without children divides by no zero.
    Rows = std::max(1, (n + Columns - 1) / Columns);

    std::vector<NAContainer*> children;
    for (std::uint32_t i = 0; i < Net->ChildCount(); ++i)
        children.push_back(Net->ChildAt(i));
    // The order of the net's name table.
    std::stable_sort(children.begin(), children.end(),
                     [](const NAContainer* a, const NAContainer* b) {
                         // The sort is stable, so children with equal names keep their order in
                         // the net.
                         return a->GetName() < b->GetName();
                     });
    // Whole-pixel cells: a width of 640 in 3 columns gives 213, so column 1 is centred at 213 +
    // 106 = 319 and the spare pixel stays at the right edge.
    const std::int32_t cellWidth = CanvasWidth / Columns;
    const std::int32_t cellHeight = CanvasHeight / Rows;
    std::int32_t index = 0, column = 0, row = 0;
    for (NAContainer* child : children) {
        if (Descriptions.contains(child->GetId()))
            continue;
        NVDescription& record = Descriptions[child->GetId()];
        record.Index = index++;
        record.Column = column;
        record.Row = row;
        record.CenterX = cellWidth * column + cellWidth / 2;
        record.CenterY = cellHeight * row + cellHeight / 2;
        // The net test comes first, so a child that passes both tests is drawn as a net. One that
        // passes neither keeps the default radius and OtherKind, and gets bars and a name but no
        // circle.
        if (dynamic_cast<NANet*>(child)) {
            record.Radius = 15;
            record.Kind = NVDescription::NetKind;
        } else if (dynamic_cast<NAItem*>(child)) {
            record.Radius = 10;
            record.Kind = NVDescription::ItemKind;
        }
        record.Header = child->GetName();
        if (++column >= Columns) {
            column = 0;
            ++row;
        }
    }
}

void NGraphics::Repaint()
{
    if (!Canvas)
        return;
    Canvas->SetPenColor(BackgroundColor);
    Canvas->SetPenWidth(1);
    // The corners are inclusive, hence the last pixel at size minus one.
    Canvas->Rect(0, 0, CanvasWidth - 1, CanvasHeight - 1, true);
    // Records are walked in id order and each component is followed by its links, so a component
    // with a higher id is painted over lines drawn earlier.
    for (const auto& [id, record] : Descriptions) {
        DrawComponent(record, false);
        DrawLinks(id, record, true, false);
    }
}

void NGraphics::DrawComponent(const NVDescription& record, bool highlighted)
{
    if (!Canvas)
        return;
    const std::int32_t w = record.LineWidth, r = record.Radius;
    const std::int32_t cx = record.CenterX, cy = record.CenterY;
    const auto disc = [&](UBitmapColor color, std::int32_t radius) {
        Canvas->SetPenColor(color);
        Canvas->Circle(cx, cy, radius, true);
    };
    const auto ring = [&](UBitmapColor color) {
        Canvas->SetPenColor(color);
        Canvas->SetPenWidth(w);
        Canvas->Circle(cx, cy, r, false);
    };
    const bool plain = record.Color == record.RingColor;
    if (record.Kind == NVDescription::ItemKind) {
        // The item's disc covers the inner part of the ring drawn before it: radius 10 and line
        // width 3 give 10 - 1 - 3 + 2 = 8.
        const std::int32_t inner = r - w / 2 - w + 2;
        if (plain) {
            disc(record.Color, r);
        } else if (highlighted) {
            ring(record.RingColor);
            disc(record.Color, inner);
        } else {
            ring(record.Color);
            disc(record.RingColor, inner);
        }
    } else if (record.Kind == NVDescription::NetKind) {
        // Nets use the two colours the other way round from items: an ordinary net has its ring in
        // RingColor, an ordinary item in Color. Highlighting swaps them in both.
        if (plain) {
            disc(record.Color, r);
        } else if (highlighted) {
            ring(record.Color);
            disc(record.RingColor, r - w);
        } else {
            ring(record.RingColor);
            disc(record.Color, r - w);
        }
    }
    // The bars are as long as the circle is wide and half a radius thick: below, above, left and
    // right, in the order of Indicators. A radius of 15 gives bars of 30 by 7.
    const std::int32_t h = r / 2;
    const auto& v = record.Indicators;
    DrawBar(cx - r, cy + r + w, 2 * r, h, v[0], 1, BarColors[0], BarBackColors[0]);
    DrawBar(cx - r, cy - r - 3 * w, 2 * r, h, v[1], 1, BarColors[1], BarBackColors[1]);
    DrawBar(cx - r - h - w, cy - r, h, 2 * r, v[2], 3, BarColors[2], BarBackColors[2]);
    DrawBar(cx + r + w, cy - r, h, 2 * r, v[3], 3, BarColors[3], BarBackColors[3]);
    Canvas->SetPenColor(record.Color);
    Canvas->Text(record.Header, cx - 3 * r, static_cast<std::int32_t>(cy - 3.5 * r));
}

void NGraphics::DrawBar(std::int32_t left, std::int32_t top, std::int32_t width,
                        std::int32_t height, double value, std::int32_t direction,
                        UBitmapColor bar, UBitmapColor back)
{
    // Written as a test that NaN fails too.
    if (!(value >= 0.0) || width <= 0 || height <= 0)
        return;
    const std::int32_t right = left + width - 1, bottom = top + height - 1;
    Canvas->SetPenWidth(1);
    Canvas->SetPenColor(back);
    Canvas->Rect(left, top, right, bottom, true);
    Canvas->SetPenColor(bar);
    Canvas->Rect(left, top, right, bottom, false);
    // Values above 100 fill the whole bar, and fractions of a pixel are dropped: 25 percent of a
    // 30-pixel bar is 7.5, drawn as 7.
    const double share = std::min(value, 100.0) / 100.0;
    const bool across = direction == 1 || direction == 2;
    const auto filled = static_cast<std::int32_t>((across ? width : height) * share);
    // With nothing to fill, the frame and background stay; going on would pass a rectangle whose
    // far edge lies before its near one.
    if (filled <= 0)
        return;
    // The fill grows from the left for 1, from the right for 2, from the top for 3 and from the
    // bottom for 4.
    switch (direction) {
    case 1:
        Canvas->Rect(left, top, left + filled - 1, bottom, true);
        break;
    case 2:
        Canvas->Rect(right - filled + 1, top, right, bottom, true);
        break;
    case 3:
        Canvas->Rect(left, top, right, top + filled - 1, true);
        break;
    case 4:
        Canvas->Rect(left, bottom - filled + 1, right, bottom, true);
        break;
    default:
        break;
    }
}

void NGraphics::DrawLinks(std::int32_t id, const NVDescription& record, bool withLines,
                          bool redrawEnds)
{
    // Links are collected only within an NANet and only between NAItem children; for any other net
    // or child nothing is drawn.
    const auto* net = dynamic_cast<const NANet*>(Net);
    if (!net)
        return;
    const auto* item = dynamic_cast<const NAItem*>(Net->ChildById(id));
    if (!item)
        return;
    for (std::uint32_t i = 0; i < Net->ChildCount(); ++i) {
        const NAContainer* child = Net->ChildAt(i);
        if (child == item || !dynamic_cast<const NAItem*>(child))
            continue;
        LinksListT links;
        // Only whether the list is empty matters, so several links between the same two items show
        // as one line.
        item->CollectLinksTo(links, child, net);
        if (links.empty())
            continue;
        // A child that joined after the layout has no record, and none is made for it here:
        // the records are being walked.
        const auto to = Descriptions.find(child->GetId());
        if (to == Descriptions.end())
            continue;
        DrawLink(record, to->second, withLines, redrawEnds);
    }
}

// Uses Canvas without a test of its own: it is reached from Repaint, which returns early when
// there is none.
void NGraphics::DrawLink(const NVDescription& from, const NVDescription& to, bool withLine,
                         bool redrawEnds)
{
    if (withLine) {
        Canvas->SetPenColor(from.LinkColor);
        Canvas->SetPenWidth(from.LinkWidth);
        // The line runs from the rightmost point of the source to the leftmost point of the
        // target, where the head is centred; a link width of 2 makes a square from -2 to +2 around
        // it.
        const std::int32_t px = to.CenterX - to.Radius, py = to.CenterY;
        Canvas->Line(from.CenterX + from.Radius, from.CenterY, px, py);
        const std::int32_t k = from.LinkWidth;
        Canvas->Rect(px - k, py - k, px + k, py + k, true);
    }
    // The ends are redrawn after the line, so that their circles lie over it, in highlighted
    // colours.
    if (redrawEnds) {
        DrawComponent(from, true);
        DrawComponent(to, true);
    }
}

}  // namespace GLIMO
