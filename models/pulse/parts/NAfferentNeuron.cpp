/*
 * Widens what a pulse neuron takes as children: the type check asks the base class first and then
 * also lets receptors through, while stepping and everything else stay inherited.
 */
#include "models/pulse/parts/NAfferentNeuron.h"

#include "models/pulse/sources/NReceptor.h"

namespace GLIMO {

NAfferentNeuron::NAfferentNeuron(const std::string& name) : NPulseNeuron(name) {}

NAfferentNeuron::~NAfferentNeuron() = default;

std::unique_ptr<NAContainer> NAfferentNeuron::CreateSame(const std::string& name) const
{
    return std::make_unique<NAfferentNeuron>(name);
}

bool NAfferentNeuron::AcceptsChild(const NAContainer* component) const
{
    return NPulseNeuron::AcceptsChild(component) ||
           dynamic_cast<const NReceptor*>(component) != nullptr;
}

}  // namespace GLIMO
