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

    // Beyond their domain (finite and above 0), each refuses a value with which the step's
    // current swings wider at every step.
    bool SetInductance(float value);
    bool SetResistance(float value);
    // Whether the explicit step keeps the current bounded with these values.
    static bool StepStaysBounded(double inductance, double resistance, double ts);

    float GetCurrent() const { return I; }

    NProperty<float, NManipulator> EMFactor{
        "EMFactor", this, NDomain::Positive(), 1.0f,
        "constant of the EMF; checked, but the step does not read it"};
    NProperty<float, NManipulator> Inductance{"Inductance", this, NDomain::Positive(), 1.0f,
                                              &NManipulator::SetInductance,
                                              "armature inductance, H"};
    NProperty<float, NManipulator> Resistance{"Resistance", this, NDomain::Positive(), 1.0f,
                                              &NManipulator::SetResistance, "armature resistance"};

protected:
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;
    std::string TimeStepConflict(std::int32_t value) const override;

private:
    float I = 0.0f;
};

}  // namespace GLIMO
