#pragma once

#include <cstdint>
#include <string_view>

// Names and output numbers of the pulse models that other folders (the libraries, the windows)
// rely on. One place, so that a renumbered output cannot leave a chart reading the wrong one.
namespace GLIMO::PulseNames {

// Registered class names.
inline constexpr std::string_view LTZoneClass = "NPLTZone";
inline constexpr std::string_view VesplinClass = "NVesplin";
inline constexpr std::string_view PulseGeneratorClass = "NPGenerator";
inline constexpr std::string_view ConstGeneratorClass = "NCGenerator";
inline constexpr std::string_view SinusGeneratorClass = "NSinusGenerator";

// The low-threshold zone's name inside a neuron.
inline constexpr std::string_view LTZoneName = "LTZone";

}  // namespace GLIMO::PulseNames

namespace GLIMO::LTZoneOutput {
inline constexpr std::int32_t Pulse = 0;
// "PulseAmplitude" above the threshold, else the pre-potential.
inline constexpr std::int32_t Potential = 1;
inline constexpr std::int32_t AvgFrequency = 2;
}  // namespace GLIMO::LTZoneOutput

namespace GLIMO::VesplinOutput {
// Four elements: "Threshold", "ThresholdWearOut", "ThresholdFeel", "ThresholdLife".
inline constexpr std::int32_t Thresholds = 0;
inline constexpr std::uint32_t ThresholdLifeElement = 3;
inline constexpr std::int32_t Feel = 1;
inline constexpr std::int32_t WearOut = 2;
// Four elements: "Ey", "Ee", "Eh" and their sum.
inline constexpr std::int32_t Costs = 3;
inline constexpr std::int32_t Energy = 4;
// Motivation of Hebbian synapses in excitatory channels: wear-out above "WearOutcr".
inline constexpr std::int32_t WearOutExcess = 5;
// Motivation of Hebbian synapses in the other channels: energy below "CriticalEnergy".
inline constexpr std::int32_t EnergyDeficit = 6;
}  // namespace GLIMO::VesplinOutput

namespace GLIMO::PulseGeneratorOutput {
inline constexpr std::int32_t Pulse = 0;
// "Frequency", or the drawn "RandomFrequency" while a deviation is set.
inline constexpr std::int32_t Frequency = 1;
}  // namespace GLIMO::PulseGeneratorOutput

// ---- Pulse neuron, membranes, channels and synapses.
namespace GLIMO::PulseNames {
inline constexpr std::string_view PulseNeuronClass = "NPNeuron";
inline constexpr std::string_view MembraneClass = "NPMembrane";
inline constexpr std::string_view ChannelClass = "NPChannel";
inline constexpr std::string_view SynapseClass = "NPSynapse";
inline constexpr std::string_view HebbSynapseClass = "NPHebbSynapse";
}  // namespace GLIMO::PulseNames

namespace GLIMO::PulseNeuronOutput {
// Connectors that read the zone's pulse output, summed over the step.
inline constexpr std::int32_t ActiveOutputs = 0;
// Synapses with a linked input that stepped in excitatory channels.
inline constexpr std::int32_t ActivePosInputs = 1;
// The same in the other channels.
inline constexpr std::int32_t ActiveNegInputs = 2;
inline constexpr std::int32_t Count = 3;
}  // namespace GLIMO::PulseNeuronOutput

namespace GLIMO::HebbSynapseOutput {
// The base synapse's conductance scaled by "G".
inline constexpr std::int32_t Conductance = 0;
inline constexpr std::int32_t G = 1;
// "GdGain" x "Gd".
inline constexpr std::int32_t Gd = 2;
// "GsGain" x "Gs".
inline constexpr std::int32_t Gs = 3;
inline constexpr std::int32_t Win = 4;
inline constexpr std::int32_t Wout = 5;
inline constexpr std::int32_t Count = 6;
}  // namespace GLIMO::HebbSynapseOutput

// ---- Sensors, separators, the file generator and the muscles.
namespace GLIMO::PulseNames {
inline constexpr std::string_view ReceptorClass = "NReceptor";
inline constexpr std::string_view FrequencyReceiverClass = "NFrequencyReceiver";
inline constexpr std::string_view SignumSeparatorClass = "NSignumSeparator";
inline constexpr std::string_view IntervalSeparatorClass = "NIntervalSeparator";
inline constexpr std::string_view FileGeneratorClass = "NFileGenerator";
inline constexpr std::string_view MuscleClass = "NMuscle";
inline constexpr std::string_view EyeMuscleClass = "NEyeMuscle";

// The length receptor's name inside an assembled muscle.
inline constexpr std::string_view MuscleLengthInputName = "LengthInput";
}  // namespace GLIMO::PulseNames

// ---- Libraries and the samples they assemble.
namespace GLIMO::LibraryNames {
inline constexpr std::u16string_view Sensor = u"SensorLibrary";
inline constexpr std::u16string_view Pulse = u"PulseLibrary";
inline constexpr std::u16string_view PulseNeuron = u"PulseNeuronLibrary";
}  // namespace GLIMO::LibraryNames

namespace GLIMO::PulseNames {
// The life neuron's and the life network's class names are in NLifeNames.h.
inline constexpr std::string_view AfferentNeuronClass = "NAfferentNeuron";

// Assemblies of the pulse-neuron library.
inline constexpr std::string_view NegConstGeneratorClass = "NPNeuronNegCGenerator";
inline constexpr std::string_view PosConstGeneratorClass = "NPNeuronPosCGenerator";
inline constexpr std::string_view NeuronChannelClass = "NPNeuronChannel";
inline constexpr std::string_view NeuronMembraneClass = "NPNeuronMembrane";
inline constexpr std::string_view NeuronHebbChannelClass = "NPNeuronHebbChannel";
inline constexpr std::string_view NeuronHebbMembraneClass = "NPNeuronHebbMembrane";
inline constexpr std::string_view SensorMuscleClass = "NSMuscle";
inline constexpr std::string_view PosSignumSeparatorClass = "NPosSignumSeparator";
inline constexpr std::string_view NegSignumSeparatorClass = "NNegSignumSeparator";
inline constexpr std::string_view SimpleNeuronClass = "NSPNeuron";
inline constexpr std::string_view LargeNeuronClass = "NLPNeuron";
inline constexpr std::string_view MotoneuronClass = "NMotoneuron";
inline constexpr std::string_view RenshowCellClass = "NRenshowCell";
inline constexpr std::string_view SimpleHebbNeuronClass = "NSPHebbNeuron";
inline constexpr std::string_view LargeHebbNeuronClass = "NLPHebbNeuron";
inline constexpr std::string_view SimpleLifeNeuronClass = "NSPLifeNeuron";
inline constexpr std::string_view LargeLifeNeuronClass = "NLPLifeNeuron";
inline constexpr std::string_view SimpleLifeHebbNeuronClass = "NSPLifeHebbNeuron";
inline constexpr std::string_view LargeLifeHebbNeuronClass = "NLPLifeHebbNeuron";
inline constexpr std::string_view AssembledAfferentNeuronClass = "NSAfferentNeuron";

// Names of the parts inside the assembled neurons.
inline constexpr std::string_view NeuronMembraneName = "PNeuronMembrane";
inline constexpr std::string_view PosChannelName = "PosChannel";
inline constexpr std::string_view NegChannelName = "NegChannel";
inline constexpr std::string_view HebbMembraneName = "PNeuronHebbMembrane";
inline constexpr std::string_view PosHebbChannelName = "PosHebbChannel";
inline constexpr std::string_view NegHebbChannelName = "NegHebbChannel";
inline constexpr std::string_view HebbSynapseName = "HebbSynapse";
// The positive Hebbian synapse of a Hebbian neuron's first membrane: where a sensor feeds it.
inline constexpr std::string_view SensorSynapsePath =
    "PNeuronHebbMembrane.PosHebbChannel.HebbSynapse";
}  // namespace GLIMO::PulseNames
