/*
 * Lets the user choose which series a chart shows, how they are drawn and how the axes and legend
 * look, working on copies until the changes are confirmed. Opening on a frame copies its shown and
 * hidden records into two maps keyed by their index at that moment; the grids display those maps,
 * and the handlers edit the copies and raise one flag per kind of change. Applying first matches
 * the copies to the series the frame holds by then, then writes back the flagged kinds. Hiding the
 * window, by whichever button, ends the session and empties the maps. A separate filling flag
 * keeps programmatic updates from being taken for user input.
 */
#include "app/windows/TSeriesControlForm.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/windows/TListInputForm.h"
#include "app/platform/Application.h"
#include "app/platform/Chart.h"
#include "app/platform/ChartSeries.h"
#include "app/platform/ChartStyle.h"
#include "app/platform/NumberConversion.h"
#include "app/platform/StringGrid.h"

namespace {

constexpr int ClientWidth = 529;
constexpr int ClientHeight = 401;
constexpr int ComboBoxChars = 8;
// Zero-based position in ComboBox3's item list: 5 is the sixth and last entry, "Снизу".
constexpr int DefaultLegendPosition = 5;

// The manager installed for every chart; null when none is.
TSeriesControlForm* Installed = nullptr;

// fontInfo gives the size of the font really in use, in pixels, even when the font was set in
// points. A 13-pixel font gives rows of 18 pixels.
int RowHeight(const QWidget& widget)
{
    return widget.fontInfo().pixelSize() + 5;
}

}  // namespace

// The build steps come first because the layouts, the connections and the event filter all use the
// widget pointers they set. No frame is attached yet, so the window starts with both maps empty.
TSeriesControlForm::TSeriesControlForm(TListInputForm* listInput, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint),
      ListInput(listInput)
{
    setObjectName(QStringLiteral("SeriesControlForm"));
    setWindowTitle(QStringLiteral("Добавление/удаление/настройка наблюдений"));

    QBoxLayout* lists = BuildWatchLists();
    BuildChartSettings();
    BuildSeriesSettings();
    BitBtn1 = new QPushButton(QStringLiteral("Применить"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Отмена"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    ColorDialog1 = new QColorDialog(this);
    ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* settings = new QHBoxLayout;
    settings->addWidget(GroupBox2, 1);
    settings->addWidget(GroupBox1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(settings);
    layout->addLayout(buttons);

    ConnectHandlers();

    // The lists' long items show whole in their pop-ups: the boxes themselves stay narrow
    // enough for the window's width.
    for (QComboBox* box : {ComboBox1, ComboBox2, ComboBox3}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(ComboBoxChars);
    }

    resize(ClientWidth, ClientHeight);
    // With empty maps this leaves the four move buttons and the series settings disabled until
    // ShowFor supplies a frame.
    FillWatchLists();
}

// The two lists side by side with the buttons that move series between them.
QBoxLayout* TSeriesControlForm::BuildWatchLists()
{
    const auto makeGrid = [this](const char* name) {
        auto* grid = new Platform::StringGrid(this);
        grid->setObjectName(QString::fromLatin1(name));
        grid->SetColCount(2);
        // One fixed header row plus one body row, which stays blank while the list is empty;
        // FillGrid and RowHoldsEntry rely on this minimum.
        grid->SetRowCount(2);
        grid->SetFixedCols(0);
        grid->SetFixedRows(1);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->verticalHeader()->setDefaultSectionSize(RowHeight(*grid));
        return grid;
    };
    StringGrid1 = makeGrid("StringGrid1");
    StringGrid2 = makeGrid("StringGrid2");
    auto* availableGroup = new QGroupBox(QStringLiteral(" Доступные точки "), this);
    (new QVBoxLayout(availableGroup))->addWidget(StringGrid1);
    auto* watchedGroup = new QGroupBox(QStringLiteral(" Наблюдаемые точки "), this);
    (new QVBoxLayout(watchedGroup))->addWidget(StringGrid2);

    const auto makeButton = [this](const char* name, const QString& caption, const QString& hint) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(hint);
        return button;
    };
    Button1 = makeButton("Button1", QStringLiteral(">>>"),
                         QStringLiteral("Начать наблюдение за всем точками"));
    Button2 = makeButton("Button2", QStringLiteral(">"), QStringLiteral("Начать наблюдение"));
    Button3 = makeButton("Button3", QStringLiteral("<"), QStringLiteral("Прервать наблюдение"));
    Button4 = makeButton("Button4", QStringLiteral("<<<"),
                         QStringLiteral("Прервать наблюдение за всеми точками"));

    // The stretches above and below keep the four buttons together at mid-height between the
    // lists.
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    for (QPushButton* button : {Button1, Button2, Button3, Button4})
        moves->addWidget(button);
    moves->addStretch(1);
    auto* lists = new QHBoxLayout;
    lists->addWidget(availableGroup, 1);
    lists->addLayout(moves);
    lists->addWidget(watchedGroup, 1);
    return lists;
}

// The chart's axes and legend.
void TSeriesControlForm::BuildChartSettings()
{
    GroupBox2 = new QGroupBox(QStringLiteral(" Параметры окна "), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    CheckBox3 = new QCheckBox(QStringLiteral("Шкала по оси X"), GroupBox2);
    CheckBox3->setChecked(true);
    CheckBox1 = new QCheckBox(QStringLiteral("Подпись оси X:"), GroupBox2);
    Edit1 = new QLineEdit(GroupBox2);
    // Matches CheckBox1, which starts unticked: a title can be typed only while its box is ticked.
    Edit1->setEnabled(false);
    CheckBox4 = new QCheckBox(QStringLiteral("Шкала по оси Y"), GroupBox2);
    CheckBox4->setChecked(true);
    CheckBox2 = new QCheckBox(QStringLiteral("Подпись оси Y:"), GroupBox2);
    Edit2 = new QLineEdit(GroupBox2);
    Edit2->setEnabled(false);
    Label7 = new QLabel(QStringLiteral("Легенда:"), GroupBox2);
    ComboBox3 = new QComboBox(GroupBox2);
    // The order matters: the item's index is itself the legend position exchanged with the frame,
    // so inserting or reordering items would change what is stored.
    ComboBox3->addItems({QStringLiteral("Слева"), QStringLiteral("Слева (на графике)"),
                         QStringLiteral("Справа"), QStringLiteral("Справа (на графике)"),
                         QStringLiteral("Сверху"), QStringLiteral("Снизу")});
    ComboBox3->setCurrentIndex(DefaultLegendPosition);
    CheckBox5 = new QCheckBox(QStringLiteral("Отключить все подписи"), GroupBox2);
    CheckBox5->setChecked(true);
    auto* windowLayout = new QGridLayout(GroupBox2);
    windowLayout->addWidget(CheckBox3, 0, 0);
    windowLayout->addWidget(CheckBox4, 0, 1);
    windowLayout->addWidget(CheckBox1, 1, 0);
    windowLayout->addWidget(Edit1, 1, 1);
    windowLayout->addWidget(CheckBox2, 2, 0);
    windowLayout->addWidget(Edit2, 2, 1);
    windowLayout->addWidget(Label7, 3, 0);
    windowLayout->addWidget(ComboBox3, 3, 1);
    windowLayout->addWidget(CheckBox5, 4, 0, 1, 2);
}

// The selected series' legend, shift, colour, pen style and width.
void TSeriesControlForm::BuildSeriesSettings()
{
    GroupBox1 = new QGroupBox(QStringLiteral(" Параметры наблюдения "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label2 = new QLabel(QStringLiteral("Подпись: "), GroupBox1);
    Edit3 = new QLineEdit(GroupBox1);
    // The field only displays the legend. A double click, caught in eventFilter, opens the rename
    // dialog instead of in-place editing.
    Edit3->setReadOnly(true);
    Edit3->setToolTip(QStringLiteral("Двойной щелчок, чтобы изменить подпись"));
    Label4 = new QLabel(QStringLiteral("Смещение:"), GroupBox1);
    Edit4 = new QLineEdit(QStringLiteral("0"), GroupBox1);
    Label3 = new QLabel(QStringLiteral("Цвет:"), GroupBox1);
    OutterCPanel = new QFrame(GroupBox1);
    OutterCPanel->setFrameShape(QFrame::Panel);
    OutterCPanel->setFrameShadow(QFrame::Sunken);
    OutterCPanel->setMinimumHeight(22);
    OutterCPanel->setToolTip(QStringLiteral("Двойной щелчок, чтобы изменить цвет"));
    InnerCPanel = new QFrame(OutterCPanel);
    // Without this the panel would not paint its own palette's Window colour, which is how
    // ShowSwatch displays the series colour.
    InnerCPanel->setAutoFillBackground(true);
    InnerCPanel->setToolTip(OutterCPanel->toolTip());
    auto* swatchLayout = new QVBoxLayout(OutterCPanel);
    swatchLayout->setContentsMargins(3, 3, 3, 3);
    swatchLayout->addWidget(InnerCPanel);
    Label5 = new QLabel(QStringLiteral("Тип линии:"), GroupBox1);
    ComboBox1 = new QComboBox(GroupBox1);
    // The item's index is stored directly as the record's Style, so the order must not change.
    ComboBox1->addItems({QStringLiteral("Сплошная"), QStringLiteral("Штрихи"),
                         QStringLiteral("Пунктир"), QStringLiteral("Штрих-пунктир"),
                         QStringLiteral("2 Штрих-пунктир")});
    Label6 = new QLabel(QStringLiteral("Толщина:"), GroupBox1);
    ComboBox2 = new QComboBox(GroupBox1);
    // The item at index i means a width of i + 1; ShowSelectedWatch and ComboBox2Select convert in
    // opposite directions.
    ComboBox2->addItems({QStringLiteral("1 пиксел"), QStringLiteral("2 пикселя"),
                         QStringLiteral("3 пикселя"), QStringLiteral("4 пикселя"),
                         QStringLiteral("5 пикселей"), QStringLiteral("6 пикселей"),
                         QStringLiteral("7 пикселей"), QStringLiteral("8 пикселей"),
                         QStringLiteral("9 пикселей"), QStringLiteral("10 пикселей")});
    ComboBox2->setCurrentIndex(0);
    auto* seriesLayout = new QGridLayout(GroupBox1);
    seriesLayout->addWidget(Label2, 0, 0);
    seriesLayout->addWidget(Edit3, 0, 1);
    seriesLayout->addWidget(Label4, 1, 0);
    seriesLayout->addWidget(Edit4, 1, 1);
    seriesLayout->addWidget(Label3, 2, 0);
    seriesLayout->addWidget(OutterCPanel, 2, 1);
    seriesLayout->addWidget(Label5, 3, 0);
    seriesLayout->addWidget(ComboBox1, 3, 1);
    seriesLayout->addWidget(Label6, 4, 0);
    seriesLayout->addWidget(ComboBox2, 4, 1);
}

// The check boxes and combo boxes are connected through clicked and activated, which Qt emits for
// user actions and not for setChecked or setCurrentIndex, so filling the form raises no change
// flag through them. textChanged and currentCellChanged do fire on programmatic changes, so their
// handlers test Filling.
void TSeriesControlForm::ConnectHandlers()
{
    using Platform::Guarded;
    // Both signals are needed: currentCellChanged covers moving through the rows with the
    // keyboard, while cellClicked covers a click on the row that is already current.
    connect(StringGrid2, &QTableWidget::cellClicked, this, Guarded([this] { StringGrid2Click(); }));
    connect(StringGrid2, &QTableWidget::currentCellChanged, this,
            Guarded([this] { StringGrid2Click(); }));
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this,
            Guarded([this] { StringGrid1DblClick(); }));
    connect(StringGrid2, &QTableWidget::cellDoubleClicked, this,
            Guarded([this] { StringGrid2DblClick(); }));
    connect(Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, Guarded([this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, Guarded([this] { Button3Click(); }));
    connect(Button4, &QPushButton::clicked, this, Guarded([this] { Button4Click(); }));
    connect(ComboBox1, &QComboBox::activated, this, Guarded([this] { ComboBox1Select(); }));
    connect(ComboBox2, &QComboBox::activated, this, Guarded([this] { ComboBox2Select(); }));
    connect(CheckBox1, &QCheckBox::clicked, this, Guarded([this] { CheckBox1Click(); }));
    connect(CheckBox2, &QCheckBox::clicked, this, Guarded([this] { CheckBox2Click(); }));
    for (QCheckBox* box : {CheckBox3, CheckBox4, CheckBox5})
        connect(box, &QCheckBox::clicked, this, [this] { ChartSettingClick(); });
    for (QLineEdit* edit : {Edit1, Edit2})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!Filling)
                ChartSettingClick();
        });
    connect(ComboBox3, &QComboBox::activated, this, [this] { ChartSettingClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { BitBtn2Click(); }));
    // These widgets have no signal for the events wanted here, such as a double click on a frame
    // or a line edit. For the grids the viewport is watched, since its width is what the columns
    // have to fill. The casts give the braced list a single element type.
    for (QObject* watched : {static_cast<QObject*>(Edit3), static_cast<QObject*>(Edit4),
                             static_cast<QObject*>(OutterCPanel), static_cast<QObject*>(InnerCPanel),
                             static_cast<QObject*>(StringGrid1->viewport()),
                             static_cast<QObject*>(StringGrid2->viewport())})
        watched->installEventFilter(this);
}

// The installed handler captures this, so it must be removed before the object goes. If another
// manager has been installed since, Installed points to that one and its handler is left alone.
TSeriesControlForm::~TSeriesControlForm()
{
    if (Installed == this) {
        TWatchFrame::SetSeriesControlHandler(nullptr);
        Installed = nullptr;
    }
}

// A later call on another manager replaces this one, as there is one handler and one Installed
// pointer for the whole program.
void TSeriesControlForm::InstallForAllCharts()
{
    Installed = this;
    TWatchFrame::SetSeriesControlHandler([this](TWatchFrame& frame) { ShowFor(&frame); });
}

// ---- Opening and filling

void TSeriesControlForm::ShowFor(TWatchFrame* frame)
{
    // Qt counts a minimised window as visible too, so a second request cannot overwrite the edits
    // of a session that is merely minimised.
    if (isVisible() || frame == nullptr)
        return;
    // Must be set before ReadChartSettings, which does nothing without a frame.
    Frame = frame;
    ReadChartSettings();
    // The names are recorded before any edit, because renaming a series that has no SourceLegend
    // would change what NameOf returns, and TargetSeries could no longer find its successor by
    // name.
    OpenedNames.clear();
    for (const auto* list : {&Watched, &Available})
        for (const auto& [index, watch] : *list)
            OpenedNames[index] = NameOf(watch);
    FillWatchLists();
    // Hiding the window does not reset these flags, so clearing them here keeps a cancelled
    // session's edits from counting in the next one. Each flag stands for one property across all
    // the series, not for a single series.
    ChartChanged = ColorChanged = LegendChanged = MembershipChanged = StyleChanged =
        WidthChanged = YShiftChanged = false;
    // Centred at the size it opens with, which the layout settles first.
    if (layout() != nullptr)
        layout()->activate();
    // Grows the window where the layout needs more and does not shrink it: at 529 by 401 with a
    // minimum hint of 560 by 380, it becomes 560 by 401.
    resize(size().expandedTo(minimumSizeHint()));
    if (const QScreen* screen = this->screen()) {
        QRect place = frameGeometry();
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
    show();
    raise();
    activateWindow();
}

void TSeriesControlForm::SetTitleEdit(QLineEdit& edit, bool enabled)
{
    edit.setEnabled(enabled);
}

// Replaces both maps with fresh copies from the frame, so edits not yet applied are lost if this
// is called during a session. The grids still show the old contents until FillWatchLists runs.
void TSeriesControlForm::ReadChartSettings()
{
    if (!Frame)
        return;
    Watched = Frame->GetVisibleWatches();
    Available = Frame->GetHiddenWatches();
    // setText emits textChanged, which would set ChartChanged although the user typed nothing.
    Filling = true;
    Edit1->setText(QString::fromStdString(Frame->GetXAxisTitle()));
    // The frame's title has no separate on/off state here: an empty title is what an unticked box
    // stands for, in both directions.
    CheckBox1->setChecked(!Edit1->text().isEmpty());
    SetTitleEdit(*Edit1, CheckBox1->isChecked());
    Edit2->setText(QString::fromStdString(Frame->GetYAxisTitle()));
    CheckBox2->setChecked(!Edit2->text().isEmpty());
    SetTitleEdit(*Edit2, CheckBox2->isChecked());
    Filling = false;
    CheckBox3->setChecked(Frame->GetXAxisLabels());
    CheckBox4->setChecked(Frame->GetYAxisLabels());
    ComboBox3->setCurrentIndex(Frame->GetLegendPosition());
}

// Rebuilds the grid from the map, one row per entry in ascending index order, and keeps the
// current row number where possible. Column 0 holds the map key, which RowIndex later reads back
// to find the record.
void TSeriesControlForm::FillGrid(Platform::StringGrid& grid,
                                  const std::map<std::int32_t, OutGateWatchData>& list)
{
    // Read before the row count changes, since shrinking the grid can move the current row.
    const int row = grid.Row();
    // Shrinking to the minimum and clearing removes the old entries, so an empty list ends with
    // the header and one blank row.
    grid.SetRowCount(2);
    grid.ClearCells();
    grid.SetCell(0, 0, QStringLiteral("#"));
    grid.SetCell(1, 0, QStringLiteral("Легенда"));
    if (!list.empty())
        grid.SetRowCount(static_cast<int>(list.size()) + 1);
    int r = 1;
    for (const auto& [index, watch] : list) {
        grid.SetCell(0, r, QString::number(index));
        grid.SetCell(1, r, QString::fromStdString(watch.Legend));
        ++r;
    }
    // The empty row of an empty list is not offered as a selection.
    if (list.empty())
        grid.clearSelection();
    else
        grid.SetRow(std::min(std::max(row, 1), grid.RowCount() - 1));
}

// Call this after every change of Watched or Available: it refreshes the grids, the move buttons
// and the series settings together. While Filling is set, row changes in the half-built grids do
// not reach ShowSelectedWatch, which then runs once at the end.
void TSeriesControlForm::FillWatchLists()
{
    Filling = true;
    FillGrid(*StringGrid1, Available);
    FillGrid(*StringGrid2, Watched);
    Filling = false;
    Button1->setEnabled(!Available.empty());
    Button2->setEnabled(!Available.empty());
    Button3->setEnabled(!Watched.empty());
    Button4->setEnabled(!Watched.empty());
    if (Frame)
        CheckBox5->setChecked(!Frame->GetLegendVisible());
    ShowSelectedWatch();
}

// False for no current row (-1), for the header (0) and for the blank row 1 of an empty list,
// which is recognised by its empty index cell.
bool TSeriesControlForm::RowHoldsEntry(const Platform::StringGrid& grid)
{
    const int row = grid.Row();
    return row >= 1 && !(row == 1 && grid.Cell(0, 1).isEmpty());
}

// Gives the map key, not the row number. toInt returns 0 for an empty cell, which could pass for a
// key, so callers check RowHoldsEntry first.
std::int32_t TSeriesControlForm::RowIndex(const Platform::StringGrid& grid)
{
    return grid.Cell(0, grid.Row()).toInt();
}

// The pointer leads into the map itself, so writing through it edits the session's copy. It dies
// when the maps are cleared, so handlers fetch it anew rather than keep it.
OutGateWatchData* TSeriesControlForm::SelectedWatch()
{
    if (!RowHoldsEntry(*StringGrid2))
        return nullptr;
    const auto it = Watched.find(RowIndex(*StringGrid2));
    return it != Watched.end() ? &it->second : nullptr;
}

void TSeriesControlForm::ShowSwatch(std::int32_t color)
{
    QPalette palette = InnerCPanel->palette();
    palette.setColor(QPalette::Window, Platform::ToQColor(color));
    InnerCPanel->setPalette(palette);
    // Presets the dialog, so that it opens on the colour now displayed.
    ColorDialog1->setCurrentColor(Platform::ToQColor(color));
}

void TSeriesControlForm::ShowSelectedWatch()
{
    const OutGateWatchData* watch = SelectedWatch();
    if (watch == nullptr) {
        Edit3->clear();
        Edit4->clear();
        GroupBox1->setEnabled(false);
        // -1 leaves the box without a choice; ComboBox1Select ignores that index.
        ComboBox1->setCurrentIndex(-1);
        ComboBox2->setCurrentIndex(0);
        return;
    }
    GroupBox1->setEnabled(true);
    Edit3->setText(QString::fromStdString(watch->Legend));
    Edit4->setText(QString::fromStdString(
        Platform::FloatToStr(watch->YShift, Platform::UserDecimalSeparator())));
    // A record without a plain colour of its own shows the colour its series is drawn in.
    std::int32_t color = watch->Color;
    // Changes only the local value used for the swatch. The record keeps its own Color until the
    // user picks one.
    if (!Platform::IsPlainColor(color) && Frame) {
        const std::int32_t index = Frame->FindWatch(*watch);
        if (const Platform::ChartSeries* series = Frame->Chart1->Series(index))
            color = Platform::FromQColor(series->DrawColor());
    }
    ShowSwatch(color);
    ComboBox1->setCurrentIndex(watch->Style);
    // A width of 1 selects index 0 and a width of 3 index 2. A width of 0 gives -1, an empty box.
    ComboBox2->setCurrentIndex(watch->LineWidth - 1);
}

// ---- Handlers

void TSeriesControlForm::StringGrid2Click()
{
    if (!Filling)
        ShowSelectedWatch();
}

// Moves whole records, including edits made so far, under their old keys. merge leaves behind an
// entry whose key the target already has, and the clear would then drop it, so an index must be in
// only one of the two maps.
void TSeriesControlForm::Button1Click()
{
    Watched.merge(Available);
    Available.clear();
    FillWatchLists();
    MembershipChanged = true;
}

void TSeriesControlForm::Button4Click()
{
    Available.merge(Watched);
    Watched.clear();
    FillWatchLists();
    MembershipChanged = true;
}

// Without an entry on the current row nothing happens and no flag is set. As FillGrid keeps the
// row number, the next series moves up into the selection and repeated presses move one after
// another: with row 2 of 4 moved, row 2 holds the former third entry.
void TSeriesControlForm::Button2Click()
{
    if (!RowHoldsEntry(*StringGrid1))
        return;
    const auto it = Available.find(RowIndex(*StringGrid1));
    if (it == Available.end())
        return;
    // extract hands over the map node itself, so the record keeps its key and edits and is in one
    // map at a time.
    Watched.insert(Available.extract(it));
    FillWatchLists();
    MembershipChanged = true;
}

void TSeriesControlForm::Button3Click()
{
    if (!RowHoldsEntry(*StringGrid2))
        return;
    const auto it = Watched.find(RowIndex(*StringGrid2));
    if (it == Watched.end())
        return;
    Available.insert(Watched.extract(it));
    FillWatchLists();
    MembershipChanged = true;
}

void TSeriesControlForm::OutterCPanelDblClick()
{
    if (SelectedWatch() == nullptr)
        return;
    if (ColorDialog1->exec() == QDialog::Accepted)
        ChooseColor(Platform::FromQColor(ColorDialog1->selectedColor()));
}

// Updates the swatch and the copy; the chart keeps its old colour until BitBtn1Click writes it.
void TSeriesControlForm::ChooseColor(std::int32_t color)
{
    OutGateWatchData* watch = SelectedWatch();
    if (watch == nullptr)
        return;
    ShowSwatch(color);
    watch->Color = color;
    ColorChanged = true;
}

void TSeriesControlForm::Edit3DblClick()
{
    OutGateWatchData* watch = SelectedWatch();
    if (watch == nullptr || ListInput == nullptr)
        return;
    // The dialog belongs to someone else and may hold settings from another use, so its options
    // are set on each call before Init.
    ListInput->Mode = TListInputForm::NewName;
    ListInput->MustBeNonEmpty = true;
    ListInput->Sort = false;
    // Legends of both lists are passed, hidden series included.
    std::vector<std::string> legends;
    for (const auto& [index, w] : Watched)
        legends.push_back(w.Legend);
    for (const auto& [index, w] : Available)
        legends.push_back(w.Legend);
    ListInput->Init(legends, QStringLiteral("Подпись для ") + StringGrid2->Cell(1, StringGrid2->Row()),
                    QString());
    if (ListInput->exec() != QDialog::Accepted)
        return;
    // The dialog ran modally: the selection is the same, but look the entry up again.
    watch = SelectedWatch();
    if (watch == nullptr)
        return;
    Edit3->setText(QString::fromStdString(ListInput->Text()));
    // Only the copy is renamed. Matching in TargetSeries still goes by the name recorded at
    // opening.
    watch->Legend = ListInput->Text();
    LegendChanged = true;
}

void TSeriesControlForm::Edit4Exit()
{
    OutGateWatchData* watch = SelectedWatch();
    if (watch == nullptr)
        return;
    // Raises the conversion error for text that is no number; the entry keeps its value.
    const std::string text = Edit4->text().toStdString();
    // The user's decimal separator is tried first; only if that fails does StrToFloat read the
    // text by its default rules. If it raises, the assignment and the flag below are skipped.
    std::optional<double> value = Platform::TryStrToFloat(text, Platform::UserDecimalSeparator());
    if (!value)
        value = Platform::StrToFloat(text);
    watch->YShift = static_cast<float>(*value);
    YShiftChanged = true;
}

void TSeriesControlForm::ComboBox1Select()
{
    OutGateWatchData* watch = SelectedWatch();
    if (watch == nullptr || ComboBox1->currentIndex() < 0)
        return;
    watch->Style = ComboBox1->currentIndex();
    StyleChanged = true;
}

void TSeriesControlForm::ComboBox2Select()
{
    OutGateWatchData* watch = SelectedWatch();
    if (watch == nullptr || ComboBox2->currentIndex() < 0)
        return;
    // Index 2, the third item, is stored as width 3.
    watch->LineWidth = ComboBox2->currentIndex() + 1;
    WidthChanged = true;
}

// Unticking disables the field but keeps its text, so ticking again brings the title back. What
// reaches the frame is decided on applying, where an unticked box yields an empty title.
void TSeriesControlForm::CheckBox1Click()
{
    SetTitleEdit(*Edit1, CheckBox1->isChecked());
    ChartChanged = true;
}

void TSeriesControlForm::CheckBox2Click()
{
    SetTitleEdit(*Edit2, CheckBox2->isChecked());
    ChartChanged = true;
}

std::string TSeriesControlForm::NameOf(const OutGateWatchData& watch)
{
    return watch.SourceLegend.empty() ? watch.Legend : watch.SourceLegend;
}

// Works in two passes. The first gives every copy that FindWatch still locates its own series; the
// second looks for a series of the same name for the rest. Finishing the first pass over both maps
// before starting the second keeps a name match from taking a series that belongs to a later copy.
// An index absent from the result has no target.
std::map<std::int32_t, std::int32_t> TSeriesControlForm::TargetSeries(const TWatchFrame& frame,
                                                                      QStringList& lost) const
{
    std::map<std::int32_t, std::int32_t> targets;
    std::set<std::uint64_t> ownKeys;
    std::set<std::int32_t> taken;
    for (const auto* list : {&Watched, &Available})
        for (const auto& [index, watch] : *list) {
            // Collected even for copies the frame no longer finds, so that a series carrying a
            // copy's key is not offered to a different copy by name.
            ownKeys.insert(watch.SeriesKey);
            const std::int32_t at = frame.FindWatch(watch);
            if (at >= 0) {
                targets[index] = at;
                taken.insert(at);
            }
        }
    // The frame's series were replaced while the manager was open (a new network): a copy
    // goes to the new series of its name that no copy of its own claims.
    for (const auto* list : {&Watched, &Available})
        for (const auto& [index, watch] : *list) {
            if (targets.count(index) != 0)
                continue;
            const auto opened = OpenedNames.find(index);
            const std::string name = opened != OpenedNames.end() ? opened->second : NameOf(watch);
            std::int32_t found = -1;
            // Takes the first free match in frame order. If two copies are both named "A" and the
            // new series 4 and 6 are too, the first copy gets 4 and the second gets 6, as 4 is
            // then in taken; a third copy would be reported as lost.
            for (std::int32_t i = 0; i < frame.GetWatchCount() && found < 0; ++i) {
                const OutGateWatchData* other = frame.GetWatch(i);
                if (taken.count(i) == 0 && ownKeys.count(other->SeriesKey) == 0 &&
                    NameOf(*other) == name)
                    found = i;
            }
            if (found < 0) {
                lost << QString::fromStdString(name);
                continue;
            }
            targets[index] = found;
            taken.insert(found);
        }
    return targets;
}

void TSeriesControlForm::BitBtn1Click()
{
    // Frame becomes null if the chart is destroyed while the manager is open; then nothing is
    // written and the window just closes.
    TWatchFrame* frame = Frame;
    QStringList lost;
    if (frame != nullptr) {
        // Each copy goes to its own series wherever it stands now, or to the series that took
        // its place; the user learns of those that have none. Moves and the edits of each
        // series are both the user's work: both are applied.
        const std::map<std::int32_t, std::int32_t> targets = TargetSeries(*frame, lost);
        // Writes the flagged properties of one map's copies. After a single colour choice, every
        // matched series is given its copy's Color, which for those not edited is the value read
        // at opening.
        const auto apply = [&](const std::map<std::int32_t, OutGateWatchData>& list, bool visible) {
            for (const auto& [index, watch] : list) {
                const auto target = targets.find(index);
                if (target == targets.end())
                    continue;
                const std::int32_t at = target->second;
                // Without a move in this session, the visibility in the frame is left as it
                // stands.
                if (MembershipChanged)
                    frame->SetWatchVisible(at, visible);
                if (ColorChanged)
                    frame->SetWatchColor(at, watch.Color);
                if (LegendChanged)
                    frame->SetWatchLegend(at, watch.Legend);
                if (StyleChanged)
                    frame->SetWatchStyle(at, watch.Style);
                if (WidthChanged)
                    frame->SetWatchLineWidth(at, watch.LineWidth);
                if (YShiftChanged)
                    frame->SetWatchYShift(at, static_cast<float>(watch.YShift));
            }
        };
        apply(Watched, true);
        apply(Available, false);
        if (ChartChanged) {
            frame->SetYAxisTitle(CheckBox2->isChecked() ? Edit2->text().toStdString() : std::string());
            frame->SetXAxisTitle(CheckBox1->isChecked() ? Edit1->text().toStdString() : std::string());
            frame->SetXAxisLabels(CheckBox3->isChecked());
            frame->SetYAxisLabels(CheckBox4->isChecked());
            frame->SetLegendVisible(!CheckBox5->isChecked());
            frame->SetLegendPosition(ComboBox3->currentIndex());
        }
        frame->Chart1->Invalidate();
    }
    // Hiding runs FormHide, which empties the maps, so all writing must be done by now. The lost
    // names are in a local list and the change flags survive hiding, so both can still be read
    // below.
    hide();
    // ChartChanged is left out because axis and legend settings belong to the chart, not to a lost
    // series. With no series edits, missing series pass without a message.
    const bool edited = MembershipChanged || ColorChanged || LegendChanged || StyleChanged ||
                        WidthChanged || YShiftChanged;
    if (edited && !lost.isEmpty())
        Platform::ShowError(QStringLiteral("Изменения рядов, которых больше нет на графике, не "
                                           "применены:\n") +
                            lost.join(QLatin1Char('\n')));
}

void TSeriesControlForm::BitBtn2Click()
{
    // hideEvent does the rest: the copies are dropped and the frame has not been touched.
    hide();
}

void TSeriesControlForm::FormHide()
{
    Frame = nullptr;
    Watched.clear();
    Available.clear();
    OpenedNames.clear();
}

// ---- Events

void TSeriesControlForm::hideEvent(QHideEvent* event)
{
    // Qt marks a hide that comes from the window system, such as minimising, as spontaneous. One
    // caused by hide() or by closing the window is not, and that one ends the session.
    QWidget::hideEvent(event);
    // A minimised manager keeps its edits.
    if (!event->spontaneous())
        FormHide();
}

// The index column gets a seventh and the legend column the remainder, so integer rounding leaves
// no gap: 200 pixels split into 28 and 172.
void TSeriesControlForm::SizeColumns(Platform::StringGrid& grid)
{
    const int width = grid.viewport()->width();
    grid.SetColWidth(0, width / 7);
    grid.SetColWidth(1, width - width / 7);
}

// Double clicks handled here are consumed by returning true, which also stops Edit3's own word
// selection. Resize, focus and key events are acted on and then passed on, so the widgets still
// process them.
bool TSeriesControlForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        for (Platform::StringGrid* grid : {StringGrid1, StringGrid2})
            if (watched == grid->viewport())
                SizeColumns(*grid);
    }
    // Guarded returns a callable; this helper wraps the handler and calls it at once, giving it
    // the same treatment as the connected slots.
    const auto guarded = [](auto function) { Platform::Guarded(function)(); };
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Edit3) {
            guarded([this] { Edit3DblClick(); });
            return true;
        }
        // The inner panel covers the outer one except for its margin, so a double click can arrive
        // at either.
        if (watched == OutterCPanel || watched == InnerCPanel) {
            guarded([this] { OutterCPanelDblClick(); });
            return true;
        }
    }
    // The shift is taken over both on leaving the field and on Enter, so it can be committed
    // without moving the focus.
    if (watched == Edit4) {
        if (event->type() == QEvent::FocusOut)
            guarded([this] { Edit4Exit(); });
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                guarded([this] { Edit4Exit(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}
