#pragma once

#include "kernel/NBCLLibrary.h"
#include "models/control/NCRLibrary.h"
#include "models/pulse/NPulseLibrary.h"
#include "models/pulse/NPulseNeuronLibrary.h"
#include "models/pulse/NSensorLibrary.h"

namespace GLIMO {

class NEnvironment;

// The class libraries of the program built so far, one object each. Whoever holds the
// environment holds these as long as it: the environment keeps only pointers to them.
struct NProgramLibraries {
    NBCLLibrary BCL;
    NCRLibrary CR;
    NSensorLibrary Sensor;
    NPulseLibrary Pulse;
    NPulseNeuronLibrary PulseNeuron;
};

// Adds the libraries to the environment in the program's loading order ("BCLLibrary",
// "CRLibrary", "SensorLibrary", "PulseLibrary", "PulseNeuronLibrary"; a library the environment
// already holds is not added again) and has it load them into its emptied storage, which releases the
// model. True when every class of every library was registered; false without a storage, when
// the environment refuses one of them (another library of that name), or when a sample was
// refused or an assembly could not be built (the environment's and the libraries' lists tell
// which).
bool LoadProgramLibraries(NEnvironment& environment, NProgramLibraries& libraries);

}  // namespace GLIMO
