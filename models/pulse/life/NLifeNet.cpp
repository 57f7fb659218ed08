#include "models/pulse/life/NLifeNet.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kernel/NAConnector.h"
#include "kernel/NAStorage.h"
#include "models/pulse/life/NLifeNames.h"
#include "models/pulse/parts/NPulseIO.h"
#include "models/pulse/parts/NPulseLTZone.h"
#include "models/pulse/life/NPulseLifeNeuron.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/parts/NVesplin.h"
#include "models/pulse/runs/NVesplinBatch.h"

namespace GLIMO {

NLifeNet::NLifeNet(const std::string& name)
    : NNet(name), Batch(std::make_unique<NVesplinBatch>())
{
    RequireOutputs(std::vector<std::uint32_t>(LifeNetOutput::Count, 1u));
}

NLifeNet::~NLifeNet() = default;

std::unique_ptr<NAContainer> NLifeNet::CreateSame(const std::string& name) const
{
    return std::make_unique<NLifeNet>(name);
}

NVesplin* NLifeNet::VesplinAt(std::int32_t index) const
{
    return (index >= 0 && static_cast<std::size_t>(index) < Vesplins.size())
               ? Vesplins[static_cast<std::size_t>(index)].Vesplin
               : nullptr;
}

std::int32_t NLifeNet::NeuronCount() const
{
    std::int32_t count = 0;
    for (std::uint32_t i = 0; i < ChildCount(); ++i) {
        if (dynamic_cast<const NPulseLifeNeuron*>(ChildAt(i)))
            ++count;
    }
    return count;
}

std::uint64_t NLifeNet::ControllerStepsTakenAhead() const
{
    return Batch->Taken();
}

bool NLifeNet::OnSetDefaults()
{
    // The parameters take their declared defaults; the outputs are set here.
    NumOutputs = static_cast<std::uint32_t>(LifeNetOutput::Count);
    OutputSize = std::vector<std::uint32_t>(LifeNetOutput::Count, 1u);
    return true;
}

bool NLifeNet::OnPrepare()
{
    return true;
}

bool NLifeNet::OnRestart()
{
    // The ensemble results stay as they are until the next search.
    EnsembleStepCounter = 0;
    return true;
}

bool NLifeNet::OnStep()
{
    float feeling = 0.0f;
    float wearOut = 0.0f;
    float energy = 0.0f;
    float frequency = 0.0f;
    float live = 0.0f;
    const bool division = CellDivisionFlag.Value();
    const float divisionEnergy = CellDivisionEnergy.Value();
    Dividing.clear();
    for (MemberT& member : Vesplins) {
        const NVesplin* controller = member.Vesplin;
        // A controller whose neuron died is switched off with it.
        if (!controller->Activity.Value())
            continue;
        const float ownEnergy = PulseIO::FirstOutput(controller, VesplinOutput::Energy);
        feeling += PulseIO::FirstOutput(controller, VesplinOutput::Feel);
        wearOut += PulseIO::FirstOutput(controller, VesplinOutput::WearOut);
        energy += ownEnergy;
        if (const NPulseLTZone* zone = member.Neuron->GetLTZone())
            frequency += PulseIO::FirstOutput(zone, LTZoneOutput::AvgFrequency);
        live += 1.0f;
        // Decided on the energy held now: the energy output is written only when the
        // controller steps, so a controller slower than the network would look rich at every
        // step. An energy that is not finite (a cost set to a huge value) would divide at every
        // step too.
        const float held = controller->Energy.Value();
        const std::uint64_t steps = controller->StepsTaken();
        if (division && steps != member.DecidedAt && held > divisionEnergy &&
            std::isfinite(held)) {
            member.DecidedAt = steps;
            Dividing.push_back(member);
        }
    }
    SummaryFeeling = feeling;
    SummaryWearOut = wearOut;
    SummaryEnergy = energy;
    SummaryFrequency = frequency;
    SummaryLiveNeurons = live;

    if (!Dividing.empty()) {
        Born.clear();
        std::int32_t population = NeuronCount();
        for (const MemberT& parent : Dividing)
            Divide(parent, population);
        FinishDivisions();
    }

    if (GetOutputCount() >= static_cast<std::uint32_t>(LifeNetOutput::Count)) {
        NIOData* const* out = POutputData;
        auto per = [live](float sum) { return live > 0.0f ? sum / live : 0.0f; };
        PulseIO::SetFirst(out[LifeNetOutput::SummaryFeeling], feeling);
        PulseIO::SetFirst(out[LifeNetOutput::IncomePerNeuron], per(AvailableEnergy.Value()));
        PulseIO::SetFirst(out[LifeNetOutput::SummaryWearOut], wearOut);
        PulseIO::SetFirst(out[LifeNetOutput::SummaryEnergy], energy);
        PulseIO::SetFirst(out[LifeNetOutput::SummaryFrequency], frequency);
        PulseIO::SetFirst(out[LifeNetOutput::LiveNeurons], live);
        PulseIO::SetFirst(out[LifeNetOutput::MeanFeeling], per(feeling));
        PulseIO::SetFirst(out[LifeNetOutput::MeanWearOut], per(wearOut));
        PulseIO::SetFirst(out[LifeNetOutput::MeanEnergy], per(energy));
        PulseIO::SetFirst(out[LifeNetOutput::MeanFrequency], per(frequency));
    }

    // The controllers' next step, from their state and inputs as they stand now; each takes it
    // at its turn where what it reads is still the same. A tree that takes no runs of its
    // parts (the reference that tests check them against) steps each controller on its own.
    bool batched = true;
    for (const NAContainer* c = this; c && batched; c = c->GetOwner())
        batched = c->TakesChildRuns();
    if (batched)
        Batch->StepAhead(Vesplins, [](const MemberT& m) { return m.Vesplin; });
    else
        Batch->Release();

    const float period = EnsembleCalculationStep.Value();
    if (period != 0.0f) {
        if (EnsembleStepCounter < std::numeric_limits<std::int32_t>::max())
            ++EnsembleStepCounter;
        const double elapsed =
            static_cast<double>(EnsembleStepCounter) / static_cast<double>(TimeStep.Value());
        if (elapsed >= static_cast<double>(period)) {
            EnsembleStepCounter = 0;
            if (!FindEnsembles(EnsembleThreshold.Value()) ||
                !FindEnsembleLinks(EnsembleLinkThreshold.Value()))
                return false;
        }
    }
    return true;
}

void NLifeNet::Divide(const MemberT& parent, std::int32_t& population)
{
    NAStorage* storage = GetStorage();
    NAContainer* object = nullptr;
    if (storage && population < MaxNeurons)
        object = storage->ObtainObject(storage->ClassIdOf(parent.Neuron->Class.Value()), nullptr);
    auto* child = dynamic_cast<NPulseLifeNeuron*>(object);
    if (!child) {
        if (object)
            storage->ReleaseObject(object);
        ++RefusedDivisionCount;
        return;
    }
    child->Name = std::string(LifeNames::NewNeuronName);
    child->Coord = parent.Neuron->Coord.Value();
    if (AddChild(child) == InvalidId) {
        storage->ReleaseObject(child);
        ++RefusedDivisionCount;
        return;
    }
    ++population;
    Born.push_back({child, parent.Vesplin});
}

void NLifeNet::FinishDivisions()
{
    // Joining grows a newborn controller's inputs, and a controller whose inputs grow is
    // prepared and so restarted to its full restart energy. The halves are given only once all
    // the linking is done and the neuron is ready to step; a newborn that cannot be made ready
    // leaves again, with the membranes its partners received for it.
    for (const BornT& born : Born) {
        NVesplin* controller = born.Neuron->GetVesplin();
        if (!born.Neuron->Prepare() || (controller && !controller->Prepare())) {
            RemoveChild(born.Neuron, true);
            ++RefusedDivisionCount;
            continue;
        }
        const float half = born.Parent->Energy.Value() / 2.0f;
        born.Parent->Energy = half;
        if (controller)
            controller->Energy = half;
    }
    Born.clear();
}

bool NLifeNet::OnChildAdded(NAContainer* child)
{
    if (!NNet::OnChildAdded(child))
        return false;
    auto* neuron = dynamic_cast<NPulseLifeNeuron*>(child);
    if (!neuron)
        return true;

    if (NVesplin* controller = neuron->GetVesplin()) {
        Vesplins.push_back({controller, neuron, controller->StepsTaken()});
        ConnectReader(controller, LifeNetOutput::SummaryFeeling, 2);
        ConnectReader(controller, LifeNetOutput::IncomePerNeuron, 1);
    }

    const Math::MVector here = neuron->Coord.Value();
    const double reach = LinkDistance.Value();
    // Linking adds membranes inside the neurons, never members here, so the count holds.
    for (std::uint32_t i = 0; i < ChildCount(); ++i) {
        auto* other = dynamic_cast<NPulseLifeNeuron*>(ChildAt(i));
        if (!other || other == neuron)
            continue;
        const double distance = (here - other->Coord.Value()).Length();
        if (distance <= reach)
            LinkPair(neuron, other);
    }
    return true;
}

void NLifeNet::LinkPair(NPulseLifeNeuron* joining, NPulseLifeNeuron* other)
{
    auto copy = [](NPulseLifeNeuron* neuron) {
        return neuron->AddMembraneCopy(neuron->ChildIdByName(LifeNames::HebbMembraneName), true);
    };
    auto link = [this](const NPulseLTZone* zone, const NADItem* membrane) {
        const NAContainer* synapse = membrane->ChildByPath(LifeNames::PosHebbSynapsePath);
        return zone && synapse &&
               Link(LinkSideT{zone->PathIdsFrom(this), LTZoneOutput::Pulse},
                    LinkSideT{synapse->PathIdsFrom(this), 0});
    };
    NADItem* mine = copy(joining);
    if (!mine)
        return;
    NADItem* theirs = copy(other);
    if (theirs && link(joining->GetLTZone(), theirs) && link(other->GetLTZone(), mine)) {
        Pairs.push_back({joining, mine, other, theirs});
        return;
    }
    // Half a pair would step a membrane that reads nothing, for ever.
    joining->RemoveMembraneCopy(mine);
    if (theirs)
        other->RemoveMembraneCopy(theirs);
}

void NLifeNet::Unpair(const NPulseLifeNeuron* neuron)
{
    // Only a membrane that is still the partner's and still reads the leaving neuron goes: one
    // removed another way may have left its place to a new one. The leaving neuron's own
    // copies go with it.
    const NPulseLTZone* zone = neuron->GetLTZone();
    auto drop = [zone](NPulseLifeNeuron* partner, const NADItem* membrane) {
        for (std::uint32_t i = 0; i < partner->ChildCount(); ++i) {
            const NAContainer* child = partner->ChildAt(i);
            if (child != membrane)
                continue;
            const auto* synapse = dynamic_cast<const NAConnector*>(
                child->ChildByPath(LifeNames::PosHebbSynapsePath));
            if (zone && synapse && synapse->InputAt(0).Item == zone)
                partner->RemoveMembraneCopy(child);
            return;
        }
    };
    std::erase_if(Pairs, [neuron, &drop](const PairT& pair) {
        if (pair.First == neuron)
            drop(pair.Second, pair.SecondMembrane);
        else if (pair.Second == neuron)
            drop(pair.First, pair.FirstMembrane);
        else
            return false;
        return true;
    });
}

bool NLifeNet::OnChildRemoving(NAContainer* child)
{
    if (auto* neuron = dynamic_cast<NPulseLifeNeuron*>(child)) {
        auto leaves = [neuron](const MemberT& m) {
            return m.Neuron == neuron || m.Vesplin->GetOwner() == neuron;
        };
        std::vector<NVesplin*> leaving;
        for (const MemberT& m : Vesplins) {
            if (leaves(m))
                leaving.push_back(m.Vesplin);
        }
        std::erase_if(Vesplins, leaves);
        // Their income and feeling inputs are emptied; the other controllers keep theirs.
        for (NVesplin* controller : leaving)
            DisconnectReader(controller);
        ForgetEnsembleMember(neuron);
        Unpair(neuron);
    }
    return NNet::OnChildRemoving(child);
}

void NLifeNet::ForgetVesplin(const NAContainer* controller)
{
    auto it = std::find_if(Vesplins.begin(), Vesplins.end(),
                           [controller](const MemberT& m) { return m.Vesplin == controller; });
    if (it == Vesplins.end())
        return;
    NVesplin* leaving = it->Vesplin;
    Vesplins.erase(it);
    DisconnectReader(leaving);
}

}  // namespace GLIMO
