#pragma once

#include <memory>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "app/windows/TMainForm.h"
#include "app/windows/TMuscleTestForm.h"

// The application object, offscreen, in a folder of its own, as the running program has one.
struct BenchApplication {
    BenchApplication()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        Application = std::make_unique<QApplication>(Argc, Argv);
        QDir::setCurrent(Folder.path());
    }

    int Argc = 1;
    char Name[16] = "lifenet_bench";
    char* Argv[2] = {Name, nullptr};
    std::unique_ptr<QApplication> Application;
    QTemporaryDir Folder;
};

// The program's main and results windows: one for every benchmark of a binary, as the running
// program has one. Each benchmark builds its network on it.
struct BenchProgram : BenchApplication {
    BenchProgram()
    {
        Main = std::make_unique<TMainForm>();
        Results = std::make_unique<TMuscleTestForm>();
        Main->SetResultsForm(Results.get());
        Main->show();
    }

    std::unique_ptr<TMainForm> Main;
    std::unique_ptr<TMuscleTestForm> Results;
};

// Never destroyed: at exit Qt's own statics may already be gone.
template <typename ProgramT>
ProgramT& TheBenchProgram()
{
    static ProgramT* const program = new ProgramT;
    return *program;
}
