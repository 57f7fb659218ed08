#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/NLibrary.h"

namespace GLIMO {

class NAfferentNeuron;
class NPulseNeuron;

// Ready-made assemblies of pulse parts: configured resting generators, channels full of
// synapses, two-channel membranes, a muscle with its length receptor, signed separators and
// complete neurons of several sizes and kinds. Every part comes from the storage being loaded,
// so the pulse and sensor libraries must have been loaded into it first.
class NPulseNeuronLibrary : public NLibrary {
public:
    NPulseNeuronLibrary();
    ~NPulseNeuronLibrary() override;

    // Each builder obtains a neuron of the class and its parts from the storage, which keeps
    // the result (it has no owner) until it is registered or released. Null, with everything
    // obtained given back, without a storage or when the storage cannot supply the neuron or
    // one of its parts. Counts below 1 add no membrane of that kind.
    //
    // Children, in order: "LTZone", the positive and the negative resting generator, the
    // dendrite membranes (linked with the zone and the generators), the soma membranes
    // (unlinked), then the energy controller of a life neuron, fed by the zone.
    static NPulseNeuron* BuildPulseNeuron(NStorage* storage, std::string_view className,
                                          std::int32_t dendrites, std::int32_t somas);
    // The same with Hebbian membranes, whose synapses all learn from the neuron's own pulse.
    static NPulseNeuron* BuildPulseHebbNeuron(NStorage* storage, std::string_view className,
                                              std::int32_t dendrites, std::int32_t somas);
    // An afferent neuron whose zone fires at any positive pre-potential; after each membrane
    // comes a receptor that takes the place of the resting input of its inhibitory channel.
    static NAfferentNeuron* BuildAfferentNeuron(NStorage* storage, std::int32_t membranes);

    // The assemblies the last load could not build, because a class they are made of was
    // missing from the storage; they are not registered (nor listed as failed registrations).
    const std::vector<std::string>& GetUnbuiltClassNames() const { return UnbuiltClassNames; }

protected:
    void MakeSamples(NStorage& storage) override;

private:
    void RegisterAssembly(std::string_view className, NAContainer* sample);

    std::vector<std::string> UnbuiltClassNames;
};

}  // namespace GLIMO
