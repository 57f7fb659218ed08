#pragma once

#include <string>
#include <vector>

namespace GLIMO {

class NPulseLifeNeuron;

// The ordered members of one ensemble. The life network owns the neurons and drops every entry
// that names a neuron as the neuron leaves it, so a member read from the network's lists is
// always alive.
using NEnsemble = std::vector<const NPulseLifeNeuron*>;

// A candidate or an ensemble as the search found it, with its power.
struct NEnsembleEntryT {
    float Power = 0.0f;
    NEnsemble Members;
};

// The summed static conductance that the spikes of one ensemble meet in the members of another,
// the two named as the network names its ensembles.
struct NEnsembleLink {
    std::string Source;
    std::string Receiver;
    float Weight = 0.0f;

    // By weight alone, the smaller first.
    bool operator<(const NEnsembleLink& other) const { return Weight < other.Weight; }
};

}  // namespace GLIMO
