/*
 * Puts the program's libraries into an environment in dependency order, has it load them, then
 * folds every failure into one result. Calling it again with the same objects adds nothing twice
 * but loads again.
 */
#include "models/control/NProgramLibraries.h"

#include <algorithm>
#include <vector>

#include "kernel/NEnvironment.h"

namespace GLIMO {

bool LoadProgramLibraries(NEnvironment& environment, NProgramLibraries& libraries,
                          bool withMotionControl)
{
    // A library that assembles samples takes them from classes the earlier ones registered.
    std::vector<NLibrary*> order{&libraries.BCL,    &libraries.Act,    &libraries.CR,
                                 &libraries.Math,   &libraries.Phys,   &libraries.Sensor,
                                 &libraries.Pulse,  &libraries.PulseNeuron};
    if (withMotionControl)
        order.push_back(&libraries.MotionControl);
    bool added = true;
    for (NLibrary* library : order) {
        const auto& held = environment.GetLibraries();
        // The call stands before && so that a refused library does not keep the later ones from
        // being added.
        if (std::find(held.begin(), held.end(), library) == held.end())
            added = environment.AddLibrary(library) && added;
    }
    if (!environment.LoadLibraries())
        return false;
    // Only these two libraries are asked for unbuilt assemblies; failed classes are checked for
    // each library in the order.
    bool complete = added && libraries.PulseNeuron.GetUnbuiltClassNames().empty() &&
                    (!withMotionControl || libraries.MotionControl.GetUnbuiltClassNames().empty());
    for (NLibrary* library : order)
        complete = complete && library->GetFailedClassNames().empty();
    return complete;
}

}  // namespace GLIMO
