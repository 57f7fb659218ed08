#pragma once

namespace Utilities {

// Base of every object that takes part in a simulation. The drivers fix the order of the
// four phases and keep Ready right; the hooks hold each class's own work.
class UModule {
public:
    UModule() = default;
    UModule(const UModule&) = delete;
    UModule& operator=(const UModule&) = delete;
    virtual ~UModule() = default;

    virtual bool SetDefaults();
    virtual bool Prepare();
    virtual bool Restart();
    virtual bool Step();

    bool IsReady() const { return Ready; }

protected:
    virtual bool OnSetDefaults() { return true; }
    virtual bool OnPrepare() { return true; }
    virtual bool OnRestart() { return true; }
    virtual bool OnStep() { return true; }

    // Setters of parameters that sizes or per-step constants derive from clear the flag, so
    // the next step prepares and restarts the object by itself.
    void SetReady(bool ready)
    {
        const bool cleared = Ready && !ready;
        Ready = ready;
        if (cleared)
            OnReadyCleared();
    }
    // Whenever the flag turns false: whoever skips the check on ready objects learns of it.
    virtual void OnReadyCleared() {}

private:
    bool Ready = false;
};

}  // namespace Utilities
