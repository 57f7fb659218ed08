/*
 * Registers one sample for each class of pulse neuron, neuron part, signal source, receptor and
 * muscle listed in MakeSamples. The class names come from shared constants, so the code that looks
 * a class up and the code that registers it cannot drift apart. LoadProgramLibraries loads this
 * library before the pulse-neuron one, whose assemblies are built from classes registered earlier.
 */
#include "models/pulse/NPulseLibrary.h"

#include "models/pulse/parts/NAfferentNeuron.h"
#include "models/pulse/sources/NConstGenerator.h"
#include "models/pulse/muscles/NEyeMuscle.h"
#include "models/pulse/sources/NFileGenerator.h"
#include "models/pulse/sources/NFrequencyReceiver.h"
#include "models/pulse/life/NLifeNames.h"
#include "models/pulse/life/NLifeNet.h"
#include "models/pulse/muscles/NMuscle.h"
#include "models/pulse/parts/NPulseChannel.h"
#include "models/pulse/sources/NPulseGenerator.h"
#include "models/pulse/parts/NPulseHebbSynapse.h"
#include "models/pulse/parts/NPulseLTZone.h"
#include "models/pulse/life/NPulseLifeNeuron.h"
#include "models/pulse/parts/NPulseMembrane.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/parts/NPulseNeuron.h"
#include "models/pulse/parts/NPulseSynapse.h"
#include "models/pulse/sources/NReceptor.h"
#include "models/pulse/sources/NSinusGenerator.h"
#include "models/pulse/parts/NVesplin.h"

namespace GLIMO {

// The name constant is a string view, which converts to a string only explicitly.
NPulseLibrary::NPulseLibrary() : NLibrary(std::u16string(LibraryNames::Pulse), u"1.0") {}

NPulseLibrary::~NPulseLibrary() = default;

void NPulseLibrary::MakeSamples(NStorage&)
{
    using namespace PulseNames;
    // The registered name differs from the C++ one: NPulseNeuron is registered as "NPNeuron", so a
    // lookup must use the constant.
    MakeSample<NPulseNeuron>(PulseNeuronClass, "PNeuron");
    MakeSample<NPulseLifeNeuron>(LifeNames::LifeNeuronClass, "PLifeNeuron");
    // This is the plain "NAfferentNeuron"; the assembled one has a name of its own,
    // "NSAfferentNeuron".
    MakeSample<NAfferentNeuron>(AfferentNeuronClass, "AfferentNeuron");
    MakeSample<NPulseLTZone>(LTZoneClass, "PLTZone");
    MakeSample<NPulseMembrane>(MembraneClass, "PMembrane");
    MakeSample<NPulseChannel>(ChannelClass, "PChannel");
    MakeSample<NPulseSynapse>(SynapseClass, "PSynapse");
    MakeSample<NPulseHebbSynapse>(HebbSynapseClass, "PHebbSynapse");
    MakeSample<NPulseGenerator>(PulseGeneratorClass, "PGenerator");
    MakeSample<NConstGenerator>(ConstGeneratorClass, "CGenerator");
    MakeSample<NSinusGenerator>(SinusGeneratorClass, "SinusGenerator");
    MakeSample<NEyeMuscle>(EyeMuscleClass, "EyeMuscle");
    MakeSample<NMuscle>(MuscleClass, "Muscle");
    MakeSample<NReceptor>(ReceptorClass, "Receptor");
    MakeSample<NFrequencyReceiver>(FrequencyReceiverClass, "FrequencyReceiver");
    MakeSample<NVesplin>(VesplinClass, "Vesplin");
    // The life classes take their names from LifeNames, which the using directive above does not
    // cover.
    MakeSample<NLifeNet>(LifeNames::LifeNetClass, "LifeNet");
    MakeSample<NFileGenerator>(FileGeneratorClass, "FileGenerator");
}

}  // namespace GLIMO
