#pragma once

#include <array>
#include <cstdint>
#include <vector>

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

    // One page: the tab caption, the chart's name (also its settings file), the name its
    // picture is saved under, and the chart's place in each of the main window's passes over
    // the charts (0 comes first).
    struct Page {
        TWatchFrame* TMuscleTestForm::*Frame;
        const char* Caption;
        const char* Name;
        const char* Picture;
        // Sampling at each tick and drawing at "Stop".
        std::int32_t Sampled;
        // Clearing at creation and "Reset"; pictures are saved in this order too.
        std::int32_t Cleared;
        // Writing the settings at closing; the restored charts read theirs in this order.
        std::int32_t Settings;
        // Reads its settings back at creation.
        bool Restored;
    };
    static constexpr std::int32_t PageCount = 15;
    // In tab order.
    static const std::array<Page, PageCount>& Pages();
    // The pages in the order of one of the passes, e.g. &Page::Cleared; no allocation, as the
    // tick samples in this order.
    static std::array<const Page*, PageCount> InOrder(std::int32_t Page::*pass);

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
