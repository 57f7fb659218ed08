#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/NANet.h"

namespace GLIMO::test {

// Which hook ran on which component, in order: "A:Step", "Net:Restart", ...
using HookLog = std::vector<std::string>;

// A concrete component of any kernel class that records its hooks and can be told to fail
// them or to act from inside its step.
template <class Base>
class Recording : public Base {
public:
    explicit Recording(const std::string& name, HookLog* log = nullptr) : Base(name), Log(log) {}

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<Recording>(name, Log);
    }

    void ClearReady() { this->SetReady(false); }

    HookLog* Log;
    bool PrepareResult = true;
    bool RestartResult = true;
    bool StepResult = true;
    bool AcceptAdded = true;
    bool AcceptRemoving = true;
    bool AcceptInput = true;
    int Steps = 0;
    std::function<void()> StepAction;

protected:
    bool OnSetDefaults() override { return Record("SetDefaults", true); }
    bool OnPrepare() override { return Record("Prepare", PrepareResult); }
    bool OnRestart() override { return Record("Restart", RestartResult); }
    bool OnStep() override
    {
        ++Steps;
        if (StepAction)
            StepAction();
        return Record("Step", StepResult);
    }
    bool OnChildAdded(NAContainer* child) override
    {
        return Base::OnChildAdded(child) && AcceptAdded;
    }
    bool OnChildRemoving(NAContainer* child) override
    {
        return AcceptRemoving && Base::OnChildRemoving(child);
    }

private:
    bool Record(const char* hook, bool result)
    {
        if (Log)
            Log->push_back(this->GetName() + ":" + hook);
        return result;
    }
};

using TestContainer = Recording<NAContainer>;
using TestConnector = Recording<NAConnector>;
using TestItem = Recording<NADItem>;
using TestNet = Recording<NANet>;

// A connector that takes children (plain containers refuse them), for tree tests.
class TestHolder : public Recording<NAConnector> {
public:
    using Recording<NAConnector>::Recording;
    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<TestHolder>(name, Log);
    }
    bool AcceptsChild(const NAContainer* component) const override { return component != nullptr; }
};

// Adds a new component of type T under owner and returns it (null when refused).
template <class T>
T* AddNew(NAContainer& owner, const std::string& name, HookLog* log = nullptr)
{
    auto component = std::make_unique<T>(name, log);
    T* raw = component.get();
    return owner.AddChild(component) != InvalidId ? raw : nullptr;
}

}  // namespace GLIMO::test
