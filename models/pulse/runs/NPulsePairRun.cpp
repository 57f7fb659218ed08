#include "models/pulse/runs/NPulsePairRun.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "models/pulse/parts/NPulseChannel.h"
#include "models/pulse/parts/NPulseHebbSynapse.h"
#include "models/pulse/parts/NPulseMembrane.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/parts/NPulseNeuron.h"

namespace GLIMO {

namespace {

// The blocks from which a run adds to its counters and sums once, after its blocks.
constexpr std::size_t HeldFrom = 4;

using PulseLanes::Floats;
using PulseLanes::Mask;

using PulseLanes::WideFloats;
using PulseLanes::WideMask;

PULSE_LANES_INLINE Floats LoadFour(const float* lanes)
{
    Floats v;
    std::memcpy(&v, lanes, sizeof v);
    return v;
}

PULSE_LANES_INLINE void StoreFour(float* lanes, Floats v)
{
    std::memcpy(lanes, &v, sizeof v);
}

// Lane by lane a where mask has every bit set, b where it has none (the only masks a block
// keeps): the bits, without a comparison.
template <class M, class V>
PULSE_LANES_INLINE V Select(M mask, V a, V b)
{
    return reinterpret_cast<V>((reinterpret_cast<M>(a) & mask) | (reinterpret_cast<M>(b) & ~mask));
}

// What an unlinked input reads in a lane: the step then computes what the part's own step
// does without that input (0, and a motivation of 1).
const float Zero = 0.0f;
const float One = 1.0f;

// Whether input index of item reads a part that a run may hold.
bool ReadsPair(const NAConnector& item, std::int32_t index)
{
    const NAItem* source = item.InputAt(index).Item;
    return dynamic_cast<const NPulseSynapse*>(source) || dynamic_cast<const NPulseChannel*>(source) ||
           dynamic_cast<const NPulseMembrane*>(source);
}

bool InputsFromOutside(const NAConnector& item)
{
    for (std::uint32_t i = 0; i < item.GetNumInputs(); ++i) {
        if (ReadsPair(item, static_cast<std::int32_t>(i)))
            return false;
    }
    return true;
}

bool AtOrBelow(const NAContainer* component, const NAContainer* top)
{
    for (; component; component = component->GetOwner()) {
        if (component == top)
            return true;
    }
    return false;
}

// Whether any input of item reads the output of source.
bool Reads(const NAConnector& item, const NAItem* source)
{
    for (std::uint32_t i = 0; i < item.GetNumInputs(); ++i) {
        if (item.InputAt(static_cast<std::int32_t>(i)).Item == source)
            return true;
    }
    return false;
}

}  // namespace

// A lead may step before the membranes that precede it only when neither reads the other (a
// controller reads its zone and its network, they read pulses, the zone and the generators),
// and it reads no part that a run may hold, whose outputs a run moves.
bool NPulsePairRun::ReadsNoneOf(const NAItem& lead,
                                std::span<NPulseMembrane* const> before)
{
    if (!InputsFromOutside(lead))
        return false;
    for (const NPulseMembrane* membrane : before) {
        for (std::uint32_t i = 0; i < lead.GetNumInputs(); ++i) {
            if (AtOrBelow(lead.InputAt(static_cast<std::int32_t>(i)).Item, membrane))
                return false;
        }
        if (Reads(*membrane, &lead))
            return false;
        for (std::uint32_t c = 0; c < membrane->ChildCount(); ++c) {
            const auto* channel = dynamic_cast<const NAConnector*>(membrane->ChildAt(c));
            if (!channel || Reads(*channel, &lead))
                return false;
            for (std::uint32_t k = 0; k < channel->ChildCount(); ++k) {
                const auto* synapse = dynamic_cast<const NAConnector*>(channel->ChildAt(k));
                if (!synapse || Reads(*synapse, &lead))
                    return false;
            }
        }
    }
    return true;
}

std::unique_ptr<NPulsePairRun> NPulsePairRun::Make(const std::vector<NPulseMembrane*>& membranes,
                                                   const NPulseNeuron::NRunLead& lead,
                                                   std::size_t before)
{
    if (lead.Component && (!lead.Step || !lead.Run || *lead.Run || before == 0 ||
                           before >= membranes.size()))
        return nullptr;
    std::unique_ptr<NPulsePairRun> run(new NPulsePairRun);
    if (!run->Gather(membranes))
        return nullptr;
    run->GroupUnlinked();
    Totals totals;
    if (!run->Accumulate(totals))
        return nullptr;

    run->BlockCount = (run->Pairs.size() + Width - 1) / Width;
    if (run->BlockCount >= HeldFrom)
        run->Held = std::make_unique<Totals>(totals);
    run->Blocks = std::make_unique<Block[]>(run->BlockCount);
    run->TakeMembranes();
    run->TakeParams();
    run->TakePairs(totals);
    for (std::size_t b = 0; b < run->BlockCount; ++b)
        run->FindSameInputs(b);
    run->KeepRest();
    if (run->Held) {
        run->TwinBlocks();
        run->ListSumLanes();
    }
    for (NPulseMembrane* membrane : run->Membranes)
        membrane->InPairRun = true;
    if (lead.Component) {
        run->Lead = lead;
        *lead.Run = run.get();
    } else {
        run->First()->PairRun = run.get();
    }
    return run;
}

// The membranes' synapse-channel pairs, in step order; false where a part is not one a run can
// step.
bool NPulsePairRun::Gather(const std::vector<NPulseMembrane*>& membranes)
{
    for (NPulseMembrane* membrane : membranes) {
        if (typeid(*membrane) != typeid(NPulseMembrane) || !InputsFromOutside(*membrane) ||
            membrane->GetNumInputs() > 1 || !membrane->SumsSingleFloats() || membrane->InPairRun)
            return false;
        for (std::uint32_t i = 0; i < membrane->ChildCount(); ++i) {
            NAContainer* child = membrane->ChildAt(i);
            if (!child->Activity.Value())
                continue;
            auto* channel = dynamic_cast<NPulseChannel*>(child);
            if (!channel || typeid(*channel) != typeid(NPulseChannel) || channel->ChildCount() != 1)
                return false;
            auto* synapse = dynamic_cast<NPulseHebbSynapse*>(channel->ChildAt(0));
            if (!synapse || typeid(*synapse) != typeid(NPulseHebbSynapse) ||
                !synapse->Activity.Value() || !Add(*synapse, *channel))
                return false;
        }
        Membranes.push_back(membrane);
        MembraneEnds.push_back(Pairs.size());
    }
    return !Pairs.empty();
}

// The parts learn of their run only once it has moved their fields, so that the moves do not
// end it.
void NPulsePairRun::TakeMembranes()
{
    Slots = std::make_unique<MembraneSlot[]>(Membranes.size());
    for (std::size_t m = 0; m < Membranes.size(); ++m) {
        NPulseMembrane& membrane = *Membranes[m];
        const float* input = membrane.InputFloat(0);
        MembraneSlot& slot = Slots[m];
        slot.Input = input ? input : &Zero;
        for (const auto& entry : NPulseMembrane::RunParams<float>())
            slot.Params.*entry.Field = membrane.StepData.Params.*entry.Field;
        slot.Feedback = membrane.StepData.Feedback;
        membrane.Feedback.Rebind(slot.Feedback);
    }
}

// Every block's parameters lane by lane first; each then keeps them as one value each or
// takes a place in the store.
void NPulsePairRun::TakeParams()
{
    const auto staged = std::make_unique<ParamsT<Floats>[]>(BlockCount);
    for (std::size_t b = 0; b < BlockCount; ++b) {
        for (std::uint32_t l = 0; l < Width; ++l)
            Pack(Blocks[b], l, staged[b]);
    }
    std::vector<bool> same(BlockCount);
    std::size_t differing = 0;
    for (std::size_t b = 0; b < BlockCount; ++b) {
        same[b] = SameParams(b, staged[b]);
        differing += same[b] ? 0 : 1;
    }
    if (differing)
        LaneParamStore = std::make_unique<ParamsT<Floats>[]>(differing);
    ParamsT<Floats>* spare = LaneParamStore.get();
    for (std::size_t b = 0; b < BlockCount; ++b)
        PlaceParams(Blocks[b], staged[b], same[b], spare);
}

// Each pair's inputs, counters and sums in its block's lane.
void NPulsePairRun::TakePairs(const Totals& totals)
{
    for (std::size_t p = 0; p < Pairs.size(); ++p) {
        Block& block = Blocks[p / Width];
        const auto l = static_cast<std::uint32_t>(p % Width);
        NPulseHebbSynapse& synapse = *Pairs[p].first;
        NPulseChannel& channel = *Pairs[p].second;
        // Its inputs come from outside every run, so these pointers hold while it lasts.
        const float* pre = synapse.InputFloat(NPulseSynapse::PresynapticInput);
        const float* post = synapse.InputFloat(NPulseHebbSynapse::PostsynapticInput);
        const float* motivation = synapse.InputFloat(NPulseHebbSynapse::MotivationInput);
        const float* input = channel.InputFloat(0);
        block.Presynaptic[l] = pre ? pre : &Zero;
        block.Postsynaptic[l] = post ? post : &Zero;
        block.Motivation[l] = motivation ? motivation : &One;
        block.ChannelInput[l] = input ? input : &Zero;
        block.Feedback[l] = channel.Feedback ? FeedbackOf(channel) : &Zero;
        block.AnyLinked = block.AnyLinked || pre;
        const auto bit = static_cast<std::uint8_t>(1u << l);
        block.Learns |= pre && post ? bit : 0;
        if (float* counter = synapse.StepData.Counter; pre && counter) {
            const std::uint32_t c = counter == totals.Counters[0] ? 0 : 1;
            block.Counters[c] = counter;
            block.CountIn[c] |= bit;
        }
        if (const NHebbSumsT* sums = synapse.StepData.Sums; pre && post && sums) {
            const std::uint32_t s = sums->Gd == totals.Sums[0].Gd ? 0 : 1;
            block.Sums[s] = sums;
            block.SumsIn[s] |= bit;
        }
        synapse.PairRun = this;
        channel.PairRun = this;
    }
}

// The blocks whose synapses read no pulses keep room to come to rest.
void NPulsePairRun::KeepRest()
{
    const auto decaying = static_cast<std::size_t>(
        std::count_if(Blocks.get(), Blocks.get() + BlockCount,
                      [](const Block& block) { return !block.AnyLinked; }));
    if (decaying) {
        RestStore = std::make_unique<SettledT[]>(decaying);
        SettledT* rest = RestStore.get();
        for (std::size_t b = 0; b < BlockCount; ++b)
            Blocks[b].Rest = Blocks[b].AnyLinked ? nullptr : rest++;
    }
}

// The lanes that add to each of the neuron's sums, in step order, and room for what they add.
void NPulsePairRun::ListSumLanes()
{
    for (std::size_t p = 0; p < Pairs.size(); ++p) {
        const Block& block = Blocks[p / Width];
        for (std::uint32_t s = 0; s < 2; ++s) {
            if (block.SumsIn[s] & (1u << (p % Width)))
                Held->SumLanes[s].push_back(static_cast<std::uint32_t>(p));
        }
    }
    Held->Weighted.resize(3 * BlockCount * Width);
}

// The inputs that every pair of block b reads from one float; a lane without a pair reads
// whatever the others do, as it is never read.
void NPulsePairRun::FindSameInputs(std::size_t b)
{
    Block& block = Blocks[b];
    const std::size_t used = std::min<std::size_t>(Width, Pairs.size() - b * Width);
    const auto same = [&](const float* const* lanes, SameInput bit) {
        bool one = true;
        for (std::size_t l = 1; l < used; ++l)
            one = one && lanes[l] == lanes[0];
        block.SameInputs |= one ? bit : 0;
    };
    same(block.ChannelInput, SameChannelInput);
    same(block.Feedback, SameFeedback);
    same(block.Presynaptic, SamePresynaptic);
    same(block.Postsynaptic, SamePostsynaptic);
    same(block.Motivation, SameMotivation);
}

// Pairs of blocks from the first on, each block in one pair at most.
void NPulsePairRun::TwinBlocks()
{
    const auto twins = [](const Block& a, const Block& b) {
        return !a.LaneParams && !b.LaneParams && a.AnyLinked == b.AnyLinked &&
               std::memcmp(&a.Shared, &b.Shared, sizeof a.Shared) == 0;
    };
    for (std::size_t b = 0; b + 1 < BlockCount; ++b) {
        Blocks[b].TwinsNext = twins(Blocks[b], Blocks[b + 1]);
        b += Blocks[b].TwinsNext ? 1 : 0;
    }
}

// Pairs whose synapse reads no pulses only decay, and a block of them skips the learning, so
// they go after the others when that leaves fewer blocks that learn. The counts and sums come
// from the others, which keep their order; each membrane still steps after all its pairs and
// after the membranes before it, and none reads what a pair writes.
void NPulsePairRun::GroupUnlinked()
{
    const auto linked = [](const Pair& pair) {
        return pair.first->InputFloat(NPulseSynapse::PresynapticInput) != nullptr;
    };
    std::size_t count = 0;
    std::size_t learning = 0;
    for (std::size_t first = 0; first < Pairs.size(); first += Width) {
        const std::size_t before = count;
        for (std::size_t p = first; p < std::min<std::size_t>(first + Width, Pairs.size()); ++p)
            count += linked(Pairs[p]) ? 1 : 0;
        learning += count > before ? 1 : 0;
    }
    // Grouped, the first blocks learn and every later one only decays.
    if (count == 0 || count == Pairs.size() || (count + Width - 1) / Width >= learning)
        return;
    // Where each membrane's pairs end, in the order of the membranes.
    std::vector<std::size_t> owner(Pairs.size());
    for (std::size_t m = 0, p = 0; m < MembraneEnds.size(); ++m) {
        for (; p < MembraneEnds[m]; ++p)
            owner[p] = m;
    }
    std::vector<Pair> grouped;
    std::vector<std::size_t> ends(MembraneEnds.size(), 0);
    for (const bool first : {true, false}) {
        for (std::size_t p = 0; p < Pairs.size(); ++p) {
            if (linked(Pairs[p]) == first) {
                grouped.push_back(Pairs[p]);
                ends[owner[p]] = grouped.size();
            }
        }
    }
    for (std::size_t m = 1; m < ends.size(); ++m)
        ends[m] = std::max(ends[m], ends[m - 1]);
    Pairs = std::move(grouped);
    MembraneEnds = std::move(ends);
}

// The neuron's counters and sums that the pairs add to, as a lane counts only when its synapse
// reads pulses and sums only when it learns too; false when the run cannot hold them while it
// steps: more than it keeps, one float in two places, or one that a part of the run reads.
bool NPulsePairRun::Accumulate(Totals& totals) const
{
    for (std::size_t p = 0; p < Pairs.size(); ++p) {
        const NPulseHebbSynapse& synapse = *Pairs[p].first;
        const bool pre = synapse.InputFloat(NPulseSynapse::PresynapticInput) != nullptr;
        const bool post = synapse.InputFloat(NPulseHebbSynapse::PostsynapticInput) != nullptr;
        if (float* counter = synapse.StepData.Counter; pre && counter) {
            std::uint32_t c = 0;
            while (c < totals.CounterCount && totals.Counters[c] != counter)
                ++c;
            if (c == std::size(totals.Counters))
                return false;
            totals.CounterCount = std::max(totals.CounterCount, c + 1);
            totals.Counters[c] = counter;
            ++totals.CountingLanes[c];
        }
        if (const NHebbSumsT* sums = synapse.StepData.Sums; pre && post && sums) {
            std::uint32_t s = 0;
            const auto differ = [sums](const NHebbSumsT& other) {
                return other.Gd != sums->Gd || other.Gs != sums->Gs || other.G != sums->G;
            };
            while (s < totals.SumsCount && differ(totals.Sums[s]))
                ++s;
            if (s == std::size(totals.Sums))
                return false;
            totals.SumsCount = std::max(totals.SumsCount, s + 1);
            totals.Sums[s] = *sums;
        }
    }
    std::array<const float*, 2 + 3 * 2> held{};
    std::size_t count = 0;
    for (std::uint32_t c = 0; c < totals.CounterCount; ++c)
        held[count++] = totals.Counters[c];
    for (std::uint32_t s = 0; s < totals.SumsCount; ++s) {
        for (const float* sum : {totals.Sums[s].Gd, totals.Sums[s].Gs, totals.Sums[s].G})
            held[count++] = sum;
    }
    const auto end = held.begin() + static_cast<std::ptrdiff_t>(count);
    for (auto at = held.begin(); at != end; ++at) {
        if (std::find(at + 1, end, *at) != end)
            return false;
    }
    const auto isHeld = [&](const float* input) {
        return input && std::find(held.begin(), end, input) != end;
    };
    for (const Pair& pair : Pairs) {
        for (const std::uint32_t i : {NPulseSynapse::PresynapticInput,
                                      NPulseHebbSynapse::PostsynapticInput,
                                      NPulseHebbSynapse::MotivationInput}) {
            if (isHeld(pair.first->InputFloat(i)))
                return false;
        }
        if (isHeld(pair.second->InputFloat(0)) || isHeld(pair.second->Feedback))
            return false;
    }
    for (NPulseMembrane* membrane : Membranes) {
        if (isHeld(membrane->InputFloat(0)))
            return false;
    }
    return true;
}

bool NPulsePairRun::Add(NPulseHebbSynapse& synapse, NPulseChannel& channel)
{
    if (synapse.ChildCount() != 0 || synapse.PairRun || channel.PairRun)
        return false;
    if (synapse.GetNumInputs() > 3 || !InputsFromOutside(synapse) || !InputsFromOutside(channel))
        return false;
    // One float per output, where the object keeps it; one float read per input.
    for (std::uint32_t i = 0; i < HebbSynapseOutput::Count; ++i) {
        if (!synapse.OutputFloat(i) || synapse.OutputFloat(i) != synapse.OwnOutputHome(i) ||
            synapse.OutputAt(static_cast<std::int32_t>(i))->GetByteSize() != 4)
            return false;
    }
    if (synapse.GetOutputCount() != HebbSynapseOutput::Count)
        return false;
    if (!channel.OutputFloat(0) || channel.OutputFloat(0) != channel.OwnOutputHome(0) ||
        channel.OutputAt(0)->GetByteSize() != 4 || channel.GetOutputCount() != 1)
        return false;
    if (channel.GetNumInputs() > 1 || !channel.SumsSingleFloats() ||
        channel.SynapseTableCount != 1 || channel.SynapseTable[0] != &synapse)
        return false;
    Pairs.emplace_back(&synapse, &channel);
    return true;
}

// Calls visit(x, y) for each parameter a run copies, x of a and y of b (each a ParamsT), by the
// hot parts' tables.
template <class A, class B, class Visit>
void NPulsePairRun::ForEachParam(A& a, B& b, Visit visit)
{
    const auto each = [&visit](const auto& tableA, const auto& tableB, auto& x, auto& y) {
        for (std::size_t i = 0; i < tableA.size(); ++i)
            visit(x.*tableA[i].Field, y.*tableB[i].Field);
    };
    using LaneA = typename std::remove_const_t<A>::Lane;
    using LaneB = typename std::remove_const_t<B>::Lane;
    each(NPulseSynapse::RunParams<LaneA>(), NPulseSynapse::RunParams<LaneB>(), a.Transmitter,
         b.Transmitter);
    each(NPulseHebbSynapse::RunParams<LaneA>(), NPulseHebbSynapse::RunParams<LaneB>(), a.Learning,
         b.Learning);
    visit(a.SynapseTimeStep, b.SynapseTimeStep);
    each(NPulseChannel::RunParams<LaneA>(), NPulseChannel::RunParams<LaneB>(), a.Channel,
         b.Channel);
    visit(a.ChannelTimeStep, b.ChannelTimeStep);
}
static_assert(sizeof(PulseLanes::TransmitterT<float>) + sizeof(PulseLanes::LearningT<float>) +
                      sizeof(PulseLanes::ChannelT<float>) + 2 * sizeof(float) ==
                  sizeof(float) * (NPulseSynapse::RunParams<float>().size() +
                                   NPulseHebbSynapse::RunParams<float>().size() +
                                   NPulseChannel::RunParams<float>().size() + 2),
              "the run's parameters are those of the tables and the two time steps");

// Calls visit(state field, its own float, its lanes in the block) for each state variable of a
// synapse, by the synapses' tables.
template <class Visit>
void NPulsePairRun::ForEachState(NPulseHebbSynapse& s, Block& block, Visit visit)
{
    const auto each = [&](const auto& own, const auto& lanes, auto& state, auto& blockState) {
        for (std::size_t i = 0; i < own.size(); ++i)
            visit(s.*own[i].Owner, state.*own[i].Field, blockState.*lanes[i].Field);
    };
    each(NPulseSynapse::RunState<float>(), NPulseSynapse::RunState<Lanes>(), s.StepData.State,
         block.Transmitter);
    each(NPulseHebbSynapse::RunState<float>(), NPulseHebbSynapse::RunState<Lanes>(),
         s.LearningState, block.Learned);
}

void NPulsePairRun::Pack(Block& block, std::uint32_t lane, ParamsT<Floats>& params)
{
    const std::size_t p = static_cast<std::size_t>(&block - Blocks.get()) * Width + lane;
    if (p >= Pairs.size()) {
        // A lane without a pair computes on harmless values (no division by 0) and is never
        // read.
        ForEachParam(params, params, [lane](Floats& lanes, Floats&) { lanes[lane] = 1.0f; });
        block.Presynaptic[lane] = block.Postsynaptic[lane] = block.ChannelInput[lane] =
            block.Feedback[lane] = &Zero;
        block.Motivation[lane] = &One;
        return;
    }
    NPulseHebbSynapse& s = *Pairs[p].first;
    NPulseChannel& c = *Pairs[p].second;
    const ParamsT<float> own{s.StepData.Transmitter, s.Learning,
                             static_cast<float>(s.TimeStepValue()), c.Electrical.Params,
                             static_cast<float>(c.TimeStepValue())};
    ForEachParam(own, params, [lane](const float& value, Floats& lanes) { lanes[lane] = value; });
    ForEachState(s, block, [lane](auto& field, float& value, Lanes& lanes) {
        lanes[lane] = value;
        field.Rebind(lanes[lane]);
    });
    for (std::uint32_t i = 0; i < HebbSynapseOutput::Count; ++i)
        s.MoveOutputValue(i, &block.Outputs[i][lane]);
    c.MoveOutputValue(0, &block.Channel[lane]);
}

// Whether every pair of block b has the same value of each parameter, bit for bit.
bool NPulsePairRun::SameParams(std::size_t b, const ParamsT<Floats>& params) const
{
    const std::size_t used = std::min<std::size_t>(Width, Pairs.size() - b * Width);
    bool same = true;
    ForEachParam(params, params, [&](const Floats& lanes, const Floats&) {
        const float first = lanes[0];
        for (std::size_t l = 1; l < used; ++l) {
            const float value = lanes[l];
            same = same && std::memcmp(&value, &first, sizeof(float)) == 0;
        }
    });
    return same;
}

void NPulsePairRun::PlaceParams(Block& block, const ParamsT<Floats>& params, bool same,
                                ParamsT<Floats>*& spare)
{
    if (same) {
        ForEachParam(block.Shared, params, [](float& shared, const Floats& lanes) {
            shared = lanes[0];
        });
        block.LaneParams = nullptr;
        return;
    }
    *spare = params;
    block.LaneParams = spare;
    ++spare;
}

void NPulsePairRun::Unpack(Block& block, std::uint32_t lane, const Pair& pair)
{
    NPulseHebbSynapse* s = pair.first;
    NPulseChannel* c = pair.second;
    ForEachState(*s, block, [lane](auto& field, float& own, Lanes& lanes) {
        own = lanes[lane];
        field.Rebind(own);
    });
    for (std::uint32_t i = 0; i < HebbSynapseOutput::Count; ++i)
        s->MoveOutputValue(i, s->OwnOutputHome(i));
    c->MoveOutputValue(0, c->OwnOutputHome(0));
}

// Its membrane's feedback where the run keeps it.
const float* NPulsePairRun::FeedbackOf(const NPulseChannel& channel) const
{
    for (std::size_t m = 0; m < Membranes.size(); ++m) {
        if (channel.Feedback == &Membranes[m]->StepData.Feedback)
            return &Slots[m].Feedback;
    }
    return channel.Feedback;
}

NPulsePairRun::~NPulsePairRun()
{
    // Every part forgets the run before it moves anything back, so the moves do not end it
    // again; a run that was not made whole set no pointer (a part seen in it may be another's).
    if (Blocks) {
        for (const Pair& pair : Pairs) {
            if (pair.first->PairRun == this)
                pair.first->PairRun = nullptr;
            if (pair.second->PairRun == this)
                pair.second->PairRun = nullptr;
        }
    }
    if (Slots) {
        for (NPulseMembrane* membrane : Membranes)
            membrane->InPairRun = false;
    }
    if (!Membranes.empty() && First()->PairRun == this)
        First()->PairRun = nullptr;
    if (Lead.Component && *Lead.Run == this)
        *Lead.Run = nullptr;
    for (std::size_t m = 0; Slots && m < Membranes.size(); ++m) {
        NPulseMembrane& membrane = *Membranes[m];
        membrane.StepData.Feedback = Slots[m].Feedback;
        membrane.Feedback.Rebind(membrane.StepData.Feedback);
    }
    // Only a run that was made whole packed its pairs.
    for (std::size_t p = 0; Blocks && p < Pairs.size(); ++p)
        Unpack(Blocks[p / Width], static_cast<std::uint32_t>(p % Width), Pairs[p]);
}

NAContainer* NPulsePairRun::Entry() const
{
    if (Lead.Component)
        return Lead.Component;
    return Membranes.front();
}

bool NPulsePairRun::StepEntry(NAContainer* firstMembrane)
{
    return static_cast<NPulseMembrane*>(firstMembrane)->PairRun->Step();
}

// Every mask of four lanes, by its bits.
constexpr auto LaneMasks = [] {
    std::array<Mask, 16> masks{};
    const auto lane = [](std::uint32_t bits, std::uint32_t l) { return bits & (1u << l) ? -1 : 0; };
    for (std::uint32_t bits = 0; bits < 16; ++bits)
        masks[bits] = Mask{lane(bits, 0), lane(bits, 1), lane(bits, 2), lane(bits, 3)};
    return masks;
}();

namespace {

using FourLanes = float[4];

// The lanes a step works on: one block's four, or two blocks' side by side as eight, in code
// compiled for AVX. Each takes a block's field by a function of the block.
template <class B>
struct OneBlock {
    using V = Floats;
    B& A;

    template <class Of>
    PULSE_LANES_INLINE V Load(Of of) const
    {
        return LoadFour(of(A));
    }
    template <class Of>
    PULSE_LANES_INLINE void Store(Of of, V v) const
    {
        StoreFour(of(A), v);
    }
    // Built in registers: four stores read back as one vector would wait. An input that every
    // lane reads from one float is read once.
    template <class Of>
    PULSE_LANES_INLINE V Gather(Of of, std::uint8_t same) const
    {
        const float* const* lanes = of(A);
        if (A.SameInputs & same)
            return PulseLanes::Spread<V>(*lanes[0]);
        return V{*lanes[0], *lanes[1], *lanes[2], *lanes[3]};
    }
    template <class Of>
    PULSE_LANES_INLINE Mask Bits(Of of) const
    {
        return LaneMasks[of(A)];
    }
};

template <class B>
struct TwoBlocks {
    using V = WideFloats;
    B& A;
    B& Next;

    template <class Of>
    PULSE_LANES_INLINE V Load(Of of) const
    {
        return __builtin_shufflevector(LoadFour(of(A)), LoadFour(of(Next)), 0, 1, 2, 3, 4, 5, 6, 7);
    }
    template <class Of>
    PULSE_LANES_INLINE void Store(Of of, V v) const
    {
        StoreFour(of(A), __builtin_shufflevector(v, v, 0, 1, 2, 3));
        StoreFour(of(Next), __builtin_shufflevector(v, v, 4, 5, 6, 7));
    }
    template <class Of>
    PULSE_LANES_INLINE V Gather(Of of, std::uint8_t same) const
    {
        const float* const* a = of(A);
        const float* const* n = of(Next);
        if (A.SameInputs & Next.SameInputs & same) {
            return __builtin_shufflevector(PulseLanes::Spread<Floats>(*a[0]),
                                           PulseLanes::Spread<Floats>(*n[0]), 0, 1, 2, 3, 4, 5,
                                           6, 7);
        }
        return V{*a[0], *a[1], *a[2], *a[3], *n[0], *n[1], *n[2], *n[3]};
    }
    template <class Of>
    PULSE_LANES_INLINE WideMask Bits(Of of) const
    {
        return __builtin_shufflevector(LaneMasks[of(A)], LaneMasks[of(Next)], 0, 1, 2, 3, 4, 5,
                                       6, 7);
    }
};

// The learning state of the lanes, by the synapse's table.
template <class L>
PULSE_LANES_INLINE auto LoadLearned(const L& lanes)
{
    using V = typename L::V;
    constexpr auto to = NPulseHebbSynapse::RunState<V>();
    constexpr auto from = NPulseHebbSynapse::RunState<FourLanes>();
    PulseLanes::LearningStateT<V> state;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((state.*to[I].Field = lanes.Load([&](auto& b) { return b.Learned.*from[I].Field; })), ...);
    }(std::make_index_sequence<std::tuple_size_v<decltype(to)>>{});
    return state;
}

// Each learning lane takes its new state, the others keep theirs.
template <class L, class M>
PULSE_LANES_INLINE void KeepLearned(const L& lanes, M learns,
                                    const PulseLanes::LearningStateT<typename L::V>& state)
{
    using V = typename L::V;
    constexpr auto from = NPulseHebbSynapse::RunState<V>();
    constexpr auto to = NPulseHebbSynapse::RunState<FourLanes>();
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((lanes.Store([&](auto& b) { return b.Learned.*to[I].Field; },
                      Select(learns, state.*from[I].Field,
                             lanes.Load([&](auto& b) { return b.Learned.*to[I].Field; })))),
         ...);
    }(std::make_index_sequence<std::tuple_size_v<decltype(to)>>{});
}

// Ones added one by one to an integer below 2^24 give the integer that adds them at once; a
// counter written to anything else takes them one by one. At least one (0 would turn -0
// into +0).
PULSE_LANES_INLINE void AddOnes(float& counter, std::uint32_t ones)
{
    float count = counter;
    const float adds = static_cast<float>(ones);
    if (count >= -0x1p24f && count <= 0x1p24f - adds && std::trunc(count) == count) {
        count += adds;
    } else {
        for (std::uint32_t k = 0; k < ones; ++k)
            count += 1.0f;
    }
    counter = count;
}

// The lanes of v at at.
template <class V>
PULSE_LANES_INLINE void Put(float* at, V v)
{
    std::memcpy(at, &v, sizeof v);
}

constexpr auto PreOutput = [](auto& b) { return b.Transmitter.PreOutput; };
constexpr auto ChannelOutput = [](auto& b) { return b.Channel; };
template <std::uint32_t I>
constexpr auto OutputOf = [](auto& b) { return b.Outputs[I]; };

// The channels: each its one synapse's conductance, its one input, its membrane's feedback.
template <class L, class P, class V>
PULSE_LANES_INLINE void StepChannels(const L& lanes, const P& params, V conductance, V input, V feedback)
{
    const auto drive = PulseLanes::ChannelDrive(input, feedback, PulseLanes::SumOfOne(conductance),
                                                params.Channel);
    const V y = lanes.Load(ChannelOutput);
    lanes.Store(ChannelOutput, PulseLanes::NextChannelOutput(y, drive, params.ChannelTimeStep));
}

constexpr auto RestSteps = [](auto& b) { return b.Rest->Steps[0]; };
constexpr auto RestStepsFed = [](auto& b) { return b.Rest->Steps[1]; };
constexpr auto RestK = [](auto& b) { return b.Rest->K[0]; };
constexpr auto RestKFed = [](auto& b) { return b.Rest->K[1]; };

// Whether a and b hold the same bits in every lane.
PULSE_LANES_INLINE bool SameBits(Floats a, Floats b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A block that only decays comes to rest when its step left every transmitter level and
// conductance as they were: it then keeps what its channels compute alike at every step from
// there on, the same operations on the same values.
template <class B, class P>
PULSE_LANES_INLINE void SettleIfSame(B& block, Floats oldPre, Floats pre, Floats oldOut,
                                     Floats out, const P& params)
{
    if (!SameBits(oldPre, pre) || !SameBits(oldOut, out))
        return;
    const Floats g = PulseLanes::SumOfOne(out);
    for (const std::uint32_t fed : {0u, 1u}) {
        const Floats feedback = PulseLanes::Spread<Floats>(fed ? 1.0f : 0.0f);
        const auto drive = PulseLanes::ChannelDrive(Floats{}, feedback, g, params.Channel);
        StoreFour(block.Rest->Steps[fed], PulseLanes::ChannelSteps(drive, params.ChannelTimeStep));
        StoreFour(block.Rest->K[fed], drive.K);
    }
    block.Settled = true;
}
template <class B, class P>
PULSE_LANES_INLINE void SettleIfSame(const OneBlock<B>& lanes, Floats oldPre, Floats pre,
                                     Floats oldOut, Floats out, const P& params)
{
    SettleIfSame(lanes.A, oldPre, pre, oldOut, out, params);
}
template <class B, class P>
PULSE_LANES_INLINE void SettleIfSame(const TwoBlocks<B>& lanes, WideFloats oldPre, WideFloats pre,
                                     WideFloats oldOut, WideFloats out, const P& params)
{
    const auto low = [](WideFloats v) { return __builtin_shufflevector(v, v, 0, 1, 2, 3); };
    const auto high = [](WideFloats v) { return __builtin_shufflevector(v, v, 4, 5, 6, 7); };
    SettleIfSame(lanes.A, low(oldPre), low(pre), low(oldOut), low(out), params);
    SettleIfSame(lanes.Next, high(oldPre), high(pre), high(oldOut), high(out), params);
}

template <class B>
PULSE_LANES_INLINE bool AtRest(const OneBlock<B>& lanes)
{
    return lanes.A.Settled;
}
template <class B>
PULSE_LANES_INLINE bool AtRest(const TwoBlocks<B>& lanes)
{
    return lanes.A.Settled && lanes.Next.Settled;
}

// No synapse of the lanes reads pulses: each reads 0, decays, counts nothing and learns
// nothing, as its own step does without input 0. At rest, only the channels step, on what
// they kept.
template <class L, class P, class V>
PULSE_LANES_INLINE void StepDecaying(const L& lanes, const P& params, V input, V feedback)
{
    if (AtRest(lanes)) {
        const auto fed = feedback != 0.0f;
        const V k = Select(fed, lanes.Load(RestKFed), lanes.Load(RestK));
        const V steps = Select(fed, lanes.Load(RestStepsFed), lanes.Load(RestSteps));
        const V y = lanes.Load(ChannelOutput);
        lanes.Store(ChannelOutput,
                    PulseLanes::RelaxedChannelOutput(y, input - feedback, k, steps));
        return;
    }
    const V oldPre = lanes.Load(PreOutput);
    const V oldOut = lanes.Load(OutputOf<HebbSynapseOutput::Conductance>);
    const V pre = PulseLanes::Dissociated(oldPre, params.Transmitter);
    lanes.Store(PreOutput, pre);
    const V out = PulseLanes::TransmitterOutput(pre, params.Transmitter);
    lanes.Store(OutputOf<HebbSynapseOutput::Conductance>, out);
    StepChannels(lanes, params, out, input, feedback);
    SettleIfSame(lanes, oldPre, pre, oldOut, out, params);
}

}  // namespace

template <bool Held, class L, class P>
[[gnu::always_inline]] inline void NPulsePairRun::StepPairs(const L& lanes, const P& params,
                                                           const WeightedLanes& kept)
{
    using V = typename L::V;
    // Every read before every write, as when the pairs step one after another: none reads
    // another's outputs.
    const V input = lanes.Gather([](auto& b) { return b.ChannelInput; }, SameChannelInput);
    const V feedback = lanes.Gather([](auto& b) { return b.Feedback; }, SameFeedback);
    // Lanes side by side either all learn or all only decay.
    if (!lanes.A.AnyLinked) {
        StepDecaying(lanes, params, PulseLanes::SumOfOne(input), feedback);
        return;
    }
    const V x = lanes.Gather([](auto& b) { return b.Presynaptic; }, SamePresynaptic);
    const V b = lanes.Gather([](auto& b) { return b.Postsynaptic; }, SamePostsynaptic);
    const V m = lanes.Gather([](auto& b) { return b.Motivation; }, SameMotivation);
    // The counters and the sums are distinct floats: each takes its lanes in lane order.
    if constexpr (!Held) {
        for (std::uint32_t c = 0; c < 2; ++c) {
            for (std::uint32_t bits = lanes.A.CountIn[c]; bits; bits &= bits - 1)
                *lanes.A.Counters[c] += 1.0f;
        }
    }
    const auto learns = lanes.Bits([](auto& b) { return b.Learns; });

    const V pre = PulseLanes::NextTransmitter(x, lanes.Load(PreOutput), params.Transmitter);
    lanes.Store(PreOutput, pre);
    const V out = PulseLanes::TransmitterOutput(pre, params.Transmitter);

    PulseLanes::LearningStateT<V> state = LoadLearned(lanes);
    const auto weighted =
        PulseLanes::Learn(state, x, b, m, params.Learning, params.SynapseTimeStep);
    const V g = state.G;
    KeepLearned(lanes, learns, state);
    const auto keep = [&](auto of, V learned) PULSE_LANES_LAMBDA {
        lanes.Store(of, Select(learns, learned, lanes.Load(of)));
    };
    const V conductance = Select(learns, PulseLanes::LearnedConductance(g, out), out);
    lanes.Store(OutputOf<HebbSynapseOutput::Conductance>, conductance);
    keep(OutputOf<HebbSynapseOutput::G>, g);
    keep(OutputOf<HebbSynapseOutput::Gd>, weighted.Gd);
    keep(OutputOf<HebbSynapseOutput::Gs>, weighted.Gs);
    keep(OutputOf<HebbSynapseOutput::Win>, state.Win);
    keep(OutputOf<HebbSynapseOutput::Wout>, state.Wout);
    if constexpr (!Held) {
        const Block& block = lanes.A;
        for (std::uint32_t s = 0; s < 2; ++s) {
            for (std::uint32_t bits = block.SumsIn[s]; bits; bits &= bits - 1) {
                const auto l = static_cast<std::uint32_t>(__builtin_ctz(bits));
                const NHebbSumsT* into = block.Sums[s];
                *into->Gs += weighted.Gs[l];
                *into->Gd += weighted.Gd[l];
                *into->G += g[l];
            }
        }
    } else {
        Put(kept.Gs, weighted.Gs);
        Put(kept.Gd, weighted.Gd);
        Put(kept.G, g);
    }

    StepChannels(lanes, params, conductance, PulseLanes::SumOfOne(input), feedback);
}

template <class P>
void NPulsePairRun::StepBlock(Block& block, const P& params)
{
    StepPairs<false>(OneBlock<Block>{block}, params, {});
}
template void NPulsePairRun::StepBlock(Block& block, const ParamsT<float>& params);
template void NPulsePairRun::StepBlock(Block& block, const ParamsT<Floats>& params);

// VEX encodings of the same operations where the processor has them; no operation is fused
// (fma is not enabled and contraction is off), so the bits are the same.
namespace {
bool Avx2Allowed = true;
}  // namespace

void NPulsePairRun::AllowAvx2(bool allowed)
{
    Avx2Allowed = allowed;
}

void NPulsePairRun::StepHeld()
{
#if PULSE_LANES_X86
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && Avx2Allowed) {
        StepHeldWithAvx2();
        return;
    }
#endif
    StepHeldHere<false>();
}

#if PULSE_LANES_X86
// Flattened: every step it calls is compiled again for the instructions it may use.
__attribute__((target("avx2"), flatten)) void NPulsePairRun::StepHeldWithAvx2()
{
    StepHeldHere<true>();
}
#endif

// Wide: blocks that twin step side by side as eight lanes.
template <bool Wide>
[[gnu::always_inline]] inline void NPulsePairRun::StepHeldHere()
{
    Totals& held = *Held;
    const std::size_t lanes = BlockCount * Width;
    float* const weighted = held.Weighted.data();
    const auto keptAt = [&](std::size_t b) {
        const std::size_t at = b * Width;
        return WeightedLanes{weighted + at, weighted + lanes + at, weighted + 2 * lanes + at};
    };
    std::size_t membrane = 0;
    for (std::size_t b = 0; b < BlockCount; ++b) {
        Block& block = Blocks[b];
        if constexpr (Wide) {
            if (block.TwinsNext) {
                // Every membrane that ends in the first steps after the second: it reads no
                // pair, and only its own channels, all in the first or before, read it.
                StepPairs<true>(TwoBlocks<Block>{block, Blocks[b + 1]}, block.Shared, keptAt(b));
                StepMembranes(membrane, ++b);
                continue;
            }
        }
        if (block.LaneParams)
            StepPairs<true>(OneBlock<Block>{block}, *block.LaneParams, keptAt(b));
        else
            StepPairs<true>(OneBlock<Block>{block}, block.Shared, keptAt(b));
        StepMembranes(membrane, b);
    }
    // Each sums takes its lanes in step order, as when the pairs add one after another.
    for (std::uint32_t s = 0; s < held.SumsCount; ++s) {
        float gs = *held.Sums[s].Gs;
        float gd = *held.Sums[s].Gd;
        float g = *held.Sums[s].G;
        for (const std::uint32_t l : held.SumLanes[s]) {
            gs += weighted[l];
            gd += weighted[lanes + l];
            g += weighted[2 * lanes + l];
        }
        *held.Sums[s].Gs = gs;
        *held.Sums[s].Gd = gd;
        *held.Sums[s].G = g;
    }
    for (std::uint32_t c = 0; c < held.CounterCount; ++c)
        AddOnes(*held.Counters[c], held.CountingLanes[c]);
}

}  // namespace GLIMO
