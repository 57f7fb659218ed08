#pragma once

#include <cstdint>
#include <vector>

#include <QWidget>

#include "utilities/UClassRegistry.h"

class QGroupBox;
class QLabel;
class QSlider;
class QSplitter;
class TFloatEdit;
class TUClassRegistryFrame;
class TWatchFrame;

namespace GLIMO {
class NAContainer;
class NPulseGenerator;
class NSource;
}  // namespace GLIMO

namespace Platform {
class StringGrid;
}

// The signal sources that feed the life network: a chart of every element of every output of
// each source, their parameters in a parameter-tree frame, and a frequency and an amplitude
// control for the pulse generator chosen in the list. The sources are the network's: the frame
// only refers to them, and the main window clears it before they go.
class TNSourceControlFrame : public QWidget {
    Q_OBJECT

public:
    explicit TNSourceControlFrame(QWidget* parent = nullptr);
    ~TNSourceControlFrame() override;

    // The X window of series added later, in seconds.
    bool SetWatchWindow(float seconds);
    float GetWatchWindow() const { return WatchWindow; }
    // Lists a source once and exports its parameters into the frame's tree; false for null.
    bool AddSource(GLIMO::NSource* source);
    // Lists every source among the owner's children, in their order; the number listed.
    std::int32_t AddSources(GLIMO::NAContainer* owner);
    // Forgets every source, empties the tree and removes every series and point.
    bool ClearSources();
    const std::vector<GLIMO::NSource*>& GetSources() const { return Sources; }

    // Series for every element of every output of each source that has none yet.
    void UpdateWatches();
    // One throttled sample of the chart.
    void UpdateChart();
    // Hands the tree to the parameter frame again.
    void UpdateRegistryView();
    Utilities::UClassRegistry& GetSourceTree() { return SourceTree; }

    // The source of the list's current row, which the tree also shows; null for none.
    GLIMO::NSource* PickedSource() const;
    // The pulse generator of the list's current row; null for a row without one.
    GLIMO::NPulseGenerator* PickedGenerator() const;
    // The edits and track bars show the picked generator's "Frequency" and "Amplitude" (the
    // values they start with when no generator is picked); nothing is set while they fill.
    // For a pick that is no pulse generator they are disabled, and the note says why.
    void ShowPickedValues();
    // Why the picked source takes no frequency or amplitude; "" for a pulse generator or none.
    QString PickNote() const;

    // Handlers. An edit is applied when its editing ends (Enter, or leaving it), not at every
    // keystroke; a track bar's move is applied at once. Either way the picked generator takes
    // the value as the parameter tree would give it, a refused value is reported in the tree's
    // message, and the edits and the bars then show what the generator holds.
    void AmplitudeTrackBarChange();
    void AmplitudeEditChange();
    void FrequencyTrackBarChange();
    void FrequencyEditChange();
    // After the parameter frame has taken the edit: the edited source imports it.
    void UClassRegistryFrameSetBitBtnClick();
    void UClassRegistryFrameLabeledEditKeyPress(char key);

    QWidget* Panel1;
    TWatchFrame* SourceWatchFrame;
    QSplitter* Splitter1;
    QWidget* Panel2;
    QGroupBox* GroupBox1;
    Platform::StringGrid* SourcesStringGrid;
    QWidget* Panel3;
    QGroupBox* AmplitudeGroupBox;
    QSlider* AmplitudeTrackBar;
    TFloatEdit* AmplitudeEdit;
    QGroupBox* FrequencyGroupBox;
    QSlider* FrequencyTrackBar;
    TFloatEdit* FrequencyEdit;
    QLabel* PickNoteLabel;
    TUClassRegistryFrame* UClassRegistryFrame;

private:
    // The list shows one row per source below its header, and at least the grid's usual rows.
    void UpdateSourceList();
    void RebuildTree();
    // AddSource without showing anything anew.
    bool ListSource(GLIMO::NSource* source);
    // The list, the tree and the controls shown anew, all of the list's pick.
    void ShowSources();
    void ShowPickInTree();
    void PickFromTree();
    void SetPickedParameter(const char* parameter, const QString& text, bool switchOn);

    std::vector<GLIMO::NSource*> Sources;
    Utilities::UClassRegistry SourceTree;
    bool Updating = false;
    // The list's pick follows the tree's: the tree is not told back.
    bool PickingFromTree = false;
    float WatchWindow = 0.5f;
};
