#include "models/pulse/muscles/NEyeMuscle.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "models/pulse/parts/NPulseIO.h"

namespace GLIMO {

namespace {

// The lists are edited freely: a coefficient that is missing reads as 0.
float At(const std::vector<float>& list, std::size_t i)
{
    return i < list.size() ? list[i] : 0.0f;
}

// A stage whose divisor is not positive (or missing) is switched off and gives 0, rather than
// dividing by zero or running away with a negative time constant.
float Divide(float numerator, float divisor)
{
    return divisor > 0.0f ? numerator / divisor : 0.0f;
}

}  // namespace

NEyeMuscle::NEyeMuscle(const std::string& name) : NADItem(name) {}

NEyeMuscle::~NEyeMuscle() = default;

std::unique_ptr<NAContainer> NEyeMuscle::CreateSame(const std::string& name) const
{
    return std::make_unique<NEyeMuscle>(name);
}

bool NEyeMuscle::AcceptsChild(const NAContainer*) const
{
    return false;
}

bool NEyeMuscle::OnSetDefaults()
{
    // The parameters take their declared defaults.
    return true;
}

void NEyeMuscle::FitState(bool keepStages)
{
    const std::size_t n = OutputSizeAt(0);
    for (std::vector<float>* stage : {&S1, &S2, &S3, &S}) {
        if (keepStages)
            stage->resize(n, 0.0f);
        else
            stage->assign(n, 0.0f);
    }
    A.assign(n, 0.5f);
}

bool NEyeMuscle::OnPrepare()
{
    FitState(true);
    return true;
}

bool NEyeMuscle::OnRestart()
{
    FitState(false);
    return true;
}

bool NEyeMuscle::OnStep()
{
    if (GetOutputCount() == 0)
        return true;
    NIOData* out = POutputData[0];
    // The state lists follow output 0 at every prepare; an output resized without one is used
    // only as far as both reach.
    const std::uint32_t count = std::min<std::uint32_t>(
        PulseIO::ReadableFloats(out, out->GetSize()), static_cast<std::uint32_t>(S1.size()));
    const std::vector<float>& m = MulCoeffs.Value();
    const std::vector<float>& tc = TC.Value();
    const float m0 = At(m, 0);
    const float m1 = At(m, 1);
    const float m2 = At(m, 2);
    const float tc0 = At(tc, 0);
    const float tc1 = At(tc, 1);
    const float tc2 = At(tc, 2);
    const float k = K.Value();
    float* y = out->GetFloats();

    std::uint32_t p = 0;
    for (std::uint32_t i = 0; i < InputCount && p < count; ++i) {
        const NIOData* in = PInputData[i];
        const std::uint32_t n = PulseIO::ReadableFloats(in, PInputSizes[i]);
        if (n == 0)
            continue;
        const float* values = in->GetFloats();
        for (std::uint32_t j = 0; j < n && p < count; ++j, ++p) {
            float x = static_cast<float>(0.01 * values[j]);
            float a = static_cast<float>(A[p] + 0.4 * S[p] - 0.005 * S[p] * S[p]);
            // NaN falls to 0 as well, so the factor always stays within [0, 1].
            if (a > 1.0f)
                a = 1.0f;
            else if (!(a >= 0.0f))
                a = 0.0f;
            A[p] = a;
            x = a * x;
            S1[p] = Divide(S1[p] + x - m2 * S3[p] - m0 * S1[p], tc0);
            S2[p] = Divide(S1[p] + S2[p] - m1 * S2[p], tc1);
            S3[p] = Divide(S2[p] + S3[p], tc2);
            S[p] = k * S3[p];
            y[p] = S[p];
        }
    }
    return true;
}

}  // namespace GLIMO
