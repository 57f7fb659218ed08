#pragma once

#include <cstdint>

#include <QWidget>

#include "app/windows/TMainFormHooks.h"

class QShowEvent;
class TNSourceControlFrame;

// The sources window: the frame fills it; the main window lists the network's sources in it,
// samples its chart at every tick and saves the chart with the results.
class TSourcesControlForm : public QWidget, public TSourcesHook {
    Q_OBJECT

public:
    explicit TSourcesControlForm(QWidget* parent = nullptr);
    ~TSourcesControlForm() override;

    void FormShow();

    // TSourcesHook
    void ClearSources() override;
    void SetWatchWindow(float seconds) override;
    std::int32_t AddSources(GLIMO::NAContainer* owner) override;
    void UpdateWatches() override;
    void UpdateChart() override;
    TWatchFrame* Chart() override;
    void ShowWindow() override;

    TNSourceControlFrame* NSourceControlFrame;

protected:
    void showEvent(QShowEvent* event) override;
};
