#pragma once

#include <QWidget>

#include "app/windows/TMainFormHooks.h"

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
    // Hidden, the editor lists the net once it is shown: the lists of a large model take
    // long to fill, and a new network is not kept waiting for lists nobody sees.
    void FollowNet(GLIMO::NANet* net) override;
    void ShowWindow() override;
    // The net FollowNet left to list at the next show; null when none.
    GLIMO::NANet* GetPendingNet() const { return Pending; }

    TNLinksFrame* NLinksFrame;

protected:
    void showEvent(QShowEvent* event) override;

private:
    GLIMO::NANet* Pending = nullptr;
};
