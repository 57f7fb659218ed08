// Would the energy controllers of several neurons, stepped together, cost less than one after
// another? A controller's step is one dependent chain of divisions and exponentials; 25 chains
// written over arrays of 25 (the same float operations in the same order, the C library's
// exponential) leave the processor independent chains to overlap. The 25 controllers of a
// 25 × 25 "Слои" network after 10 model seconds, their inputs as the network left them, each
// repetition stepping them for a stretch from that state:
// - BM_ControllersOneByOne: each through its own step hook, as the plan steps it;
// - BM_ControllersBatchedFused: one loop over the controllers, each one's whole step in it;
// - BM_ControllersBatchedPhased: a loop over the controllers for each part of the step (the
//   wear-out, the costs and energy, the feeling, the thresholds, the outputs);
// - BM_ControllersSteppedAhead: as the life network steps them, the batch of NVesplinBatch
//   (the exponentials and branches in loops of their own, the rest in loops without calls that
//   the compiler does in lanes of four) stepping all ahead, then each controller's own step
//   hook taking its result from there.
// The set-up steps the stretch every way and fails unless state and outputs agree bit for bit
// after every step. Counter per_controller: the time of one controller's step.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "bench/BenchNetwork.h"
#include "kernel/NEnvironment.h"
#include "kernel/NModel.h"
#include "kernel/NStorage.h"
#include "models/control/NProgramLibraries.h"
#include "models/pulse/life/NLifeNet.h"
#include "models/pulse/life/NLifeNetworkBuilder.h"
#include "models/pulse/runs/NPulseMath.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/parts/NVesplin.h"
#include "models/pulse/runs/NVesplinBatch.h"

namespace {

using namespace GLIMO;

constexpr int MaxLanes = 32;
// Steps per repetition, from the same state each time: with the inputs held, a controller's
// energy only falls, and it must not reach zero (which would restart its neuron).
constexpr int Stretch = 200;
constexpr int StateCount = 14;
constexpr int OutputCount = 13;

// The controller's state fields in one order, as the snapshot and the checks read them.
std::array<float*, StateCount> StateOf(NVesplin& c)
{
    return {&c.Energy.Value(),  &c.WearOut.Value(),    &c.ThresholdLife.Value(),
            &c.ThresholdWearOut.Value(), &c.ThresholdFeel.Value(), &c.Feel.Value(),
            &c.Qsum.Value(),    &c.Esum.Value(),       &c.EsumOld.Value(),
            &c.EsumProizv.Value(), &c.Ey.Value(),      &c.Ee.Value(),
            &c.Eh.Value(),      &c.Usum.Value()};
}

// The floats its step writes to its outputs, in the order of StateOf's outputs below.
std::array<float*, OutputCount> OutputsOf(NVesplin& c)
{
    auto at = [&c](std::int32_t i, std::uint32_t k) { return c.OutputAt(i)->GetFloats() + k; };
    return {at(VesplinOutput::Thresholds, 0), at(VesplinOutput::Thresholds, 1),
            at(VesplinOutput::Thresholds, 2), at(VesplinOutput::Thresholds, 3),
            at(VesplinOutput::Feel, 0),       at(VesplinOutput::WearOut, 0),
            at(VesplinOutput::Costs, 0),      at(VesplinOutput::Costs, 1),
            at(VesplinOutput::Costs, 2),      at(VesplinOutput::Costs, 3),
            at(VesplinOutput::Energy, 0),     at(VesplinOutput::WearOutExcess, 0),
            at(VesplinOutput::EnergyDeficit, 0)};
}

// The hook through which the step plan steps a component's own step (its direct step).
struct PlanHook : NAContainer {
    using Function = DirectStepT;
    static Function Of(const NAContainer& component) { return PlanStepOf(component); }
};

float PositivePart(float v)
{
    return v > 0.0f ? v : 0.0f;
}

// The controllers' step over structure-of-arrays, lane i being controller i, by the
// controller's own formulas (VesplinMath).
struct Batch {
    int Lanes = 0;
    // Parameters: "TimeStep", and every one of the controller's, as its declarations list them.
    using ParamsT = NVesplinParamsT<std::array<float, MaxLanes>>;
    float Ts[MaxLanes];
    ParamsT P;
    // State, in StateOf's order.
    float S[StateCount][MaxLanes];
    // The two remembered exponentials, as the controller keeps them.
    float WearOutArg[MaxLanes], WearOutRes[MaxLanes], CriticalArg[MaxLanes], CriticalRes[MaxLanes];
    const float* Spikes[MaxLanes];
    const float* Income[MaxLanes];
    const float* Feeling[MaxLanes];
    float* Out[OutputCount][MaxLanes];
    bool Died = false;

    enum { Energy, WearOut, ThresholdLife, ThresholdWearOut, ThresholdFeel, Feel, Qsum, Esum,
           EsumOld, EsumProizv, Ey, Ee, Eh, Usum };

    static float Memo(float& argument, float& result, float x)
    {
        if (!(x == argument)) {
            argument = x;
            result = PulseMath::Exp(x);
        }
        return result;
    }

    void Inputs(int i)
    {
        S[Usum][i] = *Spikes[i];
        S[Qsum][i] = *Feeling[i];
        S[Energy][i] = S[Energy][i] + *Income[i] / Ts[i];
    }
    void WearOutPart(int i)
    {
        using namespace VesplinMath;
        const float w = WearOutRise(S[WearOut][i], P.WearOutConstPositive[i], Ts[i]);
        S[WearOut][i] = WearOutFall(
            w, Memo(WearOutArg[i], WearOutRes[i], SigmoidArgument(P.Kw[i], S[Usum][i])),
            P.WearOutConstNegative[i], Ts[i]);
    }
    void EnergyPart(int i)
    {
        using namespace VesplinMath;
        const float ts = Ts[i];
        S[Ey][i] = SpikeCost(P.EyConst[i], S[Usum][i], ts);
        S[Ee][i] =
            HoldingCost(P.Ee0[i], PulseMath::Exp(HoldingArgument(S[Energy][i], P.Ecr[i])), ts);
        S[Eh][i] =
            WearCost(P.Eh0[i], PulseMath::Exp(WearArgument(S[WearOut][i], P.WearOutcr[i])), ts);
        S[Energy][i] = AfterCosts(S[Energy][i], S[Ey][i], S[Ee][i], S[Eh][i]);
    }
    void FeelingPart(int i)
    {
        using namespace VesplinMath;
        S[EsumProizv][i] = EnergyRate(S[Energy][i], S[EsumOld][i], Ts[i]);
        S[EsumOld][i] = S[Energy][i];
        S[Feel][i] = VesplinMath::Feeling(S[Energy][i], P.En[i],
                                          CenteredSigmoid(P.Kq[i], S[EsumProizv][i], P.En[i]));
    }
    void WearOutThresholdPart(int i)
    {
        S[ThresholdWearOut][i] = VesplinMath::ThresholdWearOut(
            S[WearOut][i], P.WearOutcr[i], P.Khp0[i], P.Khp1[i],
            [this, i](float x) { return Memo(CriticalArg[i], CriticalRes[i], x); });
    }
    void ThresholdsPart(int i)
    {
        using namespace VesplinMath;
        S[ThresholdFeel][i] =
            VesplinMath::ThresholdFeel(P.Pdmax[i],
                                       PulseMath::Exp(FeelArgument(P.Kdp[i], S[Qsum][i], P.Qd[i])));
        WearOutThresholdPart(i);
        S[ThresholdLife][i] =
            VesplinMath::ThresholdLife(P.Threshold[i], S[ThresholdWearOut][i], S[ThresholdFeel][i]);
    }
    void OutputsPart(int i)
    {
        // A controller whose energy falls below zero kills its neuron; the bench's stretch stays
        // short of that, and fails if it does not.
        if (S[Energy][i] < 0.0f)
            Died = true;
        const float costs = S[Ey][i] + S[Ee][i] + S[Eh][i];
        const float values[OutputCount] = {P.Threshold[i],
                                           S[ThresholdWearOut][i],
                                           S[ThresholdFeel][i],
                                           S[ThresholdLife][i],
                                           S[Feel][i],
                                           S[WearOut][i],
                                           S[Ey][i],
                                           S[Ee][i],
                                           S[Eh][i],
                                           costs,
                                           S[Energy][i],
                                           PositivePart(S[WearOut][i] - P.WearOutcr[i]),
                                           PositivePart(P.CriticalEnergy[i] - S[Energy][i])};
        for (int k = 0; k < OutputCount; ++k)
            *Out[k][i] = values[k];
    }

    void StepFused()
    {
        for (int i = 0; i < Lanes; ++i) {
            Inputs(i);
            WearOutPart(i);
            EnergyPart(i);
            FeelingPart(i);
            ThresholdsPart(i);
            OutputsPart(i);
        }
    }
    void StepPhased()
    {
        for (int i = 0; i < Lanes; ++i) {
            Inputs(i);
            WearOutPart(i);
        }
        for (int i = 0; i < Lanes; ++i)
            EnergyPart(i);
        for (int i = 0; i < Lanes; ++i)
            FeelingPart(i);
        for (int i = 0; i < Lanes; ++i)
            ThresholdsPart(i);
        for (int i = 0; i < Lanes; ++i)
            OutputsPart(i);
    }
};

// A 25 × 25 "Слои" network run for 10 model seconds, then held; only its controllers step.
struct Setup {
    // Destroyed after the network, whose controllers leave it then.
    NVesplinBatch Ahead;
    NStorage Storage;
    NProgramLibraries Libraries;
    NEnvironment Environment;
    NLifeNet* Network = nullptr;
    std::vector<NVesplin*> Controllers;
    std::vector<PlanHook::Function> Hooks;
    std::vector<std::array<float, StateCount>> Snapshot;
    Batch Lanes;
    std::string Error;

    Setup()
    {
        Environment.AttachStorage(&Storage);
        LoadProgramLibraries(Environment, Libraries, false);
        LifeNetworkOptions options;
        options.Neurons = 25;
        options.Sensors = 25;
        options.Layout = LifeLayout::Layers;
        options.CellDivision = false;
        Network = CreateLifeNetwork(Environment, options);
        if (!Network) {
            Error = "the network could not be built";
            return;
        }
        BenchNetwork::StartAsMeasured(Environment, *Network);
        for (int s = 0; s < 100000; ++s)
            Environment.Step();
        for (std::int32_t j = 0; j < Network->VesplinCount(); ++j) {
            NVesplin* c = Network->VesplinAt(j);
            if (c && c->Activity.Value())
                Controllers.push_back(c);
        }
        if (Controllers.size() != 25u) {
            Error = "not every controller lives after 10 model seconds";
            return;
        }
        // Out of the network's batch, which stepped them ahead: from here on the bench's own
        // steps them ahead, or nothing does.
        Ahead.StepAhead(Controllers, [](NVesplin* c) { return c; });
        Ahead.Release();
        for (NVesplin* c : Controllers) {
            Hooks.push_back(PlanHook::Of(*c));
            std::array<float, StateCount> s{};
            const auto fields = StateOf(*c);
            for (int k = 0; k < StateCount; ++k)
                s[k] = *fields[k];
            Snapshot.push_back(s);
        }
        FillBatch();
        Error = Check();
    }

    void FillBatch()
    {
        Batch& b = Lanes;
        b.Lanes = static_cast<int>(Controllers.size());
        for (int i = 0; i < b.Lanes; ++i) {
            NVesplin& c = *Controllers[i];
            b.Ts[i] = static_cast<float>(c.TimeStep.Value());
            for (const auto& entry : NVesplin::ParamFields<std::array<float, MaxLanes>>())
                (b.P.*entry.Field)[i] = (c.*entry.Owner).Value();
            b.WearOutArg[i] = 0.0f;
            b.WearOutRes[i] = 1.0f;
            b.CriticalArg[i] = 0.0f;
            b.CriticalRes[i] = 1.0f;
            b.Spikes[i] = c.InputDataAt(0)->GetFloats();
            b.Income[i] = c.InputDataAt(1)->GetFloats();
            b.Feeling[i] = c.InputDataAt(2)->GetFloats();
            const auto outputs = OutputsOf(c);
            for (int k = 0; k < OutputCount; ++k)
                b.Out[k][i] = outputs[k];
        }
    }

    void RestoreControllers()
    {
        for (std::size_t i = 0; i < Controllers.size(); ++i) {
            const auto fields = StateOf(*Controllers[i]);
            for (int k = 0; k < StateCount; ++k)
                *fields[k] = Snapshot[i][k];
        }
    }
    void RestoreBatch()
    {
        for (std::size_t i = 0; i < Controllers.size(); ++i)
            for (int k = 0; k < StateCount; ++k)
                Lanes.S[k][i] = Snapshot[i][k];
        Lanes.Died = false;
    }

    bool StepAhead()
    {
        Ahead.StepAhead(Controllers, [](NVesplin* c) { return c; });
        return StepOneByOne();
    }

    bool StepOneByOne()
    {
        bool ok = true;
        for (std::size_t i = 0; i < Controllers.size(); ++i)
            ok &= Hooks[i](Controllers[i]);
        return ok;
    }

    // Every stored float of the state and the outputs after each step of the stretch, as bits.
    using TraceT = std::vector<std::uint32_t>;
    void Record(TraceT& trace, bool fromBatch)
    {
        for (std::size_t i = 0; i < Controllers.size(); ++i) {
            const auto fields = StateOf(*Controllers[i]);
            const auto outputs = OutputsOf(*Controllers[i]);
            for (int k = 0; k < StateCount; ++k) {
                const float v = fromBatch ? Lanes.S[k][i] : *fields[k];
                std::uint32_t bits;
                std::memcpy(&bits, &v, sizeof bits);
                trace.push_back(bits);
            }
            for (int k = 0; k < OutputCount; ++k) {
                std::uint32_t bits;
                std::memcpy(&bits, outputs[k], sizeof bits);
                trace.push_back(bits);
            }
        }
    }

    std::string Check()
    {
        TraceT reference;
        TraceT batched;
        RestoreControllers();
        for (int s = 0; s < Stretch; ++s) {
            if (!StepOneByOne())
                return "a controller's step failed";
            Record(reference, false);
        }
        for (NVesplin* c : Controllers)
            if (!c->Activity.Value() || !(c->Energy.Value() >= 0.0f))
                return "a controller ran out of energy within the stretch";
        RestoreControllers();
        const std::uint64_t taken = Ahead.Taken();
        for (int s = 0; s < Stretch; ++s) {
            if (!StepAhead())
                return "a controller's step failed";
            Record(batched, false);
        }
        if (batched != reference)
            return "the steps taken ahead differ from the controllers' own steps";
        if (Ahead.Taken() - taken != Controllers.size() * Stretch)
            return "not every controller took its step from the batch";
        Ahead.Release();
        RestoreControllers();
        for (int way = 0; way < 2; ++way) {
            batched.clear();
            RestoreBatch();
            for (int s = 0; s < Stretch; ++s) {
                if (way == 0)
                    Lanes.StepFused();
                else
                    Lanes.StepPhased();
                Record(batched, true);
            }
            if (Lanes.Died)
                return "a batched controller ran out of energy";
            if (batched != reference)
                return way == 0 ? "the fused batch differs from the controllers' own steps"
                                : "the phased batch differs from the controllers' own steps";
        }
        return {};
    }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

template <class StepT, class RestoreT>
void Measure(benchmark::State& state, StepT step, RestoreT restore)
{
    Setup& setup = Shared();
    if (!setup.Error.empty()) {
        state.SkipWithError(setup.Error.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        restore(setup);
        state.ResumeTiming();
        for (int s = 0; s < Stretch; ++s)
            step(setup);
        benchmark::ClobberMemory();
    }
    const double steps = static_cast<double>(setup.Controllers.size()) * Stretch;
    // Printed in seconds with an SI prefix: "50n" is 50 ns per controller step.
    state.counters["per_controller"] = benchmark::Counter(
        steps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ControllersOneByOne(benchmark::State& state)
{
    Measure(
        state, [](Setup& s) { benchmark::DoNotOptimize(s.StepOneByOne()); },
        [](Setup& s) {
            s.Ahead.Release();
            s.RestoreControllers();
        });
}

void BM_ControllersSteppedAhead(benchmark::State& state)
{
    Measure(
        state, [](Setup& s) { benchmark::DoNotOptimize(s.StepAhead()); },
        [](Setup& s) { s.RestoreControllers(); });
}

void BM_ControllersBatchedFused(benchmark::State& state)
{
    Measure(
        state, [](Setup& s) { s.Lanes.StepFused(); }, [](Setup& s) { s.RestoreBatch(); });
    if (Shared().Lanes.Died)
        state.SkipWithError("a batched controller ran out of energy");
}

void BM_ControllersBatchedPhased(benchmark::State& state)
{
    Measure(
        state, [](Setup& s) { s.Lanes.StepPhased(); }, [](Setup& s) { s.RestoreBatch(); });
    if (Shared().Lanes.Died)
        state.SkipWithError("a batched controller ran out of energy");
}

}  // namespace

BENCHMARK(BM_ControllersOneByOne);
BENCHMARK(BM_ControllersBatchedFused);
BENCHMARK(BM_ControllersBatchedPhased);
BENCHMARK(BM_ControllersSteppedAhead);
