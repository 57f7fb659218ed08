#pragma once

#include <QWidget>

#include "app/windows/TMainFormHooks.h"

class QShowEvent;
class TNEnsembleControlFrame;

// The ensemble-statistics window: the frame fills it and is refreshed whenever the window is
// shown and at every ensemble search the main window sees.
class TNEnsembleControlForm : public QWidget, public TEnsembleStatisticsHook {
    Q_OBJECT

public:
    explicit TNEnsembleControlForm(QWidget* parent = nullptr);
    ~TNEnsembleControlForm() override;

    void FormShow();

    // TEnsembleStatisticsHook
    void SetNet(GLIMO::NLifeNet* net) override;
    void UpdateView() override;
    void ShowWindow() override;

    TNEnsembleControlFrame* NEnsembleControlFrame;

protected:
    void showEvent(QShowEvent* event) override;
};
