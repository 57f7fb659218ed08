#pragma once

#include <QWidget>

class QGroupBox;
class QPushButton;
class QSplitter;
class TNANetFrame;

namespace GLIMO {
class NANet;
}

// The link editor's frame: the net's inputs, outputs and links in three lists. "Связать"
// links the selected output to the selected input, "Разорвать" breaks the selected link, both
// through the net's own LinkByPath and UnlinkByPath.
class TNLinksFrame : public QWidget {
    Q_OBJECT

public:
    explicit TNLinksFrame(QWidget* parent = nullptr);
    ~TNLinksFrame() override;

    // Not owned. Lists the net, keeping each list's selected row where it still exists; null
    // empties the lists and keeps no pointer, for the net is about to be released.
    void SetNet(GLIMO::NANet* net);
    GLIMO::NANet* GetNet() const { return Net; }

    // A number cell that is no integer raises the conversion error; nothing is linked then.
    void CreateLinkButtonClick();
    void BreakLinkButtonClick();

    QGroupBox* GroupBox1;
    TNANetFrame* NANetFrameInputs;
    QGroupBox* GroupBox2;
    TNANetFrame* NANetFrameOutputs;
    QGroupBox* GroupBox3;
    TNANetFrame* NANetFrameLinks;
    QSplitter* Splitter1;
    QWidget* Panel1;
    QPushButton* CreateLinkButton;
    QPushButton* BreakLinkButton;

private:
    GLIMO::NANet* Net = nullptr;
};
