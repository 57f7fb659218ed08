/*
 * CreateSame fixes the concrete type, so a subclass needs its own override or its twin is a bare
 * NNeuron.
 */
#include "kernel/NNeuron.h"

namespace GLIMO {

NNeuron::NNeuron(const std::string& name) : NANet(name) {}

NNeuron::~NNeuron() = default;

std::unique_ptr<NAContainer> NNeuron::CreateSame(const std::string& name) const
{
    return std::make_unique<NNeuron>(name);
}

}  // namespace GLIMO
