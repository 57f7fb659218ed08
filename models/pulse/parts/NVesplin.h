#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>

#include "kernel/NADItem.h"
#include "kernel/NProperty.h"
#include "models/pulse/runs/NPulseLanes.h"
#include "models/pulse/runs/NPulseMath.h"

namespace GLIMO {

class NPulsePairRun;
class NVesplinBatch;

// The controller's step arithmetic, one formula each, in floats: its step, the life network's
// batch that steps its controllers together over arrays (NVesplinBatch) and the benchmark all
// call these, so they cannot drift apart. The formulas around an exponential take it computed
// (an *Argument function gives what to take it of), so that a caller may compute the
// exponentials of many controllers in loops of their own. CenteredSigmoid and
// ThresholdWearOut, whose exponentials sit behind their cut-offs, compute their own (the
// latter asks its caller for the one of its constant, which callers remember).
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

// The controller's parameters, declared once, in registration order: KEEP(name, domain, default,
// line) for one that is kept as it is accepted, RESTART(...) for one that restarts the
// controller besides when it changes, DERIVED(name, domain, line) for one whose value
// OnSetDefaults derives from others. Every one is kept in the field of its name of
// NVesplinParamsT, which the step reads.
// - "Kw": below 0 the repair sigmoid falls under one half, and the wear-out, instead of being
//   repaired by activity, grows by a factor at every step with spikes until it overflows.
// - "Ee0", "Eh0": the holding and the wear-out cost hold the energy and the wear-out where their
//   exponentials stay finite; a cost of 0 or next to it lets them climb until the exponential
//   overflows, and the cost turns infinite or NaN.
// - "Khp0": see NVesplin::MaxKhp0.
#define LIFENET_VESPLIN_PARAMETERS(KEEP, RESTART, DERIVED)                                         \
    KEEP(Threshold, NDomain::Within(-1e6, 1e6), 0.001f, "base firing threshold")                   \
    KEEP(CriticalEnergy, NDomain::Within(-1e6, 1e6), 0.5f,                                         \
         "energy below which the energy deficit (output 6) is positive")                           \
    RESTART(MaxPotentialGradient, NDomain::AboveUpTo(0.0, 1e6), 1.0f,                              \
            "read only when the defaults are set, to derive \"Kw\"; a change restarts the "        \
            "controller")                                                                          \
    KEEP(WearOutConstPositive, NDomain::Within(-1e3, 1e3), 0.5f, "wear-out growth per second")     \
    KEEP(WearOutConstNegative, NDomain::Within(0.0, 2e4), 1000.0f,                                 \
         "rate of wear-out repair by activity")                                                    \
    DERIVED(Kw, NDomain::AtLeast(0.0),                                                             \
            "slope of the repair sigmoid; derived as ln 2 / \"MaxPotentialGradient\" once, when "  \
            "the defaults are set; a write replaces it")                                           \
    RESTART(Emax, NDomain::AboveUpTo(0.0, 1e6), 1.0f,                                              \
            "read only when the defaults are set, to derive \"Kq\"; a change restarts the "        \
            "controller")                                                                          \
    RESTART(En, NDomain::AboveUpTo(0.0, 1e6), 0.1f,                                                \
            "feeling offset and amplitude of the feeling sigmoid; a change restarts the "          \
            "controller")                                                                          \
    DERIVED(Kq, NDomain::Finite(),                                                                 \
            "slope of the feeling sigmoid; derived as -ln 0.1 / \"Emax\" once, when the "          \
            "defaults are set; a write replaces it")                                               \
    KEEP(Ee0, NDomain::Within(1e-6, 1e3), 0.1f, "cost of holding energy, per second")              \
    KEEP(Es, NDomain::Finite(), 1.0f, "stored, copied and shown; no step reads it")                \
    KEEP(Eh0, NDomain::Within(1e-6, 1e3), 0.1f, "cost of wear-out, per second")                    \
    KEEP(Econst, NDomain::Finite(), 1.0f, "stored, copied and shown; no step reads it")            \
    KEEP(Ecr, NDomain::Within(0.1, 1e6), 0.3f, "energy that doubles the holding cost")             \
    KEEP(WearOutcr, NDomain::Within(0.05, 1e6), 2.0f, "critical wear-out")                         \
    KEEP(EyConst, NDomain::Within(0.0, 1e6), 0.1f, "cost of firing, per second at unit input")     \
    KEEP(Kdp, NDomain::Finite(), 5.0f, "slope of the feeling threshold")                           \
    RESTART(Pdmax, NDomain::AboveUpTo(1.0, 1e6), 10.0f,                                            \
            "height of the feeling threshold; a change restarts the controller")                   \
    KEEP(Qd, NDomain::Finite(), 3.0f, "centre of the feeling threshold")                           \
    KEEP(Khp0, NDomain::AtMost(MaxKhp0), 0.1f,                                                     \
         "wear-out threshold constant below \"WearOutcr\"")                                        \
    KEEP(Khp1, NDomain::Within(-10.0, 10.0), 0.2f,                                                 \
         "wear-out threshold constant above \"WearOutcr\"")                                        \
    RESTART(Qsummax, NDomain::AboveUpTo(1.0, 1e6), 2.0f,                                           \
            "stored, copied and shown; no step reads it, but a change restarts the controller")

#define LIFENET_VESPLIN_FIELD(name, ...) T name{};
#define LIFENET_VESPLIN_DERIVED_PROPERTY(name, domain, line) \
    NProperty<float, NVesplin> name{#name, this, domain, Params.name, line};
#define LIFENET_VESPLIN_KEPT_PROPERTY(name, domain, defaultValue, line) \
    NProperty<float, NVesplin> name{#name, this, domain, defaultValue, Params.name, line};
#define LIFENET_VESPLIN_ENTRY(name, ...) E{&P::name, &NVesplin::name},
#define LIFENET_VESPLIN_NO_ENTRY(name, ...)

// The controller's parameters as its step reads them, for the lane type T: a float in the
// controller, a row of lanes where many are stepped side by side.
template <class T>
struct NVesplinParamsT {
    using Lane = T;
    LIFENET_VESPLIN_PARAMETERS(LIFENET_VESPLIN_FIELD, LIFENET_VESPLIN_FIELD, LIFENET_VESPLIN_FIELD)
};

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
    void UpdateWearOut();
    void UpdateThresholds();
    void UpdateEnergy();
    void UpdateFeeling();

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
    // parameters as they were last accepted, and the state.
    using ParamsT = NVesplinParamsT<float>;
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
    // Accepted writes of its own parameters, so that a step taken ahead knows the parameters it
    // read.
    std::uint32_t ParamsVersion = 0;
    // The batch of its network that steps it ahead (NVesplinBatch), and its place there.
    NVesplinBatch* Batch = nullptr;
    std::size_t BatchLane = 0;
    friend class NVesplinBatch;

public:
    // Parameters.
    LIFENET_VESPLIN_PARAMETERS(LIFENET_VESPLIN_KEPT_PROPERTY, LIFENET_VESPLIN_KEPT_PROPERTY,
                               LIFENET_VESPLIN_DERIVED_PROPERTY)

    // Every parameter with the field it is kept in, for the lane type T, in registration order.
    template <class T>
    static constexpr auto ParamFields()
    {
        using P = NVesplinParamsT<T>;
        using E = NRunField<P, NProperty<float, NVesplin> NVesplin::*>;
        return std::array{LIFENET_VESPLIN_PARAMETERS(LIFENET_VESPLIN_ENTRY, LIFENET_VESPLIN_ENTRY,
                                                     LIFENET_VESPLIN_ENTRY)};
    }

    // State. The life network reads and writes "Energy" directly when a neuron divides.
    NStateField<float, NVesplin> Energy{"Energy", this, State.Energy, "current energy"};
    NStateField<float, NVesplin> WearOut{"WearOut", this, State.WearOut, "current wear-out"};
    NStateField<float, NVesplin> ThresholdLife{"ThresholdLife", this, State.ThresholdLife,
                                               "firing threshold given to the neuron"};
    NStateField<float, NVesplin> ThresholdWearOut{"ThresholdWearOut", this,
                                                  State.ThresholdWearOut,
                                                  "wear-out part of the threshold"};
    NStateField<float, NVesplin> ThresholdFeel{"ThresholdFeel", this, State.ThresholdFeel,
                                               "feeling part of the threshold"};
    NStateField<float, NVesplin> Feel{"Feel", this, State.Feel, "feeling value"};
    NStateField<float, NVesplin> Qsum{"Qsum", this, State.Qsum,
                                      "summed feeling of the population, copied from input 2"};
    NStateField<float, NVesplin> Esum{"Esum", this, State.Esum,
                                      "set to 1 with the defaults; no step reads or writes it"};
    NStateField<float, NVesplin> EsumOld{"EsumOld", this, State.EsumOld,
                                         "energy at the previous feeling update"};
    NStateField<float, NVesplin> EsumProizv{"EsumProizv", this, State.EsumProizv,
                                            "energy change per second at the last feeling update"};
    NStateField<float, NVesplin> Ey{"Ey", this, State.Ey, "firing cost of the last step"};
    NStateField<float, NVesplin> Ee{"Ee", this, State.Ee, "holding cost of the last step"};
    NStateField<float, NVesplin> Eh{"Eh", this, State.Eh, "wear-out cost of the last step"};
    NStateField<float, NVesplin> Usum{"Usum", this, State.Usum,
                                      "the neuron's spike signal, copied from input 0"};

protected:
    bool OnSetDefaults() override;
    bool OnRestart() override;
    bool OnStep() override;
    LIFENET_DIRECT_STEP(NVesplin)
    const void* ClassStepFieldsAddress() const override { return &Params; }
    void OnParameterWritten(const Utilities::UIProperty& property) override;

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

    // The parameters that restart the controller when they change.
    template <class T>
    static constexpr auto RestartFields()
    {
        using P = NVesplinParamsT<T>;
        using E = NRunField<P, NProperty<float, NVesplin> NVesplin::*>;
        return std::array{LIFENET_VESPLIN_PARAMETERS(LIFENET_VESPLIN_NO_ENTRY,
                                                     LIFENET_VESPLIN_ENTRY,
                                                     LIFENET_VESPLIN_NO_ENTRY)};
    }
};

static_assert(sizeof(NVesplinParamsT<float>) ==
                  NVesplin::ParamFields<float>().size() * sizeof(float),
              "every parameter has its field");

#undef LIFENET_VESPLIN_PARAMETERS
#undef LIFENET_VESPLIN_FIELD
#undef LIFENET_VESPLIN_DERIVED_PROPERTY
#undef LIFENET_VESPLIN_KEPT_PROPERTY
#undef LIFENET_VESPLIN_ENTRY
#undef LIFENET_VESPLIN_NO_ENTRY

}  // namespace GLIMO
