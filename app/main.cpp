#include <exception>
#include <memory>

#include <QString>

#include "app/QtTranslation.h"
#include "app/TLinksForm.h"
#include "app/TListInputForm.h"
#include "app/TMainForm.h"
#include "app/TMuscleTestForm.h"
#include "app/TNEnsembleActivityForm.h"
#include "app/TNEnsembleControlForm.h"
#include "app/TSaveResultsForm.h"
#include "app/TSeriesControlForm.h"
#include "app/TShowProgressBarForm.h"
#include "app/TSourcesControlForm.h"
#include "app/platform/Application.h"

namespace {

// The windows of the program, in the order they are created; they go in the reverse order.
struct Windows {
    std::unique_ptr<TMainForm> MainForm = std::make_unique<TMainForm>();
    std::unique_ptr<TMuscleTestForm> MuscleTestForm = std::make_unique<TMuscleTestForm>();
    std::unique_ptr<TShowProgressBarForm> ShowProgressBarForm =
        std::make_unique<TShowProgressBarForm>();
    std::unique_ptr<TListInputForm> ListInputForm = std::make_unique<TListInputForm>();
    std::unique_ptr<TSeriesControlForm> SeriesControlForm =
        std::make_unique<TSeriesControlForm>(ListInputForm.get());
    std::unique_ptr<TLinksForm> LinksForm = std::make_unique<TLinksForm>();
    std::unique_ptr<TSourcesControlForm> SourcesControlForm =
        std::make_unique<TSourcesControlForm>();
    std::unique_ptr<TNEnsembleControlForm> NEnsembleControlForm =
        std::make_unique<TNEnsembleControlForm>();
    std::unique_ptr<TNEnsembleActivityForm> NEnsembleActivityForm =
        std::make_unique<TNEnsembleActivityForm>();
    std::unique_ptr<TSaveResultsForm> SaveResultsForm =
        std::make_unique<TSaveResultsForm>(MainForm.get());
};

}  // namespace

int main(int argc, char** argv)
{
    Platform::Application application(argc, argv);
    application.setApplicationDisplayName(QStringLiteral("LifeNet Workbench"));
    // Closing the main window ends the program, whichever other windows are open.
    application.setQuitOnLastWindowClosed(false);
    InstallQtTranslation(application);
    try {
        Windows windows;
        TMainForm& main = *windows.MainForm;
        main.SetResultsForm(windows.MuscleTestForm.get());
        main.SetSaveResultsForm(windows.SaveResultsForm.get());
        main.SetSourcesWindow(windows.SourcesControlForm.get());
        main.SetEnsembleStatisticsWindow(windows.NEnsembleControlForm.get());
        main.SetEnsembleActivityWindow(windows.NEnsembleActivityForm.get());
        main.SetLinksWindow(windows.LinksForm.get());
        windows.SeriesControlForm->InstallForAllCharts();
        windows.MuscleTestForm->SetProgressForm(windows.ShowProgressBarForm.get());
        QObject::connect(&main, &TMainForm::Closed, &application, &QApplication::quit,
                         Qt::QueuedConnection);
        main.show();
        application.exec();
    } catch (...) {
        Platform::ShowCurrentException();
    }
    return 0;
}
