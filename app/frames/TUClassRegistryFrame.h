#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QWidget>

#include "app/windows/TMainFormHooks.h"
#include "utilities/UClassRegistry.h"

class QHeaderView;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStandardItemModel;
class QTreeWidget;
class QTreeWidgetItem;

// Browses and edits a parameter tree one level at a time: the children of the current level,
// the path of the selected node, and the selected node's parameters by section, with an edit
// for the selected value. It never touches the model: an edit goes into the shown tree and into
// the frame's own change tree, which the owner imports.
//
// The frame keeps no pointer into the shown tree between calls, only the paths of the level and
// of the selected node, so a tree that is rebuilt or emptied under it is never read through a
// stale node; the owner still hands it the tree again (SetRegistry) to have it shown anew.
class TUClassRegistryFrame : public QWidget, public TParameterFrameHook {
    Q_OBJECT

public:
    explicit TUClassRegistryFrame(QWidget* parent = nullptr);
    ~TUClassRegistryFrame() override;

    // ---- What owners call.
    // Shows the tree (null: nothing), finding the previous level and selection by path, and
    // empties the change tree.
    void SetRegistry(Utilities::UClassRegistry* registry) override;
    // Refills the components list, the parameter list and the path bar.
    void UpdateView() override;
    // The edits since the last SetRegistry: the top node of the edited node's path is child 0.
    Utilities::UClassRegistry* GetChanges() override { return &ChangeTree; }
    QWidget* Widget() override { return this; }
    void ClearChanges();
    // The own payload of the selected node; null without one.
    Utilities::UClassRegData* GetSelectedData();
    // The selected node, for an owner that refreshes its payload from the model; the rows then
    // show the payload's values, and the edit follows its row unless the user typed in it.
    std::string ShownNodePath() const override { return SelectedNodePath; }
    Utilities::UClassRegData* ShownData() override { return GetSelectedData(); }
    void ShowParameterValues() override;

    Utilities::UClassRegistry* GetRegistry() const { return Registry; }
    // Relative to the shown tree; "" for its top node.
    const std::string& GetCurrentLevelPath() const { return CurrentLevelPath; }
    // "" when no node is selected.
    const std::string& GetSelectedNodePath() const { return SelectedNodePath; }
    // Selects the node at the path (relative to the shown tree), showing its level; false,
    // changing nothing, when the tree has no such node. No SelectedNodeChanged follows.
    bool SelectNode(const std::string& path);
    const std::string& GetSelectedSection() const { return SelectedSection; }
    // The path bar's texts from the selected node up to the top node.
    const std::vector<std::string>& GetPathNames() const { return PathNames; }

    // ---- Handlers of the controls, public so that owners and tests can drive them.
    // Goes up until the node of path section k is the selected one.
    void HeaderControlSectionClick(int section);
    // Goes up one level; the level left becomes the selection.
    void ComponentsListViewColumnClick();
    // Goes down into the current item of the components list.
    void ComponentsListViewDblClick();
    void ComponentsListViewKeyUp(int key);
    void ComponentsListViewSelectItem(QTreeWidgetItem* item);
    void ListViewSelectItem(QTreeWidgetItem* item);
    // Enter (13) sets the value, Escape (27) restores the edit.
    void LabeledEditKeyPress(char key);
    void SetBitBtnClick();
    void RestoreBitBtnClick();

    // ---- Controls.
    QHeaderView* HeaderControl = nullptr;
    QTreeWidget* ComponentsListView = nullptr;
    QSplitter* Splitter = nullptr;
    QTreeWidget* ListView = nullptr;
    QWidget* Panel = nullptr;
    QLabel* LabeledEditLabel = nullptr;
    QLineEdit* LabeledEdit = nullptr;
    QPushButton* SetBitBtn = nullptr;
    QPushButton* RestoreBitBtn = nullptr;

    static constexpr char EnterKey = 13;
    static constexpr char EscapeKey = 27;

signals:
    // After the frame's own handling, for the owner to import the change tree.
    void SetBitBtnClicked();
    // Every key typed in the value edit, after the frame's own handling; Enter is 13, a key
    // outside ASCII is 0.
    void LabeledEditKeyPressed(char key);
    // The user picked another node in the components list, or went up or down a level.
    void SelectedNodeChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateComponents();
    void UpdateParameters();
    void ShowComponents();
    void ShowParameters(const Utilities::UClassRegData* data);
    void ShowPath();
    void ClearView();
    // The selected parameter's section, caption and value into the edit and its label.
    void ShowSelectedParameter();
    void SizeParameterColumns();

    // Resolved from the paths at every use.
    Utilities::UClassRegistry* CurrentLevel();
    Utilities::UClassRegistry* SelectedNode();
    std::string PathOf(const Utilities::UClassRegistry* node) const;
    // Parameter items in display order, and the one selected (null when none).
    std::vector<QTreeWidgetItem*> ParameterItems() const;
    QTreeWidgetItem* SelectedParameterItem() const;
    bool GoUp();

    Utilities::UClassRegistry* Registry = nullptr;
    Utilities::UClassRegistry ChangeTree;
    std::string CurrentLevelPath;
    std::string SelectedNodePath;
    std::string SelectedSection;
    std::vector<std::string> PathNames;
    // The parameter list's selection by name, never by row: another component's row at the
    // same place is another parameter. Kept while no tree is shown, so that the same parameter
    // stays selected when the owner rebuilds its tree; "" when none is selected.
    std::string ParameterKey;
    // The class of the component the parameter was picked in: a parameter of the same name in
    // a component of another class is another quantity, and is not picked for the user.
    std::string ParameterClass;
    std::string ClassOf(const Utilities::UClassRegistry* node) const;
    bool Updating = false;
    QStandardItemModel* HeaderModel = nullptr;
};
