#pragma once

#include <cstdint>
#include <string>

#include "utilities/UClassRegistry.h"

class QWidget;
class TWatchFrame;

namespace GLIMO {
class NAContainer;
class NANet;
class NLifeNet;
}  // namespace GLIMO

// What the main window asks of the windows that join it later (sources, ensembles, links, the
// parameter-tree frame). Each window implements its hook and is handed to the main window,
// which enables the window's button; until then the main window leaves that part out.
//
// Every hook that refers to the model is given null before the old network is released, and the
// new one once it is built, so none of them may keep a pointer it was not given again.

// The sources window.
class TSourcesHook {
public:
    virtual ~TSourcesHook() = default;
    // Forgets every source and empties the chart's series and points.
    virtual void ClearSources() = 0;
    virtual void SetWatchWindow(float seconds) = 0;
    // Lists every source child of the owner; the number listed.
    virtual std::int32_t AddSources(GLIMO::NAContainer* owner) = 0;
    // Series for sources that have none yet.
    virtual void UpdateWatches() = 0;
    // One throttled sample of the chart.
    virtual void UpdateChart() = 0;
    virtual TWatchFrame* Chart() = 0;
    virtual void ShowWindow() = 0;
};

// The ensemble-statistics window.
class TEnsembleStatisticsHook {
public:
    virtual ~TEnsembleStatisticsHook() = default;
    // Null: the window shows nothing and keeps no pointer.
    virtual void SetNet(GLIMO::NLifeNet* net) = 0;
    virtual void UpdateView() = 0;
    virtual void ShowWindow() = 0;
};

// The ensemble-activity window.
class TEnsembleActivityHook {
public:
    virtual ~TEnsembleActivityHook() = default;
    // Null: the window samples nothing and keeps no pointer.
    virtual void SetNet(GLIMO::NLifeNet* net) = 0;
    virtual void SetWatchWindow(float seconds) = 0;
    virtual void UpdateView() = 0;
    virtual TWatchFrame* Chart() = 0;
    virtual void ShowWindow() = 0;
};

// The link editor.
class TLinksHook {
public:
    virtual ~TLinksHook() = default;
    // Null: the editor empties its lists and keeps no pointer.
    virtual void SetNet(GLIMO::NANet* net) = 0;
    // The net of a new network: an editor that is not on show may list it only when shown.
    virtual void FollowNet(GLIMO::NANet* net) { SetNet(net); }
    virtual void ShowWindow() = 0;
};

// The parameter-tree frame embedded below the main window's panel. After its own handling of
// its Set button and of a key typed in its value edit, the frame calls the main window's
// ClassRegistryFrameSetBitBtnClick and ClassRegistryFrameLabeledEditKeyPress.
class TParameterFrameHook {
public:
    virtual ~TParameterFrameHook() = default;
    // The frame keeps pointers into the tree: it is given null before the tree is rebuilt.
    virtual void SetRegistry(Utilities::UClassRegistry* registry) = 0;
    virtual void UpdateView() = 0;
    // The edits since the last SetRegistry; the edited node's top node is child 0.
    virtual Utilities::UClassRegistry* GetChanges() = 0;
    virtual QWidget* Widget() = 0;
    // The node whose parameters are shown: its path in the tree ("" for none) and its payload,
    // which the owner may refresh from the model; ShowParameterValues then shows the values
    // in its rows, leaving what the user types alone.
    virtual std::string ShownNodePath() const { return {}; }
    virtual Utilities::UClassRegData* ShownData() { return nullptr; }
    virtual void ShowParameterValues() {}
};
