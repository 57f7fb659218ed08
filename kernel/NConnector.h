#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kernel/NADItem.h"

namespace GLIMO {

// The registered plain connector, a data item; the synapses derive from it.
class NConnector : public NADItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::NConnector";

    explicit NConnector(const std::string& name);
    ~NConnector() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
};

}  // namespace GLIMO
