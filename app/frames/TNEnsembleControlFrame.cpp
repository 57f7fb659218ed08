/*
 * Carries data between a life network and its controls in two directions. UpdateView pulls lists,
 * threshold and mode out of the network into the grids and controls. In the other direction a
 * moved track bar only writes text into the edit, and the edit's change handler is the one place
 * that stores the threshold. Two flags keep this from looping: Updating silences the handlers
 * while code sets the controls, FromTrackBar keeps the bar from being moved by its own change.
 * Unusable input is ignored while it is typed and put back when editing ends.
 */
#include "app/frames/TNEnsembleControlFrame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "app/frames/TFloatEdit.h"
#include "app/platform/Application.h"
#include "app/platform/StringGrid.h"
#include "models/pulse/life/NLifeNet.h"
#include "models/pulse/life/NPulseLifeNeuron.h"

namespace {

// Widths in pixels. The first is the default of a whole grid; the others are minimums that
// ColumnWidthFor may widen.
constexpr int GridColWidth = 40;
constexpr int NumberColWidth = 60;
constexpr int LinkNumberColWidth = 30;
constexpr int LinkNameColWidth = 120;

QString Number(float value, int precision, int digits)
{
    return TFloatEdit::FormatFixed(static_cast<double>(value), precision, digits);
}

// Also formats the threshold for the edit, so a change here changes the text the user edits.
QString Power(float value)
{
    return Number(value, 5, 5);
}

QString Activity(float value)
{
    return Number(value, 3, 3);
}

// Room for the cell's margins on either side of its text.
constexpr int CellPadding = 12;

// At least the given width, and wide enough for the heading.
int ColumnWidthFor(const QWidget& grid, const QString& heading, int minimum)
{
    // With the minimum at 60, a heading 70 pixels wide gives 82, while one of 40 gives 52 and so
    // stays at 60.
    return std::max(minimum, grid.fontMetrics().horizontalAdvance(heading) + CellPadding);
}

// Members count from 0 in the code and from 1 on the screen: member 0 is headed "#1".
QString MemberHeader(std::size_t member)
{
    return QStringLiteral("#") + QString::number(member + 1);
}

// A null member leaves an empty cell, so the members after it keep their columns.
QString NameOf(const GLIMO::NPulseLifeNeuron* member)
{
    return member != nullptr ? QString::fromStdString(member->GetName()) : QString();
}

Platform::StringGrid* MakeGrid(QWidget* parent, const char* name)
{
    auto* grid = new Platform::StringGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->SetDefaultColWidth(GridColWidth);
    grid->SetRangeSelect(true);
    return grid;
}

// The content was created as a child of the frame; adding it to the group's layout makes the group
// box its parent and owner.
QGroupBox* Group(QWidget* parent, const QString& caption, QWidget* content)
{
    auto* group = new QGroupBox(caption, parent);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(content);
    return group;
}

// Rows of a grid whose first row is its header: that row is fixed once there is a row below.
void SizeGrid(Platform::StringGrid& grid, std::int32_t rows, int columns)
{
    // The callers write only the cells they have values for, so an ensemble shorter than the one
    // shown before would keep old names without this.
    grid.ClearCells();
    // Three rows of data give four grid rows with the first one fixed; zero or a negative count
    // gives the header alone, not fixed.
    grid.SetRowCount(static_cast<int>(std::max<std::int32_t>(rows, 0)) + 1);
    grid.SetColCount(columns);
    grid.SetFixedRows(grid.RowCount() > 1 ? 1 : 0);
}

// Never shrinks, so the grid ends as wide as its longest ensemble. From 3 columns, needs of 3, 6
// and 4 leave 3, then 6, then 6. SizeGrid sets the width back at the next refill.
void GrowColumns(Platform::StringGrid& grid, std::size_t needed)
{
    if (needed > static_cast<std::size_t>(grid.ColCount()))
        grid.SetColCount(static_cast<int>(needed));
}

// The track bar's position for a threshold: scaled and truncated toward zero, kept within the
// integers so that a huge or undefined value cannot overflow.
int Position(float threshold)
{
    // One step of the bar is 0.0001 of threshold, so 0.25 gives 2500. The float nearest 0.0001
    // lies just below it and gives 0, not 1.
    const double scaled = static_cast<double>(threshold) * TNEnsembleControlFrame::ThresholdScale;
    // Tested before the clamp, whose comparisons are false for NaN and would let it through to the
    // cast.
    if (std::isnan(scaled))
        return 0;
    // Clamped while still a double, which holds both limits exactly; casting a value outside them
    // would be undefined.
    return static_cast<int>(std::clamp(std::trunc(scaled),
                                       static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

}  // namespace

// Creates the controls, gives them their first state and connects the handlers last, so that
// nothing set here reaches a handler.
TNEnsembleControlFrame::TNEnsembleControlFrame(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NEnsembleControlFrame"));
    BetaEnsembleStringGrid = MakeGrid(this, "BetaEnsembleStringGrid");
    EnsembleStringGrid = MakeGrid(this, "EnsembleStringGrid");
    EnsembleLinksStringGrid = MakeGrid(this, "EnsembleLinksStringGrid");

    // The bar and the edit are made without a parent; the group box becomes it when its layout
    // takes them in below.
    EnsembleThresholdTrackBar = new QSlider(Qt::Horizontal);
    EnsembleThresholdTrackBar->setObjectName(QStringLiteral("EnsembleThresholdTrackBar"));
    // Covers thresholds from 0 to 1. Values outside, negative ones included, can be entered only
    // in the edit, and the bar then rests at its nearer end.
    EnsembleThresholdTrackBar->setRange(0, ThresholdScale);
    EnsembleThresholdEdit = new TFloatEdit(QStringLiteral("0"));
    EnsembleThresholdEdit->setObjectName(QStringLiteral("EnsembleThresholdEdit"));
    EnsembleThresholdEdit->setMaximumWidth(120);
    EnsembleThresholdGroupBox = new QGroupBox(
        QStringLiteral(" Порог превышения статической компонентой связи начала отсчета "
                       "(см ниже) "),
        this);
    auto* thresholdLayout = new QHBoxLayout(EnsembleThresholdGroupBox);
    thresholdLayout->addWidget(EnsembleThresholdTrackBar, 1);
    thresholdLayout->addWidget(EnsembleThresholdEdit);

    EnsembleThresholdModeRadioGroup = new QGroupBox(
        QStringLiteral(" Начало отсчета для добавления нейрона в ансамбль по превышению порога "),
        this);
    EnsembleThresholdModeRadioGroup->setObjectName(
        QStringLiteral("EnsembleThresholdModeRadioGroup"));
    EnsembleThresholdModeButtons = new QButtonGroup(EnsembleThresholdModeRadioGroup);
    auto* modeLayout = new QHBoxLayout(EnsembleThresholdModeRadioGroup);
    // Each item's id is the mode it names.
    using GLIMO::NLifeNet;
    // The size comes from the network, so a mode added there needs its row here: a missing row
    // becomes an empty caption with id 0, the id of the first mode.
    const std::array<std::pair<std::int32_t, QString>, NLifeNet::ThresholdModeCount> modes = {{
        {NLifeNet::ThresholdFromZero, QStringLiteral("Нуль")},
        {NLifeNet::ThresholdFromNeuronGs, QStringLiteral("Среднее Gs синапсов нейрона")},
        {NLifeNet::ThresholdFromMeanGs, QStringLiteral("Среднее Gs синапсов сети")},
    }};
    for (const auto& [mode, caption] : modes) {
        auto* radio = new QRadioButton(caption, EnsembleThresholdModeRadioGroup);
        // With explicit ids, button(mode) and checkedId() work in the network's own mode values
        // and need no table between them.
        EnsembleThresholdModeButtons->addButton(radio, mode);
        modeLayout->addWidget(radio, 1);
    }
    EnsembleThresholdModeButtons->button(NLifeNet::ThresholdFromZero)->setChecked(true);

    auto* layout = new QVBoxLayout(this);
    // The three grids share the spare height equally; the two threshold boxes are added without
    // stretch and take what they need.
    layout->addWidget(Group(this, QStringLiteral(" Список бета-ансамблей "), BetaEnsembleStringGrid),
                      1);
    layout->addWidget(Group(this, QStringLiteral(" Список ансамблей "), EnsembleStringGrid), 1);
    layout->addWidget(Group(this, QStringLiteral(" Список связей между ансамблями "),
                            EnsembleLinksStringGrid),
                      1);
    layout->addWidget(EnsembleThresholdGroupBox);
    layout->addWidget(EnsembleThresholdModeRadioGroup);

    using Platform::Guarded;
    // Both valueChanged and textChanged are also emitted when code sets the control, which is why
    // the handlers test Updating.
    connect(EnsembleThresholdTrackBar, &QSlider::valueChanged, this,
            Guarded([this](int) { EnsembleThresholdTrackBarChange(); }));
    connect(EnsembleThresholdEdit, &QLineEdit::textChanged, this,
            Guarded([this](const QString&) { EnsembleThresholdEditChange(); }));
    // After the edit's own report of a text that is no number.
    connect(EnsembleThresholdEdit, &QLineEdit::editingFinished, this,
            Guarded([this] { EnsembleThresholdEditDone(); }));
    // Emitted for a user's click, not for setChecked, so showing the network's mode does not store
    // it again.
    connect(EnsembleThresholdModeButtons, &QButtonGroup::idClicked, this,
            Guarded([this](int) { EnsembleThresholdModeRadioGroupClick(); }));
}

TNEnsembleControlFrame::~TNEnsembleControlFrame() = default;

// ---- View

void TNEnsembleControlFrame::SetNet(GLIMO::NLifeNet* net)
{
    // Only null changes the grids here; another network's contents appear at the next UpdateView.
    Net = net;
    if (Net == nullptr)
        for (Platform::StringGrid* grid :
             {BetaEnsembleStringGrid, EnsembleStringGrid, EnsembleLinksStringGrid})
            grid->ClearCells();
}

// Signals from the controls arrive during the calls below. With Updating set, the handlers return
// at once, and the formatted text is not read back into the network as a new threshold.
void TNEnsembleControlFrame::UpdateView()
{
    if (Net == nullptr)
        return;
    Updating = true;
    UpdateBetaEnsembles();
    UpdateEnsembles();
    UpdateLinks();
    UpdateThreshold();
    Updating = false;
}

// Members are read from the network's current lists only: the network drops every entry that
// names a neuron as it leaves, so no released neuron is reached here.
void TNEnsembleControlFrame::UpdateBetaEnsembles()
{
    // Column 0 holds the power and member l stands in column l + 1; ensemble s fills row s + 1,
    // below the header. Two members therefore need three columns, the count the grid starts with.
    Platform::StringGrid& grid = *BetaEnsembleStringGrid;
    const std::int32_t count = Net->BetaEnsembleCount();
    SizeGrid(grid, count, 3);
    grid.SetCell(0, 0, QStringLiteral("Мощность"));
    grid.SetColWidth(0, ColumnWidthFor(grid, grid.Cell(0, 0), NumberColWidth));
    for (std::int32_t s = 0; s < count; ++s) {
        const GLIMO::NEnsemble& members = Net->BetaEnsembleAt(s);
        // Widened before the cells are written, as the columns for this ensemble's last members
        // may not exist yet.
        GrowColumns(grid, members.size() + 1);
        for (std::size_t l = 0; l < members.size(); ++l) {
            const int column = static_cast<int>(l) + 1;
            // Written again for each ensemble with the same text, so the longest one heads all the
            // member columns.
            grid.SetCell(column, 0, MemberHeader(l));
            grid.SetCell(column, s + 1, NameOf(members[l]));
        }
        grid.SetCell(0, s + 1, Power(Net->BetaEnsemblePower(s)));
    }
}

// Laid out like the beta grid, but with three value columns before the members: member 0 stands in
// column 3.
void TNEnsembleControlFrame::UpdateEnsembles()
{
    Platform::StringGrid& grid = *EnsembleStringGrid;
    const std::int32_t count = Net->EnsembleCount();
    SizeGrid(grid, count, 5);
    // Keeps the values in view while a long ensemble is scrolled sideways. The starting count of 5
    // leaves two columns beside the fixed ones even when the list is empty.
    grid.SetFixedCols(3);
    const QString headers[] = {QStringLiteral("Мощность"), QStringLiteral("Активность"),
                               QStringLiteral("Отн. Актив.")};
    for (int c = 0; c < 3; ++c) {
        grid.SetCell(c, 0, headers[c]);
        grid.SetColWidth(c, ColumnWidthFor(grid, headers[c], NumberColWidth));
    }
    for (std::int32_t e = 0; e < count; ++e) {
        const GLIMO::NEnsemble& members = Net->EnsembleAt(e);
        GrowColumns(grid, members.size() + 3);
        for (std::size_t l = 0; l < members.size(); ++l) {
            const int column = static_cast<int>(l) + 3;
            grid.SetCell(column, 0, MemberHeader(l));
            grid.SetCell(column, e + 1, NameOf(members[l]));
        }
        grid.SetCell(0, e + 1, Power(Net->EnsemblePower(e)));
        grid.SetCell(1, e + 1, Activity(Net->EnsembleActivity(e)));
        grid.SetCell(2, e + 1, Activity(Net->EnsembleRelativeActivity(e)));
    }
}

void TNEnsembleControlFrame::UpdateLinks()
{
    Platform::StringGrid& grid = *EnsembleLinksStringGrid;
    const std::int32_t count = Net->EnsembleLinkCount();
    SizeGrid(grid, count, 4);
    grid.SetFixedCols(2);
    const QString headers[] = {QStringLiteral("#"), QStringLiteral("Мощность"),
                               QStringLiteral("Источник"), QStringLiteral("Приемник")};
    const int widths[] = {LinkNumberColWidth, NumberColWidth, LinkNameColWidth, LinkNameColWidth};
    for (int c = 0; c < 4; ++c) {
        grid.SetCell(c, 0, headers[c]);
        grid.SetColWidth(c, ColumnWidthFor(grid, headers[c], widths[c]));
    }
    // The list ascends by weight: the strongest link goes on top.
    for (std::int32_t g = 0; g < count; ++g) {
        // With three links, rows 1, 2 and 3 read entries 2, 1 and 0. The number in column 0 is the
        // place in the grid, not the network's index.
        const GLIMO::NEnsembleLink& link = Net->EnsembleLinkAt(count - 1 - g);
        grid.SetCell(0, g + 1, QString::number(g + 1));
        grid.SetCell(1, g + 1, Power(link.Weight));
        grid.SetCell(2, g + 1, QString::fromStdString(link.Source));
        grid.SetCell(3, g + 1, QString::fromStdString(link.Receiver));
    }
}

void TNEnsembleControlFrame::UpdateThreshold()
{
    // A refresh at every ensemble search must not overwrite what the user is typing or
    // dragging.
    const float threshold = Net->EnsembleThreshold.Value();
    if (!EnsembleThresholdEdit->hasFocus())
        EnsembleThresholdEdit->setText(Power(threshold));
    // The bar limits the position to its range: a threshold of 2.5 gives 25000 and shows as 10000,
    // while the edit shows the real value.
    if (!EnsembleThresholdTrackBar->isSliderDown())
        EnsembleThresholdTrackBar->setValue(Position(threshold));
    // A mode the three items do not name checks none of them.
    const std::int32_t mode = Net->EnsembleThresholdMode.Value();
    QAbstractButton* selected = mode >= 0 && mode < GLIMO::NLifeNet::ThresholdModeCount
                                    ? EnsembleThresholdModeButtons->button(mode)
                                    : nullptr;
    if (selected != nullptr) {
        selected->setChecked(true);
    } else if (QAbstractButton* checked = EnsembleThresholdModeButtons->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so the rule is lifted
        // for that one call.
        EnsembleThresholdModeButtons->setExclusive(false);
        checked->setChecked(false);
        EnsembleThresholdModeButtons->setExclusive(true);
    }
}

// ---- Handlers

void TNEnsembleControlFrame::EnsembleThresholdTrackBarChange()
{
    if (Updating)
        return;
    // The bar stands where it was moved: its position read back from the threshold may
    // round one step lower.
    FromTrackBar = true;
    // Setting the text runs EnsembleThresholdEditChange before this call returns, and that stores
    // the value. Position 2500 becomes 0.25. FromTrackBar must therefore enclose exactly this
    // line.
    EnsembleThresholdEdit->setText(
        TFloatEdit::FormatFixed(EnsembleThresholdTrackBar->value() * 0.0001, 5, 5));
    FromTrackBar = false;
}

void TNEnsembleControlFrame::EnsembleThresholdEditChange()
{
    if (Updating)
        return;
    // Bad text, and a number the threshold cannot be, change nothing; the user is told once
    // the editing ends.
    const std::optional<float> value = EnsembleThresholdEdit->Value();
    // Typing 0.25 stores each accepted number on the way, such as 0 and 0.2, without waiting for
    // the editing to end.
    if (!value || Net == nullptr || !ThresholdRefusal(*value).isEmpty())
        return;
    Net->EnsembleThreshold = *value;
    if (!FromTrackBar && !EnsembleThresholdTrackBar->isSliderDown()) {
        // Without the flag the bar would answer by rewriting the text being typed: 0.12345 moves
        // it to 1234, which would come back as 0.1234.
        Updating = true;
        EnsembleThresholdTrackBar->setValue(Position(Net->EnsembleThreshold.Value()));
        Updating = false;
    }
}

// The decision rests on the value and the network's current mode; the edit's text is only quoted
// in the message. A negative value in the mode counted from zero gets that reason even when it is
// also too large.
QString TNEnsembleControlFrame::ThresholdRefusal(float value) const
{
    const QString text = EnsembleThresholdEdit->text().trimmed();
    // Counted from zero, a synapse's static conductance is never below 0: every link, even
    // one without any, would pass a negative threshold. Counted from a Gs sum or mean, a
    // threshold below it is what finds anything at all.
    if (value < 0 && Net != nullptr &&
        Net->EnsembleThresholdMode.Value() == GLIMO::NLifeNet::ThresholdFromZero)
        return QStringLiteral("Порог ансамблей %1 не принят: при отсчёте от нуля («Нуль») "
                              "статическая проводимость синапса не бывает меньше 0, и такой порог "
                              "прошла бы каждая связь. Отрицательный порог задают при отсчёте от "
                              "среднего Gs.")
            .arg(text);
    // Exactly 1000000 is still taken, with either sign. The one argument for %2 fills all three of
    // its places.
    if (std::fabs(value) > MaxThreshold)
        return QStringLiteral("Порог ансамблей %1 не принят: статическая проводимость синапсов "
                              "и её суммы остаются далеко меньше %2 по величине, и такой порог "
                              "не прошла бы ни одна связь или прошла бы каждая. Задайте порог "
                              "от −%2 до %2.")
            .arg(text)
            .arg(MaxThreshold, 0, 'f', 0);
    return QString();
}

// An accepted number needs no work here, for it was stored as it was typed.
void TNEnsembleControlFrame::EnsembleThresholdEditDone()
{
    if (Updating || Net == nullptr)
        return;
    const std::optional<float> value = EnsembleThresholdEdit->Value();
    // Text that is no number gets no refusal, as the edit reports it itself; it is still replaced
    // below.
    const QString refusal = value ? ThresholdRefusal(*value) : QString();
    if (!refusal.isEmpty())
        Platform::ShowError(refusal);
    // After a refusal (or bad text) the controls show the threshold the network holds.
    if (!value || !refusal.isEmpty()) {
        // Putting the held value back must not count as input, or its formatted text would be
        // stored as the threshold.
        Updating = true;
        EnsembleThresholdEdit->setText(Power(Net->EnsembleThreshold.Value()));
        EnsembleThresholdTrackBar->setValue(Position(Net->EnsembleThreshold.Value()));
        Updating = false;
    }
}

void TNEnsembleControlFrame::EnsembleThresholdModeRadioGroupClick()
{
    if (Updating || Net == nullptr)
        return;
    // The id is -1 when no button is checked, and the network's mode then stays as it is.
    const int mode = EnsembleThresholdModeButtons->checkedId();
    if (mode >= 0)
        Net->EnsembleThresholdMode = mode;
}
