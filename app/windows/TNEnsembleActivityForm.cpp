/*
 * Wraps one frame in a top-level window and passes the main window's calls on to it, keeping no
 * model pointer or sampling state of its own.
 */
#include "app/windows/TNEnsembleActivityForm.h"

#include <QVBoxLayout>

#include "app/frames/TNEnsembleActivityFrame.h"

namespace {

constexpr int ClientWidth = 700;
constexpr int ClientHeight = 320;

}  // namespace

TNEnsembleActivityForm::TNEnsembleActivityForm(QWidget* parent)
    : QWidget(parent, Qt::Window), NEnsembleActivityFrame(new TNEnsembleActivityFrame(this))
{
    setObjectName(QStringLiteral("NEnsembleActivityForm"));
    setWindowTitle(QStringLiteral("NEnsembleActivityForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(NEnsembleActivityFrame);
    resize(ClientWidth, ClientHeight);
}

TNEnsembleActivityForm::~TNEnsembleActivityForm() = default;

void TNEnsembleActivityForm::SetNet(GLIMO::NLifeNet* net)
{
    NEnsembleActivityFrame->SetNet(net);
}

void TNEnsembleActivityForm::SetWatchWindow(float seconds)
{
    NEnsembleActivityFrame->SetWatchWindow(seconds);
}

void TNEnsembleActivityForm::UpdateView()
{
    NEnsembleActivityFrame->UpdateView();
}

// The chart belongs to the frame, so the pointer is good only while this window exists.
TWatchFrame* TNEnsembleActivityForm::Chart()
{
    return NEnsembleActivityFrame->WatchFrame;
}

// Showing a window that is already visible does not bring it forward, hence the raise and the
// activation. Nothing is refreshed here.
void TNEnsembleActivityForm::ShowWindow()
{
    show();
    raise();
    activateWindow();
}
