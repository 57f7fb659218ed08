/*
 * Makes named receivers and blank ones of the same type for NStorage to fill.
 */
#include "kernel/NReceiver.h"

namespace GLIMO {

NReceiver::NReceiver(const std::string& name) : NADItem(name) {}

NReceiver::~NReceiver() = default;

std::unique_ptr<NAContainer> NReceiver::CreateSame(const std::string& name) const
{
    return std::make_unique<NReceiver>(name);
}

}  // namespace GLIMO
