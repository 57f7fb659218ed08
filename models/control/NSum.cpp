/*
 * Sums inputs element by element, fitting the output to the shortest input on restart and again at
 * each step, so that a changed input size takes effect without a separate call. Both paths go
 * through SizeOutput, and the step then adds over that count.
 */
#include "models/control/NSum.h"

#include <algorithm>
#include <cstdint>

#include "models/pulse/parts/NPulseIO.h"

namespace GLIMO {

NSum::NSum(const std::string& name) : NADItem(name) {}

NSum::~NSum() = default;

std::unique_ptr<NAContainer> NSum::CreateSame(const std::string& name) const
{
    return std::make_unique<NSum>(name);
}

bool NSum::AcceptsChild(const NAContainer*) const
{
    return false;
}

bool NSum::OnSetDefaults()
{
    return true;
}

bool NSum::OnPrepare()
{
    return true;
}

std::uint32_t NSum::SmallestInput() const
{
    if (InputTableCount == 0)
        return 0;
    // Inputs of 3 and 2 floats give 2, so the third element of the first is ignored; a null buffer
    // counts as 0 and brings the whole result to 0.
    std::uint32_t n = PulseIO::ReadableFloats(PInputData[0], PInputSizes[0]);
    for (std::uint32_t i = 1; i < InputTableCount; ++i)
        n = std::min(n, PulseIO::ReadableFloats(PInputData[i], PInputSizes[i]));
    return n;
}

bool NSum::SizeOutput(std::uint32_t& count)
{
    count = SmallestInput();
    NumOutputs = 1u;
    ResizeOutput(0, count);
    // The prepare ends in a restart, which finds nothing left to change.
    if (!IsReady() && !Prepare())
        return false;
    count = std::min(count, OutputSizeAt(0));
    return true;
}

bool NSum::OnRestart()
{
    std::uint32_t count = 0;
    return SizeOutput(count);
}

bool NSum::OnStep()
{
    std::uint32_t count = 0;
    if (!SizeOutput(count))
        return false;
    FillOutputs(nullptr);
    NIOData* out = OutputAt(0);
    // A null output gives 0 here and returns below before it is dereferenced. A count above 0 also
    // means that SmallestInput found every input buffer non-null, which the loop relies on.
    count = std::min(count, PulseIO::ReadableFloats(out, out ? out->GetSize() : 0u));
    if (count == 0)
        return true;
    float* y = out->GetFloats();
    for (std::uint32_t i = 0; i < InputTableCount; ++i) {
        const float* x = PInputData[i]->GetFloats();
        for (std::uint32_t j = 0; j < count; ++j)
            y[j] += x[j];
    }
    return true;
}

}  // namespace GLIMO
