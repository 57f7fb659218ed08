#pragma once

#include <QWidget>

#include "app/TMainFormHooks.h"

class TNLinksFrame;

// The link editor: its frame fills it. The main window hands it the current model at each
// press of "Связи", and null before a model is released.
class TLinksForm : public QWidget, public TLinksHook {
    Q_OBJECT

public:
    explicit TLinksForm(QWidget* parent = nullptr);
    ~TLinksForm() override;

    // TLinksHook
    void SetNet(GLIMO::NANet* net) override;
    void ShowWindow() override;

    TNLinksFrame* NLinksFrame;
};
