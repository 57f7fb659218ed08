#include "app/TMuscleTestForm.h"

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
    static const std::array<Page, PageCount> pages = {{
        {&TMuscleTestForm::EnergyWatchFrame, "Запас энергии", "EnergyWatchFrame", "Запас энергии"},
        {&TMuscleTestForm::WearOutWatchFrame, "Износ", "WearOutWatchFrame", "Износ"},
        {&TMuscleTestForm::QualityWatchFrame, "Самочувствие", "QualityWatchFrame", "Самочувствие"},
        {&TMuscleTestForm::OutFrequencyWatchFrame, "Частоты нейронов", "OutFrequencyWatchFrame",
         "Частоты нейронов"},
        {&TMuscleTestForm::InputsWatchFrame, "Входы (число)", "InputsWatchFrame", "Число входов"},
        {&TMuscleTestForm::OutputsWatchFrame, "Выходы (число)", "OutputsWatchFrame",
         "Число выходов"},
        {&TMuscleTestForm::GdWatchFrame, "Gd", "GdWatchFrame", "Gd"},
        {&TMuscleTestForm::GsWatchFrame, "Gs", "GsWatchFrame", "Gs"},
        {&TMuscleTestForm::GSumWatchFrame, "G_sum", "GSumWatchFrame", "Gsum"},
        {&TMuscleTestForm::GdAvgWatchFrame, "Gd (Сред)", "GdAvgWatchFrame", "Gd среднее"},
        {&TMuscleTestForm::GsAvgWatchFrame, "Gs (Сред)", "GsAvgWatchFrame", "Gs среднее"},
        {&TMuscleTestForm::GSumAvgWatchFrame, "G_sum (Сред)", "GSumAvgWatchFrame",
         "Gsum среднее"},
        {&TMuscleTestForm::NetworkWatchFrame, "Вся сеть", "NetworkWatchFrame", "Вся сеть"},
        {&TMuscleTestForm::AverageNetworkWatchFrame, "Вся сеть (средние)",
         "AverageNetworkWatchFrame", "Вся сеть средние"},
        {&TMuscleTestForm::FNetworkWatchFrame, "Вся сеть (частоты)", "FNetworkWatchFrame",
         "Вся сеть частоты"},
    }};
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
