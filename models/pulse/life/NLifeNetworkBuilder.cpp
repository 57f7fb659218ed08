#include "models/pulse/life/NLifeNetworkBuilder.h"

#include <algorithm>
#include <string>

#include "kernel/NClassNames.h"
#include "kernel/NEnvironment.h"
#include "kernel/NModel.h"
#include "kernel/NStorage.h"
#include "models/pulse/sources/NFileGenerator.h"
#include "models/pulse/life/NLifeNames.h"
#include "models/pulse/life/NLifeNet.h"
#include "models/pulse/life/NPulseLifeNeuron.h"
#include "models/pulse/NPulseNames.h"

namespace GLIMO {

namespace {

// The network's name below the model, by which the windows find it.
constexpr std::string_view NetworkName = "LifeControl";
// Neurons are named "N" before they join, so the network's free-name rule numbers them.
constexpr std::string_view NeuronName = "N";

NAContainer* ObtainSensor(NStorage& storage, SensorKind kind)
{
    if (kind == SensorKind::Pulse)
        return storage.ObtainObject(PulseNames::PulseGeneratorClass);
    auto* generator = storage.ObtainAs<NFileGenerator>(PulseNames::FileGeneratorClass);
    if (generator) {
        // Named after the sample, as it has not joined the network yet: every file
        // generator reads the same table.
        generator->FileName = generator->GetName() + ".ini";
        generator->Activity = false;
    }
    return generator;
}

// Fills the net; false at the first part that cannot be made, added or linked.
bool FillNetwork(NStorage& storage, NLifeNet& net, const LifeNetworkOptions& options)
{
    const std::int32_t sensors = std::max(options.Sensors, 0);
    for (std::int32_t i = 0; i < options.Neurons; ++i) {
        auto* neuron = storage.ObtainAs<NPulseLifeNeuron>(PulseNames::SimpleLifeHebbNeuronClass);
        if (!neuron)
            return false;
        neuron->Name = std::string(NeuronName);
        if (options.Layout == LifeLayout::Layers && sensors > 0) {
            // Written directly: the position is in place before the network's add hook links
            // the neuron by distance.
            Math::MVector& coord = neuron->Coord.UncheckedValue();
            coord.x = static_cast<float>(i / sensors);
            coord.y = static_cast<float>(i % sensors);
        }
        if (net.AddChild(neuron) == InvalidId) {
            storage.ReleaseObject(neuron);
            return false;
        }
        if (i >= sensors)
            continue;

        NAContainer* sensor = ObtainSensor(storage, options.Sensor);
        if (!sensor)
            return false;
        if (net.AddChild(sensor) == InvalidId) {
            storage.ReleaseObject(sensor);
            return false;
        }
        const NAContainer* synapse = neuron->ChildByPath(PulseNames::SensorSynapsePath);
        if (!synapse || !net.Link(LinkSideT{sensor->PathIdsFrom(&net), 0},
                                  LinkSideT{synapse->PathIdsFrom(&net), 0}))
            return false;
    }
    return true;
}

}  // namespace

NLifeNet* CreateLifeNetwork(NEnvironment& environment, const LifeNetworkOptions& options)
{
    NStorage* storage = environment.GetStorage();
    if (NModel* old = environment.GetModel())
        old->RemoveAllChildren();
    environment.ReleaseModel();
    if (!storage || options.Neurons < 1 || !environment.NewModel(ClassNames::Model))
        return nullptr;

    auto* net = storage->ObtainAs<NLifeNet>(LifeNames::LifeNetClass);
    if (!net) {
        environment.ReleaseModel();
        return nullptr;
    }
    net->Name = std::string(NetworkName);
    net->CellDivisionFlag = options.CellDivision;
    net->AvailableEnergy = static_cast<float>(options.Neurons);

    NModel* model = environment.GetModel();
    if (!FillNetwork(*storage, *net, options) || model->AddChild(net) == InvalidId) {
        storage->ReleaseObject(net);
        environment.ReleaseModel();
        return nullptr;
    }
    return net;
}

}  // namespace GLIMO
