#pragma once

#include <QWidget>

#include "app/windows/TMainFormHooks.h"

class TNEnsembleActivityFrame;

// The ensemble-activity window: the frame fills it; the main window samples it at every
// ensemble search and saves its chart with the results.
class TNEnsembleActivityForm : public QWidget, public TEnsembleActivityHook {
    Q_OBJECT

public:
    explicit TNEnsembleActivityForm(QWidget* parent = nullptr);
    ~TNEnsembleActivityForm() override;

    // TEnsembleActivityHook
    void SetNet(GLIMO::NLifeNet* net) override;
    void SetWatchWindow(float seconds) override;
    void UpdateView() override;
    TWatchFrame* Chart() override;
    void ShowWindow() override;

    TNEnsembleActivityFrame* NEnsembleActivityFrame;
};
