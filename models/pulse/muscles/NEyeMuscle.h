#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/NADItem.h"

namespace GLIMO {

// An eye muscle: each element of output 0 passes one input element (inputs and their elements
// in order) through a three-stage filter whose input gain adapts slowly to the output.
class NEyeMuscle : public NADItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::NEyeMuscle";

    explicit NEyeMuscle(const std::string& name);
    ~NEyeMuscle() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    bool AcceptsChild(const NAContainer* component) const override;

    // Per output element: the filter stages, the last output and the gain factor.
    const std::vector<float>& GetStage1() const { return S1; }
    const std::vector<float>& GetStage2() const { return S2; }
    const std::vector<float>& GetStage3() const { return S3; }
    const std::vector<float>& GetLastOutput() const { return S; }
    const std::vector<float>& GetGainFactor() const { return A; }

    NCProperty<std::vector<float>, NEyeMuscle> MulCoeffs{
        "MulCoeffs", this, NDomain::Finite(),
        [] { return std::vector<float>{0.4f, 0.12f, 0.0015f}; }, nullptr,
        "coefficients M0 to M2 by which the three filter stages feed back"};
    NProperty<float, NEyeMuscle> K{"K", this, NDomain::Finite(), 0.2f,
                                   "factor from the last filter stage to the output"};
    NCProperty<std::vector<float>, NEyeMuscle> TC{
        "TC", this, NDomain::Finite(), [] { return std::vector<float>{1.0f, 1.0f, 1.0f}; },
        nullptr, "divisors TC0 to TC2 of the three filter stages; one not above 0 gives 0"};

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;

private:
    // One value per element of output 0 in every list; a prepare keeps the stages' values
    // where they reach, a restart clears them, and both start the gain factor afresh.
    void FitState(bool keepStages);

    std::vector<float> S1;
    std::vector<float> S2;
    std::vector<float> S3;
    std::vector<float> S;
    std::vector<float> A;
};

}  // namespace GLIMO
