#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "models/pulse/parts/NPulseNeuron.h"

namespace GLIMO {

// A pulse neuron that may also hold receptors, whose signals take the place of the resting
// input of its inhibitory channels.
class NAfferentNeuron : public NPulseNeuron {
public:
    static constexpr std::string_view TypeName = "GLIMO::NAfferentNeuron";

    explicit NAfferentNeuron(const std::string& name);
    ~NAfferentNeuron() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    bool AcceptsChild(const NAContainer* component) const override;
};

}  // namespace GLIMO
