/*
 * A top-level window filled edge to edge by one link frame, to which the network it receives is
 * passed straight on.
 */
#include "app/TLinksForm.h"

#include <QVBoxLayout>

#include "app/TNLinksFrame.h"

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
    NLinksFrame->SetNet(net);
}

void TLinksForm::ShowWindow()
{
    // Showing does nothing for a window already open behind others, so it is also raised and
    // activated.
    show();
    raise();
    activateWindow();
}
