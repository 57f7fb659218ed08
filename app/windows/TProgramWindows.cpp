/*
 * Creates the program's windows, hands them to each other as plain pointers and destroys them in
 * reverse. Creation comes first and joining second, so every pointer passed in the second half
 * refers to a finished window. Ownership stays with the unique_ptr members, while the creation
 * list only observes.
 */
#include "app/windows/TProgramWindows.h"

#include "app/unshown/TGraphicsForm.h"
#include "app/windows/TLinksForm.h"
#include "app/windows/TListInputForm.h"
#include "app/windows/TMainForm.h"
#include "app/unshown/TMuscleControlForm.h"
#include "app/windows/TMuscleTestForm.h"
#include "app/windows/TNEnsembleActivityForm.h"
#include "app/windows/TNEnsembleControlForm.h"
#include "app/windows/TSaveResultsForm.h"
#include "app/windows/TSeriesControlForm.h"
#include "app/windows/TShowProgressBarForm.h"
#include "app/windows/TSourcesControlForm.h"
#include "app/unshown/TWatchWindowForm.h"

// The list receives a plain pointer, so an entry dangles once its window's member is reset. The
// template is defined here because only this file's constructor uses it.
template <class Form, class... Args>
std::unique_ptr<Form> TProgramWindows::Create(Args&&... args)
{
    auto form = std::make_unique<Form>(std::forward<Args>(args)...);
    Created.push_back(form.get());
    return form;
}

TProgramWindows::TProgramWindows()
{
    MainForm = Create<TMainForm>();
    MuscleTestForm = Create<TMuscleTestForm>();
    MuscleControlForm = Create<TMuscleControlForm>();
    GraphicsForm = Create<TGraphicsForm>();
    WatchWindowForm = Create<TWatchWindowForm>();
    ShowProgressBarForm = Create<TShowProgressBarForm>();
    ListInputForm = Create<TListInputForm>();
    // Takes the list dialog in its constructor, so ListInputForm has to be created before it.
    SeriesControlForm = Create<TSeriesControlForm>(ListInputForm.get());
    LinksForm = Create<TLinksForm>();
    SourcesControlForm = Create<TSourcesControlForm>();
    NEnsembleControlForm = Create<TNEnsembleControlForm>();
    NEnsembleActivityForm = Create<TNEnsembleActivityForm>();
    // The main window becomes this dialog's Qt parent, so it must exist already.
    SaveResultsForm = Create<TSaveResultsForm>(MainForm.get());

    TMainForm& main = *MainForm;
    main.SetResultsForm(MuscleTestForm.get());
    main.SetSaveResultsForm(SaveResultsForm.get());
    main.SetProgressForm(ShowProgressBarForm.get());
    main.SetSourcesWindow(SourcesControlForm.get());
    main.SetEnsembleStatisticsWindow(NEnsembleControlForm.get());
    main.SetEnsembleActivityWindow(NEnsembleActivityForm.get());
    main.SetLinksWindow(LinksForm.get());
    SeriesControlForm->InstallForAllCharts();
    MuscleTestForm->SetProgressForm(ShowProgressBarForm.get());
    WatchWindowForm->SetListInputForm(ListInputForm.get());
}

// SaveResultsForm has to go before MainForm: a Qt parent deletes its remaining children, and the
// unique_ptr would then delete the dialog a second time. If the constructor throws, this body does
// not run and the members go in reverse declaration order, so the declarations should keep
// matching the creation order.
TProgramWindows::~TProgramWindows()
{
    // The reverse of creation, whatever the members' declaration order.
    SaveResultsForm.reset();
    NEnsembleActivityForm.reset();
    NEnsembleControlForm.reset();
    SourcesControlForm.reset();
    LinksForm.reset();
    SeriesControlForm.reset();
    ListInputForm.reset();
    ShowProgressBarForm.reset();
    WatchWindowForm.reset();
    GraphicsForm.reset();
    MuscleControlForm.reset();
    MuscleTestForm.reset();
    MainForm.reset();
}
