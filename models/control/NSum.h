#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kernel/NADItem.h"

namespace GLIMO {

// Adds its inputs element by element into its one output, which takes the smallest element
// count among the inputs (0 without inputs or with an empty one).
class NSum : public NADItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::NSum";

    explicit NSum(const std::string& name);
    ~NSum() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    bool AcceptsChild(const NAContainer* component) const override;

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;

private:
    // One output of the smallest input size; prepares again when that changed anything.
    // The element count, or false when preparing failed.
    bool SizeOutput(std::uint32_t& count);
    std::uint32_t SmallestInput() const;
};

}  // namespace GLIMO
