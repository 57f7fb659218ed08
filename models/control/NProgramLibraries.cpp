#include "models/control/NProgramLibraries.h"

#include <algorithm>

#include "kernel/NEnvironment.h"

namespace GLIMO {

bool LoadProgramLibraries(NEnvironment& environment, NProgramLibraries& libraries)
{
    NLibrary* const order[] = {&libraries.BCL, &libraries.CR, &libraries.Sensor,
                               &libraries.Pulse, &libraries.PulseNeuron};
    bool added = true;
    for (NLibrary* library : order) {
        const auto& held = environment.GetLibraries();
        if (std::find(held.begin(), held.end(), library) == held.end())
            added = environment.AddLibrary(library) && added;
    }
    if (!environment.LoadLibraries())
        return false;
    bool complete = added && libraries.PulseNeuron.GetUnbuiltClassNames().empty();
    for (NLibrary* library : order)
        complete = complete && library->GetFailedClassNames().empty();
    return complete;
}

}  // namespace GLIMO
