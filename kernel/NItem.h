#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kernel/NADItem.h"

namespace GLIMO {

// A plain data item with inputs and outputs.
class NItem : public NADItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::NItem";

    explicit NItem(const std::string& name);
    ~NItem() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
};

}  // namespace GLIMO
