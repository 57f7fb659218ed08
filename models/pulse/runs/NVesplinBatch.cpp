/*
 * Steps a list of controllers several lanes at a time, before each one is due, and hands every
 * result over only if it is still valid. Join gives each controller a lane, Step copies inputs and
 * state into the blocks and computes there, and Take later writes one lane's results into its
 * controller. Until Take succeeds the controller's own state is untouched, so a step ahead that
 * turns out stale costs only the work. The link goes both ways, Members here and Batch with
 * BatchLane in the controller, and Join, Forget and Release must keep the two sides in agreement.
 */
#include "models/pulse/runs/NVesplinBatch.h"

#include <bit>
#include <typeinfo>

#include "models/pulse/runs/NPulseMath.h"
#include "models/pulse/parts/NVesplin.h"

namespace GLIMO {

// One array per value rather than one struct per controller, so that the loops of Step run over
// neighbouring floats. The values read are kept apart from the values given, because Take compares
// the former with the controller after the step has been computed.
struct NVesplinBatch::Block {
    int Lanes = 0;
    // Whether the lane's controller may take part at all, and whether it holds a step ahead.
    std::uint8_t Member[Width] = {};
    // Set by the batch's Step once a lane's inputs are copied and cleared by Take, so one result
    // is handed over at most once.
    std::uint8_t Ahead[Width] = {};
    // The parameters as the controller last accepted them, loaded when its count of accepted
    // writes was Version.
    std::uint8_t Loaded[Width] = {};
    std::uint32_t Version[Width] = {};
    float Threshold[Width] = {}, CriticalEnergy[Width] = {}, WearOutConstPositive[Width] = {},
          WearOutConstNegative[Width] = {}, Kw[Width] = {}, En[Width] = {}, Kq[Width] = {},
          Ee0[Width] = {}, Eh0[Width] = {}, Ecr[Width] = {}, WearOutcr[Width] = {},
          EyConst[Width] = {}, Kdp[Width] = {}, Pdmax[Width] = {}, Qd[Width] = {},
          Khp0[Width] = {}, Khp1[Width] = {};
    // What the step ahead read: "TimeStep", the inputs and the state.
    std::int32_t Steps[Width] = {};
    float Ts[Width] = {}, Spikes[Width] = {}, Income[Width] = {}, Feeling[Width] = {},
          EnergyRead[Width] = {}, WearOutRead[Width] = {}, EsumOldRead[Width] = {};
    // What it gave.
    float Energy[Width] = {}, WearOut[Width] = {}, ThresholdLife[Width] = {},
          ThresholdWearOut[Width] = {}, ThresholdFeel[Width] = {}, Feel[Width] = {},
          EsumProizv[Width] = {}, Ey[Width] = {}, Ee[Width] = {}, Eh[Width] = {};
    // Two exponentials remembered as the controller remembers them: an argument equal to the
    // last one gives the same result.
    float WearOutArg[Width] = {}, WearOutExp[Width] = {}, CriticalArg[Width] = {},
          CriticalExp[Width] = {};
    // Between the loops.
    float SigmoidArg[Width] = {}, HoldingArg[Width] = {}, FeelArg[Width] = {}, WearArg[Width] = {},
          SigmoidExp[Width] = {}, HoldingExp[Width] = {}, FeelExp[Width] = {},
          WearExp[Width] = {}, Centered[Width] = {};

    // The test is written as a negated equality so that a NaN argument, which equals nothing, is
    // computed anew each time. Argument and result change together, so the pair stays consistent
    // even when a lane without a valid step runs through here.
    static float Remembered(float& argument, float& result, float x)
    {
        if (!(x == argument)) {
            argument = x;
            result = PulseMath::Exp(x);
        }
        return result;
    }

    // Version is stored with the values: if they were loaded at 3 and the controller now stands at
    // 4, the batch's Step loads again and Take refuses what was computed from the old ones.
    void Load(int i, const NVesplin::ParamsT& p, std::uint32_t version)
    {
        Threshold[i] = p.Threshold;
        CriticalEnergy[i] = p.CriticalEnergy;
        WearOutConstPositive[i] = p.WearOutConstPositive;
        WearOutConstNegative[i] = p.WearOutConstNegative;
        Kw[i] = p.Kw;
        En[i] = p.En;
        Kq[i] = p.Kq;
        Ee0[i] = p.Ee0;
        Eh0[i] = p.Eh0;
        Ecr[i] = p.Ecr;
        WearOutcr[i] = p.WearOutcr;
        EyConst[i] = p.EyConst;
        Kdp[i] = p.Kdp;
        Pdmax[i] = p.Pdmax;
        Qd[i] = p.Qd;
        Khp0[i] = p.Khp0;
        Khp1[i] = p.Khp1;
        Version[i] = version;
        Loaded[i] = 1;
    }

    // The controller's step (NVesplin::OnStep and its four parts) for every lane, the same
    // float operations in the same order: the exponentials and the branches in loops of their
    // own, the rest in loops without calls.
    void Step()
    {
        using namespace VesplinMath;
        // Every lane up to Lanes is computed, also those not marked Ahead. Their numbers may be
        // stale or come from a zero time step, which does no harm because Take refuses such a
        // lane.
        const int n = Lanes;
        for (int i = 0; i < n; ++i) {
            // Income is spread over the steps of a second-like divisor Ts: an income of 4 with Ts
            // 2000 adds 0.002. The sum goes to Energy and leaves EnergyRead as it was for Take to
            // compare.
            Energy[i] = EnergyRead[i] + Income[i] / Ts[i];
            WearOut[i] = WearOutRise(WearOutRead[i], WearOutConstPositive[i], Ts[i]);
            SigmoidArg[i] = SigmoidArgument(Kw[i], Spikes[i]);
            Ey[i] = SpikeCost(EyConst[i], Spikes[i], Ts[i]);
            HoldingArg[i] = HoldingArgument(Energy[i], Ecr[i]);
            FeelArg[i] = FeelArgument(Kdp[i], Feeling[i], Qd[i]);
        }
        for (int i = 0; i < n; ++i) {
            SigmoidExp[i] = Remembered(WearOutArg[i], WearOutExp[i], SigmoidArg[i]);
            HoldingExp[i] = PulseMath::Exp(HoldingArg[i]);
            FeelExp[i] = PulseMath::Exp(FeelArg[i]);
        }
        for (int i = 0; i < n; ++i) {
            // Works in place on the value the first loop raised, so the rise must come before the
            // fall, and WearArg below needs the value after both.
            WearOut[i] = WearOutFall(WearOut[i], SigmoidExp[i], WearOutConstNegative[i], Ts[i]);
            WearArg[i] = WearArgument(WearOut[i], WearOutcr[i]);
            Ee[i] = HoldingCost(Ee0[i], HoldingExp[i], Ts[i]);
            // The qualified name is needed because the block's array of the same name hides the
            // function; the same holds for the other qualified calls below.
            ThresholdFeel[i] = VesplinMath::ThresholdFeel(Pdmax[i], FeelExp[i]);
        }
        for (int i = 0; i < n; ++i)
            WearExp[i] = PulseMath::Exp(WearArg[i]);
        for (int i = 0; i < n; ++i) {
            Eh[i] = WearCost(Eh0[i], WearExp[i], Ts[i]);
            // HoldingArg was computed from the energy before this line, with income but without
            // costs. EnergyRate on the next line needs the energy after them, so these lines can't
            // trade places.
            Energy[i] = AfterCosts(Energy[i], Ey[i], Ee[i], Eh[i]);
            EsumProizv[i] = EnergyRate(Energy[i], EsumOldRead[i], Ts[i]);
        }
        for (int i = 0; i < n; ++i) {
            Centered[i] = CenteredSigmoid(Kq[i], EsumProizv[i], En[i]);
            // The exponential is passed in as a function so that it goes through the lane's own
            // remembered pair, separate from the one the sigmoid uses.
            ThresholdWearOut[i] = VesplinMath::ThresholdWearOut(
                WearOut[i], WearOutcr[i], Khp0[i], Khp1[i],
                [this, i](float x) { return Remembered(CriticalArg[i], CriticalExp[i], x); });
        }
        for (int i = 0; i < n; ++i) {
            Feel[i] = VesplinMath::Feeling(Energy[i], En[i], Centered[i]);
            ThresholdLife[i] =
                VesplinMath::ThresholdLife(Threshold[i], ThresholdWearOut[i], ThresholdFeel[i]);
        }
    }
};

namespace {

// Stricter than == for zeros, since 0.0 and -0.0 differ here, and looser for NaN, since a NaN
// matches itself when its bits are the same.
bool SameBits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

}  // namespace

NVesplinBatch::NVesplinBatch() = default;

NVesplinBatch::~NVesplinBatch()
{
    Release();
}

// Clears the back pointer only where it still names this batch. The blocks stay allocated for the
// next Join, with no lanes in use.
void NVesplinBatch::Release()
{
    for (NVesplin* c : Members) {
        if (c && c->Batch == this)
            c->Batch = nullptr;
    }
    Members.clear();
    for (auto& block : Blocks)
        block->Lanes = 0;
}

void NVesplinBatch::Join(const std::vector<NVesplin*>& controllers)
{
    Release();
    Members = controllers;
    // Rounds up, so Width + 1 controllers take two blocks, the second with one lane.
    const std::size_t blocks = (Members.size() + Width - 1) / Width;
    while (Blocks.size() < blocks)
        Blocks.push_back(std::make_unique<Block>());
    for (std::size_t lane = 0; lane < Members.size(); ++lane) {
        Block& b = BlockOf(lane);
        const int i = static_cast<int>(lane % Width);
        // Lanes fill in order, so the last write leaves the block's count: a block that ends at
        // lane 2 has Lanes 3.
        b.Lanes = i + 1;
        NVesplin* c = Members[lane];
        b.Ahead[i] = 0;
        b.Loaded[i] = 0;
        // Zero and one are a true pair, as the exponential of 0 is 1, so the memory is valid
        // before its first use.
        b.WearOutArg[i] = 0.0f;
        b.WearOutExp[i] = 1.0f;
        b.CriticalArg[i] = 0.0f;
        b.CriticalExp[i] = 1.0f;
        // An exact type match, not a cast: a derived class may step differently from what the
        // block computes. A null or a derived controller keeps its lane, unused, so that lane
        // numbers still match positions in Members.
        b.Member[i] = c && typeid(*c) == typeid(NVesplin) ? 1 : 0;
        if (!b.Member[i])
            continue;
        // One batch at a time: a controller listed here leaves any other first.
        if (c->Batch && c->Batch != this)
            c->Batch->Forget(*c);
        c->Batch = this;
        c->BatchLane = lane;
    }
}

// The slot is emptied rather than erased, as erasing would shift the lanes that the other
// controllers remember. The controller's own Batch is left for the caller to set, as Join does.
void NVesplinBatch::Forget(const NVesplin& controller)
{
    const std::size_t lane = controller.BatchLane;
    if (lane < Members.size() && Members[lane] == &controller) {
        Members[lane] = nullptr;
        Block& b = BlockOf(lane);
        b.Member[lane % Width] = 0;
        b.Ahead[lane % Width] = 0;
    }
}

void NVesplinBatch::Step()
{
    for (std::size_t first = 0; first < Members.size(); first += Width) {
        Block& b = BlockOf(first);
        for (int i = 0; i < b.Lanes; ++i) {
            // Drops a result from the previous call that nobody took, before any of the skips
            // below.
            b.Ahead[i] = 0;
            if (!b.Member[i])
                continue;
            const NVesplin& c = *Members[first + static_cast<std::size_t>(i)];
            if (!c.Activity.Value())
                continue;
            const float* spikes = c.InputFloat(0);
            const float* income = c.InputFloat(1);
            const float* feeling = c.InputFloat(2);
            if (!spikes || !income || !feeling)
                continue;
            if (!b.Loaded[i] || b.Version[i] != c.ParamsVersion)
                b.Load(i, c.Params, c.ParamsVersion);
            b.Steps[i] = c.TimeStepValue();
            b.Ts[i] = static_cast<float>(b.Steps[i]);
            b.Spikes[i] = *spikes;
            b.Income[i] = *income;
            b.Feeling[i] = *feeling;
            b.EnergyRead[i] = c.State.Energy;
            b.WearOutRead[i] = c.State.WearOut;
            b.EsumOldRead[i] = c.State.EsumOld;
            b.Ahead[i] = 1;
        }
        b.Step();
    }
}

// The controller must hold a lane in this batch, as BatchLane is used unchecked. Inputs, state,
// time step and parameter version must all equal what the step ahead read, the floats bit for bit;
// if one was changed in between, it returns false and writes nothing.
bool NVesplinBatch::Take(NVesplin& c, float spikes, float income, float feeling)
{
    const std::size_t lane = c.BatchLane;
    Block& b = BlockOf(lane);
    const int i = static_cast<int>(lane % Width);
    if (!b.Ahead[i] || b.Version[i] != c.ParamsVersion || b.Steps[i] != c.TimeStepValue() ||
        !SameBits(b.Spikes[i], spikes) || !SameBits(b.Income[i], income) ||
        !SameBits(b.Feeling[i], feeling) || !SameBits(b.EnergyRead[i], c.State.Energy) ||
        !SameBits(b.WearOutRead[i], c.State.WearOut) ||
        !SameBits(b.EsumOldRead[i], c.State.EsumOld))
        return false;
    b.Ahead[i] = 0;
    NVesplin::StateT& s = c.State;
    s.Usum = spikes;
    s.Qsum = feeling;
    s.Energy = b.Energy[i];
    s.WearOut = b.WearOut[i];
    s.Ey = b.Ey[i];
    s.Ee = b.Ee[i];
    s.Eh = b.Eh[i];
    s.EsumProizv = b.EsumProizv[i];
    // The energy after this step is what the next one reads as EsumOld, so it equals s.Energy
    // here.
    s.EsumOld = b.Energy[i];
    s.Feel = b.Feel[i];
    s.ThresholdFeel = b.ThresholdFeel[i];
    s.ThresholdWearOut = b.ThresholdWearOut[i];
    s.ThresholdLife = b.ThresholdLife[i];
    ++TakenCount;
    return true;
}

}  // namespace GLIMO
