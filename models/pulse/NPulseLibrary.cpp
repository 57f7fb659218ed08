#include "models/pulse/NPulseLibrary.h"

#include "models/pulse/NAfferentNeuron.h"
#include "models/pulse/NConstGenerator.h"
#include "models/pulse/NEyeMuscle.h"
#include "models/pulse/NFileGenerator.h"
#include "models/pulse/NFrequencyReceiver.h"
#include "models/pulse/NLifeNames.h"
#include "models/pulse/NLifeNet.h"
#include "models/pulse/NMuscle.h"
#include "models/pulse/NPulseChannel.h"
#include "models/pulse/NPulseGenerator.h"
#include "models/pulse/NPulseHebbSynapse.h"
#include "models/pulse/NPulseLTZone.h"
#include "models/pulse/NPulseLifeNeuron.h"
#include "models/pulse/NPulseMembrane.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/NPulseNeuron.h"
#include "models/pulse/NPulseSynapse.h"
#include "models/pulse/NReceptor.h"
#include "models/pulse/NSinusGenerator.h"
#include "models/pulse/NVesplin.h"

namespace GLIMO {

NPulseLibrary::NPulseLibrary() : NLibrary(std::u16string(LibraryNames::Pulse), u"1.0") {}

NPulseLibrary::~NPulseLibrary() = default;

void NPulseLibrary::MakeSamples(NStorage&)
{
    using namespace PulseNames;
    MakeSample<NPulseNeuron>(PulseNeuronClass, "PNeuron");
    MakeSample<NPulseLifeNeuron>(LifeNames::LifeNeuronClass, "PLifeNeuron");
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
    MakeSample<NLifeNet>(LifeNames::LifeNetClass, "LifeNet");
    MakeSample<NFileGenerator>(FileGeneratorClass, "FileGenerator");
}

}  // namespace GLIMO
