#include "app/TMuscleTestForm.h"

#include <algorithm>
#include <cstring>

#include <QString>
#include <QVBoxLayout>

#include "app/TWatchFrame.h"
#include "app/platform/Chart.h"
#include "app/platform/PageControl.h"

namespace {

constexpr int ClientWidth = 1001;
constexpr int ClientHeight = 351;
constexpr int Top = 350;
// "Самочувствие": the feeling of the neurons is what a user looks at first.
constexpr int FirstPage = 2;

}  // namespace

const std::array<TMuscleTestForm::Page, TMuscleTestForm::PageCount>& TMuscleTestForm::Pages()
{
    // The passes' orders are the program's fixed behaviour: the settings files are written,
    // and the pictures saved, in these orders, and a failure lists the charts in them.
    // Only the network charts read their settings back at creation: the per-neuron charts gain
    // series as neurons divide, and restyling them by index would fit the wrong neurons.
    // clang-format off
    static const std::array<Page, PageCount> pages = {{
        // Frame, caption, name, picture,                                      Sampled, Cleared, Settings, Restored
        {&TMuscleTestForm::EnergyWatchFrame, "Запас энергии", "EnergyWatchFrame", "Запас энергии", 0, 0, 0, false},
        {&TMuscleTestForm::WearOutWatchFrame, "Износ", "WearOutWatchFrame", "Износ",               1, 1, 1, false},
        {&TMuscleTestForm::QualityWatchFrame, "Самочувствие", "QualityWatchFrame", "Самочувствие", 2, 2, 2, false},
        {&TMuscleTestForm::OutFrequencyWatchFrame, "Частоты нейронов", "OutFrequencyWatchFrame",
         "Частоты нейронов",                                                                      14, 14, 14, false},
        {&TMuscleTestForm::InputsWatchFrame, "Входы (число)", "InputsWatchFrame", "Число входов",  6, 6, 6, false},
        {&TMuscleTestForm::OutputsWatchFrame, "Выходы (число)", "OutputsWatchFrame",
         "Число выходов",                                                                          7, 7, 7, false},
        {&TMuscleTestForm::GdWatchFrame, "Gd", "GdWatchFrame", "Gd",                               8, 8, 8, false},
        {&TMuscleTestForm::GsWatchFrame, "Gs", "GsWatchFrame", "Gs",                               9, 9, 9, false},
        {&TMuscleTestForm::GSumWatchFrame, "G_sum", "GSumWatchFrame", "Gsum",                     10, 10, 10, false},
        {&TMuscleTestForm::GdAvgWatchFrame, "Gd (Сред)", "GdAvgWatchFrame", "Gd среднее",         11, 11, 11, false},
        {&TMuscleTestForm::GsAvgWatchFrame, "Gs (Сред)", "GsAvgWatchFrame", "Gs среднее",         12, 12, 12, false},
        {&TMuscleTestForm::GSumAvgWatchFrame, "G_sum (Сред)", "GSumAvgWatchFrame",
         "Gsum среднее",                                                                          13, 13, 13, false},
        {&TMuscleTestForm::NetworkWatchFrame, "Вся сеть", "NetworkWatchFrame", "Вся сеть",         4, 3, 3, true},
        {&TMuscleTestForm::AverageNetworkWatchFrame, "Вся сеть (средние)",
         "AverageNetworkWatchFrame", "Вся сеть средние",                                           5, 4, 5, true},
        {&TMuscleTestForm::FNetworkWatchFrame, "Вся сеть (частоты)", "FNetworkWatchFrame",
         "Вся сеть частоты",                                                                       3, 5, 4, true},
    }};
    // clang-format on
    return pages;
}

std::array<const TMuscleTestForm::Page*, TMuscleTestForm::PageCount>
TMuscleTestForm::InOrder(std::int32_t Page::*pass)
{
    std::array<const Page*, PageCount> pages{};
    for (std::size_t i = 0; i < PageCount; ++i)
        pages[i] = &Pages()[i];
    std::sort(pages.begin(), pages.end(),
              [pass](const Page* a, const Page* b) { return a->*pass < b->*pass; });
    return pages;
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
        this->*page.Frame = frame;
    }
    PageControl1->setCurrentIndex(FirstPage);

    resize(ClientWidth, ClientHeight);
    move(0, Top);
}

TMuscleTestForm::~TMuscleTestForm() = default;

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
