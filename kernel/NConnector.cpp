/*
 * Defines the plain connector; CreateSame makes a fresh one with the given name, copying nothing
 * from this one.
 */
#include "kernel/NConnector.h"

namespace GLIMO {

NConnector::NConnector(const std::string& name) : NADItem(name) {}

NConnector::~NConnector() = default;

std::unique_ptr<NAContainer> NConnector::CreateSame(const std::string& name) const
{
    return std::make_unique<NConnector>(name);
}

}  // namespace GLIMO
