#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/NADItem.h"

namespace GLIMO {

// Passes, element by element, the values of input 0 that lie inside (PassInside,
// PassInsideFromMin), above (PassAboveMin) or below (PassBelowMax) the limits "MinRange"[i] and
// "MaxRange"[i] to output 0. The first two write 0 outside the limits; the other two leave such
// an element as it was, so it holds its last passed value (0 after a restart).
class NIntervalSeparator : public NADItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::NIntervalSeparator";

    explicit NIntervalSeparator(const std::string& name);
    ~NIntervalSeparator() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    bool AcceptsChild(const NAContainer* component) const override;

    // The values of "Mode", element by element; stored files and builders hold the numbers.
    static constexpr std::int32_t PassInside = 0;
    // Inside, less "MinRange".
    static constexpr std::int32_t PassInsideFromMin = 1;
    static constexpr std::int32_t PassAboveMin = 2;
    static constexpr std::int32_t PassBelowMax = 3;

    NCProperty<std::vector<float>, NIntervalSeparator> MinRange{
        "MinRange", this, NDomain::Finite(), [] { return std::vector<float>{0.0f}; }, nullptr,
        "lower limit per element"};
    NCProperty<std::vector<float>, NIntervalSeparator> MaxRange{
        "MaxRange", this, NDomain::Finite(), [] { return std::vector<float>{1.0f}; }, nullptr,
        "upper limit per element"};
    // Each element one of the four modes above.
    NCProperty<std::vector<std::int32_t>, NIntervalSeparator> Mode{
        "Mode", this, NDomain::Count(PassInside, PassBelowMax),
        [] { return std::vector<std::int32_t>{PassAboveMin}; }, nullptr,
        "rule per element: 0 passes values within the limits, 1 passes them less the lower "
        "limit, both writing 0 outside; 2 passes values above the lower limit, 3 those below "
        "the upper, both leaving the element as it was otherwise"};
    NCProperty<std::vector<float>, NIntervalSeparator> Gain{
        "Gain", this, NDomain::Finite(), [] { return std::vector<float>{1.0f}; }, nullptr,
        "factor per element, set by the network builders; no step reads it"};

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;
};

}  // namespace GLIMO
