/*
 * Makes one sample each of the extrapolator and the summator under their class names, with no use
 * of the storage because neither is assembled from parts.
 */
#include "models/control/NMathLibrary.h"

#include "models/control/NControlNames.h"
#include "models/control/NMExtrapolator.h"
#include "models/control/NSum.h"

namespace GLIMO {

NMathLibrary::NMathLibrary() : NLibrary(std::u16string(LibraryNames::Math), u"1.0") {}

NMathLibrary::~NMathLibrary() = default;

void NMathLibrary::MakeSamples(NStorage&)
{
    MakeSample<NMExtrapolator>(ControlNames::ExtrapolatorClass, "MExtrapolator");
    MakeSample<NSum>(ControlNames::SumClass, "Sum");
}

}  // namespace GLIMO
