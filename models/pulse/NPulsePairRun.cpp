#include "models/pulse/NPulsePairRun.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <typeinfo>

#include "models/pulse/NPulseChannel.h"
#include "models/pulse/NPulseHebbSynapse.h"
#include "models/pulse/NPulseMembrane.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/NPulseNeuron.h"
#include "models/pulse/NVesplin.h"

namespace GLIMO {

namespace {

using Floats = float __attribute__((vector_size(16)));
static_assert(sizeof(Floats) == sizeof(float) * 4, "a block steps four lanes");
using Mask = std::int32_t __attribute__((vector_size(16)));

Floats Load(const float* lanes)
{
    Floats v;
    std::memcpy(&v, lanes, sizeof v);
    return v;
}

void Store(float* lanes, Floats v)
{
    std::memcpy(lanes, &v, sizeof v);
}

Mask LoadMask(const std::int32_t* lanes)
{
    Mask m;
    std::memcpy(&m, lanes, sizeof m);
    return m;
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

// The controller may step before the membranes that precede it only when neither reads the
// other: it reads its zone and its network, they read pulses, the zone and the generators.
bool Independent(const NVesplin& controller, std::span<NPulseMembrane* const> before)
{
    for (const NPulseMembrane* membrane : before) {
        for (std::uint32_t i = 0; i < controller.GetNumInputs(); ++i) {
            if (AtOrBelow(controller.InputAt(static_cast<std::int32_t>(i)).Item, membrane))
                return false;
        }
        if (Reads(*membrane, &controller))
            return false;
        for (std::uint32_t c = 0; c < membrane->ChildCount(); ++c) {
            const auto* channel = dynamic_cast<const NAConnector*>(membrane->ChildAt(c));
            if (!channel || Reads(*channel, &controller))
                return false;
            for (std::uint32_t k = 0; k < channel->ChildCount(); ++k) {
                const auto* synapse = dynamic_cast<const NAConnector*>(channel->ChildAt(k));
                if (!synapse || Reads(*synapse, &controller))
                    return false;
            }
        }
    }
    return true;
}

struct ArrangingScope {
    bool& Flag;
    bool Was;
    explicit ArrangingScope(bool& flag) : Flag(flag), Was(flag) { Flag = true; }
    ~ArrangingScope() { Flag = Was; }
};

}  // namespace

std::unique_ptr<NPulsePairRun> NPulsePairRun::Make(const std::vector<NPulseMembrane*>& membranes,
                                                   NVesplin* controller, std::size_t before)
{
    if (controller &&
        (typeid(*controller) != typeid(NVesplin) || controller->PairRun || before == 0 ||
         before >= membranes.size() || !Independent(*controller, {membranes.data(), before})))
        return nullptr;
    std::unique_ptr<NPulsePairRun> run(new NPulsePairRun);
    for (NPulseMembrane* membrane : membranes) {
        if (typeid(*membrane) != typeid(NPulseMembrane) || !InputsFromOutside(*membrane) ||
            membrane->GetNumInputs() > 1 || !membrane->SumsSingleFloats() || membrane->InPairRun)
            return nullptr;
        for (std::uint32_t i = 0; i < membrane->ChildCount(); ++i) {
            NAContainer* child = membrane->ChildAt(i);
            if (!child->Activity.Value())
                continue;
            auto* channel = dynamic_cast<NPulseChannel*>(child);
            if (!channel || typeid(*channel) != typeid(NPulseChannel) || channel->ChildCount() != 1)
                return nullptr;
            auto* synapse = dynamic_cast<NPulseHebbSynapse*>(channel->ChildAt(0));
            if (!synapse || typeid(*synapse) != typeid(NPulseHebbSynapse) ||
                !synapse->Activity.Value() || !run->Add(*synapse, *channel))
                return nullptr;
        }
        run->Membranes.push_back(membrane);
        run->MembraneEnds.push_back(run->Pairs.size());
    }
    if (run->Pairs.empty())
        return nullptr;
    run->GroupUnlinked();

    run->BlockCount = (run->Pairs.size() + Width - 1) / Width;
    run->Blocks = std::make_unique<Block[]>(run->BlockCount);
    // Every block's parameters lane by lane first; each then keeps them as one value each or
    // takes a place in the store.
    const auto staged = std::make_unique<Lanes[]>(run->BlockCount * ParamCount);
    ArrangingScope arranging(ArrangingNow);
    run->Slots = std::make_unique<MembraneSlot[]>(run->Membranes.size());
    for (std::size_t m = 0; m < run->Membranes.size(); ++m) {
        NPulseMembrane& membrane = *run->Membranes[m];
        const float* input = membrane.InputFloat(0);
        MembraneSlot& slot = run->Slots[m];
        slot = {input ? input : &Zero, membrane.StepData.Gain, membrane.StepData.Feedback};
        membrane.Feedback.Rebind(slot.Feedback);
        membrane.InPairRun = true;
    }
    for (std::size_t b = 0; b < run->BlockCount; ++b) {
        for (std::uint32_t l = 0; l < Width; ++l)
            run->Pack(run->Blocks[b], l, &staged[b * ParamCount]);
    }
    std::vector<bool> same(run->BlockCount);
    std::size_t differing = 0;
    for (std::size_t b = 0; b < run->BlockCount; ++b) {
        same[b] = run->SameParams(b, &staged[b * ParamCount]);
        differing += same[b] ? 0 : 1;
    }
    if (differing)
        run->LaneParamStore = std::make_unique<Lanes[]>(differing * ParamCount);
    Lanes* spare = run->LaneParamStore.get();
    for (std::size_t b = 0; b < run->BlockCount; ++b)
        PlaceParams(run->Blocks[b], &staged[b * ParamCount], same[b], spare);
    for (std::size_t p = 0; p < run->Pairs.size(); ++p) {
        Block& block = run->Blocks[p / Width];
        const auto l = static_cast<std::uint32_t>(p % Width);
        NPulseHebbSynapse& synapse = *run->Pairs[p].first;
        NPulseChannel& channel = *run->Pairs[p].second;
        // Its inputs come from outside every run, so these pointers hold while it lasts.
        const float* pre = synapse.InputFloat(NPulseSynapse::PresynapticInput);
        const float* post = synapse.InputFloat(NPulseHebbSynapse::PostsynapticInput);
        const float* motivation = synapse.InputFloat(NPulseHebbSynapse::MotivationInput);
        const float* input = channel.InputFloat(0);
        block.Presynaptic[l] = pre ? pre : &Zero;
        block.Postsynaptic[l] = post ? post : &Zero;
        block.Motivation[l] = motivation ? motivation : &One;
        block.ChannelInput[l] = input ? input : &Zero;
        block.Feedback[l] = channel.Feedback ? run->FeedbackOf(channel) : &Zero;
        block.AnyLinked = block.AnyLinked || pre;
        block.Learns[l] = pre && post ? -1 : 0;
        // Lanes come in order within a block.
        if (pre && block.Counter[l])
            block.CountingLanes[block.Counting++] = static_cast<std::uint8_t>(l);
        if (pre && post && block.Sums[l])
            block.SummingLanes[block.Summing++] = static_cast<std::uint8_t>(l);
        synapse.PairRun = run.get();
        channel.PairRun = run.get();
    }
    if (controller) {
        run->Controller = controller;
        controller->PairRun = run.get();
    } else {
        run->First()->PairRun = run.get();
    }
    return run;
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

template <class Visit>
void NPulsePairRun::ForEachState(NPulseHebbSynapse& s, Visit visit)
{
    visit(s.PreOutput, s.StepData.PreOutput, &Block::PreOutput);
    visit(s.Win, s.LearningState.Win, &Block::Win);
    visit(s.Wout, s.LearningState.Wout, &Block::Wout);
    visit(s.Gd, s.LearningState.Gd, &Block::Gd);
    visit(s.Gs, s.LearningState.Gs, &Block::Gs);
    visit(s.G, s.LearningState.G, &Block::G);
}

void NPulsePairRun::Pack(Block& block, std::uint32_t lane, Lanes* params)
{
    const std::size_t p = static_cast<std::size_t>(&block - Blocks.get()) * Width + lane;
    if (p >= Pairs.size()) {
        // A lane without a pair computes on harmless values and is never read.
        for (const Param divisor : {Amplitude, SecretionSteps, DissociationSteps,
                                    SynapseTimeStep, Capacity, ChannelTimeStep})
            params[divisor][lane] = 1.0f;
        block.Presynaptic[lane] = block.Postsynaptic[lane] = block.ChannelInput[lane] =
            block.Feedback[lane] = &Zero;
        block.Motivation[lane] = &One;
        return;
    }
    NPulseHebbSynapse& s = *Pairs[p].first;
    NPulseChannel& c = *Pairs[p].second;
    const auto& step = s.StepData;
    const auto& k = s.Learning;
    const auto& e = c.Electrical;
    const float values[ParamCount] = {
        step.Amplitude, step.SecretionSteps, step.DissociationSteps, step.Inhibition,
        step.OutputFactor, k.Min, k.Mout, k.Md, k.ActiveMs, k.Kmot, k.Kin, k.Kout, k.GdGain,
        k.GsGain, static_cast<float>(s.TimeStepValue()), e.Capacity, e.Resistance,
        e.FBResistance, e.Conductance, e.FBConductance, static_cast<float>(c.TimeStepValue()),
    };
    for (std::uint32_t i = 0; i < ParamCount; ++i)
        params[i][lane] = values[i];
    block.Counter[lane] = step.Counter;
    block.Sums[lane] = step.Sums;
    ForEachState(s, [&](auto& field, float& own, Lanes Block::*lanes) {
        (block.*lanes)[lane] = own;
        field.Rebind((block.*lanes)[lane]);
    });
    for (std::uint32_t i = 0; i < HebbSynapseOutput::Count; ++i)
        s.MoveOutputValue(i, &block.Outputs[i][lane]);
    c.MoveOutputValue(0, &block.Channel[lane]);
}

// Whether every pair of block b has the same value of each parameter, bit for bit.
bool NPulsePairRun::SameParams(std::size_t b, const Lanes* params) const
{
    const std::size_t used = std::min<std::size_t>(Width, Pairs.size() - b * Width);
    for (std::uint32_t i = 0; i < ParamCount; ++i) {
        for (std::size_t l = 1; l < used; ++l) {
            if (std::memcmp(&params[i][l], &params[i][0], sizeof(float)) != 0)
                return false;
        }
    }
    return true;
}

void NPulsePairRun::PlaceParams(Block& block, const Lanes* params, bool same, Lanes*& spare)
{
    if (same) {
        for (std::uint32_t i = 0; i < ParamCount; ++i)
            block.Shared[i] = params[i][0];
        block.LaneParams = nullptr;
        return;
    }
    std::memcpy(spare, params, sizeof(Lanes) * ParamCount);
    block.LaneParams = spare;
    spare += ParamCount;
}

void NPulsePairRun::Unpack(Block& block, std::uint32_t lane, const Pair& pair)
{
    NPulseHebbSynapse* s = pair.first;
    NPulseChannel* c = pair.second;
    ForEachState(*s, [&](auto& field, float& own, Lanes Block::*lanes) {
        own = (block.*lanes)[lane];
        field.Rebind(own);
    });
    for (std::uint32_t i = 0; i < HebbSynapseOutput::Count; ++i)
        s->MoveOutputValue(i, s->OwnOutputHome(i));
    c->MoveOutputValue(0, c->OwnOutputHome(0));
    s->PairRun = nullptr;
    c->PairRun = nullptr;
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
    ArrangingScope arranging(ArrangingNow);
    for (std::size_t m = 0; Slots && m < Membranes.size(); ++m) {
        NPulseMembrane& membrane = *Membranes[m];
        membrane.StepData.Feedback = Slots[m].Feedback;
        membrane.Feedback.Rebind(membrane.StepData.Feedback);
        membrane.InPairRun = false;
    }
    if (!Membranes.empty() && First()->PairRun == this)
        First()->PairRun = nullptr;
    if (Controller && Controller->PairRun == this)
        Controller->PairRun = nullptr;
    // Only a run that was made whole packed its pairs.
    for (std::size_t p = 0; Blocks && p < Pairs.size(); ++p)
        Unpack(Blocks[p / Width], static_cast<std::uint32_t>(p % Width), Pairs[p]);
}

NAContainer* NPulsePairRun::Entry() const
{
    if (Controller)
        return Controller;
    return Membranes.front();
}

bool NPulsePairRun::StepEntry(NAContainer* firstMembrane)
{
    return static_cast<NPulseMembrane*>(firstMembrane)->PairRun->Step();
}

bool NPulsePairRun::StepControllerEntry(NAContainer* controller)
{
    auto* self = static_cast<NVesplin*>(controller);
    NPulsePairRun* run = self->PairRun;
    if (!self->NVesplin::OnStep())
        return false;
    // A controller that has killed its neuron has restarted it, and the runs went with the plan
    // that held them: the walk goes on from the live tree after the controller, as it would
    // have, past the membranes that the restart left inactive.
    if (!self->Activity.Value())
        return true;
    return run->Step();
}

bool NPulsePairRun::Step()
{
    std::size_t membrane = 0;
    for (std::size_t b = 0; b < BlockCount; ++b) {
        Block& block = Blocks[b];
        if (block.LaneParams)
            StepBlock<false>(block);
        else
            StepBlock<true>(block);
        // Each membrane after the block that holds its last pair: none reads what a pair of
        // the block writes, and no pair reads what a membrane writes but its own feedback,
        // which its channels read before it steps as they always do.
        const std::size_t done = (b + 1) * Width;
        while (membrane < Membranes.size() && MembraneEnds[membrane] <= done) {
            // The membrane's own step on its one input.
            MembraneSlot& slot = Slots[membrane];
            float feedback = 0.0f + *slot.Input;
            feedback *= slot.Gain;
            slot.Feedback = feedback;
            ++membrane;
        }
    }
    return true;
}

template <bool Shared>
NPulsePairRun::Floats NPulsePairRun::ParamOf(const Block& block, Param param)
{
    if constexpr (Shared) {
        const float value = block.Shared[param];
        return Floats{value, value, value, value};
    } else {
        return Load(block.LaneParams[param]);
    }
}

template <bool Shared>
void NPulsePairRun::StepBlock(Block& block)
{
    const auto param = [&block](Param p) { return ParamOf<Shared>(block, p); };
    // Every read before every write, as when the pairs step one after another: none reads
    // another's outputs. Built in registers: four stores read back as one vector would wait.
    const auto gather = [](const float* const* lanes) {
        return Floats{*lanes[0], *lanes[1], *lanes[2], *lanes[3]};
    };
    const Floats input = gather(block.ChannelInput);
    const Floats feedback = gather(block.Feedback);
    const Floats zero = {};
    if (!block.AnyLinked) {
        StepDecaying<Shared>(block, zero + input, feedback);
        return;
    }
    const Floats x = gather(block.Presynaptic);
    const Floats b = gather(block.Postsynaptic);
    const Floats m = gather(block.Motivation);
    // Nothing in a run reads the neuron's counters.
    for (std::uint8_t k = 0; k < block.Counting; ++k)
        *block.Counter[block.CountingLanes[k]] += 1.0f;
    const Mask learns = LoadMask(block.Learns);

    // The transmitter, both branches, each lane taking its own.
    const Floats pre0 = Load(block.PreOutput);
    const Floats rising =
        pre0 + (x / param(Amplitude) - pre0) / param(SecretionSteps);
    const Floats falling = pre0 - pre0 / param(DissociationSteps);
    const Floats pre = x > zero ? rising : falling;
    Store(block.PreOutput, pre);
    Floats out = pre * (1.0f - param(Inhibition) * pre) * param(OutputFactor);
    // Not at least 0, NaN too, gives 0.
    out = out >= zero ? out : zero;

    const Floats ts = param(SynapseTimeStep);
    const Floats win0 = Load(block.Win);
    const Floats wout0 = Load(block.Wout);
    const Floats gd0 = Load(block.Gd);
    const Floats gs0 = Load(block.Gs);
    const Floats win = win0 + (param(Kin) * x - param(Min) * win0) / ts;
    const Floats wout = wout0 + (param(Kout) * b - param(Mout) * wout0) / ts;
    const Floats gd = gd0 + (win * wout - param(Md) * gd0) / ts;
    const Floats gs = gs0 + (param(Kmot) * m * gd - param(ActiveMs) * gs0) / ts;
    const Floats weightedGd = param(GdGain) * gd;
    const Floats weightedGs = param(GsGain) * gs;
    const Floats g = weightedGd + weightedGs;
    const auto keep = [&](float* lanes, Floats learned) {
        Store(lanes, learns ? learned : Load(lanes));
    };
    keep(block.Win, win);
    keep(block.Wout, wout);
    keep(block.Gd, gd);
    keep(block.Gs, gs);
    keep(block.G, g);
    const Floats conductance = learns ? g * out : out;
    Store(block.Outputs[HebbSynapseOutput::Conductance], conductance);
    keep(block.Outputs[HebbSynapseOutput::G], g);
    keep(block.Outputs[HebbSynapseOutput::Gd], weightedGd);
    keep(block.Outputs[HebbSynapseOutput::Gs], weightedGs);
    keep(block.Outputs[HebbSynapseOutput::Win], win);
    keep(block.Outputs[HebbSynapseOutput::Wout], wout);
    for (std::uint8_t k = 0; k < block.Summing; ++k) {
        const std::uint8_t l = block.SummingLanes[k];
        const NHebbSumsT* sums = block.Sums[l];
        *sums->Gs += weightedGs[l];
        *sums->Gd += weightedGd[l];
        *sums->G += g[l];
    }

    StepChannels<Shared>(block, conductance, zero + input, feedback);
}

// No synapse of the block reads pulses: each reads 0, decays, counts nothing and learns
// nothing, as its own step does without input 0.
template <bool Shared>
void NPulsePairRun::StepDecaying(Block& block, Floats input, Floats feedback)
{
    const auto param = [&block](Param p) { return ParamOf<Shared>(block, p); };
    const Floats zero = {};
    const Floats pre0 = Load(block.PreOutput);
    const Floats pre = pre0 - pre0 / param(DissociationSteps);
    Store(block.PreOutput, pre);
    Floats out = pre * (1.0f - param(Inhibition) * pre) * param(OutputFactor);
    out = out >= zero ? out : zero;
    Store(block.Outputs[HebbSynapseOutput::Conductance], out);
    StepChannels<Shared>(block, out, input, feedback);
}

// The channels: each its one synapse's conductance, its one input, its membrane's feedback.
template <bool Shared>
void NPulsePairRun::StepChannels(Block& block, Floats conductance, Floats input, Floats feedback)
{
    const auto param = [&block](Param p) { return ParamOf<Shared>(block, p); };
    const Floats zero = {};
    const Floats sum = zero + conductance;
    const Floats u = input - feedback;
    const Mask fed = feedback != zero;
    const Floats r = fed ? param(FBResistance) : param(Resistance);
    const Floats c = fed ? param(FBConductance) : param(Conductance);
    const Floats tau = param(Capacity) / (c + sum);
    const Floats k = sum * r + 1.0f;
    const Floats y = Load(block.Channel);
    Store(block.Channel, y + (u - y * k) / (param(ChannelTimeStep) * tau));
}

}  // namespace GLIMO
