/*
 * Shows one level of a parameter tree at a time and turns edits of the selected value into changes
 * of that tree and of a separate change tree. A navigation handler first moves the stored level
 * and selection paths, then calls UpdateComponents, which refills the component list, the
 * parameter list and the path bar, and only then emits SelectedNodeChanged. Nodes are looked up
 * again from those paths at each use. The refills raise Updating, which keeps the signals they
 * cause from running the handlers as if the user had clicked.
 */
#include "app/frames/TUClassRegistryFrame.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using Utilities::UClassRegData;
using Utilities::UClassRegistry;

// Shown while no parameter row is selected; otherwise ShowSelectedParameter builds the caption
// from the parameter's name, such as "Gain value:".
const QString DefaultEditLabel = QStringLiteral("Current parameter value");
// Pixels added to the measured width of a path name: a name 40 pixels wide gets a section of 60.
constexpr int PathSectionPadding = 20;

QString ToQt(const std::string& text)
{
    return QString::fromStdString(text);
}

// Sets the flag for the life of the guard, also when a handler leaves by an exception.
class UpdatingGuard {
public:
    // The earlier value is kept, not assumed false, so that a guard inside the reach of another
    // leaves the flag raised when it ends. The flag must outlive the guard, which holds a
    // reference to it.
    explicit UpdatingGuard(bool& flag) : Flag(flag), Previous(flag) { Flag = true; }
    ~UpdatingGuard() { Flag = Previous; }
    UpdatingGuard(const UpdatingGuard&) = delete;
    UpdatingGuard& operator=(const UpdatingGuard&) = delete;

private:
    bool& Flag;
    bool Previous;
};

// A group header row of a grouped list: shown in bold, never selected.
QTreeWidgetItem* MakeGroup(QTreeWidget* view)
{
    auto* group = new QTreeWidgetItem(view);
    // Enabled but not selectable: a click on the header picks nothing. The handlers tell a real
    // row from a header by its having a parent.
    group->setFlags(Qt::ItemIsEnabled);
    // Has an effect only on an item that is already in a tree, so the view must be the item's
    // parent by now.
    group->setFirstColumnSpanned(true);
    QFont font = view->font();
    font.setBold(true);
    group->setFont(0, font);
    // The lists switch off expanding by the user, so a group left closed could not be opened by a
    // click.
    group->setExpanded(true);
    return group;
}

}  // namespace

// Builds the controls before a tree is known; both lists stay empty until SetRegistry. The
// controls belong to this widget through Qt's parent links, and the signals are connected last,
// when every control that a handler touches exists.
TUClassRegistryFrame::TUClassRegistryFrame(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ClassRegistryFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The header stands alone, without a table: its sections are the column titles of this model,
    // which ShowPath rebuilds.
    HeaderModel = new QStandardItemModel(0, 0, this);
    HeaderControl = new QHeaderView(Qt::Horizontal, this);
    HeaderControl->setObjectName(QStringLiteral("HeaderControl"));
    HeaderControl->setModel(HeaderModel);
    HeaderControl->setSectionsClickable(true);
    // The user cannot drag the borders; ShowPath still sets each width in code.
    HeaderControl->setSectionResizeMode(QHeaderView::Fixed);
    HeaderControl->setStretchLastSection(false);
    HeaderControl->setMinimumHeight(HeaderControl->fontMetrics().height() + 8);
    layout->addWidget(HeaderControl);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    ComponentsListView = new QTreeWidget(Splitter);
    ComponentsListView->setObjectName(QStringLiteral("ComponentsListView"));
    ComponentsListView->setColumnCount(1);
    // The column title doubles as the button for going up one level.
    ComponentsListView->setHeaderLabels({QStringLiteral(".. Up to previous level")});
    ComponentsListView->header()->setSectionsClickable(true);
    ComponentsListView->header()->setStretchLastSection(true);
    ComponentsListView->setRootIsDecorated(false);
    ComponentsListView->setItemsExpandable(false);
    ComponentsListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ComponentsListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ComponentsListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Catches the release of Enter, which goes down a level like a double click.
    ComponentsListView->installEventFilter(this);

    ListView = new QTreeWidget(Splitter);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setColumnCount(2);
    ListView->setHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Value")});
    ListView->header()->setStretchLastSection(true);
    ListView->setRootIsDecorated(false);
    ListView->setItemsExpandable(false);
    ListView->setAlternatingRowColors(true);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The viewport is watched, not the list, because its width is what the two columns share.
    ListView->viewport()->installEventFilter(this);
    Splitter->addWidget(ComponentsListView);
    Splitter->addWidget(ListView);
    layout->addWidget(Splitter, 1);

    Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    auto* panelLayout = new QGridLayout(Panel);
    LabeledEditLabel = new QLabel(DefaultEditLabel, Panel);
    LabeledEdit = new QLineEdit(Panel);
    LabeledEdit->setObjectName(QStringLiteral("LabeledEdit"));
    LabeledEditLabel->setBuddy(LabeledEdit);
    LabeledEdit->installEventFilter(this);
    SetBitBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton),
                                QStringLiteral("Set"), Panel);
    SetBitBtn->setObjectName(QStringLiteral("SetBitBtn"));
    RestoreBitBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogResetButton),
                                    QStringLiteral("Restore"), Panel);
    RestoreBitBtn->setObjectName(QStringLiteral("RestoreBitBtn"));
    panelLayout->addWidget(LabeledEditLabel, 0, 0, 1, 3);
    panelLayout->addWidget(LabeledEdit, 1, 0);
    panelLayout->addWidget(SetBitBtn, 1, 1);
    panelLayout->addWidget(RestoreBitBtn, 1, 2);
    panelLayout->setColumnStretch(0, 1);
    layout->addWidget(Panel);

    // Clicks on a header refill that header; they are handled once the header is done with
    // the click.
    connect(HeaderControl, &QHeaderView::sectionClicked, this, [this](int section) {
        QMetaObject::invokeMethod(
            this, [this, section] { HeaderControlSectionClick(section); }, Qt::QueuedConnection);
    });
    connect(ComponentsListView->header(), &QHeaderView::sectionClicked, this, [this](int) {
        QMetaObject::invokeMethod(
            this, [this] { ComponentsListViewColumnClick(); }, Qt::QueuedConnection);
    });
    connect(ComponentsListView, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int) { ComponentsListViewDblClick(); });
    connect(ComponentsListView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
                ComponentsListViewSelectItem(current);
            });
    connect(ListView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { ListViewSelectItem(current); });
    // The value must be in the change tree before the signal goes out, since the owner imports
    // that tree in answer to it.
    connect(SetBitBtn, &QPushButton::clicked, this, [this] {
        SetBitBtnClick();
        emit SetBitBtnClicked();
    });
    connect(RestoreBitBtn, &QPushButton::clicked, this, [this] { RestoreBitBtnClick(); });
}

TUClassRegistryFrame::~TUClassRegistryFrame()
{
    // The controls go after this object's members (the owner's tree may be gone already): none
    // of their last signals may reach the handlers.
    Registry = nullptr;
    // Raised for good, without a guard: a handler that checks it returns at once while the
    // connections are being cut.
    Updating = true;
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

// ---- Owner's operations

void TUClassRegistryFrame::SetRegistry(UClassRegistry* registry)
{
    Registry = registry;
    // Edits made against the old tree go with it; an owner that still needs them has to import
    // them before this call.
    ClearChanges();
    if (!Registry) {
        // Nothing of the old tree stays on show: it may be deleted right after.
        ClearView();
        return;
    }

    // The stored path is tried first, so a rebuilt tree opens at the same place. A path that no
    // longer leads anywhere falls back to the top node.
    UClassRegistry* level = CurrentLevelPath.empty() ? nullptr : Registry->Find(CurrentLevelPath);
    if (!level)
        level = Registry;
    CurrentLevelPath = PathOf(level);

    // When the old selection is gone, the first child of the level is taken, so that the parameter
    // list has something to show.
    UClassRegistry* selected = SelectedNodePath.empty() ? nullptr : Registry->Find(SelectedNodePath);
    if (!selected) {
        std::vector<std::string> names;
        level->GetChildNames(names);
        selected = names.empty() ? nullptr : level->Find(names.front());
        SelectedNodePath = PathOf(selected);
    }
    UpdateView();
}

void TUClassRegistryFrame::UpdateView()
{
    UpdateComponents();
    // Without a tree UpdateComponents returns before it touches a list; this call is then what
    // empties the parameters.
    UpdateParameters();
}

void TUClassRegistryFrame::ClearChanges()
{
    ChangeTree.DeleteChildren();
}

UClassRegData* TUClassRegistryFrame::GetSelectedData()
{
    // The result points into the shown tree, so it is good only until the owner changes or deletes
    // that tree.
    UClassRegistry* node = SelectedNode();
    return node ? &node->GetOwnData() : nullptr;
}

// ---- Views

void TUClassRegistryFrame::UpdateComponents()
{
    if (!Registry)
        return;
    ShowComponents();
    UpdateParameters();
    ShowPath();
}

void TUClassRegistryFrame::UpdateParameters()
{
    UClassRegistry* node = SelectedNode();
    // A picked parameter is carried to another component only within one class. With "Gain" picked
    // in "A: TAmp", moving to "B: TAmp" keeps it; moving to "C: TSum" forgets it, and going back
    // does not bring it back. While no node is selected the key is kept.
    if (node && !ParameterKey.empty() && ClassOf(node) != ParameterClass)
        ParameterKey.clear();
    ShowParameters(node ? &node->GetOwnData() : nullptr);
}

std::string TUClassRegistryFrame::ClassOf(const UClassRegistry* node) const
{
    if (!node)
        return std::string();
    // A node the storage knows no class of is like no other.
    const std::string& name = node->GetName();
    // The class is what follows the first ": " in the node's name, so "A: TAmp" gives "TAmp".
    const std::size_t colon = name.find(": ");
    if (colon != std::string::npos)
        return name.substr(colon + 2);
    // Built by appends: a literal plus a temporary string draws a false -Wrestrict from g++ 12.
    std::string unknown(1, '\n');
    // The path makes the answer particular to this node, so a picked parameter is not carried to
    // or from it.
    unknown += PathOf(node);
    return unknown;
}

// Rows are reused, and only a surplus is deleted or a shortage added. A click on another component
// of the same level arrives here from inside the list's own signal; with the count unchanged, no
// row is deleted under it.
void TUClassRegistryFrame::ShowComponents()
{
    UpdatingGuard guard(Updating);
    UClassRegistry* level = CurrentLevel();
    if (!level)
        return;
    std::vector<std::string> names;
    level->GetChildNames(names);

    QTreeWidgetItem* group = ComponentsListView->topLevelItem(0);
    if (!group)
        group = MakeGroup(ComponentsListView);
    const int count = static_cast<int>(names.size());
    while (group->childCount() > count)
        delete group->takeChild(group->childCount() - 1);
    while (group->childCount() < count)
        new QTreeWidgetItem(group);

    group->setText(0, ToQt(level->GetName()));
    const UClassRegistry* selectedNode = SelectedNode();
    QTreeWidgetItem* selected = nullptr;
    for (int j = 0; j < count; ++j) {
        QTreeWidgetItem* item = group->child(j);
        item->setText(0, ToQt(names[static_cast<std::size_t>(j)]));
        if (selectedNode && names[static_cast<std::size_t>(j)] == selectedNode->GetName())
            selected = item;
    }
    group->setExpanded(true);
    // Null removes the current row when the selected node is not among these children.
    ComponentsListView->setCurrentItem(selected);
    if (!selected)
        ComponentsListView->clearSelection();
}

// Rebuilds the list from the payload, looks for the parameter picked earlier and puts its value
// into the edit, so text typed but not set is lost here. A null payload leaves the list and the
// edit empty.
void TUClassRegistryFrame::ShowParameters(const UClassRegData* data)
{
    UpdatingGuard guard(Updating);
    ListView->clear();
    if (data) {
        for (const auto& [section, keys] : *data) {
            QTreeWidgetItem* group = MakeGroup(ListView);
            group->setText(0, ToQt(section));
            for (const auto& [key, value] : keys) {
                auto* item = new QTreeWidgetItem(group);
                item->setText(0, ToQt(key));
                item->setText(1, ToQt(value));
            }
            group->setExpanded(true);
        }
    }
    // The parameter of the same name, in the section it was picked in where it stands in
    // several; else none, so that Enter or "Set" never sets a parameter the user did not pick.
    QTreeWidgetItem* picked = nullptr;
    // The first row of that name is taken, and given up for a later one only if that one stands in
    // SelectedSection. With "Gain" in sections "A" and "B" and "B" remembered, the loop takes A's
    // row, then replaces it by B's.
    for (QTreeWidgetItem* item : ParameterItems())
        if (!ParameterKey.empty() && item->text(0).toStdString() == ParameterKey &&
            (picked == nullptr || item->parent()->text(0).toStdString() == SelectedSection))
            picked = item;
    ListView->setCurrentItem(picked);
    if (picked == nullptr)
        ListView->clearSelection();
    SizeParameterColumns();
    ShowSelectedParameter();
}

// Updates values in place and keeps the rows, the selection and typed text, unlike ShowParameters.
// A row whose section or key has left the payload keeps its old value, and a key new to the
// payload gets no row.
void TUClassRegistryFrame::ShowParameterValues()
{
    const UClassRegData* data = GetSelectedData();
    if (!data)
        return;
    UpdatingGuard guard(Updating);
    QTreeWidgetItem* picked = SelectedParameterItem();
    for (QTreeWidgetItem* item : ParameterItems()) {
        const auto section = data->find(item->parent()->text(0).toStdString());
        if (section == data->end())
            continue;
        const auto value = section->second.find(item->text(0).toStdString());
        if (value == section->second.end())
            continue;
        const QString text = ToQt(value->second);
        if (item->text(1) == text)
            continue;
        // Compared before the row changes: an edit equal to the old row text was left alone and
        // follows, other text is the user's typing and stays. With row "5" and payload "7", an
        // edit reading "5" becomes "7", one reading "52" does not.
        if (item == picked && LabeledEdit->text() == item->text(1))
            LabeledEdit->setText(text);
        item->setText(1, text);
    }
}

void TUClassRegistryFrame::ShowPath()
{
    UpdatingGuard guard(Updating);
    HeaderModel->setColumnCount(0);
    PathNames.clear();
    // The walk ends at the top of the shown tree even if that node has a parent of its own, since
    // this frame's paths start there.
    for (const UClassRegistry* node = SelectedNode(); node; node = node->GetParent()) {
        const std::string& name = node->GetName();
        PathNames.push_back(name.substr(0, name.find(':')));
        if (node == Registry)
            break;
    }
    // The top node gets no section. The names {C, B, A, Top} give 3 sections, from left to right
    // A, B, C: section k shows entry 2 - k.
    const int sections = static_cast<int>(PathNames.size()) - 1;
    if (sections <= 0)
        return;
    HeaderModel->setColumnCount(sections);
    const QFontMetrics metrics = HeaderControl->fontMetrics();
    for (int k = 0; k < sections; ++k) {
        const QString text = ToQt(PathNames[static_cast<std::size_t>(sections - 1 - k)]);
        HeaderModel->setHorizontalHeaderItem(k, new QStandardItem(text));
        HeaderControl->resizeSection(k, metrics.horizontalAdvance(text) + PathSectionPadding);
    }
}

// The stored paths and the picked parameter are not reset, so the next tree opens where this one
// stood.
void TUClassRegistryFrame::ClearView()
{
    UpdatingGuard guard(Updating);
    ComponentsListView->clear();
    ListView->clear();
    HeaderModel->setColumnCount(0);
    PathNames.clear();
    ShowSelectedParameter();
}

void TUClassRegistryFrame::ShowSelectedParameter()
{
    QTreeWidgetItem* item = SelectedParameterItem();
    if (!item) {
        LabeledEditLabel->setText(DefaultEditLabel);
        LabeledEdit->clear();
        return;
    }
    // "Set" writes to this section, and the next refill uses it to tell parameters of the same
    // name apart. Without a selected row it keeps its last value.
    SelectedSection = item->parent()->text(0).toStdString();
    LabeledEditLabel->setText(item->text(0) + QStringLiteral(" value:"));
    LabeledEdit->setText(item->text(1));
}

void TUClassRegistryFrame::SizeParameterColumns()
{
    // The value column stretches over the rest: of 301 pixels the names get 150.
    ListView->header()->resizeSection(0, ListView->viewport()->width() / 2);
}

// ---- Navigation

void TUClassRegistryFrame::HeaderControlSectionClick(int section)
{
    if (Updating || !Registry || section < 0)
        return;
    // The number of steps from the selection to the clicked name. With {C, B, A, Top} and a click
    // on A, section 0, this is 4 - 2 - 0 = 2: the first step selects B, the second A. The last
    // section is the selection itself and gives 0.
    const int times = static_cast<int>(PathNames.size()) - 2 - section;
    bool moved = false;
    // GoUp changes only the paths, so the controls are refilled and the signal is sent once for
    // the whole move.
    for (int i = 0; i < times && GoUp(); ++i)
        moved = true;
    if (!moved)
        return;
    UpdateComponents();
    emit SelectedNodeChanged();
}

void TUClassRegistryFrame::ComponentsListViewColumnClick()
{
    if (Updating || !Registry || !GoUp())
        return;
    UpdateComponents();
    emit SelectedNodeChanged();
}

bool TUClassRegistryFrame::GoUp()
{
    UClassRegistry* level = CurrentLevel();
    // Going up ends at the top of the shown tree, even where that node has a parent outside it.
    if (!level || level == Registry || !level->GetParent())
        return false;
    CurrentLevelPath = PathOf(level->GetParent());
    // The level just left becomes the selection.
    SelectedNodePath = PathOf(level);
    return true;
}

void TUClassRegistryFrame::ComponentsListViewDblClick()
{
    if (Updating || !Registry)
        return;
    const QTreeWidgetItem* item = ComponentsListView->currentItem();
    UClassRegistry* level = CurrentLevel();
    if (!item || !item->parent() || !level)
        return;
    UClassRegistry* next = level->Find(item->text(0).toStdString());
    if (!next)
        return;
    std::vector<std::string> names;
    next->GetChildNames(names);
    // A node without children is no level: the view stays, and so does the selection.
    if (names.empty()) {
        UpdateComponents();
        return;
    }
    CurrentLevelPath = PathOf(next);
    // The first child becomes the selection, so a new level opens with parameters on show.
    SelectedNodePath = PathOf(next->Find(names.front()));
    UpdateComponents();
    emit SelectedNodeChanged();
}

void TUClassRegistryFrame::ComponentsListViewKeyUp(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        ComponentsListViewDblClick();
}

void TUClassRegistryFrame::ComponentsListViewSelectItem(QTreeWidgetItem* item)
{
    if (Updating || !Registry || !item || !item->parent())
        return;
    UClassRegistry* level = CurrentLevel();
    UClassRegistry* node = level ? level->Find(item->text(0).toStdString()) : nullptr;
    if (!node)
        return;
    SelectedNodePath = PathOf(node);
    UpdateComponents();
    emit SelectedNodeChanged();
}

bool TUClassRegistryFrame::SelectNode(const std::string& path)
{
    UClassRegistry* node = Registry && !path.empty() ? Registry->Find(path) : nullptr;
    if (!node)
        return false;
    UClassRegistry* level = node->GetParent() ? node->GetParent() : Registry;
    CurrentLevelPath = PathOf(level);
    SelectedNodePath = PathOf(node);
    UpdateComponents();
    return true;
}

// ---- Editing

void TUClassRegistryFrame::ListViewSelectItem(QTreeWidgetItem* item)
{
    if (Updating || !item || !item->parent())
        return;
    // Kept by name and class, so that ShowParameters can pick the row again after a refill has
    // deleted this item.
    ParameterKey = item->text(0).toStdString();
    ParameterClass = ClassOf(SelectedNode());
    ShowSelectedParameter();
}

void TUClassRegistryFrame::LabeledEditKeyPress(char key)
{
    if (key == EnterKey)
        SetBitBtnClick();
    else if (key == EscapeKey)
        RestoreBitBtnClick();
}

void TUClassRegistryFrame::SetBitBtnClick()
{
    UClassRegistry* node = SelectedNode();
    const QTreeWidgetItem* item = SelectedParameterItem();
    if (!node || !item)
        return;
    // Copied out of the controls first: UpdateParameters below deletes the row that item points
    // to.
    const std::string text = LabeledEdit->text().toStdString();
    const std::string key = item->text(0).toStdString();
    // Written twice: into the shown tree, so that the row shows the new text, and into the change
    // tree, so that the owner imports only edited values. The text is not checked here.
    node->GetOwnData()[SelectedSection][key] = text;
    if (UClassRegistry* changed = ChangeTree.Add(PathOf(node)))
        changed->GetOwnData()[SelectedSection][key] = text;
    UpdateParameters();
}

void TUClassRegistryFrame::RestoreBitBtnClick()
{
    // The row still holds the last set value, since typing changes only the edit.
    if (const QTreeWidgetItem* item = SelectedParameterItem())
        LabeledEdit->setText(item->text(1));
}

bool TUClassRegistryFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LabeledEdit && event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        char key = 0;
        bool handled = true;
        if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter) {
            // A held Enter would set and import the same text over and over.
            if (keyEvent->isAutoRepeat())
                return true;
            key = EnterKey;
        } else if (keyEvent->key() == Qt::Key_Escape) {
            key = EscapeKey;
        } else if (!keyEvent->text().isEmpty()) {
            const char16_t c = keyEvent->text().at(0).unicode();
            key = c < 128 ? static_cast<char>(c) : 0;
            // Ordinary keys are reported but not consumed, so the line edit still gets the
            // character; when the signal goes out, its text does not hold it yet.
            handled = false;
        } else {
            // Keys without text, such as the arrows, are neither handled nor reported.
            return false;
        }
        LabeledEditKeyPress(key);
        emit LabeledEditKeyPressed(key);
        return handled;
    }
    if (watched == ComponentsListView && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ComponentsListViewKeyUp(key);
            return true;
        }
    }
    // ListView is still null for events that arrive while the constructor sets up the first list.
    if (ListView && watched == ListView->viewport() && event->type() == QEvent::Resize)
        SizeParameterColumns();
    return QWidget::eventFilter(watched, event);
}

// ---- Look-ups

UClassRegistry* TUClassRegistryFrame::CurrentLevel()
{
    if (!Registry)
        return nullptr;
    UClassRegistry* level = CurrentLevelPath.empty() ? nullptr : Registry->Find(CurrentLevelPath);
    // A level that has vanished is shown as the top node; the stored path is not changed by this.
    return level ? level : Registry;
}

UClassRegistry* TUClassRegistryFrame::SelectedNode()
{
    if (!Registry || SelectedNodePath.empty())
        return nullptr;
    // No fallback here: a vanished selection reads as none, so an edit cannot land on another
    // node.
    return Registry->Find(SelectedNodePath);
}

std::string TUClassRegistryFrame::PathOf(const UClassRegistry* node) const
{
    return Utilities::GetFullName(node, Registry);
}

std::vector<QTreeWidgetItem*> TUClassRegistryFrame::ParameterItems() const
{
    std::vector<QTreeWidgetItem*> items;
    for (int g = 0; g < ListView->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = ListView->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            items.push_back(group->child(i));
    }
    return items;
}

QTreeWidgetItem* TUClassRegistryFrame::SelectedParameterItem() const
{
    QTreeWidgetItem* item = ListView->currentItem();
    return item && item->parent() ? item : nullptr;
}
