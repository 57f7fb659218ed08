#pragma once

#include <memory>
#include <vector>

class QWidget;
class TGraphicsForm;
class TLinksForm;
class TListInputForm;
class TMainForm;
class TMuscleControlForm;
class TMuscleTestForm;
class TNEnsembleActivityForm;
class TNEnsembleControlForm;
class TSaveResultsForm;
class TSeriesControlForm;
class TShowProgressBarForm;
class TSourcesControlForm;
class TWatchWindowForm;

// The windows of the program, created hidden in a fixed order and joined to each other; they go
// in the reverse order.
class TProgramWindows {
public:
    TProgramWindows();
    ~TProgramWindows();
    TProgramWindows(const TProgramWindows&) = delete;
    TProgramWindows& operator=(const TProgramWindows&) = delete;

    // Every window in the order it was created.
    const std::vector<QWidget*>& CreationOrder() const { return Created; }

    std::unique_ptr<TMainForm> MainForm;
    std::unique_ptr<TMuscleTestForm> MuscleTestForm;
    std::unique_ptr<TMuscleControlForm> MuscleControlForm;
    std::unique_ptr<TGraphicsForm> GraphicsForm;
    std::unique_ptr<TWatchWindowForm> WatchWindowForm;
    std::unique_ptr<TShowProgressBarForm> ShowProgressBarForm;
    std::unique_ptr<TListInputForm> ListInputForm;
    std::unique_ptr<TSeriesControlForm> SeriesControlForm;
    std::unique_ptr<TLinksForm> LinksForm;
    std::unique_ptr<TSourcesControlForm> SourcesControlForm;
    std::unique_ptr<TNEnsembleControlForm> NEnsembleControlForm;
    std::unique_ptr<TNEnsembleActivityForm> NEnsembleActivityForm;
    std::unique_ptr<TSaveResultsForm> SaveResultsForm;

private:
    // Makes the window and notes it in the creation order.
    template <class Form, class... Args>
    std::unique_ptr<Form> Create(Args&&... args);

    std::vector<QWidget*> Created;
};
