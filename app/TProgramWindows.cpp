/*
 * Creates the program's windows, connects them to one another and destroys them in reverse. The
 * constructor works in two phases: it first makes all the windows, then hands out plain pointers
 * through setters, so no setter here receives a window that does not exist yet.
 */
#include "app/TProgramWindows.h"

#include "app/TGraphicsForm.h"
#include "app/TLinksForm.h"
#include "app/TListInputForm.h"
#include "app/TMainForm.h"
#include "app/TMuscleControlForm.h"
#include "app/TMuscleTestForm.h"
#include "app/TNEnsembleActivityForm.h"
#include "app/TNEnsembleControlForm.h"
#include "app/TSaveResultsForm.h"
#include "app/TSeriesControlForm.h"
#include "app/TShowProgressBarForm.h"
#include "app/TSourcesControlForm.h"
#include "app/TWatchWindowForm.h"

template <class Form, class... Args>
std::unique_ptr<Form> TProgramWindows::Create(Args&&... args)
{
    auto form = std::make_unique<Form>(std::forward<Args>(args)...);
    // A plain pointer beside the owning one: Created records the order of creation and owns
    // nothing.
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
    // Takes the list input window in its constructor, so that one has to be created first.
    SeriesControlForm = Create<TSeriesControlForm>(ListInputForm.get());
    LinksForm = Create<TLinksForm>();
    SourcesControlForm = Create<TSourcesControlForm>();
    NEnsembleControlForm = Create<TNEnsembleControlForm>();
    NEnsembleActivityForm = Create<TNEnsembleActivityForm>();
    // Needs the main window at construction; coming last, it is also the first to be destroyed,
    // while the main window still exists.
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

TProgramWindows::~TProgramWindows()
{
    // The reverse of creation, whatever the members' declaration order.
    SaveResultsForm.reset();
    // Resetting a member by hand fixes its place in the order; a window added to the constructor
    // needs its line here at the mirrored place.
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
