#include "models/pulse/parts/NPulseLTZone.h"

#include <cmath>
#include <iterator>
#include <vector>

#include "kernel/NModelTime.h"
#include "models/pulse/parts/NPulseIO.h"
#include "models/pulse/runs/NPulseLanes.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/parts/NPulseNeuron.h"

namespace GLIMO {

namespace {

// Enough onsets for the usual averaging windows before the first step needs a node.
constexpr std::size_t SpareOnsetNodes = 16;

bool IsAscending(const Utilities::FloatList& times)
{
    if (times.empty())
        return true;
    for (auto it = times.begin(), next = std::next(it); next != times.end(); ++it, ++next) {
        if (!(*it <= *next))
            return false;
    }
    return true;
}

}  // namespace

NPulseLTZone::NPulseLTZone(const std::string& name) : NADItem(name) {}

NPulseLTZone::~NPulseLTZone() = default;

std::unique_ptr<NAContainer> NPulseLTZone::CreateSame(const std::string& name) const
{
    return std::make_unique<NPulseLTZone>(name);
}

bool NPulseLTZone::AcceptsChild(const NAContainer*) const
{
    return false;
}

void NPulseLTZone::BindCounter()
{
    StepData.CounterRoot = GetRootOwner();
    auto* neuron = dynamic_cast<NPulseNeuron*>(GetRootOwner());
    StepData.ActiveOutputsCounter = neuron ? &neuron->NumActiveOutputs.Value() : nullptr;
}

void NPulseLTZone::OnReadersChanged()
{
    StepData.PulseReaders = ReaderCount(LTZoneOutput::Pulse);
}

void NPulseLTZone::UnbindCounter()
{
    StepData.CounterRoot = nullptr;
    StepData.ActiveOutputsCounter = nullptr;
}

bool NPulseLTZone::SetAvgFrequencyCounter(const Utilities::FloatList& value)
{
    if (value.size() > MaxOnsets)
        return false;
    StepData.OnsetsAscending = IsAscending(value);
    return true;
}

bool NPulseLTZone::OnSetDefaults()
{
    // The parameters take their declared defaults; the outputs are set here.
    NumOutputs = 3u;
    OutputSize = std::vector<std::uint32_t>(NumOutputs.Get(), 1u);
    return true;
}

bool NPulseLTZone::OnPrepare()
{
    const std::size_t held = AvgFrequencyCounter.Value().size() + SpareOnsets.size();
    if (held < SpareOnsetNodes)
        SpareOnsets.resize(SpareOnsets.size() + (SpareOnsetNodes - held));
    BindCounter();
    return true;
}

bool NPulseLTZone::OnRestart()
{
    NeuralPotential = 0.0f;
    PrePotential = 0.0f;
    PulseCounter = 0;
    SpareOnsets.splice(SpareOnsets.end(), AvgFrequencyCounter.Value());
    StepData.OnsetsAscending = true;
    PulseFlag = false;
    if (GetOutputCount() > 0)
        PulseIO::SetAll(POutputData[LTZoneOutput::Pulse], 0.0f);
    return true;
}

bool NPulseLTZone::OnStep()
{
    const float now = ModelTime();

    StepT& step = StepData;
    float potential = 0.0f;
    if (InputTableCount > 0) {
        // A zone adds many channels: in a fixed tree order when each gives one float.
        potential = SumsSingleFloats() ? PulseLanes::SumInTree(InputFloats(), InputTableCount)
                                       : SumInputs().Sum;
        potential = potential / (0.5f * static_cast<float>(InputTableCount));
    }
    step.NeuralPotential = potential;

    float& pre = step.PrePotential;
    const float steps = static_cast<float>(TimeStepValue()) * step.TimeConstant;
    pre = pre + (potential - pre) / steps;

    float* const pulse = OutputFloat(LTZoneOutput::Pulse);
    float* const level = OutputFloat(LTZoneOutput::Potential);
    float* const frequency = OutputFloat(LTZoneOutput::AvgFrequency);
    const auto put = [](float* output, float value) {
        if (output)
            *output = value;
    };

    if (pre > step.Threshold) {
        put(pulse, step.PulseAmplitude);
        put(level, step.PulseAmplitude);
        if (!step.PulseFlag)
            RecordOnset(now);
        step.PulseFlag = true;
    } else if (!(pre > 0.0f)) {
        step.PulseFlag = false;
        put(pulse, 0.0f);
        put(level, pre);
    } else {
        // A pulse that has started lasts until the pre-potential is down to 0.
        put(level, pre);
    }

    const Utilities::FloatList& onsets = AvgFrequencyCounter.Value();
    float average = 0.0f;
    if (onsets.size() >= 2) {
        DropOldOnsets(now);
        const std::size_t n = onsets.size();
        const float span = onsets.back() - onsets.front();
        if (span > 0.0f && n > 3)
            average = static_cast<float>(n) / span;
    }
    put(frequency, average);

    if (GetRootOwner() != step.CounterRoot)
        BindCounter();
    if (step.ActiveOutputsCounter)
        *step.ActiveOutputsCounter += static_cast<float>(step.PulseReaders);
    return true;
}

void NPulseLTZone::RecordOnset(float now)
{
    Utilities::FloatList& onsets = AvgFrequencyCounter.Value();
    if (!onsets.empty() && !(onsets.back() <= now))
        StepData.OnsetsAscending = false;
    // A long interval holds many onsets, but never more than MaxOnsets: the oldest makes way.
    if (onsets.size() >= MaxOnsets) {
        onsets.splice(onsets.end(), onsets, onsets.begin());
        onsets.back() = now;
        return;
    }
    // Allocates only when more onsets are held at once than ever before.
    if (SpareOnsets.empty()) {
        onsets.push_back(now);
    } else {
        onsets.splice(onsets.end(), SpareOnsets, SpareOnsets.begin());
        onsets.back() = now;
    }
}

// Times older than "AvgInterval" go, oldest first, as long as more than three are held.
void NPulseLTZone::DropOldOnsets(float now)
{
    Utilities::FloatList& onsets = AvgFrequencyCounter.Value();
    const float interval = StepData.AvgInterval;
    if (StepData.OnsetsAscending) {
        // Every time after the first one kept is younger still.
        while (onsets.size() > 3 && now - onsets.front() > interval)
            SpareOnsets.splice(SpareOnsets.end(), onsets, onsets.begin());
        return;
    }
    for (auto it = onsets.begin(); it != onsets.end();) {
        const auto next = std::next(it);
        if (now - *it > interval && onsets.size() > 3)
            SpareOnsets.splice(SpareOnsets.end(), onsets, it);
        it = next;
    }
}

}  // namespace GLIMO
