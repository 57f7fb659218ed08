#pragma once

#include <cstdint>

namespace GLIMO {

class NEnvironment;
class NLifeNet;

// Where the neurons of a new life network sit, and so which of them the network links.
enum class LifeLayout {
    // "Слои": neuron i at (i div sensors, i mod sensors), linked with its grid neighbours.
    Layers,
    // "Все-со-всеми": every neuron keeps its sample's position, so all of them are linked.
    AllToAll,
};

// What feeds the first neurons.
enum class SensorKind {
    // "ГСИ": a pulse generator, silent until its "Frequency" is set.
    Pulse,
    // "Файл": a file generator reading "FileGenerator.ini", switched off until its "Activity"
    // is switched on.
    File,
};

struct LifeNetworkOptions {
    // 1 to 25 in the main window; the builder takes any count of at least 1.
    std::int32_t Neurons = 9;
    // 1 to 25 in the main window. Below 1 no neuron gets a generator, and "Слои" then leaves
    // every neuron at its sample's position (there is no grid width to place it by).
    std::int32_t Sensors = 3;
    SensorKind Sensor = SensorKind::Pulse;
    LifeLayout Layout = LifeLayout::Layers;
    bool CellDivision = false;
};

// Replaces the environment's model by a new "NModel" from its storage holding one life network
// "LifeControl" ("AvailableEnergy" the neuron count, "CellDivisionFlag" as asked) with the
// neurons "N", "N2", ... of class "NSPLifeHebbNeuron", added in order (so the network links
// each with the neurons already present within its "LinkDistance"), and, after each of the
// first min(neurons, sensors) neurons, one generator linked from its output 0 to input 0 of
// that neuron's "PNeuronHebbMembrane.PosHebbChannel.HebbSynapse". The net is added to the
// model last. Neither restarts nor steps anything. Returns the network; null, with no model
// left, when there is no storage, the count is below 1 or a class, an addition or a sensor
// link fails.
NLifeNet* CreateLifeNetwork(NEnvironment& environment, const LifeNetworkOptions& options);

}  // namespace GLIMO
