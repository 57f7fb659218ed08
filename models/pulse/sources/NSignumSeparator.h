#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/NADItem.h"

namespace GLIMO {

// Passes, element by element, the values of input i whose sign agrees with "Sign" to output i,
// scaled by that sign and "Gain"; values of the other sign give 0. Element j uses "Sign"[j] and
// "Gain"[j], so the lists bound how many elements are handled.
class NSignumSeparator : public NADItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::NSignumSeparator";

    explicit NSignumSeparator(const std::string& name);
    ~NSignumSeparator() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    bool AcceptsChild(const NAContainer* component) const override;

    NCProperty<std::vector<float>, NSignumSeparator> Sign{
        "Sign", this, NDomain::Finite(), [] { return std::vector<float>{1.0f}; }, nullptr,
        "sign per element, by which the values passed are multiplied: a positive one passes "
        "positive values, a negative one negative values, 0 gives 0"};
    NCProperty<std::vector<float>, NSignumSeparator> Gain{
        "Gain", this, NDomain::Finite(), [] { return std::vector<float>{1.0f}; }, nullptr,
        "factor per element of the values passed"};

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;
};

}  // namespace GLIMO
