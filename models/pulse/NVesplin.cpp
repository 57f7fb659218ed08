/*
 * Keeps a running balance of energy and wear from three inputs and turns it into thresholds, costs
 * and motivation values. Each step adds the income to Energy, then updates wear, energy, feeling
 * and thresholds through shared state fields. The order matters: the energy costs read the new
 * wear, and the feeling reads the new energy. If Energy ends below zero and the owner is an
 * NADItem, the owner is switched off; otherwise the results are written out.
 */
#include "models/pulse/NVesplin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "models/pulse/NPulseIO.h"
#include "models/pulse/NPulseNames.h"

namespace GLIMO {

namespace {

// Writes as many of the values as the buffer holds: a user may have resized the output.
void PutElements(NIOData* data, std::initializer_list<float> values)
{
    if (!data)
        return;
    // Bounding by bytes as well as by element count keeps the copy inside a buffer whose elements
    // are smaller than a float: four one-byte elements leave room for one value.
    const std::uint32_t room =
        std::min<std::uint32_t>(data->GetSize(), data->GetByteSize() / sizeof(float));
    const std::uint32_t n =
        std::min<std::uint32_t>(room, static_cast<std::uint32_t>(values.size()));
    // Values beyond the room are dropped, and elements beyond the values keep what they held.
    std::copy_n(values.begin(), n, data->GetFloats());
}

float PositivePart(double v)
{
    // A NaN counts as not positive, so readers of the motivation outputs never see one.
    return v > 0.0 ? static_cast<float>(v) : 0.0f;
}

}  // namespace

NVesplin::NVesplin(const std::string& name) : NADItem(name) {}

NVesplin::~NVesplin() = default;

std::unique_ptr<NAContainer> NVesplin::CreateSame(const std::string& name) const
{
    return std::make_unique<NVesplin>(name);
}

bool NVesplin::AcceptsChild(const NAContainer*) const
{
    return false;
}

bool NVesplin::SetMaxPotentialGradient(float value)
{
    // The negated test rejects NaN along with zero and negative values; the other setters here use
    // the same form.
    if (!(value > 0.0f))
        return false;
    Ready = false;
    return true;
}

bool NVesplin::SetEmax(float value)
{
    if (!(value > 0.0f))
        return false;
    Ready = false;
    return true;
}

bool NVesplin::SetEn(float value)
{
    if (!(value > 0.0f))
        return false;
    Ready = false;
    return true;
}

bool NVesplin::SetPdmax(float value)
{
    if (!(value > 1.0f))
        return false;
    Ready = false;
    return true;
}

bool NVesplin::SetQsummax(float value)
{
    if (!(value > 1.0f))
        return false;
    Ready = false;
    return true;
}

// Shifts a logistic curve down by a half so that x = 0 gives 0, then scales it by c. With k =
// 2.303, x = 1 and c = 0.1 the logistic is 0.909 and the result about 0.041.
float NVesplin::CenteredSigmoid(float k, float x, float c)
{
    if (x > 100.0f)
        return 0.5f * c;
    if (x < -100.0f)
        return 0.0f;
    const double dk = k;
    const double dx = x;
    return static_cast<float>(c * (1.0 / (std::exp(-dk * dx) + 1.0) - 0.5));
}

bool NVesplin::OnSetDefaults()
{
    NumOutputs = 7u;
    // The two four-element outputs take the threshold and cost lists of WriteOutputs; the others
    // carry one value each.
    OutputSize = std::vector<std::uint32_t>{4, 1, 1, 4, 1, 1, 1};

    Threshold = 0.001f;
    CriticalEnergy = 0.5f;
    MaxPotentialGradient = 1.0f;
    WearOutConstPositive = 0.5f;
    WearOutConstNegative = 1000.0f;
    // Reads MaxPotentialGradient, so it has to follow that assignment. A gradient of 1 gives
    // 0.693, which puts the wear sigmoid at 2/3 when Usum is 1.
    Kw = static_cast<float>(std::numbers::ln2 / MaxPotentialGradient.Value());
    Emax = 1.0f;
    En = 0.1f;
    // Chosen so that exp(-Kq * Emax) is 0.1; an Emax of 1 gives about 2.303.
    Kq = static_cast<float>(-std::log(0.1) / Emax.Value());
    Ee0 = 0.1f;
    Es = 1.0f;
    Eh0 = 0.1f;
    Econst = 1.0f;
    Ecr = 0.3f;
    WearOutcr = 2.0f;
    EyConst = 0.1f;
    Kdp = 5.0f;
    Pdmax = 10.0f;
    Qd = 3.0f;
    Khp0 = 0.1f;
    Khp1 = 0.2f;
    Qsummax = 2.0f;

    Usum = 1.0f;
    Esum = 1.0f;
    return true;
}

bool NVesplin::OnPrepare()
{
    return true;
}

bool NVesplin::OnRestart()
{
    Usum = 0.0f;
    EsumProizv = 0.0f;
    EsumOld = 0.9f;
    // Starting level with EsumOld makes the first difference in UpdateFeeling reflect only what
    // the first step changed.
    Energy = EsumOld.Value();
    Feel = 0.0f;
    Qsum = 0.0f;
    ThresholdWearOut = 1.0f;
    ThresholdFeel = 1.0f;
    // Has to come after the two partial thresholds are set: with both at 1 and Threshold 0.001 it
    // starts at 0.003.
    ThresholdLife = static_cast<float>(double(Threshold.Value()) *
                                       (double(ThresholdWearOut.Value()) +
                                        double(ThresholdFeel.Value()) + 1.0));
    WearOut = 0.1f;
    return true;
}

bool NVesplin::OnStep()
{
    // A controller that has just killed its neuron may be called again within the same owner
    // step when it runs faster than its owner; it is dead and stays at rest.
    if (!Activity.Value())
        return true;
    float spikes = 0.0f;
    float income = 0.0f;
    float feeling = 0.0f;
    // All three inputs are needed: if one read fails, the step ends before any state changes and
    // the outputs keep their last values.
    if (!PulseIO::FirstInput(PInputData, PInputSizes, InputCount, 0, spikes) ||
        !PulseIO::FirstInput(PInputData, PInputSizes, InputCount, 1, income) ||
        !PulseIO::FirstInput(PInputData, PInputSizes, InputCount, 2, feeling))
        return true;

    const double ts = TimeStep.Value();
    Usum.Value() = spikes;
    Qsum.Value() = feeling;
    // Income is a rate, spread over the steps: an income of 1 at a TimeStep of 2000 adds 0.0005.
    Energy.Value() = static_cast<float>(double(Energy.Value()) + double(income) / ts);

    if (!UpdateWearOut() || !UpdateEnergy() || !UpdateFeeling() || !UpdateThresholds())
        return false;

    // An energy of exactly zero does not trigger this, and without an NADItem owner the step goes
    // on to write its outputs with the negative energy.
    if (Energy.Value() < 0.0f) {
        if (auto* owner = dynamic_cast<NADItem*>(GetOwner())) {
            // This restarts the owner and, with it, this controller in the middle of its own
            // step: nothing read before this line is used after it, and the buffers are looked
            // up again.
            owner->Activity = false;
            if (NIOData* out = owner->OutputAt(0))
                out->Fill(nullptr);
            if (NIOData* out = OutputAt(VesplinOutput::Thresholds))
                out->Fill(nullptr);
            // Leaving here keeps WriteOutputs from overwriting the thresholds just filled.
            return true;
        }
    }

    WriteOutputs();
    return true;
}

// Wear first grows by a constant rate, then loses a share of itself that depends on the size of
// Usum.
bool NVesplin::UpdateWearOut()
{
    const double ts = TimeStep.Value();
    WearOut.Value() =
        static_cast<float>(double(WearOut.Value()) + double(WearOutConstPositive.Value()) / ts);

    const double w = WearOut.Value();
    const double sigmoid =
        1.0 / (1.0 + std::exp(-double(Kw.Value()) * std::fabs(double(Usum.Value()))));
    // With Usum 0 the sigmoid is 0.5 and nothing is removed. At 2/3, with WearOutConstNegative
    // 1000 and a TimeStep of 2000, about 8.3% of the wear goes in one step.
    WearOut.Value() =
        static_cast<float>(w - w * (sigmoid - 0.5) * double(WearOutConstNegative.Value()) / ts);
    return true;
}

bool NVesplin::UpdateEnergy()
{
    const double ts = TimeStep.Value();
    Ey.Value() =
        static_cast<float>(double(EyConst.Value()) * std::fabs(double(Usum.Value())) / ts);
    // This cost doubles for each Ecr of stored energy: with Ee0 0.1 and Ecr 0.3, an energy of 0.3
    // costs 0.2 / ts.
    Ee.Value() = static_cast<float>(
        double(Ee0.Value()) *
        std::exp(double(Energy.Value()) * std::numbers::ln2 / double(Ecr.Value())) / ts);
    // The added 1 keeps a base cost: zero wear gives 2 * Eh0 / ts, and wear equal to WearOutcr
    // gives 3 * Eh0 / ts.
    Eh.Value() = static_cast<float>(
        double(Eh0.Value()) *
        (std::exp(double(WearOut.Value()) * std::numbers::ln2 / double(WearOutcr.Value())) + 1.0) /
        ts);
    // Subtracted only now, so that Ee is computed from the energy before any of this step's costs.
    Energy.Value() = static_cast<float>(
        double(Energy.Value()) -
        (double(Ey.Value()) + double(Ee.Value()) + double(Eh.Value())));
    return true;
}

bool NVesplin::UpdateFeeling()
{
    const double ts = TimeStep.Value();
    // Multiplying by ts turns the change over one step into a rate. It must be taken before
    // EsumOld is overwritten below.
    EsumProizv.Value() =
        static_cast<float>((double(Energy.Value()) - double(EsumOld.Value())) * ts);
    EsumOld.Value() = Energy.Value();
    Feel.Value() = static_cast<float>(
        double(Energy.Value()) - double(En.Value()) +
        double(CenteredSigmoid(Kq.Value(), EsumProizv.Value(), En.Value())));
    return true;
}

bool NVesplin::UpdateThresholds()
{
    // A logistic curve in Qsum that reaches half of Pdmax at Qd: with Pdmax 10, Qd 3 and Kdp 5 it
    // gives 5 at Qsum 3 and about 0.000003 at Qsum 0.
    ThresholdFeel.Value() = static_cast<float>(
        double(Pdmax.Value()) /
        (std::exp(-double(Kdp.Value()) * (double(Qsum.Value()) - double(Qd.Value()))) + 1.0));

    const double w = WearOut.Value();
    const double critical = WearOutcr.Value();
    // Both curves give 0 at the critical wear, so they meet there. Above it the term turns
    // negative: wear 3 with critical 2 and Khp1 0.2 gives about -0.22. Below 0.05 a fixed large
    // value stands in for exp(Khp0 / w), which would divide by zero at zero wear; at 0.05 itself,
    // with Khp0 0.1, the curve gives about 6.3.
    if (!(WearOut.Value() < WearOutcr.Value()))
        ThresholdWearOut.Value() =
            static_cast<float>(1.0 - std::exp(double(Khp1.Value()) * (w - critical)));
    else if (WearOut.Value() < 0.05f)
        ThresholdWearOut.Value() = 1e10f;
    else
        ThresholdWearOut.Value() = static_cast<float>(std::exp(double(Khp0.Value()) / w) -
                                                      std::exp(double(Khp0.Value()) / critical));

    ThresholdLife.Value() = static_cast<float>(
        double(Threshold.Value()) *
        (double(ThresholdWearOut.Value()) + double(ThresholdFeel.Value()) + 1.0));
    return true;
}

void NVesplin::WriteOutputs()
{
    const std::uint32_t count = GetOutputCount();
    NIOData* const* out = POutputData;
    // The cast makes a negative index huge, so it also yields null, which PutElements skips; a
    // reduced number of outputs is therefore tolerated.
    auto at = [out, count](std::int32_t i) {
        return static_cast<std::uint32_t>(i) < count ? out[i] : nullptr;
    };

    // The same sum that UpdateEnergy took from Energy in this step.
    const float costs = static_cast<float>(double(Ey.Value()) + double(Ee.Value()) +
                                           double(Eh.Value()));
    PutElements(at(VesplinOutput::Thresholds), {Threshold.Value(), ThresholdWearOut.Value(),
                                                ThresholdFeel.Value(), ThresholdLife.Value()});
    PutElements(at(VesplinOutput::Feel), {Feel.Value()});
    PutElements(at(VesplinOutput::WearOut), {WearOut.Value()});
    PutElements(at(VesplinOutput::Costs), {Ey.Value(), Ee.Value(), Eh.Value(), costs});
    PutElements(at(VesplinOutput::Energy), {Energy.Value()});
    // Stays at 0 until wear passes WearOutcr: wear 2.5 against 2 gives 0.5.
    PutElements(at(VesplinOutput::WearOutExcess),
                {PositivePart(double(WearOut.Value()) - double(WearOutcr.Value()))});
    // Rises as energy drops below CriticalEnergy: 0.3 against 0.5 gives 0.2.
    PutElements(at(VesplinOutput::EnergyDeficit),
                {PositivePart(double(CriticalEnergy.Value()) - double(Energy.Value()))});
}

}  // namespace GLIMO
