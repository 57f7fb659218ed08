#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace GLIMO {

class NAContainer;
class NPulseChannel;
class NPulseHebbSynapse;
class NPulseMembrane;
class NVesplin;
struct NHebbSumsT;

// Consecutive membranes of one neuron in their usual shape, every channel holding one Hebbian
// synapse, stepped four synapse-channel pairs at a time: the same float operations as the
// parts' own steps, lane by lane, so the numbers are the same bit for bit. While the run lasts
// the pairs' state and outputs live in its blocks (their state fields and every reader read
// them there); it gives them back when it ends. Counters and sums are added in step order, and
// each membrane steps after the block that holds its last pair, which changes no value read:
// a run is made only of pairs whose inputs come from outside every run.
class NPulsePairRun {
public:
    // The run of membranes, or null when one of them is not of that shape. A controller that
    // sits among them, after the first `before`, steps first when it and those membranes do
    // not read each other: their pairs can then share blocks with the ones after it, and the
    // numbers stay the same.
    static std::unique_ptr<NPulsePairRun> Make(const std::vector<NPulseMembrane*>& membranes,
                                               NVesplin* controller = nullptr,
                                               std::size_t before = 0);
    ~NPulsePairRun();

    NPulsePairRun(const NPulsePairRun&) = delete;
    NPulsePairRun& operator=(const NPulsePairRun&) = delete;

    // The plan entry: the first membrane of a run, which knows its run; the controller when
    // the run steps one, so that the walk fetches its fields ahead and, should it kill its
    // neuron, goes on from the live tree after it.
    static bool StepEntry(NAContainer* firstMembrane);
    static bool StepControllerEntry(NAContainer* controller);
    bool Step();

    NPulseMembrane* First() const { return Membranes.front(); }
    NAContainer* Entry() const;
    using EntryStepT = bool (*)(NAContainer*);
    EntryStepT EntryStep() const { return Controller ? &StepControllerEntry : &StepEntry; }
    // The owner's children it stands for, from First() on.
    std::size_t ChildCount() const { return Membranes.size() + (Controller ? 1 : 0); }

    // True while a run moves fields in or out: the parts' refreshed pointers are its own doing.
    static bool Arranging() { return ArrangingNow; }

private:
    static constexpr std::uint32_t Width = 4;
    using Lanes = float[Width];
    using Floats = float __attribute__((vector_size(16)));
    // The parameters copied when the run is made, in the order Pack lists them.
    enum Param : std::uint32_t {
        Amplitude, SecretionSteps, DissociationSteps, Inhibition, OutputFactor,
        Min, Mout, Md, ActiveMs, Kmot, Kin, Kout, GdGain, GsGain, SynapseTimeStep,
        Capacity, Resistance, FBResistance, Conductance, FBConductance, ChannelTimeStep,
        ParamCount
    };
    struct alignas(64) Block {
        // The parameters: one value each (Shared, at the end) when every pair of the block
        // has the same, as the pairs of a built network do, so that a step reads a few lines
        // per block rather than four lanes of each; otherwise lane by lane, ParamCount lanes
        // in LaneParamStore. On the first line, which the step reads anyway.
        const Lanes* LaneParams;
        // The synapses' state and the outputs of both parts.
        Lanes PreOutput, Win, Wout, Gd, Gs, G;
        Lanes Outputs[6];
        Lanes Channel;
        const float* Presynaptic[Width];
        const float* Postsynaptic[Width];
        const float* Motivation[Width];
        const float* ChannelInput[Width];
        const float* Feedback[Width];
        float* Counter[Width];
        const NHebbSumsT* Sums[Width];
        std::int32_t Learns[Width];
        bool AnyLinked;
        // The lanes that count (their synapse reads pulses and has a counter) and those that
        // add to the sums (they learn and have sums), in lane order.
        std::uint8_t Counting;
        std::uint8_t Summing;
        std::uint8_t CountingLanes[Width];
        std::uint8_t SummingLanes[Width];
        float Shared[ParamCount];
    };
    using Pair = std::pair<NPulseHebbSynapse*, NPulseChannel*>;

    NPulsePairRun() = default;
    bool Add(NPulseHebbSynapse& synapse, NPulseChannel& channel);
    // Calls visit(state field, its own float, its lanes) for each state variable of a synapse.
    template <class Visit>
    static void ForEachState(NPulseHebbSynapse& synapse, Visit visit);
    void Pack(Block& block, std::uint32_t lane, Lanes* params);
    void Unpack(Block& block, std::uint32_t lane, const Pair& pair);
    bool SameParams(std::size_t b, const Lanes* params) const;
    static void PlaceParams(Block& block, const Lanes* params, bool same, Lanes*& spare);
    void GroupUnlinked();
    const float* FeedbackOf(const NPulseChannel& channel) const;
    template <bool Shared>
    static Floats ParamOf(const Block& block, Param param);
    template <bool Shared>
    static void StepBlock(Block& block);
    template <bool Shared>
    static void StepDecaying(Block& block, Floats input, Floats feedback);
    template <bool Shared>
    static void StepChannels(Block& block, Floats conductance, Floats input, Floats feedback);

    // Each membrane's one input, its gain, and its feedback, which its channels read and
    // its state field shows while the run lasts.
    struct MembraneSlot {
        const float* Input;
        float Gain;
        float Feedback;
    };
    std::vector<NPulseMembrane*> Membranes;
    NVesplin* Controller = nullptr;
    std::unique_ptr<MembraneSlot[]> Slots;
    // Pairs in step order, and after how many of them each membrane steps.
    std::vector<Pair> Pairs;
    std::vector<std::size_t> MembraneEnds;
    std::unique_ptr<Block[]> Blocks;
    std::size_t BlockCount = 0;
    std::unique_ptr<Lanes[]> LaneParamStore;

    static inline bool ArrangingNow = false;
};

}  // namespace GLIMO
