#pragma once

#include <map>
#include <string>

#include <QWidget>

class TWatchFrame;

namespace GLIMO {
class NLifeNet;
}

// The activity of every ensemble the life network has found, one series per ensemble name,
// the first time the name is seen. A name the network no longer finds plots 0.
class TNEnsembleActivityFrame : public QWidget {
    Q_OBJECT

public:
    explicit TNEnsembleActivityFrame(QWidget* parent = nullptr);
    ~TNEnsembleActivityFrame() override;

    // Not owned. The main window gives null before the network goes.
    void SetNet(GLIMO::NLifeNet* net) { Net = net; }
    GLIMO::NLifeNet* GetNet() const { return Net; }
    // The X window of series added later, in seconds.
    void SetWatchWindow(float seconds) { WatchWindow = seconds; }
    float GetWatchWindow() const { return WatchWindow; }

    // One sample of every ensemble's activity; nothing without a network.
    void UpdateView();

    // The value each series reads, by ensemble name.
    const std::map<std::string, float>& GetActivities() const { return Activities; }

    TWatchFrame* WatchFrame;

private:
    GLIMO::NLifeNet* Net = nullptr;
    float WatchWindow = 1.0f;
    // Series read their entry in place; map entries never move, and none is ever removed
    // while a series may read it.
    std::map<std::string, float> Activities;
};
