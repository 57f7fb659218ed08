#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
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

    // Whose outputs a chart plots: each energy controller, the network, each controller's life
    // neuron, or that neuron's low-threshold zone. Every pass over the charts takes the groups
    // in this order.
    enum class SeriesOf { Controller, Network, Neuron, Zone };

    // The outputs a chart plots, in their order of addition.
    class Outputs {
    public:
        static constexpr std::size_t Capacity = 5;
        constexpr Outputs(std::initializer_list<std::int32_t> outputs) : Count(outputs.size())
        {
            // Thrown while the table is built at compile time: a row too long does not build.
            if (outputs.size() > Capacity)
                throw std::length_error("too many outputs for one chart");
            std::copy(outputs.begin(), outputs.end(), Items.begin());
        }
        constexpr const std::int32_t* begin() const { return Items.data(); }
        constexpr const std::int32_t* end() const { return Items.data() + Count; }

    private:
        std::array<std::int32_t, Capacity> Items{};
        std::size_t Count;
    };

    // The main window's passes over the charts.
    enum class Pass {
        // Sampling at each tick and drawing at "Stop".
        Sampled,
        // Clearing at creation and "Reset"; pictures are saved in this order too.
        Cleared,
        // Writing the settings at closing; the restored charts read theirs in this order.
        Settings,
    };

    // One page: the tab caption, the chart's name (also its settings file), the name its
    // picture is saved under, and the series it plots: for each component of its group, one
    // per output.
    struct Page {
        TWatchFrame* TMuscleTestForm::*Frame;
        const char* Caption;
        const char* Name;
        const char* Picture;
        SeriesOf Of;
        Outputs Plotted;
        // The chart's place among the charts of its group in the passes that do not take them
        // in tab order (0 comes first; equal places go in tab order).
        std::int32_t SampledPlace = 0;
        std::int32_t SettingsPlace = 0;

        // Reads its settings back at creation: the network's charts alone, as the others gain
        // series as neurons divide, and restyling them by index would fit the wrong neurons.
        constexpr bool Restored() const { return Of == SeriesOf::Network; }
    };
    static constexpr std::int32_t PageCount = 15;
    // In tab order.
    static const std::array<Page, PageCount>& Pages();
    // The pages in the order of one of the passes: by group, then by place, then in tab order.
    // Worked out once, as the tick samples in this order.
    static const std::array<const Page*, PageCount>& InOrder(Pass pass);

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
