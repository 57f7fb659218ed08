#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kernel/NANet.h"

namespace GLIMO {

// A net that is one neuron; the pulse neuron derives from it.
class NNeuron : public NANet {
public:
    static constexpr std::string_view TypeName = "GLIMO::NNeuron";

    explicit NNeuron(const std::string& name);
    ~NNeuron() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
};

}  // namespace GLIMO
