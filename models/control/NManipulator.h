#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kernel/NADItem.h"

namespace GLIMO {

// The armature-current part of a drive: one current, advanced by the explicit Euler rule once
// for every input that holds an element (its element 0 is the voltage), each advance written
// to the next element of output 0, as far as output 0 reaches.
class NManipulator : public NADItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::NManipulator";

    explicit NManipulator(const std::string& name);
    ~NManipulator() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    bool AcceptsChild(const NAContainer* component) const override;

    // Each refuses values not greater than 0.
    bool SetPositive(float value);

    float GetCurrent() const { return I; }

    // Validated but not used by the step.
    NProperty<float, NManipulator> EMFactor{"EMFactor", this, &NManipulator::SetPositive};
    NProperty<float, NManipulator> Inductance{"Inductance", this, &NManipulator::SetPositive};
    NProperty<float, NManipulator> Resistance{"Resistance", this, &NManipulator::SetPositive};

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;

private:
    float I = 0.0f;
};

}  // namespace GLIMO
