#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kernel/NProperty.h"
#include "models/pulse/life/NLifeNames.h"
#include "models/pulse/parts/NPulseNeuron.h"
#include "utilities/MVector.h"

namespace GLIMO {

class NVesplin;

// The neuron of the life network: a pulse neuron that holds one energy controller, whose life
// threshold it gives its low-threshold zone at every step, and a position ("Coord") from which
// the network decides whom it links it with. Its Hebbian synapses add their conductances to the
// six summary states while they step; the neuron's own step publishes and clears them.
//
// Outputs (LifeNeuronOutput in NLifeNames.h), one element each: 0 to 2 as in the pulse neuron,
// then for excitatory and for the other channels the sums of "GdGain" x "Gd", "GsGain" x "Gs"
// and "G", each followed by its mean per active synapse of that sign.
class NPulseLifeNeuron : public NPulseNeuron {
public:
    static constexpr std::string_view TypeName = "GLIMO::NPulseLifeNeuron";

    explicit NPulseLifeNeuron(const std::string& name);
    ~NPulseLifeNeuron() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    // What a pulse neuron takes, and energy controllers.
    bool AcceptsChild(const NAContainer* component) const override;

    // The controller held; null until one is added.
    NVesplin* GetVesplin() const { return Vesplin; }

    // The controller's wear-out excess for excitatory channels, its energy deficit for others.
    std::optional<LinkSideT> MotivationSource(bool excitatory) const override;

    // Written as a plain value by whoever places the neuron; no defaults hook sets it.
    NProperty<Math::MVector, NPulseLifeNeuron> Coord{
        "Coord", this, NDomain::DefaultFor<Math::MVector>(),
        "position in space by which the life network decides whom it links the neuron with; "
        "(0, 0, 0) from construction, and no defaults hook sets it"};

private:
    // The six sums side by side, as every Hebbian synapse adds to three of them in every step.
    struct SummaryT {
        float PosGd = 0.0f;
        float PosGs = 0.0f;
        float PosG = 0.0f;
        float NegGd = 0.0f;
        float NegGs = 0.0f;
        float NegG = 0.0f;
    };
    SummaryT Summary;
    // The contents of the outputs past those inside every data item, beside the sums the step
    // publishes into them, so that the step writes no heap line.
    static constexpr std::uint32_t HomedOutputs =
        static_cast<std::uint32_t>(LifeNeuronOutput::Count) - InlineOutputBuffers;
    float OutputHomes[HomedOutputs] = {};
    // Every output past the inline ones reads its float at OutputHomes.
    bool OutputsAtHome = false;

public:
    // Filled in place by the Hebbian synapses during a step, emptied by the neuron's step.
    NStateField<float, NPulseLifeNeuron> SummaryPosGd{
        "SummaryPosGd", this, Summary.PosGd,
        "sum of GdGain × Gd over the Hebbian synapses of positive-type channels during the "
        "step"};
    NStateField<float, NPulseLifeNeuron> SummaryPosGs{
        "SummaryPosGs", this, Summary.PosGs,
        "sum of GsGain × Gs over the Hebbian synapses of positive-type channels during the "
        "step"};
    NStateField<float, NPulseLifeNeuron> SummaryPosG{
        "SummaryPosG", this, Summary.PosG,
        "sum of G over the Hebbian synapses of positive-type channels during the step"};
    NStateField<float, NPulseLifeNeuron> SummaryNegGd{
        "SummaryNegGd", this, Summary.NegGd,
        "sum of GdGain × Gd over the Hebbian synapses of the other channels during the step"};
    NStateField<float, NPulseLifeNeuron> SummaryNegGs{
        "SummaryNegGs", this, Summary.NegGs,
        "sum of GsGain × Gs over the Hebbian synapses of the other channels during the step"};
    NStateField<float, NPulseLifeNeuron> SummaryNegG{
        "SummaryNegG", this, Summary.NegG,
        "sum of G over the Hebbian synapses of the other channels during the step"};

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;
    LIFENET_DIRECT_STEP(NPulseLifeNeuron)
    float* OutputValueHomes(std::size_t first, std::size_t count) override;
    void OnStepFloatsChanged() override;
    // A second controller is refused.
    bool OnChildAdded(NAContainer* child) override;
    // A controller that leaves is forgotten here and by the life network holding the neuron.
    bool OnChildRemoving(NAContainer* child) override;
    // The controller, which sits after the first membrane, steps ahead of the membranes
    // before it when neither reads the other.
    NRunLead RunLeadAt(std::uint32_t index, std::span<NPulseMembrane* const> before) const override;

private:
    NVesplin* Vesplin = nullptr;
};

}  // namespace GLIMO
