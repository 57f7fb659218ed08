/*
 * Makes signal sources and reloads their countdown at restart.
 */
#include "kernel/NSource.h"

namespace GLIMO {

NSource::NSource(const std::string& name) : NADItem(name) {}

NSource::~NSource() = default;

std::unique_ptr<NAContainer> NSource::CreateSame(const std::string& name) const
{
    return std::make_unique<NSource>(name);
}

bool NSource::OnRestart()
{
    // Drops any unfinished count: with period 5, 2 becomes 5.
    ActionCounter = ActionPeriod.Value();
    return true;
}

}  // namespace GLIMO
