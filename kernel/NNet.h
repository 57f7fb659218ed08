#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kernel/NANet.h"

namespace GLIMO {

// A plain net; the life network derives from it.
class NNet : public NANet {
public:
    static constexpr std::string_view TypeName = "GLIMO::NNet";

    explicit NNet(const std::string& name);
    ~NNet() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
};

}  // namespace GLIMO
