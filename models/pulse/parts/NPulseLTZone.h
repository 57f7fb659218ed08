#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kernel/NADItem.h"
#include "kernel/NProperty.h"
#include "utilities/UTypes.h"

namespace GLIMO {

// The spike generator of a pulse neuron: it averages the channels on its inputs into a neural
// potential, lags that into a pre-potential, pulses while the pre-potential is above
// "Threshold", and derives an average frequency from the model times of recent onsets.
// Outputs (LTZoneOutput in NPulseNames.h): 0 the pulse, 1 the amplitude or the pre-potential,
// 2 the average frequency. In every step it adds the number of connectors reading output 0 to
// "NumActiveOutputs" of the pulse neuron that is its root owner.
class NPulseLTZone : public NADItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::NPulseLTZone";

    explicit NPulseLTZone(const std::string& name);
    ~NPulseLTZone() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    bool AcceptsChild(const NAContainer* component) const override;

    // Resolves the neuron counter from the root owner as it is now. The step does it by itself
    // whenever the root owner has changed; an owner that lets the zone go may call
    // UnbindCounter first, so that nothing is kept of it.
    void BindCounter();
    void UnbindCounter();

    // The most onset times the zone holds, a second of onsets at one per step at the usual
    // rate; a longer list is refused.
    static constexpr std::size_t MaxOnsets = 10000;
    bool SetAvgFrequencyCounter(const Utilities::FloatList& value);

    // What assigning "Threshold" does, for the controller's threshold that a life neuron sets
    // at every step, without the property's checks and notice, which it would pay at every step.
    void SetThresholdFromStep(float value)
    {
        if (value == Threshold.Value())
            return;
        StepData.Threshold = value;
        Threshold.UncheckedValue() = value;
    }

private:
    // What the step reads and writes, side by side: the state, and the parameters as they were
    // last accepted.
    struct StepT {
        float NeuralPotential = 0.0f;
        float PrePotential = 0.0f;
        bool PulseFlag = false;
        // While the onsets rise with time the old ones are a prefix of the list.
        bool OnsetsAscending = true;
        std::int32_t PulseCounter = 0;
        float TimeConstant = 0.0f;
        float Threshold = 0.0f;
        float PulseAmplitude = 0.0f;
        float AvgInterval = 0.0f;
        // The root owner the counter was resolved from, and the counter (null when it is no
        // pulse neuron).
        const NAContainer* CounterRoot = nullptr;
        float* ActiveOutputsCounter = nullptr;
        // The readers of the pulse output, as the lists last changed: the step adds them to the
        // neuron's counter without reading the lists on the heap.
        std::uint32_t PulseReaders = 0;
    };
    alignas(64) StepT StepData;

public:
    // Parameters.
    NProperty<float, NPulseLTZone> TimeConstant{
        "TimeConstant", this, NDomain::Within(5e-5, 1e6), 0.005f, StepData.TimeConstant,
        "time constant of the lag from the neural potential to the pre-potential, s"};
    // Only compared with the pre-potential, so every finite value steps; a life neuron writes
    // its controller's life threshold here, some 1e10 times the controller's "Threshold".
    NProperty<float, NPulseLTZone> Threshold{"Threshold", this, NDomain::Finite(), 0.001f,
                                             StepData.Threshold,
                                             "pre-potential above which the zone pulses"};
    NProperty<float, NPulseLTZone> PulseAmplitude{"PulseAmplitude", this,
                                                  NDomain::Within(1e-6, 1e6), 1.0f,
                                                  StepData.PulseAmplitude,
                                                  "amplitude of the pulse output"};
    NProperty<float, NPulseLTZone> PulseLength{
        "PulseLength", this, NDomain::Finite(), 0.001f,
        "pulse length; stored, copied and shown, but no step reads it, s"};
    // Above 0: an interval too long to pass would keep every onset for good.
    NProperty<float, NPulseLTZone> AvgInterval{
        "AvgInterval", this, NDomain::Positive(), 1.0f, StepData.AvgInterval,
        "age beyond which an onset leaves the average frequency while more than 3 are held, s"};

    // State.
    NStateField<float, NPulseLTZone> NeuralPotential{"NeuralPotential", this,
                                                     StepData.NeuralPotential,
                                                     "mean input of the current step"};
    NStateField<float, NPulseLTZone> PrePotential{
        "PrePotential", this, StepData.PrePotential,
        "lagged potential that is compared with \"Threshold\""};
    NStateField<std::int32_t, NPulseLTZone> PulseCounter{
        "PulseCounter", this, StepData.PulseCounter,
        "set to 0 by a restart; no step changes it otherwise"};
    // Model times of recent onsets, oldest first.
    NCStateProperty<Utilities::FloatList, NPulseLTZone> AvgFrequencyCounter{
        "AvgFrequencyCounter", this, NDomain::Any(), &NPulseLTZone::SetAvgFrequencyCounter,
        "model times of recent pulse onsets, oldest first, s"};
    NStateField<bool, NPulseLTZone> PulseFlag{"PulseFlag", this, StepData.PulseFlag,
                                              "true while a pulse is in progress"};

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;
    LIFENET_DIRECT_STEP(NPulseLTZone)
    void OnReadersChanged() override;
    const void* ClassStepFieldsAddress() const override { return &StepData; }
    // It sums whatever inputs it has: a membrane that a neighbour's link adds leaves its
    // onsets, its pre-potential and a pulse in progress as they are. A zone in its initial
    // state, as while a network is built, loses nothing by the restart and takes it.
    bool KeepsStateWhenLinked() const override
    {
        const StepT& s = StepData;
        return s.NeuralPotential != 0.0f || s.PrePotential != 0.0f || s.PulseFlag ||
               s.PulseCounter != 0 || !AvgFrequencyCounter.Value().empty();
    }

private:
    void RecordOnset(float now);
    void DropOldOnsets(float now);

    // Nodes of onsets that were dropped, reused for new ones so that a step does not allocate.
    Utilities::FloatList SpareOnsets;
};

}  // namespace GLIMO
