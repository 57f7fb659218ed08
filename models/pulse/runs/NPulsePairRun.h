#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "models/pulse/runs/NPulseLanes.h"
#include "models/pulse/parts/NPulseNeuron.h"

namespace GLIMO {

class NAItem;
class NAContainer;
class NPulseChannel;
class NPulseHebbSynapse;
class NPulseMembrane;

// Consecutive membranes of one neuron in their usual shape, every channel holding one Hebbian
// synapse, stepped four synapse-channel pairs at a time: the same float operations as the
// parts' own steps, lane by lane, so the numbers are the same bit for bit. While the run lasts
// the pairs' state and outputs live in its blocks (their state fields and every reader read
// them there); it gives them back when it ends. Sums are added in step order, and each membrane
// steps after the block that holds its last pair, which changes no value read: a run is made
// only of pairs whose inputs come from outside every run. Nothing in a run reads the neuron's
// counters and sums, so a long run adds to them once, after its blocks.
class NPulsePairRun {
public:
    // The run of membranes, or null when one of them is not of that shape. A child that leads
    // it (given by the neuron, which checked that it and the first `before` membranes do not
    // read each other) sits after those and steps first: their pairs can then share blocks with
    // the ones after it, and the numbers stay the same.
    static std::unique_ptr<NPulsePairRun> Make(const std::vector<NPulseMembrane*>& membranes,
                                               const NPulseNeuron::NRunLead& lead = {},
                                               std::size_t before = 0);
    ~NPulsePairRun();

    NPulsePairRun(const NPulsePairRun&) = delete;
    NPulsePairRun& operator=(const NPulsePairRun&) = delete;

    // Whether lead reads no part that a run may hold and none of the membranes given reads it:
    // what a child must meet to step ahead of them.
    static bool ReadsNoneOf(const NAItem& lead, std::span<NPulseMembrane* const> before);

    // The plan entry: the first membrane of a run, which knows its run; a lead's own entry
    // steps the lead and then the run.
    static bool StepEntry(NAContainer* firstMembrane);
    // Whether a long run may step with AVX2 where the processor has it; tests turn it off to
    // step the other way on the same processor.
    static void AllowAvx2(bool allowed);
    bool Step();

    NPulseMembrane* First() const { return Membranes.front(); }
    NAContainer* Entry() const;
    using EntryStepT = bool (*)(NAContainer*);
    EntryStepT EntryStep() const { return Lead.Component ? Lead.Step : &StepEntry; }
    // The owner's children it stands for, from First() on.
    std::size_t ChildCount() const { return Membranes.size() + (Lead.Component ? 1 : 0); }

private:
    static constexpr std::uint32_t Width = 4;
    using Lanes = float[Width];
    using Floats = PulseLanes::Floats;
    // The parameters a run copies, one struct per hot part as the parts keep them, and each
    // part's time step; for the lane type T.
    template <class T>
    struct ParamsT {
        using Lane = T;
        PulseLanes::TransmitterT<T> Transmitter;
        PulseLanes::LearningT<T> Learning;
        T SynapseTimeStep{};
        PulseLanes::ChannelT<T> Channel;
        T ChannelTimeStep{};
    };
    // A block that only decays is at rest once a step leaves each transmitter level and
    // conductance as they were, bit for bit: they stay so while the run lasts (nothing else
    // changes them), and so does every value its channels compute from them but the output.
    // Each channel's time constant in steps and its K, without feedback and with it.
    struct SettledT {
        Lanes Steps[2];
        Lanes K[2];
    };
    struct alignas(64) Block {
        // The parameters: one value each (Shared, at the end) when every pair of the block
        // has the same, as the pairs of a built network do, so that a step reads a few lines
        // per block rather than four lanes of each; otherwise lane by lane, in LaneParamStore.
        // On the first line, which the step reads anyway.
        const ParamsT<Floats>* LaneParams;
        // The synapses' state and the outputs of both parts.
        PulseLanes::TransmitterStateT<Lanes> Transmitter;
        PulseLanes::LearningStateT<Lanes> Learned;
        Lanes Outputs[6];
        Lanes Channel;
        const float* Presynaptic[Width];
        const float* Postsynaptic[Width];
        const float* Motivation[Width];
        const float* ChannelInput[Width];
        const float* Feedback[Width];
        // The run's counters and sums, in the order of its Totals.
        float* Counters[2];
        const NHebbSumsT* Sums[2];
        // A bit for each lane: those that learn, those that count in each counter (their
        // synapse reads pulses) and those that add to each sums (they learn too).
        std::uint8_t Learns;
        std::uint8_t CountIn[2];
        std::uint8_t SumsIn[2];
        bool AnyLinked;
        // A bit for each input that every pair of the block reads from one float (of
        // SameInput), which a step then reads once.
        std::uint8_t SameInputs;
        // Whether a long run may step it beside the next one as eight lanes: both learn or
        // both only decay, and both keep the same parameters once.
        bool TwinsNext;
        // Set once a block that only decays has come to rest (see SettledT).
        bool Settled;
        ParamsT<float> Shared;
        // Where a block that only decays keeps what its channels compute alike at rest.
        SettledT* Rest;
    };
    static_assert(sizeof(Block) == 8 * 64, "a block keeps to eight cache lines");
    enum SameInput : std::uint8_t {
        SameChannelInput = 1,
        SameFeedback = 2,
        SamePresynaptic = 4,
        SamePostsynaptic = 8,
        SameMotivation = 16,
    };
    using Pair = std::pair<NPulseHebbSynapse*, NPulseChannel*>;

    NPulsePairRun() = default;
    bool Gather(const std::vector<NPulseMembrane*>& membranes);
    bool Add(NPulseHebbSynapse& synapse, NPulseChannel& channel);
    template <class A, class B, class Visit>
    static void ForEachParam(A& a, B& b, Visit visit);
    template <class Visit>
    static void ForEachState(NPulseHebbSynapse& synapse, Block& block, Visit visit);
    void Pack(Block& block, std::uint32_t lane, ParamsT<Floats>& params);
    void Unpack(Block& block, std::uint32_t lane, const Pair& pair);
    bool SameParams(std::size_t b, const ParamsT<Floats>& params) const;
    static void PlaceParams(Block& block, const ParamsT<Floats>& params, bool same,
                            ParamsT<Floats>*& spare);
    void GroupUnlinked();
    const float* FeedbackOf(const NPulseChannel& channel) const;
    // The neuron's counters the pairs count in, with how many lanes count in each, and its sums;
    // a long run adds to them once, after its blocks (chains of adds through memory, or lane by
    // lane in every block, would be what it waits for).
    struct Totals {
        float* Counters[2] = {};
        std::uint32_t CountingLanes[2] = {};
        std::uint32_t CounterCount = 0;
        NHebbSumsT Sums[2];
        std::uint32_t SumsCount = 0;
        // The lanes that add to each sums, in step order, and what every lane would add (its
        // Gs, Gd and G, a run's lanes each), kept while the blocks step and added after them.
        std::vector<std::uint32_t> SumLanes[2];
        std::vector<float> Weighted;
    };
    // Where a block's lanes keep what they would add to the sums.
    struct WeightedLanes {
        float* Gs;
        float* Gd;
        float* G;
    };
    bool Accumulate(Totals& totals) const;
    void StepHeld();
    void StepHeldWithAvx2();
    template <bool Wide>
    void StepHeldHere();
    // A block whose counters and sums are added in place.
    template <class P>
    static void StepBlock(Block& block, const P& params);
    // The pairs of one block, or of two side by side; Held: what they add to the sums kept in
    // weighted, and the counts and sums added after the blocks.
    template <bool Held, class L, class P>
    static void StepPairs(const L& lanes, const P& params, const WeightedLanes& weighted);
    void StepMembranes(std::size_t& membrane, std::size_t block);
    void TakeMembranes();
    void TakeParams();
    void TakePairs(const Totals& totals);
    void FindSameInputs(std::size_t b);
    void KeepRest();
    void TwinBlocks();
    void ListSumLanes();

    // Each membrane's one input, its parameters, and its feedback, which its channels read and
    // its state field shows while the run lasts.
    struct MembraneSlot {
        const float* Input;
        PulseLanes::MembraneT<float> Params;
        float Feedback;
    };
    std::vector<NPulseMembrane*> Membranes;
    NPulseNeuron::NRunLead Lead;
    std::unique_ptr<MembraneSlot[]> Slots;
    // Pairs in step order, and after how many of them each membrane steps.
    std::vector<Pair> Pairs;
    std::vector<std::size_t> MembraneEnds;
    std::unique_ptr<Block[]> Blocks;
    std::size_t BlockCount = 0;
    std::unique_ptr<ParamsT<Floats>[]> LaneParamStore;
    std::unique_ptr<SettledT[]> RestStore;
    // Kept by a long run only.
    std::unique_ptr<Totals> Held;
};

// Each membrane after the block that holds its last pair: none reads what a pair of the block
// writes, and no pair reads what a membrane writes but its own feedback, which its channels
// read before it steps as they always do.
inline void NPulsePairRun::StepMembranes(std::size_t& membrane, std::size_t block)
{
    const std::size_t done = (block + 1) * Width;
    while (membrane < Membranes.size() && MembraneEnds[membrane] <= done) {
        // The membrane's own step on its one input.
        MembraneSlot& slot = Slots[membrane];
        slot.Feedback =
            PulseLanes::MembraneFeedback(PulseLanes::SumOfOne(*slot.Input), slot.Params);
        ++membrane;
    }
}

// Here, so that a lead's entry steps the blocks without another call.
inline bool NPulsePairRun::Step()
{
    if (Held) {
        StepHeld();
        return true;
    }
    std::size_t membrane = 0;
    for (std::size_t b = 0; b < BlockCount; ++b) {
        Block& block = Blocks[b];
        if (block.LaneParams)
            StepBlock(block, *block.LaneParams);
        else
            StepBlock(block, block.Shared);
        StepMembranes(membrane, b);
    }
    return true;
}

}  // namespace GLIMO
