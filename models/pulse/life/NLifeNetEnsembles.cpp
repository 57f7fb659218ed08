// The ensemble searches of the life network and the accessors the ensemble windows read.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "models/pulse/life/NLifeNames.h"
#include "models/pulse/life/NLifeNet.h"
#include "models/pulse/parts/NPulseChannel.h"
#include "models/pulse/parts/NPulseHebbSynapse.h"
#include "models/pulse/parts/NPulseIO.h"
#include "models/pulse/parts/NPulseLTZone.h"
#include "models/pulse/life/NPulseLifeNeuron.h"
#include "models/pulse/parts/NPulseMembrane.h"
#include "models/pulse/NPulseNames.h"

namespace GLIMO {

namespace {

// What an index out of range reads; never written.
const NEnsemble NoMembers;
const NEnsembleLink NoLink;

// The pointer reaches into the list itself, so it holds only until that list next changes; the
// accessors use it at once. A negative index gives null just as one past the end does.
template <class T>
const T* EntryAt(const std::vector<T>& list, std::int32_t index)
{
    return (index >= 0 && static_cast<std::size_t>(index) < list.size())
               ? &list[static_cast<std::size_t>(index)]
               : nullptr;
}

// The joined text is also the key of an ensemble in the links: FindEnsembleLinks stores it as
// source and receiver, and ForgetEnsembleMember compares against it. Both must therefore build it
// here, from members in the same order.
std::string NameOf(const NEnsemble& members)
{
    std::string name;
    for (const NPulseLifeNeuron* member : members) {
        if (!name.empty())
            name += '+';
        name += member->GetName();
    }
    return name;
}

// A one-way test: the list may hold more than the members asked for, so FindEnsembles compares the
// sizes as well. An empty member set is contained in any list.
bool ContainsAll(const NEnsemble& list, const NEnsemble& members)
{
    return std::all_of(members.begin(), members.end(), [&list](const NPulseLifeNeuron* m) {
        return std::find(list.begin(), list.end(), m) != list.end();
    });
}

// Every Hebbian synapse of a neuron: its membranes' channels' synapses, in order of addition
// at every level.
template <class Visit>
void ForEachHebbSynapse(const NPulseLifeNeuron& neuron, Visit visit)
{
    for (std::uint32_t i = 0; i < neuron.ChildCount(); ++i) {
        const auto* membrane = dynamic_cast<const NPulseMembrane*>(neuron.ChildAt(i));
        if (!membrane)
            continue;
        for (std::uint32_t j = 0; j < membrane->ChildCount(); ++j) {
            const auto* channel = dynamic_cast<const NPulseChannel*>(membrane->ChildAt(j));
            if (!channel)
                continue;
            for (std::uint32_t k = 0; k < channel->ChildCount(); ++k) {
                const NAContainer* child = channel->ChildAt(k);
                if (const auto* synapse = dynamic_cast<const NPulseHebbSynapse*>(child))
                    visit(*synapse);
            }
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Accessors

const NEnsemble& NLifeNet::BetaEnsembleAt(std::int32_t index) const
{
    const NEnsembleEntryT* entry = EntryAt(BetaEnsembles, index);
    return entry ? entry->Members : NoMembers;
}

float NLifeNet::BetaEnsemblePower(std::int32_t index) const
{
    const NEnsembleEntryT* entry = EntryAt(BetaEnsembles, index);
    return entry ? entry->Power : 0.0f;
}

const NEnsemble& NLifeNet::EnsembleAt(std::int32_t index) const
{
    const NEnsembleEntryT* entry = EntryAt(Ensembles, index);
    return entry ? entry->Members : NoMembers;
}

float NLifeNet::EnsemblePower(std::int32_t index) const
{
    const NEnsembleEntryT* entry = EntryAt(Ensembles, index);
    return entry ? entry->Power : 0.0f;
}

std::string NLifeNet::EnsembleName(std::int32_t index) const
{
    const NEnsembleEntryT* entry = EntryAt(Ensembles, index);
    return entry ? NameOf(entry->Members) : std::string();
}

float NLifeNet::EnsembleActivity(std::int32_t index) const
{
    const NEnsembleEntryT* entry = EntryAt(Ensembles, index);
    if (!entry || entry->Members.empty())
        return 0.0f;
    float sum = 0.0f;
    // A member without a zone adds nothing to the sum but still counts in the divisor: frequencies
    // 4 and 8 with a third member lacking a zone give 12 / 3 = 4.
    for (const NPulseLifeNeuron* member : entry->Members) {
        if (const NPulseLTZone* zone = member->GetLTZone())
            sum += PulseIO::FirstOutput(zone, LTZoneOutput::AvgFrequency);
    }
    return sum / static_cast<float>(entry->Members.size());
}

float NLifeNet::EnsembleRelativeActivity(std::int32_t index) const
{
    // Tested here because EnsembleActivity answers 0 for a bad index, and the subtraction would
    // then return the negated mean instead of 0.
    if (!EntryAt(Ensembles, index))
        return 0.0f;
    return EnsembleActivity(index) - PulseIO::FirstOutput(this, LifeNetOutput::MeanFrequency);
}

const NEnsembleLink& NLifeNet::EnsembleLinkAt(std::int32_t index) const
{
    const NEnsembleLink* link = EntryAt(EnsembleLinks, index);
    return link ? *link : NoLink;
}

// ---------------------------------------------------------------------------------------------
// Searches

bool NLifeNet::FindEnsembles(float threshold)
{
    // The links are left alone here, so they still name the previous ensembles until
    // FindEnsembleLinks runs on the new ones.
    Ensembles.clear();
    BetaEnsembles.clear();

    const std::int32_t mode = EnsembleThresholdMode.Value();
    float offset = 0.0f;
    // Dead neurons count neither in the sum nor in the divisor. Live sums of 2 and 4 give an
    // offset of 3, so with a threshold of 0.5 a synapse needs a conductance above 3.5. With no
    // live neuron the offset stays 0.
    if (mode == ThresholdFromMeanGs) {
        float sum = 0.0f;
        std::size_t live = 0;
        for (const MemberT& member : Vesplins) {
            if (member.Neuron->Activity.Value()) {
                sum += PulseIO::FirstOutput(member.Neuron, LifeNeuronOutput::PosGs);
                ++live;
            }
        }
        if (live > 0)
            offset = sum / static_cast<float>(live);
    }

    for (const MemberT& member : Vesplins) {
        const NPulseLifeNeuron* neuron = member.Neuron;
        const float ownPower = PulseIO::FirstOutput(neuron, LifeNeuronOutput::PosGdMean);
        // The neuron is the first member of its own candidate and brings its own power once. Each
        // accepted synapse adds that same power again, so 0.2 with two accepted synapses ends at
        // 0.6.
        NEnsembleEntryT candidate{ownPower, {neuron}};
        // A dead neuron gathers no partners, so its candidate stays at one member and is dropped
        // below.
        if (neuron->Activity.Value()) {
            ForEachHebbSynapse(*neuron, [&](const NPulseHebbSynapse& synapse) {
                // Set again before each comparison in this mode, so no value from the preceding
                // neuron carries over into this one.
                if (mode == ThresholdFromNeuronGs)
                    offset = PulseIO::FirstOutput(neuron, LifeNeuronOutput::PosGs);
                // Written as a negated "greater than" so that a NaN conductance is rejected along
                // with one that merely equals the limit. The return leaves only the visitor, and
                // the walk goes on with the next synapse.
                if (!(PulseIO::FirstOutput(&synapse, HebbSynapseOutput::Gs) > offset + threshold))
                    return;
                const NAItem* source = synapse.InputAt(NPulseSynapse::PresynapticInput).Item;
                const NAContainer* root = source ? source->GetRootOwner() : nullptr;
                // A synapse with no source, or one whose source's root is not a life neuron, gives
                // null here and is passed over.
                const auto* presynaptic = dynamic_cast<const NPulseLifeNeuron*>(root);
                // Only members: the lists must never name a neuron the network does not hold.
                if (!presynaptic || presynaptic->GetOwner() != this)
                    return;
                candidate.Power += ownPower;
                candidate.Members.push_back(presynaptic);
            });
        }
        // A candidate holding only its own neuron is not kept, so an ensemble has at least two
        // members.
        if (candidate.Members.size() > 1)
            BetaEnsembles.push_back(std::move(candidate));
    }

    // Each candidate is compared only with later ones, so the first of a group that names the same
    // members collects all the confirmations. With A listing {A, B} at power 0.4 and B listing {B,
    // A} at 0.6, the first pass counts 2 of 2 and yields power 1.0; the second counts only itself
    // and falls short.
    for (std::size_t i = 0; i < BetaEnsembles.size(); ++i) {
        const NEnsembleEntryT& candidate = BetaEnsembles[i];
        const NEnsemble& members = candidate.Members;
        std::size_t confirming = 1;
        float power = candidate.Power;
        for (std::size_t j = i + 1; j < BetaEnsembles.size(); ++j) {
            const NEnsembleEntryT& later = BetaEnsembles[j];
            if (later.Members.size() == members.size() && ContainsAll(later.Members, members)) {
                ++confirming;
                power += later.Power;
            }
        }
        if (confirming < members.size())
            continue;
        // std::string compares its bytes as unsigned char: N10 comes before N2.
        NEnsemble ordered = members;
        // Each candidate starts with its own neuron, so one group can appear in several orders.
        // Sorting by name gives it a single order, on which both the comparison of member lists
        // below and the text made by NameOf depend.
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const NPulseLifeNeuron* a, const NPulseLifeNeuron* b) {
                             return a->GetName() < b->GetName();
                         });
        const bool known = std::any_of(Ensembles.begin(), Ensembles.end(),
                                       [&ordered](const NEnsembleEntryT& e) {
                                           return e.Members == ordered;
                                       });
        if (!known)
            Ensembles.push_back({power, std::move(ordered)});
    }
    return true;
}

bool NLifeNet::FindEnsembleLinks(float threshold)
{
    // Works on the ensembles of the last FindEnsembles, so that search has to come first.
    EnsembleLinks.clear();
    std::vector<std::string> names;
    // Kept parallel to the ensembles, so the index of an ensemble is also the index of its name in
    // the loops below.
    names.reserve(Ensembles.size());
    for (const NEnsembleEntryT& ensemble : Ensembles)
        names.push_back(NameOf(ensemble.Members));

    // Adds to the link of this ordered pair, or opens it at the first synapse found. A link from
    // one ensemble to another and the link back are separate entries.
    auto add = [this](const std::string& source, const std::string& receiver, float weight) {
        auto pos = std::find_if(EnsembleLinks.begin(), EnsembleLinks.end(),
                                [&](const NEnsembleLink& link) {
                                    return link.Source == source && link.Receiver == receiver;
                                });
        if (pos != EnsembleLinks.end())
            pos->Weight += weight;
        else
            EnsembleLinks.push_back({source, receiver, weight});
    };

    // Here r is the sending ensemble and m the receiving one: the walk starts at a member's zone
    // and follows its outputs to the synapses that read them.
    for (std::size_t r = 0; r < Ensembles.size(); ++r) {
        for (const NPulseLifeNeuron* member : Ensembles[r].Members) {
            const NPulseLTZone* zone = member->GetLTZone();
            if (!zone)
                continue;
            for (std::uint32_t o = 0; o < zone->GetNumOutputs(); ++o) {
                const auto output = static_cast<std::int32_t>(o);
                for (std::uint32_t k = 0; k < zone->ReaderCount(output); ++k) {
                    const auto* synapse = dynamic_cast<const NPulseHebbSynapse*>(
                        zone->ReaderAt(output, static_cast<std::int32_t>(k)));
                    if (!synapse)
                        continue;
                    const float weight = PulseIO::FirstOutput(synapse, HebbSynapseOutput::Gs);
                    for (std::size_t m = 0; m < Ensembles.size(); ++m) {
                        // Synapses between members of the same ensemble make no link.
                        if (m == r)
                            continue;
                        for (const NPulseLifeNeuron* receiver : Ensembles[m].Members) {
                            // The threshold applies to each synapse, not to the sum: with 0.4,
                            // conductances of 0.3 and 0.5 between two ensembles give a link of
                            // weight 0.5, not 0.8.
                            if (synapse->IsInside(receiver) && weight > threshold)
                                add(names[r], names[m], weight);
                        }
                    }
                }
            }
        }
    }
    // Links of equal weight stay in the order in which they were found.
    std::stable_sort(EnsembleLinks.begin(), EnsembleLinks.end());
    return true;
}

void NLifeNet::ForgetEnsembleMember(const NPulseLifeNeuron* neuron)
{
    auto names = [neuron](const NEnsembleEntryT& entry) {
        return std::find(entry.Members.begin(), entry.Members.end(), neuron) !=
               entry.Members.end();
    };
    std::erase_if(BetaEnsembles, names);
    // The names are taken before the ensembles are erased, since the links know their ensembles by
    // name only. NameOf asks each member for its name, so the leaving neuron must still exist at
    // this point.
    std::vector<std::string> gone;
    for (const NEnsembleEntryT& ensemble : Ensembles) {
        if (names(ensemble))
            gone.push_back(NameOf(ensemble.Members));
    }
    // Without an ensemble that names the neuron no link can end at one; the candidates have been
    // dropped already.
    if (gone.empty())
        return;
    std::erase_if(Ensembles, names);
    std::erase_if(EnsembleLinks, [&gone](const NEnsembleLink& link) {
        return std::find(gone.begin(), gone.end(), link.Source) != gone.end() ||
               std::find(gone.begin(), gone.end(), link.Receiver) != gone.end();
    });
}

}  // namespace GLIMO
