#pragma once

#include <array>
#include <cstdint>

#include <QWidget>

namespace Platform {
class PageControl;
}
class TShowProgressBarForm;
class TWatchFrame;

// The results window: the fifteen charts of the running network, one per page. It has no
// behaviour of its own; the main window gives the charts their series, samples them, saves
// their settings and their pictures.
class TMuscleTestForm : public QWidget {
    Q_OBJECT

public:
    explicit TMuscleTestForm(QWidget* parent = nullptr);
    ~TMuscleTestForm() override;

    // One page: the tab caption, the chart's name (also its settings file) and the name its
    // picture is saved under.
    struct Page {
        TWatchFrame* TMuscleTestForm::*Frame;
        const char* Caption;
        const char* Name;
        const char* Picture;
    };
    static constexpr std::int32_t PageCount = 15;
    // In tab order.
    static const std::array<Page, PageCount>& Pages();

    // The chart of the given name; null for any other name.
    TWatchFrame* ChartByName(const char* name) const;

    // Charts report the progress of their settings files to the dialog.
    void SetProgressForm(TShowProgressBarForm* form);

    // Its tabs on several lines, every one in view.
    Platform::PageControl* PageControl1;
    TWatchFrame* EnergyWatchFrame;
    TWatchFrame* WearOutWatchFrame;
    TWatchFrame* QualityWatchFrame;
    TWatchFrame* OutFrequencyWatchFrame;
    TWatchFrame* InputsWatchFrame;
    TWatchFrame* OutputsWatchFrame;
    TWatchFrame* GdWatchFrame;
    TWatchFrame* GsWatchFrame;
    TWatchFrame* GSumWatchFrame;
    TWatchFrame* GdAvgWatchFrame;
    TWatchFrame* GsAvgWatchFrame;
    TWatchFrame* GSumAvgWatchFrame;
    TWatchFrame* NetworkWatchFrame;
    TWatchFrame* AverageNetworkWatchFrame;
    TWatchFrame* FNetworkWatchFrame;
};
