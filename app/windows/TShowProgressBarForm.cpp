/*
 * Resolves a line number, 1 or 2, to its label and bar through Text and Bar, which the public
 * calls share. Changes are painted at once with repaint, so they appear even while the caller is
 * busy and does not return to the event loop. Each showing puts both bars back to zero, so
 * progress has to be reported after the dialog is shown.
 */
#include "app/windows/TShowProgressBarForm.h"

#include <algorithm>

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

TShowProgressBarForm::TShowProgressBarForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      StaticText1(new QLabel(QStringLiteral("Текущая операция:"), this)),
      ProgressBar1(new QProgressBar(this)),
      StaticText2(new QLabel(QStringLiteral("Всего:"), this)),
      ProgressBar2(new QProgressBar(this))
{
    setWindowTitle(QStringLiteral("Пожалуйста подождите завершения операции"));
    auto* layout = new QVBoxLayout(this);
    for (QWidget* widget : {static_cast<QWidget*>(StaticText1), static_cast<QWidget*>(ProgressBar1),
                            static_cast<QWidget*>(StaticText2), static_cast<QWidget*>(ProgressBar2)})
        layout->addWidget(widget);
    for (QProgressBar* bar : {ProgressBar1, ProgressBar2}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
    }
    setFixedWidth(420);
}

QLabel* TShowProgressBarForm::Text(std::int32_t line) const
{
    // Null for any other line; callers test for it instead of checking the number themselves.
    return line == 1 ? StaticText1 : line == 2 ? StaticText2 : nullptr;
}

QProgressBar* TShowProgressBarForm::Bar(std::int32_t line) const
{
    return line == 1 ? ProgressBar1 : line == 2 ? ProgressBar2 : nullptr;
}

QString TShowProgressBarForm::GetLineText(std::int32_t line) const
{
    const QLabel* text = Text(line);
    return text != nullptr && isVisible() ? text->text() : QString();
}

void TShowProgressBarForm::SetLineText(std::int32_t line, const QString& text)
{
    QLabel* label = Text(line);
    if (label == nullptr || !isVisible())
        return;
    label->setText(text);
    repaint();
}

void TShowProgressBarForm::StepProgress(std::int32_t line, std::int32_t delta)
{
    if (!isVisible())
        return;
    if (QProgressBar* bar = Bar(line)) {
        // Summed in 64 bits so that a large delta cannot overflow before the clamp: from 90 of
        // 100, a delta of 25 gives 115 and is stored as 100.
        const qint64 position = static_cast<qint64>(bar->value()) + delta;
        bar->setValue(static_cast<int>(std::clamp<qint64>(position, bar->minimum(), bar->maximum())));
    }
    RepaintBars();
}

void TShowProgressBarForm::SetProgress(std::int32_t line, std::int32_t position, std::int32_t maximum)
{
    if (!isVisible())
        return;
    if (QProgressBar* bar = Bar(line)) {
        // The clamp below reads this maximum back from the bar; in the opposite order, position
        // 150 of 200 would stop at an earlier maximum of 100.
        bar->setMaximum(maximum);
        bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
    }
    RepaintBars();
}

void TShowProgressBarForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Only the positions restart; the texts and the last maximum carry over from the previous
    // showing.
    ProgressBar1->setValue(0);
    ProgressBar2->setValue(0);
    RepaintBars();
}

void TShowProgressBarForm::RepaintBars()
{
    ProgressBar1->repaint();
    ProgressBar2->repaint();
}
