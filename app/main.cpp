/*
 * Builds the program's windows, shows the main one and runs the event loop until it closes.
 */
#include <QString>

#include "app/QtTranslation.h"
#include "app/windows/TMainForm.h"
#include "app/windows/TProgramWindows.h"
#include "app/platform/Application.h"

int main(int argc, char** argv)
{
    Platform::Application application(argc, argv);
    application.setApplicationDisplayName(QStringLiteral("LifeNet Workbench"));
    // Closing the main window ends the program, whichever other windows are open.
    application.setQuitOnLastWindowClosed(false);
    InstallQtTranslation(application);
    try {
        // Declared inside the try block, so the windows are destroyed before an error is shown and
        // before the application object goes.
        TProgramWindows windows;
        TMainForm& main = *windows.MainForm;
        // Queued, so quit runs after the emitting handler has returned.
        QObject::connect(&main, &TMainForm::Closed, &application, &QApplication::quit,
                         Qt::QueuedConnection);
        main.show();
        application.exec();
    } catch (...) {
        Platform::ShowCurrentException();
    }
    return 0;
}
