#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/NADItem.h"

namespace GLIMO {

class NReceptor;

// A muscle as a signal-flow scheme: a summator, a threshold, a three-stage filter, lead-lag
// links and square nodes, driven by the input signal (element 0 of the last input that holds
// one) and by a length signal, the one that feeds its single receptor child. Output 0 is the
// muscle output y7.
class NMuscle : public NADItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::NMuscle";
    static constexpr std::size_t NodeCount = 15;
    static constexpr std::size_t FilterCount = 7;

    explicit NMuscle(const std::string& name);
    ~NMuscle() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    // Only a receptor, and only one (the add hook refuses a second).
    bool AcceptsChild(const NAContainer* component) const override;

    NReceptor* GetLengthReceptor() const { return LengthReceptor; }
    // Node values y0 to y14 and filter values h0 to h6 of the last step.
    const std::array<double, NodeCount>& GetNodes() const { return Y; }
    const std::array<double, FilterCount>& GetFilter() const { return H; }

    NCProperty<std::vector<float>, NMuscle> MulCoeffs{
        "MulCoeffs", this, NDomain::Finite(),
        [] {
            return std::vector<float>{0.74f,  0.75f, 0.5f, 0.1f,   0.6f,  0.1f, 0.6f, 1.0f,  0.001f,
                                      0.005f, 0.5f,  1.0f, 0.005f, 0.01f, 0.1f, 0.1f, 22.0f, 1.0f};
        },
        nullptr,
        "coefficients M0 to M17 of the scheme's filter, lead-lag links and gain; the step reads "
        "M0 to M9, M11 to M13 and M16"};
    NCProperty<std::vector<float>, NMuscle> Param{
        "Param", this, NDomain::Finite(),
        [] { return std::vector<float>{0.039f, 2.127f, 0.153f, 1.719f}; }, nullptr,
        "four values that no step reads"};
    NCProperty<std::vector<float>, NMuscle> TC{
        "TC", this, NDomain::Finite(), [] { return std::vector<float>{0.003f, 0.0055f, 0.0298f}; },
        nullptr, "time constants TC0 to TC2 of the three-stage filter, s"};
    NProperty<float, NMuscle> Mass{"Mass", this, NDomain::Within(1e-6, 1e6), 1.0f,
                                   "mass; no step reads it"};
    NProperty<float, NMuscle> Threshold{
        "Threshold", this, NDomain::Within(0.0, 1e6), 0.2f,
        "threshold of the summator's value; only its excess passes to the filter"};
    NProperty<float, NMuscle> G{"G", this, NDomain::Within(-1e6, 1e6), 9.8f,
                                "a constant that no step reads"};

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;
    bool OnChildAdded(NAContainer* child) override;
    bool OnChildRemoving(NAContainer* child) override;

private:
    double Filter(double x, double ts);

    std::array<double, NodeCount> Y{};
    std::array<double, NodeCount> Z{};
    std::array<double, FilterCount> H{};
    std::array<double, FilterCount> Hp{};
    NReceptor* LengthReceptor = nullptr;
};

}  // namespace GLIMO
