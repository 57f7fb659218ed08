#pragma once

#include <cstdint>

#include <QWidget>

namespace GLIMO {
class NANet;
}

namespace Platform {
class StringGrid;
}

// One list of the link editor, in a grid: every input of every connector of the net (mode
// Inputs), every output of every item (Outputs) or every link inside it (Links). Paths are
// dotted name paths relative to the net. It reads the net only when refreshed.
class TNANetFrame : public QWidget {
    Q_OBJECT

public:
    explicit TNANetFrame(QWidget* parent = nullptr);
    ~TNANetFrame() override;

    enum ListMode : std::int32_t { Inputs = 1, Outputs = 2, Links = 4 };

    // Not owned; null lists nothing.
    GLIMO::NANet* Net = nullptr;
    std::int32_t Mode = Inputs;

    // Refills the grid by the mode; the current row is kept when it still exists.
    void UpdateView();
    // One row and one column.
    void ClearGrid();
    void ShowInputs();
    void ShowOutputs();
    void ShowLinks();
    void FrameResize();

    Platform::StringGrid* StringGrid;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int NumberColumnWidth(int column) const;
    // Fixed header row and number column once there are rows, and the row given back.
    void Finish(int rememberedRow);
    int RememberedRow = 0;
};
