#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kernel/NADItem.h"

namespace GLIMO {

// A data item that receives signals; the frequency receiver derives from it.
class NReceiver : public NADItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::NReceiver";

    explicit NReceiver(const std::string& name);
    ~NReceiver() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
};

}  // namespace GLIMO
