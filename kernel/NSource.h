#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kernel/NADItem.h"

namespace GLIMO {

// A signal source: a data item that derived sources (generators, receptors) drive with a
// period they count down as they need.
class NSource : public NADItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::NSource";

    explicit NSource(const std::string& name);
    ~NSource() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;

protected:
    bool OnRestart() override;

public:
    // Parameter ids 11 and 12.
    NProperty<std::int32_t, NSource> ActionPeriod{
        "ActionPeriod", this, NDomain::AtLeast(0), 0,
        "period that a derived source counts down; the counter takes it at every restart"};
    NProperty<std::int32_t, NSource> ActionCounter{
        "ActionCounter", this, NDomain::Any(),
        "what is left of the period; set to \"ActionPeriod\" at every restart"};
};

}  // namespace GLIMO
