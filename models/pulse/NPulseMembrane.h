#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kernel/NADItem.h"
#include "kernel/NProperty.h"

namespace GLIMO {

class NPulsePairRun;

// A membrane segment of a pulse neuron. It holds ion channels and computes, from the neuron's
// own pulse output on its inputs, the feedback that its channels subtract from their input.
class NPulseMembrane : public NADItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::NPulseMembrane";

    explicit NPulseMembrane(const std::string& name);
    ~NPulseMembrane() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    bool AcceptsChild(const NAContainer* component) const override;

    bool SetFeedbackGain(float value);

    // Has every channel and synapse below resolve its owner and its neuron again; called by
    // the neuron when the membrane joins it.
    void BindParts();
    // Every synapse below stops counting on the neuron; called before the membrane leaves it.
    void UnbindNeuron();

private:
    // "FeedbackGain" as its setter last accepted it, and the feedback that the channels read.
    struct StepT {
        float Feedback = 0.0f;
        float Gain = 0.0f;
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
    NProperty<float, NPulseMembrane> FeedbackGain{"FeedbackGain", this,
                                                  &NPulseMembrane::SetFeedbackGain};
    NStateField<float, NPulseMembrane> Feedback{"Feedback", this, StepData.Feedback};

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;
    LIFENET_DIRECT_STEP(NPulseMembrane)
    void OnStepFloatsChanged() override;
    const void* ClassStepFieldsAddress() const override { return &StepData; }
    bool OnChildAdded(NAContainer* child) override;
    bool OnChildRemoving(NAContainer* child) override;
};

}  // namespace GLIMO
