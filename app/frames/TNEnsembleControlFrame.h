#pragma once

#include <QWidget>

class QButtonGroup;
class QGroupBox;
class QSlider;
class TFloatEdit;

namespace Platform {
class StringGrid;
}

namespace GLIMO {
class NLifeNet;
}

// The ensembles the life network found at its last search, in three grids: the candidate
// (beta) ensembles, the ensembles with their activity, and the links between ensembles,
// strongest first; below them the network's ensemble threshold and threshold mode. It reads
// the network only when refreshed and keeps nothing of it but the pointer it was given.
class TNEnsembleControlFrame : public QWidget {
    Q_OBJECT

public:
    explicit TNEnsembleControlFrame(QWidget* parent = nullptr);
    ~TNEnsembleControlFrame() override;

    // Not owned. The main window gives null before the network goes; the grids then show
    // nothing of it.
    void SetNet(GLIMO::NLifeNet* net);
    GLIMO::NLifeNet* GetNet() const { return Net; }

    // Refills the grids and the threshold controls from the network; nothing without one.
    void UpdateView();

    // Handlers; none acts while the view is refilled.
    void EnsembleThresholdTrackBarChange();
    void EnsembleThresholdEditChange();
    // Editing ended: a refused threshold is reported, and the controls show the one held.
    void EnsembleThresholdEditDone();
    // Why the network's threshold cannot be the value (typed in the edit); "" when it can.
    QString ThresholdRefusal(float value) const;
    void EnsembleThresholdModeRadioGroupClick();

    Platform::StringGrid* BetaEnsembleStringGrid;
    Platform::StringGrid* EnsembleStringGrid;
    Platform::StringGrid* EnsembleLinksStringGrid;
    QGroupBox* EnsembleThresholdGroupBox;
    QSlider* EnsembleThresholdTrackBar;
    TFloatEdit* EnsembleThresholdEdit;
    QGroupBox* EnsembleThresholdModeRadioGroup;
    QButtonGroup* EnsembleThresholdModeButtons;

    static constexpr int ThresholdScale = 10000;
    // The largest threshold taken, either way: static conductances stay far below it.
    static constexpr double MaxThreshold = 1e6;

private:
    void UpdateBetaEnsembles();
    void UpdateEnsembles();
    void UpdateLinks();
    void UpdateThreshold();

    GLIMO::NLifeNet* Net = nullptr;
    bool Updating = false;
    bool FromTrackBar = false;
};
