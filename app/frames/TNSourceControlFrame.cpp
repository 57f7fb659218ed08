#include "app/frames/TNSourceControlFrame.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSplitter>
#include <QVBoxLayout>

#include "app/frames/TFileSensorReport.h"
#include "app/frames/TFloatEdit.h"
#include "app/frames/TParameterImport.h"
#include "app/frames/TUClassRegistryFrame.h"
#include "app/frames/TWatchFrame.h"
#include "app/platform/Application.h"
#include "app/platform/NumberConversion.h"
#include "app/platform/StringGrid.h"
#include "kernel/NSource.h"
#include "models/pulse/sources/NFileGenerator.h"
#include "models/pulse/sources/NPulseGenerator.h"

namespace {

constexpr int AmplitudeMax = 10;
constexpr int FrequencyMax = 500;
// The grid's usual size: a header row and four rows to choose from.
constexpr int ListRows = 5;
constexpr int NameColWidth = 160;
constexpr int RowColWidth = 24;
constexpr std::int32_t SolidPen = 0;
constexpr std::int32_t NextColor = 0;
constexpr char EnterKey = 13;
// Significant digits of a 32-bit float.
constexpr int FloatDigits = 7;
// Beyond this a fixed-point text has more digits than the float holds.
constexpr float FixedLimit = 1e7f;
// The import finds a parameter by its name in any section of the node.
constexpr const char* EditSection = "NPulseGenerator";
constexpr const char* TopNodeName = "Root";

QSlider* MakeTrackBar(const char* name, int maximum)
{
    auto* bar = new QSlider(Qt::Horizontal);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(0, maximum);
    return bar;
}

TFloatEdit* MakeEdit(const char* name)
{
    auto* edit = new TFloatEdit(QStringLiteral("0"));
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaximumWidth(100);
    return edit;
}

QGroupBox* TrackBarGroup(QWidget* parent, const char* name, const QString& caption,
                         QSlider* bar, TFloatEdit* edit)
{
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(bar, 1);
    layout->addWidget(edit);
    return group;
}

// The component name of a node the tree names "name: class".
std::string ComponentPart(const std::string& nodeName)
{
    return nodeName.substr(0, nodeName.find(':'));
}

// The shortest text that reads back to the value, with '.'.
std::string ShortestText(float value)
{
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

// The value with the track bars' three decimals when they hold it exactly and it is no longer
// than a float's digits, else in the shortest text that reads back to it.
QString ValueText(float value)
{
    if (std::fabs(value) < FixedLimit) {
        const QString fixed = TFloatEdit::FormatFixed(value, FloatDigits, 3);
        if (TFloatEdit::ReadFloat(fixed) == value)
            return fixed;
    }
    std::string text = ShortestText(value);
    std::replace(text.begin(), text.end(), '.', Platform::UserDecimalSeparator());
    return QString::fromStdString(text);
}

int Position(float value, int maximum)
{
    if (!(value > 0))
        return 0;
    return value >= static_cast<float>(maximum) ? maximum : static_cast<int>(std::lround(value));
}

}  // namespace

TNSourceControlFrame::TNSourceControlFrame(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NSourceControlFrame"));
    SourceTree.SetName(TopNodeName);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Panel1 = new QWidget(Splitter1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    SourceWatchFrame = new TWatchFrame(Panel1);
    SourceWatchFrame->setObjectName(QStringLiteral("SourceWatchFrame"));
    auto* chartLayout = new QVBoxLayout(Panel1);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->addWidget(SourceWatchFrame);

    Panel2 = new QWidget(Splitter1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    GroupBox1 = new QGroupBox(QStringLiteral(" Источники сигнала "), Panel2);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    SourcesStringGrid = new Platform::StringGrid(GroupBox1);
    SourcesStringGrid->setObjectName(QStringLiteral("SourcesStringGrid"));
    auto* gridLayout = new QVBoxLayout(GroupBox1);
    gridLayout->addWidget(SourcesStringGrid);

    Panel3 = new QWidget(Panel2);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    AmplitudeTrackBar = MakeTrackBar("AmplitudeTrackBar", AmplitudeMax);
    AmplitudeEdit = MakeEdit("AmplitudeEdit");
    FrequencyTrackBar = MakeTrackBar("FrequencyTrackBar", FrequencyMax);
    FrequencyEdit = MakeEdit("FrequencyEdit");
    AmplitudeGroupBox = TrackBarGroup(Panel3, "AmplitudeGroupBox", QStringLiteral(" Амплитуда "),
                                      AmplitudeTrackBar, AmplitudeEdit);
    FrequencyGroupBox = TrackBarGroup(Panel3, "FrequencyGroupBox", QStringLiteral(" Частота "),
                                      FrequencyTrackBar, FrequencyEdit);
    PickNoteLabel = new QLabel(Panel3);
    PickNoteLabel->setObjectName(QStringLiteral("PickNoteLabel"));
    PickNoteLabel->setWordWrap(true);
    PickNoteLabel->hide();
    auto* barsLayout = new QVBoxLayout(Panel3);
    barsLayout->setContentsMargins(0, 0, 0, 0);
    barsLayout->addWidget(AmplitudeGroupBox);
    barsLayout->addWidget(FrequencyGroupBox);
    barsLayout->addWidget(PickNoteLabel);

    // The parameters stand beside the list and the controls rather than over them, so that
    // the row that picks the generator can be seen.
    UClassRegistryFrame = new TUClassRegistryFrame(Panel2);
    UClassRegistryFrame->setObjectName(QStringLiteral("UClassRegistryFrame"));
    auto* left = new QVBoxLayout;
    left->addWidget(GroupBox1, 1);
    left->addWidget(Panel3);
    auto* bottomLayout = new QHBoxLayout(Panel2);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addLayout(left);
    bottomLayout->addWidget(UClassRegistryFrame, 1);

    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(Panel2);
    Splitter1->setStretchFactor(0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter1);

    SourcesStringGrid->SetColCount(2);
    SourcesStringGrid->SetColWidth(0, RowColWidth);
    SourcesStringGrid->SetColWidth(1, NameColWidth);
    UpdateSourceList();

    using Platform::Guarded;
    connect(AmplitudeTrackBar, &QSlider::valueChanged, this,
            Guarded([this](int) { AmplitudeTrackBarChange(); }));
    AmplitudeEdit->LeaveReportsToOwner();
    FrequencyEdit->LeaveReportsToOwner();
    connect(AmplitudeEdit, &QLineEdit::editingFinished, this,
            Guarded([this] { AmplitudeEditChange(); }));
    connect(FrequencyTrackBar, &QSlider::valueChanged, this,
            Guarded([this](int) { FrequencyTrackBarChange(); }));
    connect(FrequencyEdit, &QLineEdit::editingFinished, this,
            Guarded([this] { FrequencyEditChange(); }));
    connect(SourcesStringGrid, &QTableWidget::currentCellChanged, this,
            Guarded([this](int row, int, int previous, int) {
                if (row == previous)
                    return;
                if (!PickingFromTree)
                    ShowPickInTree();
                ShowPickedValues();
            }));
    connect(UClassRegistryFrame, &TUClassRegistryFrame::SelectedNodeChanged, this,
            Guarded([this] { PickFromTree(); }));
    connect(UClassRegistryFrame, &TUClassRegistryFrame::SetBitBtnClicked, this,
            Guarded([this] { UClassRegistryFrameSetBitBtnClick(); }));
    connect(UClassRegistryFrame, &TUClassRegistryFrame::LabeledEditKeyPressed, this,
            Guarded([this](char key) { UClassRegistryFrameLabeledEditKeyPress(key); }));
}

TNSourceControlFrame::~TNSourceControlFrame()
{
    // The parameter frame and the chart go with the child widgets, after the tree.
    UClassRegistryFrame->SetRegistry(nullptr);
    SourceWatchFrame->ClearWatches();
}

// ---- Sources

bool TNSourceControlFrame::SetWatchWindow(float seconds)
{
    WatchWindow = seconds;
    return true;
}

bool TNSourceControlFrame::AddSource(GLIMO::NSource* source)
{
    if (!ListSource(source))
        return false;
    ShowSources();
    return true;
}

bool TNSourceControlFrame::ListSource(GLIMO::NSource* source)
{
    if (source == nullptr)
        return false;
    if (std::find(Sources.begin(), Sources.end(), source) != Sources.end())
        return true;
    Sources.push_back(source);
    UClassRegistryFrame->SetRegistry(nullptr);
    source->ExportToRegistry(&SourceTree);
    return true;
}

std::int32_t TNSourceControlFrame::AddSources(GLIMO::NAContainer* owner)
{
    if (owner == nullptr)
        return 0;
    std::int32_t added = 0;
    for (std::uint32_t i = 0; i < owner->ChildCount(); ++i) {
        auto* source = dynamic_cast<GLIMO::NSource*>(owner->ChildAt(i));
        if (source == nullptr)
            continue;
        if (!ListSource(source))
            break;
        ++added;
    }
    // Shown once all are listed, so that the row picked before stays picked when it is there.
    ShowSources();
    return added;
}

bool TNSourceControlFrame::ClearSources()
{
    // The parameter frame lets go of the tree before its nodes are deleted.
    UClassRegistryFrame->SetRegistry(nullptr);
    Sources.clear();
    SourceTree.DeleteChildren();
    SourceWatchFrame->ClearWatches();
    SourceWatchFrame->ClearPoints();
    ShowSources();
    return true;
}

void TNSourceControlFrame::UpdateWatches()
{
    for (GLIMO::NSource* source : Sources) {
        bool watched = false;
        for (std::int32_t i = 0; i < SourceWatchFrame->GetWatchCount() && !watched; ++i)
            watched = SourceWatchFrame->GetWatch(i)->Item == source;
        if (watched)
            continue;
        for (std::uint32_t j = 0; j < source->GetNumOutputs(); ++j) {
            const auto output = static_cast<std::int32_t>(j);
            const GLIMO::NIOData* data = source->OutputAt(output);
            const std::uint32_t size = data != nullptr ? data->GetSize() : 0;
            for (std::uint32_t k = 0; k < size; ++k) {
                // Sizes are parameters a user may set to anything: the chart stops at what a
                // chart can sensibly show.
                if (SourceWatchFrame->GetWatchCount() >= TWatchFrame::MaxWatchCount)
                    return;
                AddOutputWatch(SourceWatchFrame, source, output, static_cast<std::int32_t>(k),
                               WatchWindow, 0.0f, SolidPen, NextColor);
            }
        }
    }
}

void TNSourceControlFrame::UpdateChart()
{
    SourceWatchFrame->SampleAndDraw(true);
}

void TNSourceControlFrame::UpdateRegistryView()
{
    UClassRegistryFrame->SetRegistry(&SourceTree);
    ShowPickInTree();
}

void TNSourceControlFrame::ShowSources()
{
    UpdateSourceList();
    UpdateRegistryView();
    ShowPickedValues();
}

GLIMO::NSource* TNSourceControlFrame::PickedSource() const
{
    const int index = SourcesStringGrid->Row() - 1;
    if (index < 0 || static_cast<std::size_t>(index) >= Sources.size())
        return nullptr;
    return Sources[static_cast<std::size_t>(index)];
}

// The list and the tree show one source: the tree selects the node of the list's pick.
void TNSourceControlFrame::ShowPickInTree()
{
    const GLIMO::NSource* source = PickedSource();
    if (source == nullptr || UClassRegistryFrame->GetRegistry() != &SourceTree)
        return;
    for (std::int32_t i = 0; i < SourceTree.ChildCount(); ++i) {
        const Utilities::UClassRegistry* node = SourceTree.ChildAt(i);
        if (ComponentPart(node->GetName()) == source->GetName()) {
            UClassRegistryFrame->SelectNode(Utilities::GetFullName(node, &SourceTree));
            return;
        }
    }
}

// A source picked in the tree becomes the list's pick.
void TNSourceControlFrame::PickFromTree()
{
    const std::string& path = UClassRegistryFrame->GetSelectedNodePath();
    const Utilities::UClassRegistry* node = path.empty() ? nullptr : SourceTree.Find(path);
    while (node != nullptr && node->GetParent() != &SourceTree)
        node = node->GetParent();
    if (node == nullptr)
        return;
    const std::string name = ComponentPart(node->GetName());
    for (std::size_t i = 0; i < Sources.size(); ++i)
        if (Sources[i]->GetName() == name) {
            PickingFromTree = true;
            SourcesStringGrid->SetRow(static_cast<int>(i) + 1);
            PickingFromTree = false;
            return;
        }
}

void TNSourceControlFrame::UpdateSourceList()
{
    Platform::StringGrid& grid = *SourcesStringGrid;
    grid.ClearCells();
    grid.SetRowCount(std::max(static_cast<int>(Sources.size()) + 1, ListRows));
    grid.SetFixedRows(1);
    grid.SetFixedCols(1);
    grid.SetCell(1, 0, QStringLiteral("Источник"));
    for (std::size_t i = 0; i < Sources.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        grid.SetCell(0, row, QString::number(row));
        grid.SetCell(1, row, QString::fromStdString(Sources[i]->GetName()));
    }
    // Only a source's row can be picked: the rows below the last source are blank.
    for (int row = static_cast<int>(Sources.size()) + 1; row < grid.RowCount(); ++row)
        for (int column = 0; column < grid.ColCount(); ++column)
            if (QTableWidgetItem* cell = grid.item(row, column))
                cell->setFlags(Qt::NoItemFlags);
    // The row the controls act on is shown chosen.
    if (Sources.empty())
        return;
    const int picked = grid.Row();
    grid.SetRow(picked >= 1 && picked <= static_cast<int>(Sources.size()) ? picked : 1);
}

void TNSourceControlFrame::RebuildTree()
{
    UClassRegistryFrame->SetRegistry(nullptr);
    SourceTree.DeleteChildren();
    for (const GLIMO::NSource* source : Sources)
        source->ExportToRegistry(&SourceTree);
    ShowSources();
}

GLIMO::NPulseGenerator* TNSourceControlFrame::PickedGenerator() const
{
    return dynamic_cast<GLIMO::NPulseGenerator*>(PickedSource());
}

// ---- Track bars and edits

void TNSourceControlFrame::ShowPickedValues()
{
    const GLIMO::NPulseGenerator* generator = PickedGenerator();
    const float frequency = generator != nullptr ? generator->Frequency.Value() : 0.0f;
    const float amplitude = generator != nullptr ? generator->Amplitude.Value() : 0.0f;
    Updating = true;
    FrequencyTrackBar->setValue(Position(frequency, FrequencyTrackBar->maximum()));
    AmplitudeTrackBar->setValue(Position(amplitude, AmplitudeTrackBar->maximum()));
    FrequencyEdit->setText(generator != nullptr ? ValueText(frequency) : QStringLiteral("0"));
    AmplitudeEdit->setText(generator != nullptr ? ValueText(amplitude) : QStringLiteral("0"));
    Updating = false;
    // Only a pulse generator takes a frequency and an amplitude: for any other pick the
    // controls are off, and the user reads why rather than seeing a typed value vanish.
    AmplitudeGroupBox->setEnabled(generator != nullptr);
    FrequencyGroupBox->setEnabled(generator != nullptr);
    const QString note = PickNote();
    PickNoteLabel->setText(note);
    PickNoteLabel->setVisible(!note.isEmpty());
}

QString TNSourceControlFrame::PickNote() const
{
    const GLIMO::NSource* source = PickedSource();
    if (source == nullptr || dynamic_cast<const GLIMO::NPulseGenerator*>(source) != nullptr)
        return QString();
    const QString name = QString::fromStdString(source->GetName());
    if (dynamic_cast<const GLIMO::NFileGenerator*>(source) != nullptr)
        return QStringLiteral("«%1» — файловый сенсор: он воспроизводит свою таблицу («FileName»), "
                              "частота и амплитуда ему не задаются. Включается он параметром "
                              "«Activity».")
            .arg(name);
    return QStringLiteral("«%1» — не генератор импульсов: частота и амплитуда ему не задаются.")
        .arg(name);
}

void TNSourceControlFrame::AmplitudeTrackBarChange()
{
    if (Updating)
        return;
    SetPickedParameter("Amplitude", TFloatEdit::FormatFixed(AmplitudeTrackBar->value(), 3, 3),
                       false);
}

void TNSourceControlFrame::FrequencyTrackBarChange()
{
    if (Updating)
        return;
    SetPickedParameter("Frequency", TFloatEdit::FormatFixed(FrequencyTrackBar->value(), 3, 3),
                       true);
}

// Leaving an edit the user did not change sets nothing.
void TNSourceControlFrame::AmplitudeEditChange()
{
    if (!Updating && AmplitudeEdit->isModified())
        SetPickedParameter("Amplitude", AmplitudeEdit->text(), false);
}

void TNSourceControlFrame::FrequencyEditChange()
{
    if (!Updating && FrequencyEdit->isModified())
        SetPickedParameter("Frequency", FrequencyEdit->text(), true);
}

void TNSourceControlFrame::SetPickedParameter(const char* parameter, const QString& text,
                                              bool switchOn)
{
    GLIMO::NPulseGenerator* generator = PickedGenerator();
    std::vector<TRefusedValue> refused;
    if (generator != nullptr) {
        // A number in the user's form goes to the import in the tree's form; other text goes
        // as it stands, and the import refuses it.
        const std::optional<float> value = TFloatEdit::ReadFloat(text);
        Utilities::UClassRegistry node;
        node.SetName(generator->GetName());
        node.GetOwnData()[EditSection][parameter] = value ? ShortestText(*value) : text.toStdString();
        refused = TParameterImport::Import(*generator, node);
        if (value && switchOn)
            generator->Activity = true;
    }
    // The tree, the edits and the bars all show what the generator holds now.
    RebuildTree();
    TParameterImport::Report(refused);
}

// ---- Parameter edits

void TNSourceControlFrame::UClassRegistryFrameSetBitBtnClick()
{
    Utilities::UClassRegistry* changes = UClassRegistryFrame->GetChanges();
    if (changes == nullptr || changes->ChildCount() == 0)
        return;
    Utilities::UClassRegistry* node = changes->ChildAt(0);
    const std::string name = ComponentPart(node->GetName());
    std::vector<TRefusedValue> refused;
    // A file sensor's table is read again when its file is named anew.
    QStringList tablesBefore;
    QStringList tablesAfter;
    for (GLIMO::NSource* source : Sources) {
        if (source->GetName() != name)
            continue;
        tablesBefore << TFileSensorReport::Problem(*source);
        const std::vector<TRefusedValue> some = TParameterImport::Import(*source, *node);
        refused.insert(refused.end(), some.begin(), some.end());
        tablesAfter << TFileSensorReport::Problem(*source);
    }
    // Shown again from the sources, so the tree holds what they took (a renamed source is
    // found under its new name at the next edit, and its series follow the name); this also
    // empties the changes.
    RebuildTree();
    SourceWatchFrame->RenewSourceLegends();
    TParameterImport::Report(refused);
    tablesAfter.removeAll(QString());
    TFileSensorReport::ReportAdded(tablesBefore, tablesAfter);
}

void TNSourceControlFrame::UClassRegistryFrameLabeledEditKeyPress(char key)
{
    if (key == EnterKey)
        UClassRegistryFrameSetBitBtnClick();
}
