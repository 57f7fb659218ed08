#include "app/frames/TNEnsembleActivityFrame.h"

#include <cstdint>

#include <QVBoxLayout>

#include "app/frames/TWatchFrame.h"
#include "models/pulse/life/NLifeNet.h"

namespace {

constexpr std::int32_t SolidPen = 0;
constexpr std::int32_t NextColor = 0;

}  // namespace

TNEnsembleActivityFrame::TNEnsembleActivityFrame(QWidget* parent)
    : QWidget(parent), WatchFrame(new TWatchFrame(this))
{
    setObjectName(QStringLiteral("NEnsembleActivityFrame"));
    WatchFrame->setObjectName(QStringLiteral("WatchFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WatchFrame);
}

TNEnsembleActivityFrame::~TNEnsembleActivityFrame()
{
    // The series read the map, which goes before the chart does.
    WatchFrame->ClearWatches();
}

void TNEnsembleActivityFrame::UpdateView()
{
    if (Net == nullptr)
        return;
    for (auto& entry : Activities)
        entry.second = 0.0f;
    for (std::int32_t i = 0; i < Net->EnsembleCount(); ++i) {
        const std::string name = Net->EnsembleName(i);
        float& activity = Activities[name];
        activity = Net->EnsembleActivity(i);
        // The chart takes one series per address: a name seen before keeps its series.
        AddVariableWatch(WatchFrame, name, &activity, WatchWindow, 0.0f, SolidPen, NextColor);
    }
    WatchFrame->SampleAndDraw(true);
}
