/*
 * Wraps one frame in a top-level window and forwards the hook's calls to it, so the sources and
 * the chart are reached only through that frame. Becoming visible also refreshes the frame's
 * registry view.
 */
#include "app/windows/TSourcesControlForm.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include "app/frames/TNSourceControlFrame.h"
#include "app/platform/Application.h"

namespace {

constexpr int ClientWidth = 800;
constexpr int ClientHeight = 600;

}  // namespace

// The frame is created as a child of this window, so Qt deletes it along with the window.
TSourcesControlForm::TSourcesControlForm(QWidget* parent)
    : QWidget(parent, Qt::Window), NSourceControlFrame(new TNSourceControlFrame(this))
{
    setObjectName(QStringLiteral("SourcesControlForm"));
    setWindowTitle(QStringLiteral("SourcesControlForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(NSourceControlFrame);
    resize(ClientWidth, ClientHeight);
}

TSourcesControlForm::~TSourcesControlForm() = default;

void TSourcesControlForm::FormShow()
{
    NSourceControlFrame->UpdateRegistryView();
}

void TSourcesControlForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Guarded returns a callable, which the trailing parentheses run at once, after the base class
    // has handled the event.
    Platform::Guarded([this] { FormShow(); })();
}

void TSourcesControlForm::ClearSources()
{
    NSourceControlFrame->ClearSources();
}

void TSourcesControlForm::SetWatchWindow(float seconds)
{
    NSourceControlFrame->SetWatchWindow(seconds);
}

std::int32_t TSourcesControlForm::AddSources(GLIMO::NAContainer* owner)
{
    return NSourceControlFrame->AddSources(owner);
}

void TSourcesControlForm::UpdateWatches()
{
    NSourceControlFrame->UpdateWatches();
}

void TSourcesControlForm::UpdateChart()
{
    NSourceControlFrame->UpdateChart();
}

TWatchFrame* TSourcesControlForm::Chart()
{
    return NSourceControlFrame->SourceWatchFrame;
}

void TSourcesControlForm::ShowWindow()
{
    // On a window already visible, show sends no new show event, so FormShow does not run again;
    // raise and activateWindow still bring it forward.
    show();
    raise();
    activateWindow();
}
