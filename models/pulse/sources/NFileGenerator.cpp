/*
 * Plays the rows of a table into the outputs against a clock of its own. A restart loads the table
 * and sets row and clock to the start; each step then advances the clock and copies the current
 * row once its time has come. Between rows the step leaves the outputs as they are.
 */
#include "models/pulse/sources/NFileGenerator.h"

#include <algorithm>
#include <cstring>

#include "models/pulse/parts/NPulseIO.h"

namespace GLIMO {

NFileGenerator::NFileGenerator(const std::string& name) : NSource(name) {}

NFileGenerator::~NFileGenerator() = default;

std::unique_ptr<NAContainer> NFileGenerator::CreateSame(const std::string& name) const
{
    return std::make_unique<NFileGenerator>(name);
}

bool NFileGenerator::AcceptsChild(const NAContainer*) const
{
    return false;
}

bool NFileGenerator::SetFileName(const std::string& value)
{
    // The restart reads the name from the property, which is stored only after the setter.
    FileName.UncheckedValue() = value;
    return Restart();
}

bool NFileGenerator::OnSetDefaults()
{
    // A text is given here: a declaration gives numbers only.
    FileName = std::string(DefaultFileName);
    return NSource::OnSetDefaults();
}

bool NFileGenerator::OnPrepare()
{
    return true;
}

bool NFileGenerator::OnRestart()
{
    TableLoaded = Table.LoadFromFile(FileName.Value());
    CurrentRow = 0;
    StartOver();
    return NSource::OnRestart();
}

bool NFileGenerator::OnStep()
{
    const std::uint32_t outputs = GetOutputCount();
    if (Table.IsEmpty()) {
        for (std::uint32_t i = 0; i < outputs; ++i) {
            NIOData* out = POutputData[i];
            if (out->GetByteSize())
                std::memset(out->GetData(), 0, out->GetByteSize());
        }
        return true;
    }
    const std::int32_t rate = TimeStep.Value();
    if (rate != PlayRate) {
        // The old rate must still be in place here: 500 steps at 1000 are kept as 0.5 s, and 500
        // more at 2000 then give 0.75 s.
        PlayBefore = GetPlayTime();
        PlaySteps = 0;
        PlayRate = rate;
    }
    // Counted before the comparison, so a first step at rate 1000 stands at 0.001 s and already
    // plays a row of time 0.
    ++PlaySteps;
    const NGeneratorTable::RowT& row = Table.Row(CurrentRow);
    if (static_cast<double>(row.Time) > GetPlayTime())
        return true;
    const std::size_t count = std::min<std::size_t>(outputs, row.Buffers.size());
    for (std::size_t i = 0; i < count; ++i) {
        NIOData* out = POutputData[i];
        const NIOData& values = row.Buffers[i];
        // Elements past the shorter side keep their earlier values.
        const std::uint32_t n =
            std::min(PulseIO::ReadableFloats(out, out->GetSize()), values.GetSize());
        if (n)
            std::memcpy(out->GetFloats(), values.GetFloats(), n * sizeof(float));
    }
    if (++CurrentRow >= Table.RowCount()) {
        CurrentRow = 0;
        // The clock goes back with the row, or the first row would play at once instead of waiting
        // for its time.
        StartOver();
    }
    return true;
}

double NFileGenerator::GetPlayTime() const
{
    // The rate is 0 until a step first plays a loaded table.
    const double stepped =
        PlayRate > 0 ? static_cast<double>(PlaySteps) / static_cast<double>(PlayRate) : 0.0;
    return PlayBefore + stepped;
}

void NFileGenerator::StartOver()
{
    PlaySteps = 0;
    PlayBefore = 0.0;
}

}  // namespace GLIMO
