#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "kernel/NADItem.h"
#include "kernel/NProperty.h"
#include "models/pulse/runs/NPulseLanes.h"

namespace GLIMO {

class NPulsePairRun;

// The membrane's parameter, declared once (see LIFENET_PULSE_RUN_PARAMETER). The feedback it
// gives is subtracted from every channel's input: at 3.4e38 two channels of a tiny capacity
// settled at -3.4e38 each, and the zone's sum of them overflowed.
#define LIFENET_PULSE_MEMBRANE_PARAMETERS(RUN, OWN)                                                \
    RUN(FeedbackGain, NDomain::Within(0.0, 1e6), 2.0f, StepData.Params.Gain, Gain,                 \
        "gain of the feedback from the summed inputs (the neuron's pulse)")

// A membrane segment of a pulse neuron. It holds ion channels and computes, from the neuron's
// own pulse output on its inputs, the feedback that its channels subtract from their input.
class NPulseMembrane : public NADItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::NPulseMembrane";

    explicit NPulseMembrane(const std::string& name);
    ~NPulseMembrane() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    bool AcceptsChild(const NAContainer* component) const override;

    // Has every channel and synapse below resolve its owner and its neuron again; called by
    // the neuron when the membrane joins it.
    void BindParts();
    // Every synapse below stops counting on the neuron; called before the membrane leaves it.
    void UnbindNeuron();

private:
    // "FeedbackGain" as it was last accepted, and the feedback that the channels read.
    struct StepT {
        float Feedback = 0.0f;
        PulseLanes::MembraneT<float> Params;
    };
    alignas(64) StepT StepData;

    // Set on the first membrane of a run that its neuron steps in one go; InPairRun on every
    // membrane of it, whose feedback then lives in the run.
    NPulsePairRun* PairRun = nullptr;
    bool InPairRun = false;
    void LeavePairRun()
    {
        if (InPairRun)
            InvalidateStepPlan();
    }
    friend class NPulsePairRun;

public:
    using ParamOwner = NPulseMembrane;
    LIFENET_PULSE_MEMBRANE_PARAMETERS(LIFENET_PULSE_RUN_PARAMETER, LIFENET_PULSE_PARAMETER)

    NStateField<float, NPulseMembrane> Feedback{
        "Feedback", this, StepData.Feedback,
        "feedback that the channels subtract from their input"};

    // What a run copies of the membrane besides its feedback, which it holds while it lasts.
    template <class T>
    static constexpr auto RunParams()
    {
        using P = PulseLanes::MembraneT<T>;
        using E = NRunField<P, NProperty<float, NPulseMembrane> NPulseMembrane::*>;
        return std::array{
            LIFENET_PULSE_MEMBRANE_PARAMETERS(LIFENET_PULSE_RUN_ENTRY, LIFENET_PULSE_NO_RUN_ENTRY)};
    }

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;
    LIFENET_DIRECT_STEP(NPulseMembrane)
    void OnStepFloatsChanged() override;
    void OnParameterWritten(const Utilities::UIProperty& property) override;
    const void* ClassStepFieldsAddress() const override { return &StepData; }
    bool OnChildAdded(NAContainer* child) override;
    bool OnChildRemoving(NAContainer* child) override;
};

static_assert(sizeof(PulseLanes::MembraneT<float>) ==
                  NPulseMembrane::RunParams<float>().size() * sizeof(float),
              "a run copies every membrane parameter");

#undef LIFENET_PULSE_MEMBRANE_PARAMETERS

}  // namespace GLIMO
