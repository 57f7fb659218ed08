#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/NNet.h"
#include "kernel/NProperty.h"
#include "models/pulse/life/NEnsemble.h"

namespace GLIMO {

class NPulseLifeNeuron;
class NVesplin;
class NVesplinBatch;

// The net that runs a population of life neurons. It shares "AvailableEnergy" among the live
// neurons through their energy controllers, sums the population's feeling, wear-out, energy and
// frequency, divides a neuron whose energy exceeds "CellDivisionEnergy", links every neuron that
// joins with the neurons within "LinkDistance", and every "EnsembleCalculationStep" model
// seconds searches for ensembles and the links between them. Other children (the generators
// that feed the neurons) are ordinary members.
//
// Outputs (LifeNetOutput in NLifeNames.h), one element each, written after the members have
// stepped: the feeling sum, the income per live neuron, the wear-out, energy and frequency sums,
// the live count, and the means of feeling, wear-out, energy and frequency. Every controller
// reads output 1 on its input 1 and output 0 on its input 2.
class NLifeNet : public NNet {
public:
    static constexpr std::string_view TypeName = "GLIMO::NLifeNet";

    explicit NLifeNet(const std::string& name);
    ~NLifeNet() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;

    // ---- Energy controllers of the member neurons, in the order the neurons joined (dead ones
    // included until they leave). An index out of range gives null.
    std::int32_t VesplinCount() const { return static_cast<std::int32_t>(Vesplins.size()); }
    NVesplin* VesplinAt(std::int32_t index) const;

    // ---- Results of the last ensemble search; they stay until the next search, and an entry
    // that names a neuron goes when the neuron leaves the network. An index out of range gives
    // an empty member list, a power or activity of 0, an empty name or an empty link.
    std::int32_t BetaEnsembleCount() const
    {
        return static_cast<std::int32_t>(BetaEnsembles.size());
    }
    const NEnsemble& BetaEnsembleAt(std::int32_t index) const;
    float BetaEnsemblePower(std::int32_t index) const;
    std::int32_t EnsembleCount() const { return static_cast<std::int32_t>(Ensembles.size()); }
    const NEnsemble& EnsembleAt(std::int32_t index) const;
    float EnsemblePower(std::int32_t index) const;
    // The members' names in member order, joined by "+".
    std::string EnsembleName(std::int32_t index) const;
    // Mean average frequency of the members' zones.
    float EnsembleActivity(std::int32_t index) const;
    // The activity less the mean frequency of the live neurons (output 9).
    float EnsembleRelativeActivity(std::int32_t index) const;
    std::int32_t EnsembleLinkCount() const
    {
        return static_cast<std::int32_t>(EnsembleLinks.size());
    }
    // In ascending weight order.
    const NEnsembleLink& EnsembleLinkAt(std::int32_t index) const;

    // ---- The searches the step runs; each replaces its lists and returns true.
    // Candidates: each neuron with the neurons whose spikes reach it through a Hebbian synapse
    // of static conductance above the offset ("EnsembleThresholdMode") plus threshold; an
    // ensemble is a candidate that the candidates of all its members confirm.
    bool FindEnsembles(float threshold);
    // From each ensemble to each other: the static conductance above threshold of the Hebbian
    // synapses in the second's members that read the first's members' zones.
    bool FindEnsembleLinks(float threshold);

    std::int32_t GetEnsembleStepCounter() const { return EnsembleStepCounter; }

    // The most life neurons that division grows the network to, dead ones included until they
    // leave (a network built larger divides none). Joining links a neuron with every neuron
    // near it, so a crowd at one place costs memory and step time by the square of its size;
    // at this bound a crowd of the program's neurons stays within a few hundred MB. A division
    // that would go beyond is refused and loses nothing.
    static constexpr std::int32_t MaxNeurons = 128;
    // The life neurons the network holds now.
    std::int32_t NeuronCount() const;
    // Divisions refused at the bound since the network was made, for the windows to say so.
    std::int64_t RefusedDivisions() const { return RefusedDivisionCount; }
    // Controller steps taken from the steps made ahead of them, since the network was made.
    std::uint64_t ControllerStepsTakenAhead() const;

    // Parameters, none with a setter. "CellDivisionEnergy" is above zero only: halving never
    // brings a positive energy to or below a threshold of zero or less, so every neuron would
    // divide at every step until memory ran out.
    NProperty<float, NLifeNet> AvailableEnergy{
        "AvailableEnergy", this, NDomain::Within(0.0, 1e4), 10.0f,
        "energy per model second shared equally among the live neurons"};
    NProperty<bool, NLifeNet> CellDivisionFlag{"CellDivisionFlag", this, NDomain::Any(), true,
                                               "whether neurons may divide"};
    NProperty<float, NLifeNet> CellDivisionEnergy{"CellDivisionEnergy", this, NDomain::Positive(),
                                                  0.5f, "energy above which a neuron divides"};
    NProperty<float, NLifeNet> EnsembleThreshold{
        "EnsembleThreshold", this, NDomain::Finite(), 0.0f,
        "static conductance by which a Hebbian synapse must exceed the offset of "
        "\"EnsembleThresholdMode\" for its presynaptic neuron to join a candidate ensemble"};
    NProperty<float, NLifeNet> EnsembleLinkThreshold{
        "EnsembleLinkThreshold", this, NDomain::Finite(), 0.0f,
        "static conductance that a Hebbian synapse must exceed to add to a link between ensembles"};
    // One of the ThresholdFrom values below.
    NProperty<std::int32_t, NLifeNet> EnsembleThresholdMode{
        "EnsembleThresholdMode", this, NDomain::Any(), ThresholdFromZero,
        "offset of the ensemble threshold: 0 none; 1 the neuron's own sum of GsGain × Gs over its "
        "positive-channel Hebbian synapses; 2 that sum's mean over the live neurons"};
    // What a synapse's static conductance must exceed by "EnsembleThreshold": nothing more, the
    // neuron's own output 5, or that output's mean over the live neurons. The windows offer the
    // three in this order.
    static constexpr std::int32_t ThresholdFromZero = 0;
    static constexpr std::int32_t ThresholdFromNeuronGs = 1;
    static constexpr std::int32_t ThresholdFromMeanGs = 2;
    static constexpr std::int32_t ThresholdModeCount = 3;
    NProperty<float, NLifeNet> EnsembleCalculationStep{
        "EnsembleCalculationStep", this, NDomain::Finite(), 0.1f,
        "model time between ensemble searches; 0 switches the searches off, s"};
    NProperty<float, NLifeNet> LinkDistance{
        "LinkDistance", this, NDomain::Finite(), 1.0f,
        "neurons at most this far apart are linked when one of them joins"};

    // Recomputed from zero at every step.
    NStateProperty<float, NLifeNet> SummaryFeeling{
        "SummaryFeeling", this, nullptr, "feeling summed over the live neurons' controllers"};
    NStateProperty<float, NLifeNet> SummaryEnergy{
        "SummaryEnergy", this, nullptr, "energy summed over the live neurons' controllers"};
    NStateProperty<float, NLifeNet> SummaryWearOut{
        "SummaryWearOut", this, nullptr, "wear-out summed over the live neurons' controllers"};
    NStateProperty<float, NLifeNet> SummaryFrequency{
        "SummaryFrequency", this, nullptr,
        "average frequency of the live neurons' low-threshold zones, summed"};
    NStateProperty<float, NLifeNet> SummaryLiveNeurons{
        "SummaryLiveNeurons", this, nullptr,
        "neurons whose controller is switched on, counted at the step"};

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;
    LIFENET_DIRECT_STEP(NLifeNet)
    // A life neuron that joins: its controller is listed and fed, and it is linked with every
    // life neuron within "LinkDistance".
    bool OnChildAdded(NAContainer* child) override;
    // A life neuron that leaves takes its controller, every ensemble entry naming it and the
    // membranes its partners received for it along.
    bool OnChildRemoving(NAContainer* child) override;

private:
    friend class NPulseLifeNeuron;

    // A controller with the neuron it sat in when the neuron joined, so the step reads both
    // without a look-up.
    struct MemberT {
        NVesplin* Vesplin = nullptr;
        NPulseLifeNeuron* Neuron = nullptr;
        // The controller's step count when the neuron joined or last came up for division: its
        // energy is divided again only once the controller has stepped since, however much
        // slower than the network it runs.
        std::uint64_t DecidedAt = 0;
    };
    // Two neurons linked when one joined, each with the membrane through which it receives the
    // other's spikes.
    struct PairT {
        NPulseLifeNeuron* First = nullptr;
        NADItem* FirstMembrane = nullptr;
        NPulseLifeNeuron* Second = nullptr;
        NADItem* SecondMembrane = nullptr;
    };

    // A controller that leaves its neuron inside the network (only the neuron calls this).
    void ForgetVesplin(const NAContainer* controller);
    // Drops every candidate and ensemble that names the neuron, and the links of those
    // ensembles.
    void ForgetEnsembleMember(const NPulseLifeNeuron* neuron);

    // Gives each of the two one more Hebbian membrane, through which it receives the other's
    // spikes, or neither of them anything.
    void LinkPair(NPulseLifeNeuron* joining, NPulseLifeNeuron* other);
    // The partners of a leaving neuron lose the membranes they received for it; their other
    // parts go on from their state.
    void Unpair(const NPulseLifeNeuron* neuron);
    // Adds the newborn of a division and notes it in Born; the energy is split only once the
    // newborn is ready (FinishDivisions). population counts the life neurons held and grows
    // with the newborn. A division that cannot happen is counted among the refused.
    void Divide(const MemberT& parent, std::int32_t& population);
    void FinishDivisions();

    std::vector<MemberT> Vesplins;
    // The controllers stepped together, ahead of their turn, at the end of each step.
    std::unique_ptr<NVesplinBatch> Batch;
    std::vector<NEnsembleEntryT> BetaEnsembles;
    std::vector<NEnsembleEntryT> Ensembles;
    std::vector<NEnsembleLink> EnsembleLinks;
    std::int32_t EnsembleStepCounter = 0;
    std::int64_t RefusedDivisionCount = 0;

    // Scratch lists of one step, kept so that a step does not allocate.
    std::vector<MemberT> Dividing;
    struct BornT {
        NPulseLifeNeuron* Neuron = nullptr;
        NVesplin* Parent = nullptr;
    };
    std::vector<BornT> Born;
    std::vector<PairT> Pairs;
};

}  // namespace GLIMO
