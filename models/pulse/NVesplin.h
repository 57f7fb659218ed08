#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kernel/NADItem.h"

namespace GLIMO {

class NPulsePairRun;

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
    // At most MaxKhp0 (NaN refused), so that the wear-out threshold stays finite.
    static constexpr float MaxKhp0 = 1.1512f;
    bool SetKhp0(float value);

    // Steps that updated the energy since the controller was made; never reset, so that the
    // life network can tell whether the energy has moved since it last divided the neuron.
    std::uint64_t StepsTaken() const { return StepCount; }

private:
    // What the step reads and writes, side by side rather than one property object apart: the
    // parameters as their setters last accepted them, and the state.
    struct ParamsT {
        float Threshold = 0.0f;
        float CriticalEnergy = 0.0f;
        float MaxPotentialGradient = 0.0f;
        float WearOutConstPositive = 0.0f;
        float WearOutConstNegative = 0.0f;
        float Kw = 0.0f;
        float Emax = 0.0f;
        float En = 0.0f;
        float Kq = 0.0f;
        float Ee0 = 0.0f;
        float Es = 0.0f;
        float Eh0 = 0.0f;
        float Econst = 0.0f;
        float Ecr = 0.0f;
        float WearOutcr = 0.0f;
        float EyConst = 0.0f;
        float Kdp = 0.0f;
        float Pdmax = 0.0f;
        float Qd = 0.0f;
        float Khp0 = 0.0f;
        float Khp1 = 0.0f;
        float Qsummax = 0.0f;
    };
    struct StateT {
        float Energy = 0.0f;
        float WearOut = 0.0f;
        float ThresholdLife = 0.0f;
        float ThresholdWearOut = 0.0f;
        float ThresholdFeel = 0.0f;
        float Feel = 0.0f;
        float Qsum = 0.0f;
        float Esum = 0.0f;
        float EsumOld = 0.0f;
        float EsumProizv = 0.0f;
        float Ey = 0.0f;
        float Ee = 0.0f;
        float Eh = 0.0f;
        float Usum = 0.0f;
    };
    // exp of the argument it was last asked for: some arguments repeat from step to step (a
    // spike signal of 0 or its amplitude, a ratio of parameters), and the same argument gives
    // the same result.
    struct ExpMemoT {
        float Argument = 0.0f;
        float Result = 1.0f;
        float operator()(float x);
    };
    ParamsT Params;
    StateT State;
    ExpMemoT WearOutExp;
    ExpMemoT CriticalWearOutExp;
    std::uint64_t StepCount = 0;

    template <float ParamsT::*Field>
    bool Keep(float value)
    {
        Params.*Field = value;
        return true;
    }

public:
    // Parameters.
    NProperty<float, NVesplin> Threshold{"Threshold", this, &NVesplin::Keep<&ParamsT::Threshold>};
    NProperty<float, NVesplin> CriticalEnergy{"CriticalEnergy", this,
                                              &NVesplin::Keep<&ParamsT::CriticalEnergy>};
    NProperty<float, NVesplin> MaxPotentialGradient{"MaxPotentialGradient", this,
                                                    &NVesplin::SetMaxPotentialGradient};
    NProperty<float, NVesplin> WearOutConstPositive{
        "WearOutConstPositive", this, &NVesplin::Keep<&ParamsT::WearOutConstPositive>};
    NProperty<float, NVesplin> WearOutConstNegative{
        "WearOutConstNegative", this, &NVesplin::Keep<&ParamsT::WearOutConstNegative>};
    NProperty<float, NVesplin> Kw{"Kw", this, &NVesplin::Keep<&ParamsT::Kw>};
    NProperty<float, NVesplin> Emax{"Emax", this, &NVesplin::SetEmax};
    NProperty<float, NVesplin> En{"En", this, &NVesplin::SetEn};
    NProperty<float, NVesplin> Kq{"Kq", this, &NVesplin::Keep<&ParamsT::Kq>};
    NProperty<float, NVesplin> Ee0{"Ee0", this, &NVesplin::Keep<&ParamsT::Ee0>};
    NProperty<float, NVesplin> Es{"Es", this, &NVesplin::Keep<&ParamsT::Es>};
    NProperty<float, NVesplin> Eh0{"Eh0", this, &NVesplin::Keep<&ParamsT::Eh0>};
    NProperty<float, NVesplin> Econst{"Econst", this, &NVesplin::Keep<&ParamsT::Econst>};
    NProperty<float, NVesplin> Ecr{"Ecr", this, &NVesplin::Keep<&ParamsT::Ecr>};
    NProperty<float, NVesplin> WearOutcr{"WearOutcr", this, &NVesplin::Keep<&ParamsT::WearOutcr>};
    NProperty<float, NVesplin> EyConst{"EyConst", this, &NVesplin::Keep<&ParamsT::EyConst>};
    NProperty<float, NVesplin> Kdp{"Kdp", this, &NVesplin::Keep<&ParamsT::Kdp>};
    NProperty<float, NVesplin> Pdmax{"Pdmax", this, &NVesplin::SetPdmax};
    NProperty<float, NVesplin> Qd{"Qd", this, &NVesplin::Keep<&ParamsT::Qd>};
    NProperty<float, NVesplin> Khp0{"Khp0", this, &NVesplin::SetKhp0};
    NProperty<float, NVesplin> Khp1{"Khp1", this, &NVesplin::Keep<&ParamsT::Khp1>};
    NProperty<float, NVesplin> Qsummax{"Qsummax", this, &NVesplin::SetQsummax};

    // State. The life network reads and writes "Energy" directly when a neuron divides.
    NStateField<float, NVesplin> Energy{"Energy", this, State.Energy};
    NStateField<float, NVesplin> WearOut{"WearOut", this, State.WearOut};
    NStateField<float, NVesplin> ThresholdLife{"ThresholdLife", this, State.ThresholdLife};
    NStateField<float, NVesplin> ThresholdWearOut{"ThresholdWearOut", this, State.ThresholdWearOut};
    NStateField<float, NVesplin> ThresholdFeel{"ThresholdFeel", this, State.ThresholdFeel};
    NStateField<float, NVesplin> Feel{"Feel", this, State.Feel};
    NStateField<float, NVesplin> Qsum{"Qsum", this, State.Qsum};
    NStateField<float, NVesplin> Esum{"Esum", this, State.Esum};
    NStateField<float, NVesplin> EsumOld{"EsumOld", this, State.EsumOld};
    NStateField<float, NVesplin> EsumProizv{"EsumProizv", this, State.EsumProizv};
    NStateField<float, NVesplin> Ey{"Ey", this, State.Ey};
    NStateField<float, NVesplin> Ee{"Ee", this, State.Ee};
    NStateField<float, NVesplin> Eh{"Eh", this, State.Eh};
    NStateField<float, NVesplin> Usum{"Usum", this, State.Usum};

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;
    LIFENET_DIRECT_STEP(NVesplin)
    const void* ClassStepFieldsAddress() const override { return &Params; }

    // Its links changed: a membrane run that steps it knows of no link between them.
    void OnStepFloatsChanged() override;

private:
    void WriteOutputs();

    // The membrane run that steps it, before membranes that precede it, from its own entry;
    // its neuron hands the run this place and the entry below.
    NPulsePairRun* PairRun = nullptr;
    // The entry: its own step, then the run's.
    static bool StepLeadingRun(NAContainer* controller);
    friend class NPulseLifeNeuron;
};

}  // namespace GLIMO
