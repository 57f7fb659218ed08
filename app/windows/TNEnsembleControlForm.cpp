/*
 * Wraps one frame in a top-level window, passes the main window's calls on to it and refreshes it
 * each time the window is shown.
 */
#include "app/windows/TNEnsembleControlForm.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include "app/frames/TNEnsembleControlFrame.h"
#include "app/platform/Application.h"

namespace {

constexpr int ClientWidth = 640;
constexpr int ClientHeight = 560;

}  // namespace

TNEnsembleControlForm::TNEnsembleControlForm(QWidget* parent)
    : QWidget(parent, Qt::Window), NEnsembleControlFrame(new TNEnsembleControlFrame(this))
{
    setObjectName(QStringLiteral("NEnsembleControlForm"));
    setWindowTitle(QStringLiteral("Статистика ансамблей"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(NEnsembleControlFrame);
    resize(ClientWidth, ClientHeight);
}

TNEnsembleControlForm::~TNEnsembleControlForm() = default;

void TNEnsembleControlForm::FormShow()
{
    NEnsembleControlFrame->UpdateView();
}

// The base class handles the event first. Guarded returns a callable, and the trailing parentheses
// run it at once. Qt also sends this event when a minimised window is restored, so the refresh
// happens then too.
void TNEnsembleControlForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Platform::Guarded([this] { FormShow(); })();
}

void TNEnsembleControlForm::SetNet(GLIMO::NLifeNet* net)
{
    NEnsembleControlFrame->SetNet(net);
}

void TNEnsembleControlForm::UpdateView()
{
    NEnsembleControlFrame->UpdateView();
}

void TNEnsembleControlForm::ShowWindow()
{
    show();
    raise();
    activateWindow();
}
