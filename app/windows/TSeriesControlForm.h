#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <QStringList>

#include <QPointer>
#include <QWidget>

#include "app/frames/TWatchFrame.h"

class QBoxLayout;
class QCheckBox;
class QColorDialog;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TListInputForm;

namespace Platform {
class StringGrid;
}

// The series manager of a chart frame: which series are shown ("watched") and which hidden
// ("available"), each watched series' legend, colour, Y shift, pen style and width, and the
// chart's axis titles, axis labels and legend. It edits copies taken when it opens and writes
// what was changed back to the frame on "Применить"; "Отмена" drops them.
//
// The copies stay tied to their series, not to a position in the frame: the others are written
// to wherever they stand by then. When the frame's series were replaced meanwhile (a new
// network), a copy goes to the new series of the same source (or legend); a series the frame
// lost with no such heir (a dead neuron's) is skipped when applying, and the user is told.
class TSeriesControlForm : public QWidget {
    Q_OBJECT

public:
    // The dialog renames series; not owned, it must outlive the manager.
    explicit TSeriesControlForm(TListInputForm* listInput, QWidget* parent = nullptr);
    ~TSeriesControlForm() override;

    // Makes this manager the one that every chart's "Управление" opens, until it is destroyed.
    void InstallForAllCharts();

    // Opens the manager on the frame; nothing while it is open or for null.
    void ShowFor(TWatchFrame* frame);
    TWatchFrame* GetFrame() const { return Frame; }

    void ReadChartSettings();
    void FillWatchLists();
    void ShowSelectedWatch();

    // Handlers.
    void StringGrid2Click();
    void Button1Click();  // ">>>"
    void Button2Click();  // ">"
    void Button3Click();  // "<"
    void Button4Click();  // "<<<"
    void StringGrid1DblClick() { Button2Click(); }
    void StringGrid2DblClick() { Button3Click(); }
    // The colour dialog runs; on OK the selected series takes its colour.
    void OutterCPanelDblClick();
    void InnerCPanelDblClick() { OutterCPanelDblClick(); }
    // Takes a colour as the colour dialog would give it.
    void ChooseColor(std::int32_t color);
    // The legend dialog runs.
    void Edit3DblClick();
    void Edit4Exit();
    void ComboBox1Select();
    void ComboBox2Select();
    void CheckBox1Click();
    void CheckBox2Click();
    void ChartSettingClick() { ChartChanged = true; }
    void BitBtn1Click();  // "Применить"
    void BitBtn2Click();  // "Отмена"

    // Index at opening -> copy of the record.
    std::map<std::int32_t, OutGateWatchData> Watched;
    std::map<std::int32_t, OutGateWatchData> Available;
    bool ChartChanged = false;
    bool ColorChanged = false;
    bool LegendChanged = false;
    bool MembershipChanged = false;
    bool StyleChanged = false;
    bool WidthChanged = false;
    bool YShiftChanged = false;

    Platform::StringGrid* StringGrid1;
    Platform::StringGrid* StringGrid2;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QGroupBox* GroupBox2;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox1;
    QLineEdit* Edit1;
    QCheckBox* CheckBox4;
    QCheckBox* CheckBox2;
    QLineEdit* Edit2;
    QLabel* Label7;
    QComboBox* ComboBox3;
    QGroupBox* GroupBox1;
    QLabel* Label2;
    QLineEdit* Edit3;
    QLabel* Label4;
    QLineEdit* Edit4;
    QLabel* Label3;
    QFrame* OutterCPanel;
    QFrame* InnerCPanel;
    QLabel* Label5;
    QComboBox* ComboBox1;
    QLabel* Label6;
    QComboBox* ComboBox2;
    QCheckBox* CheckBox5;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QColorDialog* ColorDialog1;

protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QBoxLayout* BuildWatchLists();
    void BuildChartSettings();
    void BuildSeriesSettings();
    void ConnectHandlers();
    // The Watched entry of the watched grid's current row, or null.
    OutGateWatchData* SelectedWatch();
    static bool RowHoldsEntry(const Platform::StringGrid& grid);
    static std::int32_t RowIndex(const Platform::StringGrid& grid);
    void FillGrid(Platform::StringGrid& grid, const std::map<std::int32_t, OutGateWatchData>& list);
    void SizeColumns(Platform::StringGrid& grid);
    void SetTitleEdit(QLineEdit& edit, bool enabled);
    void ShowSwatch(std::int32_t color);
    void FormHide();
    // What a series is known by: its source's path, or its legend for a plain variable.
    static std::string NameOf(const OutGateWatchData& watch);
    // Index at opening -> the frame's series each copy is written to; the names of the copies
    // that have none go to lost.
    std::map<std::int32_t, std::int32_t> TargetSeries(const TWatchFrame& frame,
                                                      QStringList& lost) const;

    TListInputForm* ListInput;
    // Index at opening -> what the series was known by then.
    std::map<std::int32_t, std::string> OpenedNames;
    QPointer<TWatchFrame> Frame;
    bool Filling = false;
};
