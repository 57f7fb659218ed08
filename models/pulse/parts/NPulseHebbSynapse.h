#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "models/pulse/parts/NPulseSynapse.h"

namespace GLIMO {

// The learning constants, declared once (see LIFENET_PULSE_RUN_PARAMETER). "PassiveMs" is
// stored, copied and shown like the others; no hook reads it. The gains multiply one another
// and the inputs (up to 1e6) into the traces and "G": unbounded, ±FLT_MAX beside an input of
// 1e6 overflowed "G" within a thousand steps.
inline constexpr NDomain HebbGainDomain = NDomain::Within(-1e6, 1e6);

#define LIFENET_PULSE_HEBB_PARAMETERS(RUN, OWN)                                                    \
    RUN(Min, NDomain::AtLeast(0.0), 10.0f, &NPulseHebbSynapse::KeepDecayRate<&LearningT::Min>,     \
        Min, "decay rate of the presynaptic trace \"Win\", at most two \"TimeStep\"")              \
    RUN(Mout, NDomain::AtLeast(0.0), 10.0f, &NPulseHebbSynapse::KeepDecayRate<&LearningT::Mout>,   \
        Mout, "decay rate of the postsynaptic trace \"Wout\", at most two \"TimeStep\"")           \
    RUN(Md, NDomain::AtLeast(0.0), 10.0f, &NPulseHebbSynapse::KeepDecayRate<&LearningT::Md>, Md,   \
        "decay rate of the short-term coincidence trace \"Gd\", at most two \"TimeStep\"")         \
    RUN(ActiveMs, NDomain::AtLeast(0.0), 0.001f,                                                   \
        &NPulseHebbSynapse::KeepDecayRate<&LearningT::ActiveMs>, ActiveMs,                         \
        "decay rate of the long-term motivated trace \"Gs\", at most two \"TimeStep\"")            \
    OWN(PassiveMs, NDomain::Finite(), 0.001f,                                                      \
        "passive decay rate; stored, copied and shown, but no step reads it")                      \
    RUN(Kmot, HebbGainDomain, 1.0f, Learning.Kmot, Kmot, "gain of the motivation in \"Gs\"")       \
    RUN(Kin, HebbGainDomain, 100.0f, Learning.Kin, Kin, "gain of the presynaptic input in \"Win\"")\
    RUN(Kout, HebbGainDomain, 100.0f, Learning.Kout, Kout,                                         \
        "gain of the postsynaptic pulse in \"Wout\"")                                              \
    RUN(GdGain, HebbGainDomain, 10.0f, Learning.GdGain, GdGain,                                    \
        "weight of \"Gd\" in the learned conductance \"G\"")                                       \
    RUN(GsGain, HebbGainDomain, 10.0f, Learning.GsGain, GsGain,                                    \
        "weight of \"Gs\" in the learned conductance \"G\"")

// A pulse synapse with a learned conductance "G": it grows while presynaptic activity
// (input 0), the neuron's own pulse (input 1) and a motivation signal (input 2, 1 when
// unlinked) coincide, and scales the base output. Outputs 1 to 5 show the learning variables;
// inside a life neuron the synapse also adds them to the neuron's summary states.
class NPulseHebbSynapse : public NPulseSynapse {
public:
    static constexpr std::string_view TypeName = "GLIMO::NPulseHebbSynapse";
    static constexpr std::int32_t PostsynapticInput = 1;
    static constexpr std::int32_t MotivationInput = 2;

    explicit NPulseHebbSynapse(const std::string& name);
    ~NPulseHebbSynapse() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;

private:
    // The learning constants the step reads, side by side with the learning state, kept here
    // as they are accepted.
    using LearningT = PulseLanes::LearningT<float>;
    using LearningStateT = PulseLanes::LearningStateT<float>;
    LearningStateT LearningState;
    LearningT Learning;

    // A trace v steps as v := v (1 - m / TS) + drive / TS, which stays bounded only while
    // |1 - m / TS| <= 1, that is 0 <= m <= 2 TS; beyond, it swings wider at every step until
    // it overflows. So each decay rate is refused outside that range (NaN included), and so is
    // a "TimeStep" that would put an accepted one outside it.
    static bool DecayRateFits(float rate, std::int32_t timeStep)
    {
        return rate >= 0.0f && static_cast<double>(rate) <= 2.0 * static_cast<double>(timeStep);
    }
    template <float LearningT::*Field>
    bool KeepDecayRate(float value)
    {
        if (!DecayRateFits(value, TimeStep.Value())) {
            // The declared domain holds the lower bound; the upper one follows "TimeStep".
            ExplainRefusal("должно быть не больше двух «TimeStep»: " +
                           std::to_string(2LL * TimeStep.Value()));
            return false;
        }
        Learning.*Field = value;
        return true;
    }

public:
    using ParamOwner = NPulseHebbSynapse;
    LIFENET_PULSE_HEBB_PARAMETERS(LIFENET_PULSE_RUN_PARAMETER, LIFENET_PULSE_PARAMETER)

    NStateField<float, NPulseHebbSynapse> G{"G", this, LearningState.G,
                                            "learned conductance that scales the base output"};
    NStateField<float, NPulseHebbSynapse> Gd{"Gd", this, LearningState.Gd,
                                             "short-term coincidence trace"};
    NStateField<float, NPulseHebbSynapse> Gs{"Gs", this, LearningState.Gs,
                                             "long-term motivated trace"};
    NStateField<float, NPulseHebbSynapse> Win{"Win", this, LearningState.Win, "presynaptic trace"};
    NStateField<float, NPulseHebbSynapse> Wout{"Wout", this, LearningState.Wout,
                                               "postsynaptic trace"};

    // What a run of membranes copies of the learning, for the lane type T, besides the
    // transmitter's and the time step.
    template <class T>
    static constexpr auto RunParams()
    {
        using P = PulseLanes::LearningT<T>;
        using H = NPulseHebbSynapse;
        using E = NRunField<P, NProperty<float, H> H::*>;
        return std::array{
            LIFENET_PULSE_HEBB_PARAMETERS(LIFENET_PULSE_RUN_ENTRY, LIFENET_PULSE_NO_RUN_ENTRY)};
    }
    template <class T>
    static constexpr auto RunState()
    {
        using S = PulseLanes::LearningStateT<T>;
        using H = NPulseHebbSynapse;
        using E = NRunField<S, NStateField<float, H> H::*>;
        return std::array{E{&S::G, &H::G}, E{&S::Gd, &H::Gd}, E{&S::Gs, &H::Gs},
                          E{&S::Win, &H::Win}, E{&S::Wout, &H::Wout}};
    }

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;
    LIFENET_DIRECT_STEP(NPulseHebbSynapse)
    void OnParameterWritten(const Utilities::UIProperty& property) override;
    std::string TimeStepConflict(std::int32_t value) const override;

private:
    friend class NPulsePairRun;
};

static_assert(sizeof(PulseLanes::LearningT<float>) ==
                  NPulseHebbSynapse::RunParams<float>().size() * sizeof(float),
              "a run copies every learning constant");
static_assert(sizeof(PulseLanes::LearningStateT<float>) ==
                  NPulseHebbSynapse::RunState<float>().size() * sizeof(float),
              "a run holds every learning state");

#undef LIFENET_PULSE_HEBB_PARAMETERS

}  // namespace GLIMO
