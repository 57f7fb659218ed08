#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/NLinkTypes.h"
#include "kernel/NNeuron.h"
#include "kernel/NProperty.h"

namespace GLIMO {

class NConstGenerator;
class NPulseMembrane;
class NPulseLTZone;
class NPulsePairRun;

// Three sums of one sign that Hebbian synapses add to in place during a step.
struct NHebbSumsT {
    float* Gd = nullptr;
    float* Gs = nullptr;
    float* G = nullptr;
};

// A spiking neuron made of parts: one low-threshold zone, at most one positive and one negative
// constant generator for the channels' resting input, and membranes with their channels and
// synapses. It is the root owner of everything inside it: its parts add their per-step activity
// counts to its state in place, and its own step publishes and clears them.
//
// Outputs (PulseNeuronOutput in NPulseNames.h), one element each: 0 the connectors reading
// the zone's pulse output, 1 the synapses with a linked input that stepped in excitatory
// channels, 2 the same in the other channels, all counted during the last step.
class NPulseNeuron : public NNeuron {
public:
    static constexpr std::string_view TypeName = "GLIMO::NPulseNeuron";

    explicit NPulseNeuron(const std::string& name);
    ~NPulseNeuron() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    bool AcceptsChild(const NAContainer* component) const override;

    NPulseLTZone* GetLTZone() const { return LowThresholdZone; }
    NConstGenerator* GetPositiveGenerator() const { return PositiveGenerator; }
    NConstGenerator* GetNegativeGenerator() const { return NegativeGenerator; }

    // Adds a new membrane of the class of the member membrane with that id, from this neuron's
    // storage, and links it as the source is linked: the zone's pulse output into it (when
    // linkZone), its channels to the readers of the source's channels, the negative resting
    // input to the first half of its channels and the positive one to the rest. Null, with
    // nothing added, when anything fails.
    NADItem* AddMembraneCopy(std::int32_t memberId, bool linkZone);
    // Releases a membrane that is still a child, with its links; false when it is not one. The
    // readers its channels fed lose the inputs it took, the others keeping their order, and go
    // on from their state.
    bool RemoveMembraneCopy(const NAContainer* membrane);

    // Where the Hebbian synapses of excitatory (true) or other channels add their sums; null
    // unless a derived neuron keeps such sums.
    const NHebbSumsT* GetHebbSums(bool excitatory) const
    {
        return HasHebbSums ? &HebbSums[excitatory ? 0 : 1] : nullptr;
    }

    // The output that the Hebbian synapses of excitatory (true) or other channels read as their
    // motivation; none in a plain pulse neuron.
    virtual std::optional<LinkSideT> MotivationSource(bool /*excitatory*/) const { return {}; }

    // A child that a run of membranes may step first, ahead of membranes that precede it.
    struct NRunLead {
        NAContainer* Component = nullptr;
        // The plan's entry for the run: the child's own step, then the run's, found through
        // Run; it steps nothing more when the child's step ended or restarted the neuron.
        DirectStepT Step = nullptr;
        // Where the child keeps the run that steps it while the run lasts.
        NPulsePairRun** Run = nullptr;
    };

private:
    // The counts side by side, as every part of the neuron adds to them in every step.
    struct CountsT {
        float ActiveOutputs = 0.0f;
        float ActivePosInputs = 0.0f;
        float ActiveNegInputs = 0.0f;
    };
    CountsT Counts;

public:
    // Counts that the parts add during a step, bypassing the setters.
    NStateField<float, NPulseNeuron> NumActiveOutputs{
        "NumActiveOutputs", this, Counts.ActiveOutputs,
        "connectors that read the low-threshold zone's pulse output, counted during the step"};
    NStateField<float, NPulseNeuron> NumActivePosInputs{
        "NumActivePosInputs", this, Counts.ActivePosInputs,
        "synapses with a linked input that stepped in channels of positive type, counted during "
        "the step"};
    NStateField<float, NPulseNeuron> NumActiveNegInputs{
        "NumActiveNegInputs", this, Counts.ActiveNegInputs,
        "synapses with a linked input that stepped in channels of type 0 or below, counted during "
        "the step"};

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;
    LIFENET_DIRECT_STEP(NPulseNeuron)
    bool OnChildAdded(NAContainer* child) override;
    bool OnChildRemoving(NAContainer* child) override;
    // Consecutive membranes of the usual shape step as one run; any change below ends the
    // runs, and the next plan makes them again.
    NChildRun PlanChildRun(std::size_t first) override;
    void OnPlanInvalidated() override;
    bool HasChildRuns() const override { return !Runs.empty(); }

    // A derived neuron that keeps summary states of its Hebbian synapses points these at them,
    // in its constructor, before any part is added; every pointer must be set.
    void SetHebbSums(const NHebbSumsT& excitatory, const NHebbSumsT& other);

    // The child at index when a run may step it ahead of the membranes before it: it reads none
    // of their outputs nor they its own. None in a plain pulse neuron.
    virtual NRunLead RunLeadAt(std::uint32_t /*index*/,
                               std::span<NPulseMembrane* const> /*before*/) const
    {
        return {};
    }

private:
    NPulseLTZone* LowThresholdZone = nullptr;
    NConstGenerator* PositiveGenerator = nullptr;
    NConstGenerator* NegativeGenerator = nullptr;
    NHebbSumsT HebbSums[2];
    bool HasHebbSums = false;
    std::vector<std::unique_ptr<NPulsePairRun>> Runs;
};

}  // namespace GLIMO
