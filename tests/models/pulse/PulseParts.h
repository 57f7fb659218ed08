#pragma once

#include <memory>
#include <string>

#include "models/pulse/parts/NPulseChannel.h"
#include "models/pulse/parts/NPulseHebbSynapse.h"
#include "models/pulse/parts/NPulseMembrane.h"
#include "models/pulse/parts/NPulseNeuron.h"
#include "models/pulse/parts/NPulseSynapse.h"

namespace GLIMO::test {

// A part made outside a storage, with its class's defaults.
template <class T>
std::unique_ptr<T> MakePart(const std::string& name)
{
    auto part = std::make_unique<T>(name);
    part->SetDefaults();
    return part;
}

// Adds a part and hands back a pointer to it, which stays valid while the owner holds it.
template <class T>
T* AddPart(NAContainer& owner, std::unique_ptr<T> part)
{
    T* raw = part.get();
    return owner.AddChild(part) != InvalidId ? raw : nullptr;
}

template <class T>
T* AddPart(NAContainer& owner, const std::string& name)
{
    return AddPart(owner, MakePart<T>(name));
}

// A pulse neuron that keeps the Hebbian sums a life neuron keeps, without clearing them.
class SummingNeuron : public NPulseNeuron {
public:
    explicit SummingNeuron(const std::string& name) : NPulseNeuron(name)
    {
        SetHebbSums({&PosGd, &PosGs, &PosG}, {&NegGd, &NegGs, &NegG});
    }

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<SummingNeuron>(name);
    }

    float PosGd = 0.0f;
    float PosGs = 0.0f;
    float PosG = 0.0f;
    float NegGd = 0.0f;
    float NegGs = 0.0f;
    float NegG = 0.0f;
};

// A synapse whose conductance the test sets; it reads nothing.
class FixedConductance : public NPulseSynapse {
public:
    using NPulseSynapse::NPulseSynapse;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<FixedConductance>(name);
    }

    float Value = 0.0f;

protected:
    bool OnStep() override
    {
        OutputAt(0)->GetFloats()[0] = Value;
        return true;
    }
};

}  // namespace GLIMO::test
