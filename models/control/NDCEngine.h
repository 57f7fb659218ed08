#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kernel/NADItem.h"

namespace GLIMO {

// A DC motor with armature current, back EMF, a reduction gear and a load moment: the armature
// voltage (element 0 of the first input that holds one) drives the motor speed (output 0), the
// output-shaft angle (output 1) and its rate (output 2), integrated by the explicit Euler rule
// with "TimeStep" read at every step.
class NDCEngine : public NADItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::NDCEngine";

    explicit NDCEngine(const std::string& name);
    ~NDCEngine() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    bool AcceptsChild(const NAContainer* component) const override;

    // Beyond their domain (finite and above 0), each refuses a value with which the step's
    // current and EMF swing wider at every step.
    bool SetInductance(float value);
    bool SetResistance(float value);
    bool SetTm(float value);
    // Whether the explicit step keeps current and EMF bounded with these values.
    static bool StepStaysBounded(double inductance, double resistance, double tm, double ts);

    double GetCurrent() const { return I; }
    double GetEMF() const { return E; }
    double GetAngle() const { return A; }

    // In this order, so that each default meets the ones it is checked against.
    NProperty<float, NDCEngine> EMFactor{
        "EMFactor", this, NDomain::Positive(), 1.0f,
        "constant of the EMF: the motor speed is the EMF divided by it"};
    NProperty<float, NDCEngine> Inductance{"Inductance", this, NDomain::Positive(), 0.1f,
                                           &NDCEngine::SetInductance, "armature inductance, H"};
    NProperty<float, NDCEngine> Resistance{"Resistance", this, NDomain::Positive(), 1.0f,
                                           &NDCEngine::SetResistance, "armature resistance"};
    NProperty<float, NDCEngine> Tm{"Tm", this, NDomain::Positive(), 0.1f, &NDCEngine::SetTm,
                                   "electromechanical time constant, s"};
    NProperty<float, NDCEngine> ReductionRate{"ReductionRate", this, NDomain::Positive(), 1.0f,
                                              "gear ratio from the motor to the output shaft"};
    NProperty<float, NDCEngine> OutMoment{"OutMoment", this, NDomain::Within(-1e30, 1e30),
                                          "load moment on the output shaft; 0 when made, and the "
                                          "defaults leave it"};

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;
    std::string TimeStepConflict(std::int32_t value) const override;

private:
    float I = 0.0f;
    float E = 0.0f;
    // A float angle stops growing once its steps fall below half its last place (from an
    // angle of 2048 at the defaults), so the angle alone is kept in double precision.
    double A = 0.0;
    float W = 0.0f;
};

}  // namespace GLIMO
