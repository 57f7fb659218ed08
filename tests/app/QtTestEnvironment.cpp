#include <memory>

#include <gtest/gtest.h>

#include "app/platform/Application.h"

namespace {

// One application object for the whole test run, as in the program; created only when tests
// run (not while they are listed).
class QtTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<Platform::Application>(Argc, Argv);
    }
    void TearDown() override { App.reset(); }

private:
    int Argc = 1;
    char Name[10] = "app_tests";
    char* Argv[2] = {Name, nullptr};
    std::unique_ptr<Platform::Application> App;
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

}  // namespace
