#pragma once

#include <cstdint>
#include <string_view>

#include "models/pulse/NPulseNames.h"

// Names and output numbers of the life neuron and the life network that the libraries and the
// windows rely on (the charts read these outputs by number).
namespace GLIMO::LifeNames {

// Registered class names.
inline constexpr std::string_view LifeNeuronClass = "NPLifeNeuron";
inline constexpr std::string_view LifeNetClass = "NLifeNet";

// The name every neuron born by division is given before the free-name rule numbers it.
inline constexpr std::string_view NewNeuronName = "N";
// The membrane a joining neuron copies to link with a neighbour, and the synapse inside the
// copy that receives the neighbour's spikes.
inline constexpr std::string_view HebbMembraneName = PulseNames::HebbMembraneName;
inline constexpr std::string_view PosHebbSynapsePath = "PosHebbChannel.HebbSynapse";

}  // namespace GLIMO::LifeNames

// Outputs of the life neuron, one element each. 0 to 2 are the pulse neuron's
// (PulseNeuronOutput); a mean is 0 when its count (output 1 or 2) is 0.
namespace GLIMO::LifeNeuronOutput {
// Sums over the Hebbian synapses of excitatory channels that stepped, and their means per
// active excitatory synapse.
inline constexpr std::int32_t PosGd = 3;
inline constexpr std::int32_t PosGdMean = 4;
inline constexpr std::int32_t PosGs = 5;
inline constexpr std::int32_t PosGsMean = 6;
inline constexpr std::int32_t PosG = 7;
inline constexpr std::int32_t PosGMean = 8;
// The same over the other channels, per active inhibitory synapse.
inline constexpr std::int32_t NegGd = 9;
inline constexpr std::int32_t NegGdMean = 10;
inline constexpr std::int32_t NegGs = 11;
inline constexpr std::int32_t NegGsMean = 12;
inline constexpr std::int32_t NegG = 13;
inline constexpr std::int32_t NegGMean = 14;
inline constexpr std::int32_t Count = 15;
}  // namespace GLIMO::LifeNeuronOutput

// Outputs of the life network, one element each, over the live neurons of the last step; a
// quotient is 0 when no neuron lives.
namespace GLIMO::LifeNetOutput {
inline constexpr std::int32_t SummaryFeeling = 0;
// "AvailableEnergy" / live: the income per second of each live neuron.
inline constexpr std::int32_t IncomePerNeuron = 1;
inline constexpr std::int32_t SummaryWearOut = 2;
inline constexpr std::int32_t SummaryEnergy = 3;
inline constexpr std::int32_t SummaryFrequency = 4;
inline constexpr std::int32_t LiveNeurons = 5;
inline constexpr std::int32_t MeanFeeling = 6;
inline constexpr std::int32_t MeanWearOut = 7;
inline constexpr std::int32_t MeanEnergy = 8;
inline constexpr std::int32_t MeanFrequency = 9;
inline constexpr std::int32_t Count = 10;
}  // namespace GLIMO::LifeNetOutput
