#include "models/pulse/parts/NVesplin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "models/pulse/parts/NPulseIO.h"
#include "models/pulse/runs/NPulseMath.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/runs/NPulsePairRun.h"
#include "models/pulse/runs/NVesplinBatch.h"

namespace GLIMO {

namespace {

// Writes as many of the values as the buffer holds: a user may have resized the output.
template <std::uint32_t N>
void PutElements(NIOData* data, const float (&values)[N])
{
    if (!data)
        return;
    const std::uint32_t room =
        std::min<std::uint32_t>(data->GetSize(), data->GetByteSize() / sizeof(float));
    float* out = data->GetFloats();
    if (room >= N) {
        std::memcpy(out, values, sizeof values);
        return;
    }
    for (std::uint32_t i = 0; i < room; ++i)
        out[i] = values[i];
}

float PositivePart(float v)
{
    // A NaN counts as not positive, so readers of the motivation outputs never see one.
    return v > 0.0f ? v : 0.0f;
}

}  // namespace

NVesplin::NVesplin(const std::string& name) : NADItem(name) {}

NVesplin::~NVesplin()
{
    if (Batch)
        Batch->Forget(*this);
}

std::unique_ptr<NAContainer> NVesplin::CreateSame(const std::string& name) const
{
    return std::make_unique<NVesplin>(name);
}

bool NVesplin::AcceptsChild(const NAContainer*) const
{
    return false;
}

float NVesplin::ExpMemoT::operator()(float x)
{
    // Equal arguments give equal results; a NaN never equals and is computed each time.
    if (!(x == Argument)) {
        Argument = x;
        Result = PulseMath::Exp(x);
    }
    return Result;
}

bool NVesplin::OnSetDefaults()
{
    NumOutputs = 7u;
    OutputSize = std::vector<std::uint32_t>{4, 1, 1, 4, 1, 1, 1};

    // The parameters take their declared defaults; two derive from others.
    Kw = static_cast<float>(std::numbers::ln2 / Params.MaxPotentialGradient);
    Kq = static_cast<float>(-std::log(0.1) / Params.Emax);

    Usum = 1.0f;
    Esum = 1.0f;
    return true;
}

void NVesplin::OnParameterWritten(const Utilities::UIProperty& property)
{
    if (!NamesProperty(*this, ParamFields<float>(), property))
        return;
    ++ParamsVersion;
    if (NamesProperty(*this, RestartFields<float>(), property))
        SetReady(false);
}

// It reads no part that a run moves, so its pointers change only when its links do.
void NVesplin::OnStepFloatsChanged()
{
    if (PairRun)
        InvalidateStepPlan();
}

bool NVesplin::StepLeadingRun(NAContainer* controller)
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

bool NVesplin::OnRestart()
{
    Usum = 0.0f;
    EsumProizv = 0.0f;
    EsumOld = 0.9f;
    Energy = State.EsumOld;
    Feel = 0.0f;
    Qsum = 0.0f;
    ThresholdWearOut = 1.0f;
    ThresholdFeel = 1.0f;
    ThresholdLife = Params.Threshold * (State.ThresholdWearOut + State.ThresholdFeel + 1.0f);
    WearOut = 0.1f;
    return true;
}

bool NVesplin::OnStep()
{
    // A controller that has just killed its neuron may be called again within the same owner
    // step when it runs faster than its owner; it is dead and stays at rest.
    if (!Activity.Value())
        return true;
    const float* spikesInput = InputFloat(0);
    const float* incomeInput = InputFloat(1);
    const float* feelingInput = InputFloat(2);
    if (!spikesInput || !incomeInput || !feelingInput)
        return true;
    const float spikes = *spikesInput;
    const float income = *incomeInput;
    const float feeling = *feelingInput;
    ++StepCount;

    // Every value is a float and so is every operation on it: the controller's numbers need
    // no more, and the float exponential costs a fraction of the double one.
    // Its network may have stepped it ahead from what it reads now.
    if (!Batch || !Batch->Take(*this, spikes, income, feeling)) {
        const float ts = static_cast<float>(TimeStepValue());
        State.Usum = spikes;
        State.Qsum = feeling;
        State.Energy = State.Energy + income / ts;

        UpdateWearOut();
        UpdateEnergy();
        UpdateFeeling();
        UpdateThresholds();
    }

    if (State.Energy < 0.0f) {
        if (auto* owner = dynamic_cast<NADItem*>(GetOwner())) {
            // This restarts the owner and, with it, this controller in the middle of its own
            // step: nothing read before this line is used after it, and the buffers are looked
            // up again.
            owner->Activity = false;
            if (NIOData* out = owner->OutputAt(0))
                out->Fill(nullptr);
            if (NIOData* out = OutputAt(VesplinOutput::Thresholds))
                out->Fill(nullptr);
            return true;
        }
    }

    WriteOutputs();
    return true;
}

void NVesplin::UpdateWearOut()
{
    using namespace VesplinMath;
    const float ts = static_cast<float>(TimeStepValue());
    const float w = WearOutRise(State.WearOut, Params.WearOutConstPositive, ts);
    State.WearOut = WearOutFall(w, WearOutExp(SigmoidArgument(Params.Kw, State.Usum)),
                                Params.WearOutConstNegative, ts);
}

void NVesplin::UpdateEnergy()
{
    using namespace VesplinMath;
    const float ts = static_cast<float>(TimeStepValue());
    State.Ey = SpikeCost(Params.EyConst, State.Usum, ts);
    State.Ee = HoldingCost(Params.Ee0, PulseMath::Exp(HoldingArgument(State.Energy, Params.Ecr)), ts);
    State.Eh =
        WearCost(Params.Eh0, PulseMath::Exp(WearArgument(State.WearOut, Params.WearOutcr)), ts);
    State.Energy = AfterCosts(State.Energy, State.Ey, State.Ee, State.Eh);
}

void NVesplin::UpdateFeeling()
{
    using namespace VesplinMath;
    const float ts = static_cast<float>(TimeStepValue());
    State.EsumProizv = EnergyRate(State.Energy, State.EsumOld, ts);
    State.EsumOld = State.Energy;
    State.Feel = Feeling(State.Energy, Params.En,
                         VesplinMath::CenteredSigmoid(Params.Kq, State.EsumProizv, Params.En));
}

void NVesplin::UpdateThresholds()
{
    using namespace VesplinMath;
    State.ThresholdFeel =
        VesplinMath::ThresholdFeel(Params.Pdmax, PulseMath::Exp(FeelArgument(Params.Kdp, State.Qsum, Params.Qd)));
    State.ThresholdWearOut = VesplinMath::ThresholdWearOut(
        State.WearOut, Params.WearOutcr, Params.Khp0, Params.Khp1,
        [this](float x) { return CriticalWearOutExp(x); });
    State.ThresholdLife = VesplinMath::ThresholdLife(Params.Threshold, State.ThresholdWearOut,
                                                     State.ThresholdFeel);
}

void NVesplin::WriteOutputs()
{
    const std::uint32_t count = GetOutputCount();
    auto at = [this, count](std::int32_t i) {
        const auto index = static_cast<std::uint32_t>(i);
        return index < count ? StepOutput(index) : nullptr;
    };
    auto put = [this](std::int32_t i, float value) { PulseIO::PutOutput(this, i, value); };

    const float costs = State.Ey + State.Ee + State.Eh;
    PutElements(at(VesplinOutput::Thresholds), {Params.Threshold, State.ThresholdWearOut,
                                                State.ThresholdFeel, State.ThresholdLife});
    put(VesplinOutput::Feel, State.Feel);
    put(VesplinOutput::WearOut, State.WearOut);
    PutElements(at(VesplinOutput::Costs), {State.Ey, State.Ee, State.Eh, costs});
    put(VesplinOutput::Energy, State.Energy);
    put(VesplinOutput::WearOutExcess, PositivePart(State.WearOut - Params.WearOutcr));
    put(VesplinOutput::EnergyDeficit, PositivePart(Params.CriticalEnergy - State.Energy));
}

}  // namespace GLIMO
