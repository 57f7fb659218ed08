#pragma once

#include <memory>

#include "app/windows/TMainForm.h"
#include "tests/app/OwnFolderTest.h"

// The main window in a folder of its own, shown once the test has joined its windows to it.
// The windows the test joins are its own members: TearDown releases the main window first, so
// that it never outlives them.
class MainWindowFixture : public OwnFolderTest {
protected:
    void SetUp() override
    {
        OwnFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        Main = std::make_unique<TMainForm>();
        JoinWindows(*Main);
        Main->show();
    }

    void TearDown() override
    {
        Main.reset();
        OwnFolderTest::TearDown();
    }

    // Before the first show, as the program joins them.
    virtual void JoinWindows(TMainForm& main) { (void)main; }

    std::unique_ptr<TMainForm> Main;
};
