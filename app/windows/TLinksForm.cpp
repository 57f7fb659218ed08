/*
 * Shows a links frame in its own window and puts off loading a followed net until the window is
 * shown. Pending holds the net that waits.
 */
#include "app/windows/TLinksForm.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include "app/frames/TNLinksFrame.h"

namespace {

constexpr int ClientWidth = 600;
constexpr int ClientHeight = 480;

}  // namespace

TLinksForm::TLinksForm(QWidget* parent)
    : QWidget(parent, Qt::Window), NLinksFrame(new TNLinksFrame(this))
{
    setObjectName(QStringLiteral("LinksForm"));
    setWindowTitle(QStringLiteral("LinksForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(NLinksFrame);
    resize(ClientWidth, ClientHeight);
}

TLinksForm::~TLinksForm() = default;

void TLinksForm::SetNet(GLIMO::NANet* net)
{
    Pending = nullptr;
    NLinksFrame->SetNet(net);
}

void TLinksForm::FollowNet(GLIMO::NANet* net)
{
    // While hidden, only the latest net is remembered; null goes through at once and also drops a
    // waiting net.
    if (net != nullptr && !isVisible()) {
        Pending = net;
        return;
    }
    SetNet(net);
}

void TLinksForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // SetNet clears Pending, so showing the window again does not reload the net.
    if (Pending != nullptr)
        SetNet(Pending);
}

void TLinksForm::ShowWindow()
{
    show();
    raise();
    activateWindow();
}
