/*
 * Prepares a module that is not ready before it steps or restarts, and ends a successful
 * preparation with a restart.
 */
#include "utilities/UModule.h"

namespace Utilities {

bool UModule::SetDefaults()
{
    SetReady(false);
    if (!OnSetDefaults())
        return false;
    return Prepare();
}

bool UModule::Prepare()
{
    if (Ready)
        return true;
    if (!OnPrepare()) {
        SetReady(false);
        return false;
    }
    // Set before Restart, which would otherwise call Prepare again without end.
    SetReady(true);
    return Restart();
}

bool UModule::Restart()
{
    if (!Ready)
        return Prepare();
    return OnRestart();
}

bool UModule::Step()
{
    if (!Ready && !Prepare())
        return false;
    return OnStep();
}

}  // namespace Utilities
