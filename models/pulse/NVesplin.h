#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kernel/NADItem.h"

namespace GLIMO {

// The energy and wear-out controller of a life neuron. Inputs: 0 the neuron's spike signal,
// 1 the energy income per second, 2 the population's summed feeling (element 0 of each).
// Outputs are numbered in models/pulse/NPulseNames.h (VesplinOutput). When its energy falls
// below zero it switches its owner off, which restarts the whole neuron.
class NVesplin : public NADItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::NVesplin";

    explicit NVesplin(const std::string& name);
    ~NVesplin() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    bool AcceptsChild(const NAContainer* component) const override;

    // The four parts of one step, in the order UpdateWearOut, UpdateEnergy, UpdateFeeling,
    // UpdateThresholds; each works on the state the previous one left.
    virtual bool UpdateWearOut();
    virtual bool UpdateThresholds();
    virtual bool UpdateEnergy();
    virtual bool UpdateFeeling();

    // c × (sigmoid(k × x) − 0.5), cut off to 0.5 × c above 100 and to 0 below −100.
    static float CenteredSigmoid(float k, float x, float c);

    // Setters of the parameters from which nothing derives per step but that restart the
    // controller when they change.
    bool SetMaxPotentialGradient(float value);
    bool SetEmax(float value);
    bool SetEn(float value);
    bool SetPdmax(float value);
    bool SetQsummax(float value);

    // Parameters.
    NProperty<float, NVesplin> Threshold{"Threshold", this, nullptr};
    NProperty<float, NVesplin> CriticalEnergy{"CriticalEnergy", this, nullptr};
    NProperty<float, NVesplin> MaxPotentialGradient{"MaxPotentialGradient", this,
                                                    &NVesplin::SetMaxPotentialGradient};
    NProperty<float, NVesplin> WearOutConstPositive{"WearOutConstPositive", this, nullptr};
    NProperty<float, NVesplin> WearOutConstNegative{"WearOutConstNegative", this, nullptr};
    NProperty<float, NVesplin> Kw{"Kw", this, nullptr};
    NProperty<float, NVesplin> Emax{"Emax", this, &NVesplin::SetEmax};
    NProperty<float, NVesplin> En{"En", this, &NVesplin::SetEn};
    NProperty<float, NVesplin> Kq{"Kq", this, nullptr};
    NProperty<float, NVesplin> Ee0{"Ee0", this, nullptr};
    NProperty<float, NVesplin> Es{"Es", this, nullptr};
    NProperty<float, NVesplin> Eh0{"Eh0", this, nullptr};
    NProperty<float, NVesplin> Econst{"Econst", this, nullptr};
    NProperty<float, NVesplin> Ecr{"Ecr", this, nullptr};
    NProperty<float, NVesplin> WearOutcr{"WearOutcr", this, nullptr};
    NProperty<float, NVesplin> EyConst{"EyConst", this, nullptr};
    NProperty<float, NVesplin> Kdp{"Kdp", this, nullptr};
    NProperty<float, NVesplin> Pdmax{"Pdmax", this, &NVesplin::SetPdmax};
    NProperty<float, NVesplin> Qd{"Qd", this, nullptr};
    NProperty<float, NVesplin> Khp0{"Khp0", this, nullptr};
    NProperty<float, NVesplin> Khp1{"Khp1", this, nullptr};
    NProperty<float, NVesplin> Qsummax{"Qsummax", this, &NVesplin::SetQsummax};

    // State. The life network reads and writes "Energy" directly when a neuron divides.
    NStateProperty<float, NVesplin> Energy{"Energy", this, nullptr};
    NStateProperty<float, NVesplin> WearOut{"WearOut", this, nullptr};
    NStateProperty<float, NVesplin> ThresholdLife{"ThresholdLife", this, nullptr};
    NStateProperty<float, NVesplin> ThresholdWearOut{"ThresholdWearOut", this, nullptr};
    NStateProperty<float, NVesplin> ThresholdFeel{"ThresholdFeel", this, nullptr};
    NStateProperty<float, NVesplin> Feel{"Feel", this, nullptr};
    NStateProperty<float, NVesplin> Qsum{"Qsum", this, nullptr};
    NStateProperty<float, NVesplin> Esum{"Esum", this, nullptr};
    NStateProperty<float, NVesplin> EsumOld{"EsumOld", this, nullptr};
    NStateProperty<float, NVesplin> EsumProizv{"EsumProizv", this, nullptr};
    NStateProperty<float, NVesplin> Ey{"Ey", this, nullptr};
    NStateProperty<float, NVesplin> Ee{"Ee", this, nullptr};
    NStateProperty<float, NVesplin> Eh{"Eh", this, nullptr};
    NStateProperty<float, NVesplin> Usum{"Usum", this, nullptr};

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;

private:
    void WriteOutputs();
};

}  // namespace GLIMO
