/*
 * Builds a window of chart pages from one constant table and hands that table out in the orders in
 * which the charts are walked. Each row names a chart field through a member pointer, so one loop
 * can create the chart, add its tab and fill the field, and the name lookup and the progress
 * dialog go through the same rows. The sorted views hold pointers to the rows, not copies, and are
 * built on the first request.
 */
#include "app/windows/TMuscleTestForm.h"

#include <algorithm>
#include <cstring>

#include <QString>
#include <QVBoxLayout>

#include "app/frames/TWatchFrame.h"
#include "app/platform/Chart.h"
#include "app/platform/PageControl.h"
#include "models/pulse/life/NLifeNames.h"
#include "models/pulse/NPulseNames.h"

namespace {

constexpr int ClientWidth = 1001;
constexpr int ClientHeight = 351;
constexpr int Top = 350;
// "Самочувствие": the feeling of the neurons is what a user looks at first.
constexpr int FirstPage = 2;

}  // namespace

// The table is static, so references to it and pointers to its rows stay valid until the program
// ends. Row order is tab order, which FirstPage counts in. The two trailing numbers rank a chart
// only inside its own group, and rows without them get 0.
const std::array<TMuscleTestForm::Page, TMuscleTestForm::PageCount>& TMuscleTestForm::Pages()
{
    // The passes' orders are the program's fixed behaviour: the settings files are written,
    // and the pictures saved, in these orders, and a failure lists the charts in them.
    using F = TMuscleTestForm;
    using S = SeriesOf;
    using namespace GLIMO::VesplinOutput;
    using namespace GLIMO::PulseNeuronOutput;
    using namespace GLIMO::LifeNeuronOutput;
    using GLIMO::LTZoneOutput::AvgFrequency;
    using namespace GLIMO::LifeNetOutput;
    // clang-format off
    static constexpr std::array<Page, PageCount> pages = {{
        // Frame, caption, name, picture,
        //  series of, outputs[, sampled place, settings place]
        {&F::EnergyWatchFrame, "Запас энергии", "EnergyWatchFrame", "Запас энергии",
         S::Controller, {Energy}},
        {&F::WearOutWatchFrame, "Износ", "WearOutWatchFrame", "Износ",
         S::Controller, {WearOut}},
        {&F::QualityWatchFrame, "Самочувствие", "QualityWatchFrame", "Самочувствие",
         S::Controller, {Feel}},
        {&F::OutFrequencyWatchFrame, "Частоты нейронов", "OutFrequencyWatchFrame",
         "Частоты нейронов",
         S::Zone, {AvgFrequency}},
        {&F::InputsWatchFrame, "Входы (число)", "InputsWatchFrame", "Число входов",
         S::Neuron, {ActivePosInputs, ActiveNegInputs}},
        {&F::OutputsWatchFrame, "Выходы (число)", "OutputsWatchFrame", "Число выходов",
         S::Neuron, {ActiveOutputs}},
        {&F::GdWatchFrame, "Gd", "GdWatchFrame", "Gd",
         S::Neuron, {PosGd, NegGd}},
        {&F::GsWatchFrame, "Gs", "GsWatchFrame", "Gs",
         S::Neuron, {PosGs, NegGs}},
        {&F::GSumWatchFrame, "G_sum", "GSumWatchFrame", "Gsum",
         S::Neuron, {PosG, NegG}},
        {&F::GdAvgWatchFrame, "Gd (Сред)", "GdAvgWatchFrame", "Gd среднее",
         S::Neuron, {PosGdMean, NegGdMean}},
        {&F::GsAvgWatchFrame, "Gs (Сред)", "GsAvgWatchFrame", "Gs среднее",
         S::Neuron, {PosGsMean, NegGsMean}},
        {&F::GSumAvgWatchFrame, "G_sum (Сред)", "GSumAvgWatchFrame", "Gsum среднее",
         S::Neuron, {PosGMean, NegGMean}},
        {&F::NetworkWatchFrame, "Вся сеть", "NetworkWatchFrame", "Вся сеть",
         S::Network, {SummaryFeeling, IncomePerNeuron, SummaryWearOut, SummaryEnergy, LiveNeurons},
         1, 0},
        {&F::AverageNetworkWatchFrame, "Вся сеть (средние)", "AverageNetworkWatchFrame",
         "Вся сеть средние",
         S::Network, {MeanFeeling, MeanWearOut, MeanEnergy}, 2, 2},
        {&F::FNetworkWatchFrame, "Вся сеть (частоты)", "FNetworkWatchFrame", "Вся сеть частоты",
         S::Network, {LiveNeurons, MeanFrequency}, 0, 1},
    }};
    // clang-format on
    return pages;
}

const std::array<const TMuscleTestForm::Page*, TMuscleTestForm::PageCount>&
TMuscleTestForm::InOrder(Pass pass)
{
    const auto order = [](Pass of) {
        std::array<const Page*, PageCount> pages{};
        for (std::size_t i = 0; i < PageCount; ++i)
            pages[i] = &Pages()[i];
        // The rank of a row inside its group for the pass being sorted.
        const auto place = [of](const Page* page) {
            switch (of) {
            case Pass::Sampled:
                return page->SampledPlace;
            case Pass::Settings:
                return page->SettingsPlace;
            // Cleared has no ranking of its own: every chart falls through to 0, which leaves each
            // group in tab order.
            case Pass::Cleared:
                break;
            }
            return 0;
        };
        // The sort must be stable, because charts of equal group and place keep their tab order
        // only that way. In the Sampled pass the network charts have places 1, 2, 0 in tab order
        // and come out as FNetworkWatchFrame, NetworkWatchFrame, AverageNetworkWatchFrame.
        // OutFrequencyWatchFrame is the fourth tab but ends up last, since Zone is the last value
        // of SeriesOf.
        std::stable_sort(pages.begin(), pages.end(), [&](const Page* a, const Page* b) {
            if (a->Of != b->Of)
                return a->Of < b->Of;
            return place(a) < place(b);
        });
        return pages;
    };
    // The entries must follow the order of the Pass enumerators, because the pass is used as the
    // index: Settings has the value 2 and picks the third entry.
    static const std::array<std::array<const Page*, PageCount>, 3> orders = {
        order(Pass::Sampled), order(Pass::Cleared), order(Pass::Settings)};
    return orders[static_cast<std::size_t>(pass)];
}

TMuscleTestForm::TMuscleTestForm(QWidget* parent)
    : QWidget(parent, Qt::Window), PageControl1(new Platform::PageControl(this))
{
    setObjectName(QStringLiteral("MuscleTestForm"));
    setWindowTitle(QStringLiteral("Реакции нейронов"));
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);

    for (const Page& page : Pages()) {
        auto* frame = new TWatchFrame(PageControl1);
        frame->setObjectName(QString::fromUtf8(page.Name));
        // Counts and energies start at zero: the scale keeps that floor and grows upwards.
        frame->Chart1->SetAxisAutomaticMinimum(Platform::ChartAxis::Left, false);
        frame->Chart1->SetAxisAutomaticMaximum(Platform::ChartAxis::Left, true);
        PageControl1->addTab(frame, QString::fromUtf8(page.Caption));
        // Fills the chart field named by the row; a field without a row would be left unset by
        // this constructor.
        this->*page.Frame = frame;
    }
    // Index 2 is the third row, QualityWatchFrame. The page is chosen after the loop because it
    // has to exist first, and moving that row means changing FirstPage too.
    PageControl1->setCurrentIndex(FirstPage);

    resize(ClientWidth, ClientHeight);
    move(0, Top);
}

TMuscleTestForm::~TMuscleTestForm() = default;

// The match is exact and case-sensitive, on the row's Name and not on its caption or picture name.
// The name must not be null, as strcmp reads it.
TWatchFrame* TMuscleTestForm::ChartByName(const char* name) const
{
    for (const Page& page : Pages())
        if (std::strcmp(page.Name, name) == 0)
            return this->*page.Frame;
    return nullptr;
}

void TMuscleTestForm::SetProgressForm(TShowProgressBarForm* form)
{
    for (const Page& page : Pages())
        (this->*page.Frame)->SetProgressForm(form);
}
