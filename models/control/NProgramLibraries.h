#pragma once

#include "kernel/NBCLLibrary.h"
#include "models/control/NActLibrary.h"
#include "models/control/NCRLibrary.h"
#include "models/control/NMathLibrary.h"
#include "models/control/NMotionControlLibrary.h"
#include "models/control/NPhysLibrary.h"
#include "models/pulse/NPulseLibrary.h"
#include "models/pulse/NPulseNeuronLibrary.h"
#include "models/pulse/NSensorLibrary.h"

namespace GLIMO {

class NEnvironment;

// The class libraries of the program, one object each, constructed in the main window's
// order. Whoever holds the environment holds these as long as it: the environment keeps only
// pointers to them.
struct NProgramLibraries {
    NBCLLibrary BCL;
    NActLibrary Act;
    NCRLibrary CR;
    NPulseLibrary Pulse;
    NMathLibrary Math;
    NPhysLibrary Phys;
    NSensorLibrary Sensor;
    NPulseNeuronLibrary PulseNeuron;
    NMotionControlLibrary MotionControl;
};

// Adds the libraries to the environment in the program's loading order ("BCLLibrary",
// "ActLibrary", "CRLibrary", "MathLibrary", "PhysLibrary", "SensorLibrary", "PulseLibrary",
// "PulseNeuronLibrary", "MotionControlLibrary"; a library the environment already holds is not
// added again) and has it load them into its emptied storage, which releases the model. True
// when every class of every library was registered; false without a storage, when the
// environment refuses one of them (another library of that name), or when a sample was refused
// or an assembly could not be built (the environment's and the libraries' lists tell which).
//
// Without the motion-control networks (withMotionControl false) the load is several times
// quicker and the storage far smaller; for runs that need none of those classes.
bool LoadProgramLibraries(NEnvironment& environment, NProgramLibraries& libraries,
                          bool withMotionControl = true);

}  // namespace GLIMO
