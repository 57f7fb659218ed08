#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kernel/NANet.h"

namespace GLIMO {

// The root of every model, held by the environment.
class NModel : public NANet {
public:
    static constexpr std::string_view TypeName = "GLIMO::NModel";

    explicit NModel(const std::string& name);
    ~NModel() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
};

}  // namespace GLIMO
