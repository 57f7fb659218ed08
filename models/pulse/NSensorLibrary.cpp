/*
 * Names the library with version 1.0 and makes one sample of each of two separators, pairing a
 * class name constant with an instance name; the storage argument is unused.
 */
#include "models/pulse/NSensorLibrary.h"

#include "models/pulse/sources/NIntervalSeparator.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/sources/NSignumSeparator.h"

namespace GLIMO {

NSensorLibrary::NSensorLibrary() : NLibrary(std::u16string(LibraryNames::Sensor), u"1.0") {}

NSensorLibrary::~NSensorLibrary() = default;

void NSensorLibrary::MakeSamples(NStorage&)
{
    MakeSample<NSignumSeparator>(PulseNames::SignumSeparatorClass, "SignumSeparator");
    MakeSample<NIntervalSeparator>(PulseNames::IntervalSeparatorClass, "IntervalSeparator");
}

}  // namespace GLIMO
