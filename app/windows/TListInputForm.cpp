/*
 * Two views share the dialog: the list with its edit line, and a message panel that stands in for
 * both after a refusal. The edit line is what counts. Typing moves the list's selection to a
 * matching row, picking a row copies its name back, and BitBtn1Click judges the line's text alone
 * or against the listed names. MessageShown tells which view is up, and the saved geometry and
 * caption carry the window across the switch. Init fills list and line, and has to run before the
 * dialog is shown, because showEvent decides from the rows whether the list is enabled.
 */
#include "app/windows/TListInputForm.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/platform/Application.h"
#include "app/platform/StringGrid.h"

namespace {

constexpr int ClientWidth = 397;
constexpr int ClientHeight = 239;
constexpr int MinimumWidth = 325;
// Less Panel1's fixed 63 pixels, this leaves the list 59 at the smallest size.
constexpr int MinimumHeight = 122;
constexpr int Panel1Height = 63;

// Rows as high as the font's size in pixels plus five.
int RowHeight(const QWidget& widget)
{
    return widget.fontInfo().pixelSize() + 5;
}

}  // namespace

TListInputForm::TListInputForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowStaysOnTopHint),
      List(new Platform::StringGrid(this)),
      Panel1(new QWidget(this)),
      Edit(new QLineEdit(Panel1)),
      BitBtn1(new QPushButton(QStringLiteral("OK"), Panel1)),
      BitBtn2(new QPushButton(QStringLiteral("Cancel"), Panel1)),
      Panel2(new QWidget(this)),
      MessageLabel(new QLabel(Panel2)),
      Button1(new QPushButton(QStringLiteral("ОК"), Panel2))
{
    setObjectName(QStringLiteral("ListInputForm"));
    setWindowTitle(QStringLiteral("ListInputForm"));
    setModal(true);
    setMinimumSize(MinimumWidth, MinimumHeight);

    List->setObjectName(QStringLiteral("List"));
    List->SetColCount(1);
    List->SetRowCount(1);
    List->SetFixedRows(0);
    List->SetFixedCols(0);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->verticalHeader()->setDefaultSectionSize(RowHeight(*List));
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(Panel1Height);
    Edit->setObjectName(QStringLiteral("Edit"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    Panel2->setObjectName(QStringLiteral("Panel2"));
    MessageLabel->setAlignment(Qt::AlignCenter);
    MessageLabel->setWordWrap(true);
    Button1->setObjectName(QStringLiteral("Button1"));
    Panel2->hide();

    auto* editRow = new QHBoxLayout(Panel1);
    editRow->addWidget(Edit, 1);
    editRow->addWidget(BitBtn1);
    editRow->addWidget(BitBtn2);
    auto* messageLayout = new QVBoxLayout(Panel2);
    messageLayout->addWidget(MessageLabel, 1);
    messageLayout->addWidget(Button1, 0, Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The list with Panel1 and the message panel are not visible together, so whichever view is up
    // fills the dialog.
    layout->addWidget(List, 1);
    layout->addWidget(Panel1);
    layout->addWidget(Panel2, 1);

    using Platform::Guarded;
    // textChanged also comes from setText, so Init, Insert and a double click move the selection
    // through EditChange too.
    connect(Edit, &QLineEdit::textChanged, this, Guarded([this] { EditChange(); }));
    connect(List, &QTableWidget::cellDoubleClicked, this, Guarded([this] { ListDblClick(); }));
    connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    Edit->installEventFilter(this);
    // The viewport is watched, not the list itself, because a scroll bar that appears narrows the
    // viewport while the list keeps its size.
    List->viewport()->installEventFilter(this);

    resize(ClientWidth, ClientHeight);
}

TListInputForm::~TListInputForm() = default;

void TListInputForm::Init(std::vector<std::string>& names, const QString& caption,
                          const QString& text)
{
    setWindowTitle(caption);
    // In byte order a name stands before longer names that begin with it, so EditChange, taking
    // the first match, finds "ab" before "abc".
    if (Sort)
        std::sort(names.begin(), names.end());
    // An empty list still gets one row, left blank; Names and showEvent recognise it by its empty
    // cell.
    List->SetRowCount(std::max<int>(static_cast<int>(names.size()), 1));
    List->ClearCells();
    for (std::size_t i = 0; i < names.size(); ++i)
        List->SetCell(0, static_cast<int>(i), QString::fromStdString(names[i]));
    // Row 0 is the fallback. The rows must be in place before the text is set, since that change
    // looks for a match among them.
    List->SetRow(0);
    Edit->setText(text);
}

std::string TListInputForm::Text() const
{
    return Edit->text().toStdString();
}

std::string TListInputForm::NameAt(int row) const
{
    return List->Cell(0, row).toStdString();
}

std::vector<std::string> TListInputForm::Names() const
{
    std::vector<std::string> names;
    // The one empty row of an empty list is no name.
    if (List->RowCount() == 1 && List->Cell(0, 0).isEmpty())
        return names;
    for (int r = 0; r < List->RowCount(); ++r)
        names.push_back(NameAt(r));
    return names;
}

std::string TListInputForm::SelectedName() const
{
    return List->Row() >= 0 ? NameAt(List->Row()) : std::string();
}

bool TListInputForm::IsMessageShown() const
{
    return MessageShown;
}

QString TListInputForm::MessageText() const
{
    return MessageLabel->text();
}

void TListInputForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    List->setEnabled(!(List->RowCount() == 1 && List->Cell(0, 0).isEmpty()));
    Edit->setFocus();
}

void TListInputForm::FormResize()
{
    List->SetColWidth(0, List->viewport()->width());
}

// Selects the first row that begins with the typed text, comparing bytes, so case matters. With
// "alpha", "beta" and "bravo", "b" selects row 1 and "br" row 2; "brx" matches nothing and leaves
// row 2 selected. Empty text matches row 0.
void TListInputForm::EditChange()
{
    const std::string text = Text();
    for (int r = 0; r < List->RowCount(); ++r)
        if (NameAt(r).starts_with(text)) {
            List->SetRow(r);
            return;
        }
}

bool TListInputForm::EditKeyDown(int key)
{
    const int row = List->Row();
    switch (key) {
    case Qt::Key_Insert:
        if (row >= 0) {
            List->setFocus();
            Edit->setText(List->Cell(0, row));
            Edit->setFocus();
        }
        return true;
    case Qt::Key_Up:
        if (row > 0)
            List->SetRow(row - 1);
        // Taken at the first row as well, so the edit line does not see the key; Down does the
        // same at the last row.
        return true;
    case Qt::Key_Down:
        if (row < List->RowCount() - 1)
            List->SetRow(row + 1);
        return true;
    default: return false;
    }
}

// Returning true keeps a taken key from the edit line. The resize is only observed and goes on to
// the viewport.
bool TListInputForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == List->viewport() && event->type() == QEvent::Resize)
        FormResize();
    if (watched == Edit && event->type() == QEvent::KeyPress &&
        EditKeyDown(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TListInputForm::ListDblClick()
{
    if (List->Row() < 0)
        return;
    Edit->setText(List->Cell(0, List->Row()));
    // Only a listed name can be accepted at once; in the other modes the copied name stays in the
    // line for editing.
    if (Mode == ListedName)
        BitBtn1Click();
}

void TListInputForm::BitBtn1Click()
{
    const std::string text = Text();
    // Empty text and text of spaces alone are both refused. The text is not trimmed, so " a"
    // passes with its space.
    if (MustBeNonEmpty && text.find_first_not_of(' ') == std::string::npos) {
        ShowMessagePanel(QStringLiteral("Error"), QStringLiteral("Input string must be not empty."));
        return;
    }
    if (Mode == NewName) {
        const std::vector<std::string> names = Names();
        if (std::find(names.begin(), names.end(), text) != names.end()) {
            ShowMessagePanel(QStringLiteral("Error"),
                             QStringLiteral("Name alredy exist. Please input another."));
            return;
        }
    } else if (Mode == ListedName && text != SelectedName()) {
        // A prefix is not enough: "al" may have selected "alpha", but the line must hold the whole
        // name.
        ShowMessagePanel(QStringLiteral("Error"), QStringLiteral("Please select one item from list!"));
        return;
    }
    accept();
}

void TListInputForm::ShowMessagePanel(const QString& caption, const QString& message)
{
    // A second message while the panel is up must not save the panel's own size and caption as
    // those to restore.
    if (!MessageShown) {
        SavedGeometry = geometry();
        SavedCaption = windowTitle();
    }
    MessageShown = true;
    List->hide();
    Panel1->hide();
    MessageLabel->setText(message);
    Panel2->show();
    // The default button moves with the view, so that Enter presses a button the user can see.
    BitBtn1->setDefault(false);
    Button1->setDefault(true);
    Button1->setFocus();
    const QSize panel(Panel1->width(), Panel1->height());
    // The input view's minimum of 325 by 122 would keep the window from shrinking to the message.
    setMinimumSize(0, 0);
    // At least as large as Panel1: from a window 397 wide, a label hint of 200 and a panel hint of
    // 80 give 397 by 80.
    resize(std::max(panel.width(), MessageLabel->sizeHint().width()),
           std::max(panel.height(), Panel2->sizeHint().height()));
    setWindowTitle(caption);
}

void TListInputForm::Button1Click()
{
    // Without a message shown there may be no saved geometry to return to.
    if (!MessageShown)
        return;
    MessageShown = false;
    Panel2->hide();
    Panel1->show();
    List->show();
    Button1->setDefault(false);
    BitBtn1->setDefault(true);
    setMinimumSize(MinimumWidth, MinimumHeight);
    // Position as well as size: a window moved while the message was up goes back to where the
    // input was refused.
    setGeometry(SavedGeometry);
    setWindowTitle(SavedCaption);
    Edit->setFocus();
}
