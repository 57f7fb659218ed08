#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>

#include "kernel/NADItem.h"
#include "models/pulse/NPulseMath.h"

namespace GLIMO {

class NPulsePairRun;
class NVesplinBatch;

// The controller's step arithmetic, one formula each, in floats: its step, the life network's
// batch that steps its controllers together over arrays (NVesplinBatch) and the benchmark all
// call these, so they cannot drift apart. Formulas that take an exponential take it computed, so that a caller may compute the
// exponentials of many controllers in loops of their own.
namespace VesplinMath {
inline constexpr float Ln2 = std::numbers::ln2_v<float>;

// The wear-out rises by its positive constant per second, then falls by the sigmoid of the
// spike signal (sigmoidExp is exp of SigmoidArgument).
inline float WearOutRise(float w, float positive, float ts) { return w + positive / ts; }
inline float SigmoidArgument(float kw, float spikes) { return -kw * std::fabs(spikes); }
inline float WearOutFall(float w, float sigmoidExp, float negative, float ts)
{
    const float sigmoid = 1.0f / (1.0f + sigmoidExp);
    return w - w * (sigmoid - 0.5f) * negative / ts;
}
// The three costs per step: of the spikes, of holding the energy, of the wear-out.
inline float SpikeCost(float eyConst, float spikes, float ts)
{
    return eyConst * std::fabs(spikes) / ts;
}
inline float HoldingArgument(float energy, float ecr) { return energy * Ln2 / ecr; }
inline float HoldingCost(float ee0, float holdingExp, float ts) { return ee0 * holdingExp / ts; }
inline float WearArgument(float w, float critical) { return w * Ln2 / critical; }
inline float WearCost(float eh0, float wearExp, float ts) { return eh0 * (wearExp + 1.0f) / ts; }
inline float AfterCosts(float energy, float ey, float ee, float eh)
{
    return energy - (ey + ee + eh);
}
inline float EnergyRate(float energy, float old, float ts) { return (energy - old) * ts; }
// c × (sigmoid(k × x) − 0.5), cut off to 0.5 × c above 100 and to 0 below −100.
inline float CenteredSigmoid(float k, float x, float c)
{
    if (x > 100.0f)
        return 0.5f * c;
    if (x < -100.0f)
        return 0.0f;
    return c * (1.0f / (PulseMath::Exp(-k * x) + 1.0f) - 0.5f);
}
inline float Feeling(float energy, float en, float centered) { return energy - en + centered; }
inline float FeelArgument(float kdp, float qsum, float qd) { return -kdp * (qsum - qd); }
inline float ThresholdFeel(float pdmax, float feelExp) { return pdmax / (feelExp + 1.0f); }
// By the wear-out's side of its critical value; criticalExp gives exp(khp0 / critical), which
// callers remember. Beyond critical it is held at -1e10, as far below 0 as it stands above 0
// for a small wear-out: a neuron that never fires is never repaired, and with a steep "Khp1"
// the exponential would overflow to -inf before the wear cost kills the neuron.
inline constexpr float MinThresholdWearOut = -1e10f;
template <class CriticalExpT>
float ThresholdWearOut(float w, float critical, float khp0, float khp1, CriticalExpT&& criticalExp)
{
    if (!(w < critical))
        return std::max(1.0f - PulseMath::Exp(khp1 * (w - critical)), MinThresholdWearOut);
    if (w < 0.05f)
        return 1e10f;
    return PulseMath::Exp(khp0 / w) - criticalExp(khp0 / critical);
}
inline float ThresholdLife(float threshold, float wearOut, float feel)
{
    return threshold * (wearOut + feel + 1.0f);
}
}  // namespace VesplinMath

// The energy and wear-out controller of a life neuron. Inputs: 0 the neuron's spike signal,
// 1 the energy income per second, 2 the population's summed feeling (element 0 of each).
// Outputs are numbered in models/pulse/NPulseNames.h (VesplinOutput). When its energy falls
// below zero it switches its owner off, which restarts the whole neuron.
class NVesplin : public NADItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::NVesplin";

    explicit NVesplin(const std::string& name);
    ~NVesplin() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    bool AcceptsChild(const NAContainer* component) const override;

    // The four parts of one step, in the order UpdateWearOut, UpdateEnergy, UpdateFeeling,
    // UpdateThresholds; each works on the state the previous one left.
    virtual bool UpdateWearOut();
    virtual bool UpdateThresholds();
    virtual bool UpdateEnergy();
    virtual bool UpdateFeeling();

    // The largest "Khp0" that keeps the wear-out threshold finite. The threshold is
    // exp("Khp0" / w) less a constant for a wear-out w from 0.05 up to "WearOutcr", and 1e10
    // below 0.05. Its largest value, at w = 0.05, stays within that 1e10 when "Khp0" / 0.05 <=
    // ln 1e10, that is "Khp0" <= 1.15129; beyond, the float exponential overflows to infinity
    // (at "Khp0" 4.44) and the threshold then turns NaN. A negative one gives at most 1.
    static constexpr float MaxKhp0 = 1.1512f;

    // Steps that updated the energy since the controller was made; never reset, so that the
    // life network can tell whether the energy has moved since it last divided the neuron.
    std::uint64_t StepsTaken() const { return StepCount; }

private:
    // What the step reads and writes, side by side rather than one property object apart: the
    // parameters as their setters last accepted them, and the state.
    struct ParamsT {
        float Threshold = 0.0f;
        float CriticalEnergy = 0.0f;
        float MaxPotentialGradient = 0.0f;
        float WearOutConstPositive = 0.0f;
        float WearOutConstNegative = 0.0f;
        float Kw = 0.0f;
        float Emax = 0.0f;
        float En = 0.0f;
        float Kq = 0.0f;
        float Ee0 = 0.0f;
        float Es = 0.0f;
        float Eh0 = 0.0f;
        float Econst = 0.0f;
        float Ecr = 0.0f;
        float WearOutcr = 0.0f;
        float EyConst = 0.0f;
        float Kdp = 0.0f;
        float Pdmax = 0.0f;
        float Qd = 0.0f;
        float Khp0 = 0.0f;
        float Khp1 = 0.0f;
        float Qsummax = 0.0f;
    };
    struct StateT {
        float Energy = 0.0f;
        float WearOut = 0.0f;
        float ThresholdLife = 0.0f;
        float ThresholdWearOut = 0.0f;
        float ThresholdFeel = 0.0f;
        float Feel = 0.0f;
        float Qsum = 0.0f;
        float Esum = 0.0f;
        float EsumOld = 0.0f;
        float EsumProizv = 0.0f;
        float Ey = 0.0f;
        float Ee = 0.0f;
        float Eh = 0.0f;
        float Usum = 0.0f;
    };
    // exp of the argument it was last asked for: some arguments repeat from step to step (a
    // spike signal of 0 or its amplitude, a ratio of parameters), and the same argument gives
    // the same result.
    struct ExpMemoT {
        float Argument = 0.0f;
        float Result = 1.0f;
        float operator()(float x);
    };
    ParamsT Params;
    StateT State;
    ExpMemoT WearOutExp;
    ExpMemoT CriticalWearOutExp;
    std::uint64_t StepCount = 0;
    // Accepted parameter writes, so that a step taken ahead knows the parameters it read.
    std::uint32_t ParamsVersion = 0;
    // The batch of its network that steps it ahead (NVesplinBatch), and its place there.
    NVesplinBatch* Batch = nullptr;
    std::size_t BatchLane = 0;
    friend class NVesplinBatch;

    template <float ParamsT::*Field>
    bool Keep(float value)
    {
        Params.*Field = value;
        ++ParamsVersion;
        return true;
    }
    // For the parameters from which nothing derives per step but that restart the controller
    // when they change.
    template <float ParamsT::*Field>
    bool KeepAndRestart(float value)
    {
        Params.*Field = value;
        ++ParamsVersion;
        SetReady(false);
        return true;
    }

public:
    // Parameters.
    NProperty<float, NVesplin> Threshold{"Threshold", this, NDomain::Within(-1e6, 1e6), 0.001f,
                                         &NVesplin::Keep<&ParamsT::Threshold>};
    NProperty<float, NVesplin> CriticalEnergy{"CriticalEnergy", this, NDomain::Within(-1e6, 1e6),
                                              0.5f, &NVesplin::Keep<&ParamsT::CriticalEnergy>};
    NProperty<float, NVesplin> MaxPotentialGradient{
        "MaxPotentialGradient", this, NDomain::AboveUpTo(0.0, 1e6), 1.0f,
        &NVesplin::KeepAndRestart<&ParamsT::MaxPotentialGradient>};
    NProperty<float, NVesplin> WearOutConstPositive{
        "WearOutConstPositive", this, NDomain::Within(-1e3, 1e3), 0.5f,
        &NVesplin::Keep<&ParamsT::WearOutConstPositive>};
    NProperty<float, NVesplin> WearOutConstNegative{
        "WearOutConstNegative", this, NDomain::Within(0.0, 2e4), 1000.0f,
        &NVesplin::Keep<&ParamsT::WearOutConstNegative>};
    // Below 0 the repair sigmoid falls under one half, and the wear-out, instead of being
    // repaired by activity, grows by a factor at every step with spikes until it overflows.
    NProperty<float, NVesplin> Kw{"Kw", this, NDomain::AtLeast(0.0),
                                  &NVesplin::Keep<&ParamsT::Kw>};
    NProperty<float, NVesplin> Emax{"Emax", this, NDomain::AboveUpTo(0.0, 1e6), 1.0f,
                                    &NVesplin::KeepAndRestart<&ParamsT::Emax>};
    NProperty<float, NVesplin> En{"En", this, NDomain::AboveUpTo(0.0, 1e6), 0.1f,
                                  &NVesplin::KeepAndRestart<&ParamsT::En>};
    NProperty<float, NVesplin> Kq{"Kq", this, &NVesplin::Keep<&ParamsT::Kq>};
    // The holding and the wear-out cost hold the energy and the wear-out where their
    // exponentials stay finite; a cost of 0 or next to it lets them climb until the exponential
    // overflows, and the cost turns infinite or NaN.
    NProperty<float, NVesplin> Ee0{"Ee0", this, NDomain::Within(1e-6, 1e3), 0.1f,
                                   &NVesplin::Keep<&ParamsT::Ee0>};
    NProperty<float, NVesplin> Es{"Es", this, NDomain::Finite(), 1.0f,
                                  &NVesplin::Keep<&ParamsT::Es>};
    NProperty<float, NVesplin> Eh0{"Eh0", this, NDomain::Within(1e-6, 1e3), 0.1f,
                                   &NVesplin::Keep<&ParamsT::Eh0>};
    NProperty<float, NVesplin> Econst{"Econst", this, NDomain::Finite(), 1.0f,
                                      &NVesplin::Keep<&ParamsT::Econst>};
    NProperty<float, NVesplin> Ecr{"Ecr", this, NDomain::Within(0.1, 1e6), 0.3f,
                                   &NVesplin::Keep<&ParamsT::Ecr>};
    NProperty<float, NVesplin> WearOutcr{"WearOutcr", this, NDomain::Within(0.05, 1e6), 2.0f,
                                         &NVesplin::Keep<&ParamsT::WearOutcr>};
    NProperty<float, NVesplin> EyConst{"EyConst", this, NDomain::Within(0.0, 1e6), 0.1f,
                                       &NVesplin::Keep<&ParamsT::EyConst>};
    NProperty<float, NVesplin> Kdp{"Kdp", this, NDomain::Finite(), 5.0f,
                                   &NVesplin::Keep<&ParamsT::Kdp>};
    NProperty<float, NVesplin> Pdmax{"Pdmax", this, NDomain::AboveUpTo(1.0, 1e6), 10.0f,
                                     &NVesplin::KeepAndRestart<&ParamsT::Pdmax>};
    NProperty<float, NVesplin> Qd{"Qd", this, NDomain::Finite(), 3.0f,
                                  &NVesplin::Keep<&ParamsT::Qd>};
    NProperty<float, NVesplin> Khp0{"Khp0", this, NDomain::AtMost(MaxKhp0), 0.1f,
                                    &NVesplin::Keep<&ParamsT::Khp0>};
    NProperty<float, NVesplin> Khp1{"Khp1", this, NDomain::Within(-10.0, 10.0), 0.2f,
                                    &NVesplin::Keep<&ParamsT::Khp1>};
    NProperty<float, NVesplin> Qsummax{"Qsummax", this, NDomain::AboveUpTo(1.0, 1e6), 2.0f,
                                       &NVesplin::KeepAndRestart<&ParamsT::Qsummax>};

    // State. The life network reads and writes "Energy" directly when a neuron divides.
    NStateField<float, NVesplin> Energy{"Energy", this, State.Energy};
    NStateField<float, NVesplin> WearOut{"WearOut", this, State.WearOut};
    NStateField<float, NVesplin> ThresholdLife{"ThresholdLife", this, State.ThresholdLife};
    NStateField<float, NVesplin> ThresholdWearOut{"ThresholdWearOut", this, State.ThresholdWearOut};
    NStateField<float, NVesplin> ThresholdFeel{"ThresholdFeel", this, State.ThresholdFeel};
    NStateField<float, NVesplin> Feel{"Feel", this, State.Feel};
    NStateField<float, NVesplin> Qsum{"Qsum", this, State.Qsum};
    NStateField<float, NVesplin> Esum{"Esum", this, State.Esum};
    NStateField<float, NVesplin> EsumOld{"EsumOld", this, State.EsumOld};
    NStateField<float, NVesplin> EsumProizv{"EsumProizv", this, State.EsumProizv};
    NStateField<float, NVesplin> Ey{"Ey", this, State.Ey};
    NStateField<float, NVesplin> Ee{"Ee", this, State.Ee};
    NStateField<float, NVesplin> Eh{"Eh", this, State.Eh};
    NStateField<float, NVesplin> Usum{"Usum", this, State.Usum};

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;
    LIFENET_DIRECT_STEP(NVesplin)
    const void* ClassStepFieldsAddress() const override { return &Params; }

    // Its links changed: a membrane run that steps it knows of no link between them.
    void OnStepFloatsChanged() override;

private:
    void WriteOutputs();

    // The membrane run that steps it, before membranes that precede it, from its own entry;
    // its neuron hands the run this place and the entry below.
    NPulsePairRun* PairRun = nullptr;
    // The entry: its own step, then the run's.
    static bool StepLeadingRun(NAContainer* controller);
    friend class NPulseLifeNeuron;
};

}  // namespace GLIMO
