/*
 * Names the actuator library and fills it with two samples, each made from a class type, its class
 * name constant and a short literal.
 */
#include "models/control/NActLibrary.h"

#include "models/control/NControlNames.h"
#include "models/control/NDCEngine.h"
#include "models/control/NPac.h"

namespace GLIMO {

NActLibrary::NActLibrary() : NLibrary(std::u16string(LibraryNames::Act), u"1.0") {}

NActLibrary::~NActLibrary() = default;

void NActLibrary::MakeSamples(NStorage&)
{
    MakeSample<NDCEngine>(ControlNames::DCEngineClass, "DCEngine");
    MakeSample<NPac>(ControlNames::PacClass, "Pac");
}

}  // namespace GLIMO
