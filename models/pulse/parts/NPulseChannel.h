#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/NADItem.h"
#include "kernel/NProperty.h"
#include "models/pulse/runs/NPulseLanes.h"

namespace GLIMO {

class NPulseMembrane;
class NPulsePairRun;
class NPulseSynapse;

// The channel's parameters, declared once (see LIFENET_PULSE_RUN_PARAMETER).
#define LIFENET_PULSE_CHANNEL_PARAMETERS(RUN, OWN)                                                 \
    RUN(Capacity, NDomain::Positive(), 1e-9f, Electrical.Params.Capacity, Capacity,                \
        "capacity, which with the resistance and the synapses' conductance sets the time "        \
        "constant")                                                                                \
    RUN(Resistance, NDomain::Positive(), 1e7f, &NPulseChannel::SetResistance, Resistance,          \
        "resistance while the membrane's feedback is 0")                                           \
    RUN(FBResistance, NDomain::Positive(), 1e8f, &NPulseChannel::SetFBResistance, FBResistance,    \
        "resistance while the membrane's feedback is not 0")                                       \
    OWN(Type, NDomain::Finite(), 0.0f, &NPulseChannel::SetType,                                    \
        "above 0 an excitatory channel, otherwise an inhibitory one")

// An ion channel: a first-order element whose output relaxes towards the mean of its inputs,
// with a time constant set by its capacity, its resistance and the summed conductance of its
// synapses. "Type" above 0 marks an excitatory channel, anything else an inhibitory one.
class NPulseChannel : public NADItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::NPulseChannel";

    explicit NPulseChannel(const std::string& name);
    ~NPulseChannel() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    bool AcceptsChild(const NAContainer* component) const override;

    // Links the Hebbian synapse given (every Hebbian child when null) to the pulse output of
    // the neuron's zone and, in a life neuron, to the motivation output of its energy
    // controller. True when every link made succeeded.
    bool LinkSynapses(NPulseSynapse* synapse);

    bool IsExcitatory() const { return Electrical.Type > 0.0f; }

    // What a run of membranes copies of the channel, for the lane type T, besides its time step.
    template <class T>
    static constexpr auto RunParams()
    {
        using P = PulseLanes::ChannelT<T>;
        using C = NPulseChannel;
        using E = NRunField<P, NProperty<float, C> C::*>;
        return std::array{
            LIFENET_PULSE_CHANNEL_PARAMETERS(LIFENET_PULSE_RUN_ENTRY, LIFENET_PULSE_NO_RUN_ENTRY)
            // The conductances follow their resistances.
            E{&P::Conductance, &C::Resistance},
            E{&P::FBConductance, &C::FBResistance},
        };
    }

    // Resolves the owner membrane again and has every synapse resolve its neuron.
    void BindParts();
    // Every synapse stops counting on the neuron (the channel or its membrane leaves it).
    void UnbindNeuron();
    // Called by the membrane before the channel leaves it.
    void LeaveMembrane();

    bool SetResistance(float value);
    bool SetFBResistance(float value);
    bool SetType(float value);

private:
    // The parameters the step reads, side by side, kept here as they are accepted.
    struct ElectricalT {
        PulseLanes::ChannelT<float> Params;
        float Type = 0.0f;
    };
    // Everything the step reads of its own lies on one cache line.
    alignas(64) ElectricalT Electrical;
    const float* Feedback = nullptr;
    // What the step walks: the list of synapses below, or a copy inside the object while it
    // is short (a channel mostly holds one synapse), so that the step does not reach the
    // list's block.
    NPulseSynapse* const* SynapseTable = nullptr;
    std::size_t SynapseTableCount = 0;
    static constexpr std::size_t InlineSynapses = 2;
    NPulseSynapse* InlineSynapseTable[InlineSynapses] = {};
    // The children in order of addition, kept beside the kernel's list so that the step sums
    // their conductances without a look-up.
    std::vector<NPulseSynapse*> Synapses;
    void RefreshSynapseTable();
    // The owner when it is a membrane; its "Feedback" is read in every step.
    const NPulseMembrane* Membrane = nullptr;

    void BindMembrane();

    // As in the synapse: the run that steps the channel with its synapse.
    NPulsePairRun* PairRun = nullptr;
    void LeavePairRun()
    {
        if (PairRun)
            InvalidateStepPlan();
    }
    friend class NPulsePairRun;

public:
    using ParamOwner = NPulseChannel;
    LIFENET_PULSE_CHANNEL_PARAMETERS(LIFENET_PULSE_RUN_PARAMETER, LIFENET_PULSE_PARAMETER)

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;
    LIFENET_DIRECT_STEP(NPulseChannel)
    void OnStepFloatsChanged() override;
    void OnParameterWritten(const Utilities::UIProperty& property) override;
    const void* ClassStepFieldsAddress() const override { return &Electrical; }
    bool OnChildAdded(NAContainer* child) override;
    bool OnChildRemoving(NAContainer* child) override;
};

static_assert(sizeof(PulseLanes::ChannelT<float>) ==
                  NPulseChannel::RunParams<float>().size() * sizeof(float),
              "a run copies every channel parameter");

#undef LIFENET_PULSE_CHANNEL_PARAMETERS

}  // namespace GLIMO
