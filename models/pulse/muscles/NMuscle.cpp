#include "models/pulse/muscles/NMuscle.h"

#include <limits>

#include "models/pulse/parts/NPulseIO.h"
#include "models/pulse/sources/NReceptor.h"

namespace GLIMO {

namespace {

// The lists are edited freely: a coefficient that is missing reads as 0.
double At(const std::vector<float>& list, std::size_t i)
{
    return i < list.size() ? static_cast<double>(list[i]) : 0.0;
}

// Explicit Euler step of T y' + y = K x + Kd x'. A link without a positive time constant has
// no lag and passes K x, rather than dividing by zero or growing without bound.
double LeadLag(double x, double xp, double yp, double k, double kd, double t, double ts)
{
    if (!(t > 0.0))
        return k * x;
    return (1.0 - 1.0 / (ts * t)) * yp + (k / ts - kd) * xp / t + kd * x / t;
}

// A filter stage whose denominator is 0 (as all are at rest) stays at 0.
double Stage(double ts, double denominator)
{
    return denominator != 0.0 ? ts / denominator : 0.0;
}

// Element 0 of the last input that holds one; false when none does.
bool LastInput(const NIOData* const* data, const std::uint32_t* sizes, std::uint32_t count,
               double& value)
{
    for (std::uint32_t i = count; i-- > 0;) {
        float x = 0.0f;
        if (PulseIO::FirstInput(data, sizes, count, i, x)) {
            value = x;
            return true;
        }
    }
    return false;
}


}  // namespace

NMuscle::NMuscle(const std::string& name) : NADItem(name) {}

NMuscle::~NMuscle() = default;

std::unique_ptr<NAContainer> NMuscle::CreateSame(const std::string& name) const
{
    return std::make_unique<NMuscle>(name);
}

bool NMuscle::AcceptsChild(const NAContainer* component) const
{
    return dynamic_cast<const NReceptor*>(component) != nullptr;
}

bool NMuscle::OnChildAdded(NAContainer* child)
{
    if (LengthReceptor)
        return false;
    LengthReceptor = dynamic_cast<NReceptor*>(child);
    return LengthReceptor != nullptr;
}

bool NMuscle::OnChildRemoving(NAContainer* child)
{
    if (child == LengthReceptor)
        LengthReceptor = nullptr;
    return true;
}

bool NMuscle::OnSetDefaults()
{
    // The parameters take their declared defaults.
    return true;
}

bool NMuscle::OnPrepare()
{
    return true;
}

bool NMuscle::OnRestart()
{
    Y.fill(0.0);
    Z.fill(0.0);
    H.fill(0.0);
    Hp.fill(0.0);
    return true;
}

double NMuscle::Filter(double x, double ts)
{
    const std::vector<float>& m = MulCoeffs.Value();
    const std::vector<float>& tc = TC.Value();
    Hp = H;
    H[0] = x;
    H[1] = Hp[0] - At(m, 2) * Hp[6];
    H[2] = Hp[1] - At(m, 0) * Hp[3];
    H[3] = Stage(ts, At(tc, 0) * Hp[2] + Hp[3]);
    H[4] = Hp[3] - At(m, 1) * Hp[5];
    H[5] = Stage(ts, At(tc, 1) * Hp[4] + Hp[5]);
    H[6] = Stage(ts, At(tc, 2) * Hp[5] + Hp[6]);
    return H[6];
}

bool NMuscle::OnStep()
{
    const double ts = static_cast<double>(TimeStep.Value());
    const std::vector<float>& m = MulCoeffs.Value();
    const double threshold = Threshold.Value();
    Z = Y;

    LastInput(PInputData, PInputSizes, InputCount, Y[0]);
    if (!LengthReceptor)
        Y[8] = 0.0;
    else
        LastInput(LengthReceptor->GetInputTable(), LengthReceptor->GetInputSizeTable(),
                  LengthReceptor->GetNumInputs(), Y[8]);

    Y[1] = Z[0] + Z[11] - Z[13] - Z[6] + Z[4];
    Y[2] = Z[1] > threshold ? Z[1] - threshold : 0.0;
    Y[3] = At(m, 16) * Filter(Z[2], ts);
    Y[4] = LeadLag(Y[3], Z[3], Z[4], 1.0, At(m, 3), At(m, 4), ts);
    Y[5] = Z[3] * Z[3];
    Y[6] = LeadLag(Y[5], Z[5], Z[6], 1.0, At(m, 5), At(m, 6), ts);
    Y[7] = Z[3] + Z[13];
    Y[11] = LeadLag(Y[8], Z[8], Z[11], At(m, 11), At(m, 12), At(m, 13), ts);
    Y[12] = Z[8] < 0.0 ? -(Z[8] * Z[8]) : Z[8] * Z[8];
    Y[13] = LeadLag(Y[12], Z[12], Z[13], At(m, 7), At(m, 8), At(m, 9), ts);

    if (GetOutputCount() > 0)
        PulseIO::SetFirst(POutputData[0], PulseIO::ToFloat(Y[7]));
    return true;
}

}  // namespace GLIMO
