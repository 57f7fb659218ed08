#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/NReceiver.h"

namespace GLIMO {

// Times a pulse signal from one rising edge to the next and counts the frequencies it measures
// in a histogram of bins "FrequencyStep" wide from "LeftRange" up to "RightRange". A frequency
// within the limits goes to the bin with the largest left edge at or below it, so the last bin
// reaches up to "RightRange". It writes no outputs; output 0's element count says how many
// inputs it reads (element 0 of each).
class NFrequencyReceiver : public NReceiver {
public:
    static constexpr std::string_view TypeName = "GLIMO::NFrequencyReceiver";
    // The bins are built in bounded time and memory whatever the limits and the step are; past
    // this count the last bin takes every frequency above its edge.
    static constexpr std::size_t MaxBins = 1u << 16;

    explicit NFrequencyReceiver(const std::string& name);
    ~NFrequencyReceiver() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    bool AcceptsChild(const NAContainer* component) const override;

    // The limits and the step shape the bins, which the next restart rebuilds.
    bool SetBinShape(float value);

    const std::vector<float>& GetBinEdges() const { return BinEdges; }
    const std::vector<float>& GetBinCounts() const { return BinCounts; }
    // Seconds since the current pulse rose, -1 while none is timed.
    float GetPulseTime() const { return PulseTime; }
    // Seconds of the period being measured, -1 while none is.
    float GetPeriodTime() const { return PeriodTime; }

    NProperty<float, NFrequencyReceiver> LeftRange{
        "LeftRange", this, NDomain::AtLeast(0.0), 0.0f, &NFrequencyReceiver::SetBinShape,
        "lowest frequency counted and left edge of the first bin; a change rebuilds the bins, Hz"};
    NProperty<float, NFrequencyReceiver> RightRange{
        "RightRange", this, NDomain::AtLeast(0.0), 500.0f, &NFrequencyReceiver::SetBinShape,
        "highest frequency counted; a change rebuilds the bins, Hz"};
    NProperty<float, NFrequencyReceiver> FrequencyStep{
        "FrequencyStep", this, NDomain::AtLeast(0.0), 1.0f, &NFrequencyReceiver::SetBinShape,
        "width of a bin; a change rebuilds the bins, Hz"};
    NProperty<std::uint32_t, NFrequencyReceiver> PulseCounter{
        "PulseCounter", this, NDomain::Any(),
        "frequencies measured within the limits since the last restart"};

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;

private:
    void Count(float frequency);

    std::vector<float> BinEdges;
    std::vector<float> BinCounts;
    float PulseTime = -1.0f;
    float PeriodTime = -1.0f;
};

}  // namespace GLIMO
