/*
 * Adds only CreateSame to NANet; a derived class that doesn't override it gets a plain NNet.
 */
#include "kernel/NNet.h"

namespace GLIMO {

NNet::NNet(const std::string& name) : NANet(name) {}

NNet::~NNet() = default;

std::unique_ptr<NAContainer> NNet::CreateSame(const std::string& name) const
{
    return std::make_unique<NNet>(name);
}

}  // namespace GLIMO
