/*
 * Fills the classifier library with one sample per classifier type, pairing the registered class
 * name with a short sample name.
 */
#include "models/control/NCRLibrary.h"

#include "models/control/NCRDirectCompare.h"
#include "models/control/NCRDistance.h"
#include "models/control/NCRFusion.h"
#include "models/control/NCRNames.h"
#include "models/control/NCRPerseptron.h"

namespace GLIMO {

NCRLibrary::NCRLibrary() : NLibrary(std::u16string(LibraryNames::CR), u"1.0") {}

NCRLibrary::~NCRLibrary() = default;

void NCRLibrary::MakeSamples(NStorage&)
{
    // Registered names come from CRNames, so a change there changes what the library registers.
    MakeSample<NCRPerseptron>(CRNames::PerseptronClass, "Perseptron");
    MakeSample<NCRDirectCompare>(CRNames::DirectCompareClass, "DirectCompare");
    MakeSample<NCRDistance>(CRNames::DistanceClass, "Distance");
    MakeSample<NCRFusion>(CRNames::FusionClass, "Fusion");
}

}  // namespace GLIMO
