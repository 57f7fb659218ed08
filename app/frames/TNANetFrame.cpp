/*
 * Lists a network's connector inputs, item outputs or links as rows of one grid, depending on
 * Mode. UpdateView rebuilds the grid from scratch: it notes the selected row, empties the grid,
 * lets the listing for the mode fill it, and shares out the column widths. A listing gets id paths
 * from the network, resolves them to components and passes over those that are not of the expected
 * type, then calls Finish. The cells hold text copied at that moment, so later changes of the
 * network show after the next UpdateView.
 */
#include "app/frames/TNANetFrame.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QTableWidgetItem>
#include <QVBoxLayout>

#include "app/platform/StringGrid.h"
#include "kernel/NAConnector.h"
#include "kernel/NAItem.h"
#include "kernel/NANet.h"
#include "kernel/NLinkTypes.h"
#include "utilities/UTypes.h"

namespace {

constexpr int NumberColWidth = 40;
// The heading's lower size limits: the first for a font sized in points, the second for one sized
// in pixels.
constexpr double MinHeadingPoints = 6.5;
constexpr int MinHeadingPixels = 9;
constexpr int CellPadding = 12;

int AppendRow(Platform::StringGrid& grid)
{
    grid.SetRowCount(grid.RowCount() + 1);
    return grid.RowCount() - 1;
}

QString PathText(const GLIMO::NAContainer& component, const GLIMO::NANet& net)
{
    return QString::fromStdString(component.PathName(&net));
}

}  // namespace

TNANetFrame::TNANetFrame(QWidget* parent) : QWidget(parent), StringGrid(new Platform::StringGrid(this))
{
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(StringGrid);
    // The viewport's resize is watched, not the frame's own, as the columns share the viewport's
    // width.
    StringGrid->viewport()->installEventFilter(this);
    ClearGrid();
}

TNANetFrame::~TNANetFrame() = default;

void TNANetFrame::UpdateView()
{
    // Read before the grid is emptied, because cutting it to one row loses the selection.
    RememberedRow = StringGrid->Row();
    ClearGrid();
    switch (Mode) {
    case Inputs: ShowInputs(); break;
    case Outputs: ShowOutputs(); break;
    case Links: ShowLinks(); break;
    default: break;
    }
    FrameResize();
}

void TNANetFrame::ClearGrid()
{
    StringGrid->SetRowCount(1);
    StringGrid->SetColCount(1);
    StringGrid->ClearCells();
}

// Runs once the rows exist. The heading row and number column are fixed only when there is a row
// below the heading. The old selection returns if its row still exists: row 5 is not selected in a
// grid that now has four rows.
void TNANetFrame::Finish(int rememberedRow)
{
    if (StringGrid->RowCount() > 1) {
        StringGrid->SetFixedRows(1);
        StringGrid->SetFixedCols(1);
    }
    if (rememberedRow > 0 && rememberedRow < StringGrid->RowCount())
        StringGrid->SetRow(rememberedRow);
}

void TNANetFrame::ShowInputs()
{
    if (Net == nullptr)
        return;
    StringGrid->SetColCount(3);
    StringGrid->SetCell(1, 0, QStringLiteral("#"));
    StringGrid->SetCell(2, 0, QStringLiteral("Вход"));
    std::vector<Utilities::LongIdT> connectors;
    Net->ListConnectors(connectors, -1, Net);
    for (std::size_t n = 0; n < connectors.size(); ++n) {
        // The path may lead to no component or to one of another type; the cast gives null for
        // both, and the entry is skipped.
        const auto* connector = dynamic_cast<const GLIMO::NAConnector*>(Net->ChildByIdPath(connectors[n]));
        if (connector == nullptr)
            continue;
        const QString path = PathText(*connector, *Net);
        // Input -1 asks the connector for its first free input.
        for (std::int64_t i = -1; i < static_cast<std::int64_t>(connector->GetNumInputs()); ++i) {
            // A connector with two inputs gets three rows, -1, 0 and 1, all with the connector's
            // place in the list in the first column.
            const int row = AppendRow(*StringGrid);
            StringGrid->SetCell(0, row, QString::number(n));
            StringGrid->SetCell(1, row, QString::number(i));
            StringGrid->SetCell(2, row, path);
        }
    }
    Finish(RememberedRow);
}

void TNANetFrame::ShowOutputs()
{
    if (Net == nullptr)
        return;
    StringGrid->SetColCount(3);
    StringGrid->SetCell(1, 0, QStringLiteral("#"));
    StringGrid->SetCell(2, 0, QStringLiteral("Выход"));
    std::vector<Utilities::LongIdT> items;
    Net->ListItems(items, -1, Net);
    for (std::size_t n = 0; n < items.size(); ++n) {
        const auto* item = dynamic_cast<const GLIMO::NAItem*>(Net->ChildByIdPath(items[n]));
        if (item == nullptr)
            continue;
        const QString path = PathText(*item, *Net);
        for (std::uint32_t i = 0; i < item->GetNumOutputs(); ++i) {
            const int row = AppendRow(*StringGrid);
            // Item and output together: the second output of the first item reads "0:1".
            StringGrid->SetCell(0, row, QString::number(n) + QLatin1Char(':') + QString::number(i));
            StringGrid->SetCell(1, row, QString::number(i));
            StringGrid->SetCell(2, row, path);
        }
    }
    Finish(RememberedRow);
}

void TNANetFrame::ShowLinks()
{
    if (Net == nullptr)
        return;
    StringGrid->SetColCount(5);
    StringGrid->SetCell(1, 0, QStringLiteral("Out #"));
    StringGrid->SetCell(2, 0, QStringLiteral("In #"));
    StringGrid->SetCell(3, 0, QStringLiteral("Выход"));
    StringGrid->SetCell(4, 0, QStringLiteral("Вход"));
    GLIMO::LinksListT links;
    Net->CollectAllLinks(links, Net);
    // The number of links is known beforehand, so the rows are made at once instead of one by one.
    StringGrid->SetRowCount(static_cast<int>(links.size()) + 1);
    int k = 0;
    // Links are sorted by their output side, so those leaving one output stand together. Each
    // round of this loop handles one such group and looks its item up once. With links A-x, A-y
    // and B-z, the first round fills rows 1 and 2, the second row 3.
    for (auto it = links.begin(); it != links.end();) {
        const GLIMO::LinkSideT& itemEnd = it->first;
        const auto last = links.upper_bound(itemEnd);
        const auto* item = dynamic_cast<const GLIMO::NAItem*>(Net->ChildByIdPath(itemEnd.Id));
        for (; item != nullptr && it != last; ++it) {
            const auto* connector =
                dynamic_cast<const GLIMO::NAConnector*>(Net->ChildByIdPath(it->second.Id));
            if (connector == nullptr)
                continue;
            const int row = ++k;
            // Row 0 is the heading, so the link in row 1 is numbered 0.
            StringGrid->SetCell(0, row, QString::number(k - 1));
            StringGrid->SetCell(1, row, QString::number(itemEnd.Index));
            StringGrid->SetCell(2, row, QString::number(it->second.Index));
            StringGrid->SetCell(3, row, PathText(*item, *Net));
            StringGrid->SetCell(4, row, PathText(*connector, *Net));
        }
        // Moves past the group also when its item was not found and the inner loop never ran;
        // without this the outer loop would not end.
        it = last;
    }
    Finish(RememberedRow);
}

int TNANetFrame::NumberColumnWidth(int column) const
{
    // The number columns keep their width; a heading wider than one ("Out #") is drawn
    // smaller, down to a size still read, then cut short.
    QTableWidgetItem* heading = StringGrid->item(0, column);
    // Without a network the grid is left with a single column, so the other headings do not exist.
    if (heading == nullptr || heading->text().isEmpty())
        return NumberColWidth;
    // Starts from the grid's font, not the heading's present one, so repeated calls do not shrink
    // it further.
    QFont font = StringGrid->font();
    const auto fits = [&](const QFont& f) {
        return QFontMetrics(f).horizontalAdvance(heading->text()) + CellPadding <= NumberColWidth;
    };
    // With a padding of 12 in a width of 40, the text may take 28 pixels. A font sized in pixels
    // reports a point size of -1, which decides between the two ways of shrinking. At the lower
    // limit the loop gives up.
    while (!fits(font)) {
        if (font.pointSizeF() > 0 && font.pointSizeF() - 0.5 >= MinHeadingPoints)
            font.setPointSizeF(font.pointSizeF() - 0.5);
        else if (font.pointSizeF() <= 0 && font.pixelSize() > MinHeadingPixels)
            font.setPixelSize(font.pixelSize() - 1);
        else
            break;
    }
    // Setting a font makes the table announce a changed item, so an unchanged one is left alone.
    if (heading->font() != font)
        heading->setFont(font);
    return NumberColWidth;
}

void TNANetFrame::FrameResize()
{
    const int width = StringGrid->viewport()->width();
    const int numbers = Mode == Links ? 3 : 2;
    if (Mode != Inputs && Mode != Outputs && Mode != Links)
        return;
    int used = 0;
    for (int c = 0; c < numbers; ++c) {
        StringGrid->SetColWidth(c, NumberColumnWidth(c));
        // Reads back the width the grid really took, so the text columns get what is truly left.
        used += StringGrid->ColWidth(c);
    }
    // In a viewport narrower than the number columns the difference is negative, and the text
    // columns get 0.
    const int rest = std::max(width - used, 0);
    if (Mode == Links) {
        StringGrid->SetColWidth(3, rest / 2);
        // The second column takes the odd pixel: 601 pixels less 120 leave 481, split into 240 and
        // 241.
        StringGrid->SetColWidth(4, rest - rest / 2);
    } else {
        StringGrid->SetColWidth(2, rest);
    }
}

bool TNANetFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The grid's visible width, which a hidden window's layout gives it only when shown.
    if (watched == StringGrid->viewport() && event->type() == QEvent::Resize)
        FrameResize();
    // The event is passed on, not consumed, so the grid still handles its own resize.
    return QWidget::eventFilter(watched, event);
}
