#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/NADItem.h"

namespace GLIMO {

// Passes, element by element, the values of input 0 that lie inside (modes 0 and 1), above
// (mode 2) or below (mode 3) the limits "MinRange"[i] and "MaxRange"[i] to output 0. Modes 0 and
// 1 write 0 outside the limits; modes 2 and 3 leave such an element as it was, so it holds its
// last passed value (0 after a restart).
class NIntervalSeparator : public NADItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::NIntervalSeparator";

    explicit NIntervalSeparator(const std::string& name);
    ~NIntervalSeparator() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    bool AcceptsChild(const NAContainer* component) const override;

    // Element check of "Mode": 0 to 3.
    bool CheckMode(std::int32_t mode);

    NCProperty<std::vector<float>, NIntervalSeparator> MinRange{"MinRange", this, nullptr};
    NCProperty<std::vector<float>, NIntervalSeparator> MaxRange{"MaxRange", this, nullptr};
    NCProperty<std::vector<std::int32_t>, NIntervalSeparator> Mode{
        "Mode", this, &NIntervalSeparator::CheckMode};
    // Set by the network builders; no step reads it.
    NCProperty<std::vector<float>, NIntervalSeparator> Gain{"Gain", this, nullptr};

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;
};

}  // namespace GLIMO
