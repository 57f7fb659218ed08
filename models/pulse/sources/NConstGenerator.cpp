/*
 * Writes a constant to output 0 through a pending flag: the setter and the restart raise it, and
 * the next step writes the amplitude and lowers it.
 */
#include "models/pulse/sources/NConstGenerator.h"

#include "models/pulse/parts/NPulseIO.h"

namespace GLIMO {

NConstGenerator::NConstGenerator(const std::string& name) : NSource(name) {}

NConstGenerator::~NConstGenerator() = default;

std::unique_ptr<NAContainer> NConstGenerator::CreateSame(const std::string& name) const
{
    return std::make_unique<NConstGenerator>(name);
}

bool NConstGenerator::SetAmplitude(float)
{
    // The value is not written here: the property stores it only after the setter, so the step
    // reads it from there.
    OutputPending = true;
    return true;
}

bool NConstGenerator::OnSetDefaults()
{
    // The parameters take their declared defaults.
    return NSource::OnSetDefaults();
}

bool NConstGenerator::OnPrepare()
{
    return true;
}

bool NConstGenerator::OnRestart()
{
    OutputPending = true;
    return NSource::OnRestart();
}

bool NConstGenerator::OnStep()
{
    if (OutputPending) {
        if (GetOutputCount() > 0)
            PulseIO::SetAll(POutputData[0], Amplitude.Value());
        OutputPending = false;
    }
    return true;
}

}  // namespace GLIMO
