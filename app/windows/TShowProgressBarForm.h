#pragma once

#include <cstdint>

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QShowEvent;

// Two-line progress display: the current operation (line 1) and the total (line 2), each a
// text over a bar. Every operation does nothing while the dialog is hidden, so reports made
// to it cost nothing unless someone shows it.
class TShowProgressBarForm : public QDialog {
    Q_OBJECT

public:
    explicit TShowProgressBarForm(QWidget* parent = nullptr);

    // "" for a line other than 1 or 2 and while hidden.
    QString GetLineText(std::int32_t line) const;
    void SetLineText(std::int32_t line, const QString& text);
    // The bar's position moves by delta, held within the bar's range as the native control
    // holds it.
    void StepProgress(std::int32_t line, std::int32_t delta);
    // The maximum first, then the position (held within 0 and the maximum).
    void SetProgress(std::int32_t line, std::int32_t position, std::int32_t maximum);

    QLabel* StaticText1;
    QProgressBar* ProgressBar1;
    QLabel* StaticText2;
    QProgressBar* ProgressBar2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* Text(std::int32_t line) const;
    QProgressBar* Bar(std::int32_t line) const;
    void RepaintBars();
};
