/*
 * Registers the manipulator class as this library's sample, under the name from ControlNames that
 * its other users can share.
 */
#include "models/control/NPhysLibrary.h"

#include "models/control/NControlNames.h"
#include "models/control/NManipulator.h"

namespace GLIMO {

NPhysLibrary::NPhysLibrary() : NLibrary(std::u16string(LibraryNames::Phys), u"1.0") {}

NPhysLibrary::~NPhysLibrary() = default;

void NPhysLibrary::MakeSamples(NStorage&)
{
    MakeSample<NManipulator>(ControlNames::ManipulatorClass, "Manipulator");
}

}  // namespace GLIMO
