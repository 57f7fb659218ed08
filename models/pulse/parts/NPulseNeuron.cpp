#include "models/pulse/parts/NPulseNeuron.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "kernel/NAStorage.h"
#include "models/pulse/sources/NConstGenerator.h"
#include "models/pulse/parts/NPulseChannel.h"
#include "models/pulse/parts/NPulseIO.h"
#include "models/pulse/parts/NPulseLTZone.h"
#include "models/pulse/parts/NPulseMembrane.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/runs/NPulsePairRun.h"

namespace GLIMO {

NPulseNeuron::NPulseNeuron(const std::string& name) : NNeuron(name)
{
    SetRootOwner(this, -1);
}

// The runs give their parts their fields back while the parts are all still there.
NPulseNeuron::~NPulseNeuron()
{
    Runs.clear();
}

void NPulseNeuron::OnPlanInvalidated()
{
    Runs.clear();
}

NAContainer::NChildRun NPulseNeuron::PlanChildRun(std::size_t first)
{
    NAContainer* child = ChildAt(static_cast<std::uint32_t>(first));
    // Every plan that holds this neuron asks the same questions until something below changes,
    // and that ends the runs: a run made for one plan serves the others.
    for (const auto& run : Runs) {
        if (run->First() == child)
            return {run->ChildCount(), run->EntryStep(), run->Entry()};
    }
    std::vector<NPulseMembrane*> membranes;
    auto collect = [&](std::uint32_t i) {
        for (; i < ChildCount(); ++i) {
            auto* membrane = dynamic_cast<NPulseMembrane*>(ChildAt(i));
            if (!membrane || !IsPlainSubtree(*membrane))
                break;
            membranes.push_back(membrane);
        }
        return i;
    };
    const std::uint32_t next = collect(static_cast<std::uint32_t>(first));
    if (membranes.empty())
        return {};
    // A derived neuron's child may sit between its first membranes and those added later.
    const std::size_t before = membranes.size();
    const NRunLead lead = next < ChildCount() ? RunLeadAt(next, membranes) : NRunLead{};
    std::unique_ptr<NPulsePairRun> run;
    if (lead.Component && lead.Component->ChildCount() == 0 && IsPlainSubtree(*lead.Component)) {
        collect(next + 1);
        if (membranes.size() > before)
            run = NPulsePairRun::Make(membranes, lead, before);
    }
    if (!run) {
        membranes.resize(before);
        run = NPulsePairRun::Make(membranes);
    }
    if (!run)
        return {};
    const NChildRun planned{run->ChildCount(), run->EntryStep(), run->Entry()};
    Runs.push_back(std::move(run));
    return planned;
}

std::unique_ptr<NAContainer> NPulseNeuron::CreateSame(const std::string& name) const
{
    return std::make_unique<NPulseNeuron>(name);
}

bool NPulseNeuron::AcceptsChild(const NAContainer* component) const
{
    return dynamic_cast<const NPulseMembrane*>(component) ||
           dynamic_cast<const NPulseLTZone*>(component) ||
           dynamic_cast<const NConstGenerator*>(component);
}

void NPulseNeuron::SetHebbSums(const NHebbSumsT& excitatory, const NHebbSumsT& other)
{
    HebbSums[0] = excitatory;
    HebbSums[1] = other;
    HasHebbSums = excitatory.Gd && excitatory.Gs && excitatory.G && other.Gd && other.Gs && other.G;
}

NADItem* NPulseNeuron::AddMembraneCopy(std::int32_t memberId, bool linkZone)
{
    NAStorage* storage = GetStorage();
    if (!storage)
        return nullptr;
    const auto* source = dynamic_cast<const NADItem*>(ChildById(memberId));
    if (!source)
        return nullptr;

    NAContainer* copy = storage->ObtainObject(storage->ClassIdOf(source->Class.Value()), nullptr);
    if (!copy)
        return nullptr;
    if (AddChild(copy) == InvalidId) {
        storage->ReleaseObject(copy);
        return nullptr;
    }

    bool ok = true;
    auto link = [this, &ok](const NAContainer* from, std::int32_t output, const NAContainer* to) {
        if (!from || !to) {
            ok = false;
            return;
        }
        const bool linked =
            Link(LinkSideT{from->PathIdsFrom(this), output}, LinkSideT{to->PathIdsFrom(this), -1});
        ok = linked && ok;
    };

    if (linkZone)
        link(LowThresholdZone, LTZoneOutput::Pulse, copy);

    // The new channels feed whatever reads the source's channels. Those readers gain inputs;
    // their counts are kept so that a failed copy leaves them as they were.
    const std::uint32_t shared = std::min(source->ChildCount(), copy->ChildCount());
    std::vector<NAConnector*> readers;
    std::vector<std::pair<NAConnector*, std::uint32_t>> inputCounts;
    for (std::uint32_t i = 0; i < shared; ++i) {
        const auto* from = dynamic_cast<const NAItem*>(source->ChildAt(i));
        if (!from)
            continue;
        readers.clear();
        for (std::uint32_t o = 0; o < from->GetNumOutputs(); ++o) {
            const auto output = static_cast<std::int32_t>(o);
            for (std::uint32_t r = 0; r < from->ReaderCount(output); ++r)
                readers.push_back(from->ReaderAt(output, static_cast<std::int32_t>(r)));
        }
        const NAContainer* to = copy->ChildAt(i);
        for (NAConnector* reader : readers) {
            const bool known = std::any_of(inputCounts.begin(), inputCounts.end(),
                                           [reader](const auto& e) { return e.first == reader; });
            // A reader inside the copy goes with it.
            if (!known && reader != copy && !reader->IsInside(copy))
                inputCounts.emplace_back(reader, reader->GetNumInputs());
            link(to, 0, reader);
        }
    }

    // The first half of the channels takes the negative resting input, the rest the positive.
    const std::uint32_t parts = copy->ChildCount();
    for (std::uint32_t i = 0; i < parts; ++i) {
        const NAContainer* generator = NegativeGenerator;
        if (i >= parts / 2)
            generator = PositiveGenerator;
        link(generator, 0, copy->ChildAt(i));
    }

    if (!ok) {
        RemoveChild(copy, true);
        // Releasing the copy emptied the inputs its channels took; they go again.
        for (const auto& [reader, count] : inputCounts) {
            if (reader->GetNumInputs() > count)
                reader->NumInputs = count;
        }
        return nullptr;
    }
    return dynamic_cast<NADItem*>(copy);
}

bool NPulseNeuron::RemoveMembraneCopy(const NAContainer* membrane)
{
    // Found by address among the children, never through the pointer, which may name a
    // membrane that has gone another way.
    NAContainer* found = nullptr;
    for (std::uint32_t i = 0; i < ChildCount() && !found; ++i) {
        if (ChildAt(i) == membrane)
            found = ChildAt(i);
    }
    if (!found)
        return false;
    std::vector<NAConnector*> readers;
    for (std::uint32_t i = 0; i < found->ChildCount(); ++i) {
        const auto* part = dynamic_cast<const NAItem*>(found->ChildAt(i));
        if (!part)
            continue;
        for (std::uint32_t o = 0; o < part->GetNumOutputs(); ++o) {
            const auto output = static_cast<std::int32_t>(o);
            for (std::uint32_t r = 0; r < part->ReaderCount(output); ++r) {
                NAConnector* reader = part->ReaderAt(output, static_cast<std::int32_t>(r));
                if (reader != found && !reader->IsInside(found) &&
                    std::find(readers.begin(), readers.end(), reader) == readers.end())
                    readers.push_back(reader);
            }
        }
    }
    if (!RemoveChild(found, true))
        return false;
    // A zone averages over all its inputs, the emptied ones included.
    for (NAConnector* reader : readers)
        reader->CloseInputGaps();
    return true;
}

bool NPulseNeuron::OnSetDefaults()
{
    NumOutputs = static_cast<std::uint32_t>(PulseNeuronOutput::Count);
    OutputSize =
        std::vector<std::uint32_t>(static_cast<std::size_t>(PulseNeuronOutput::Count), 1u);
    return true;
}

bool NPulseNeuron::OnPrepare()
{
    return true;
}

bool NPulseNeuron::OnRestart()
{
    NumActiveOutputs = 0.0f;
    NumActivePosInputs = 0.0f;
    NumActiveNegInputs = 0.0f;
    return true;
}

bool NPulseNeuron::OnStep()
{
    // Runs after every part has stepped, so the counts belong to the step just taken; a part
    // that restarted the neuron during the step has left them at 0.
    float* const counts[] = {&Counts.ActiveOutputs, &Counts.ActivePosInputs,
                             &Counts.ActiveNegInputs};
    for (std::int32_t i = 0; i < 3; ++i) {
        PulseIO::PutOutput(this, i, *counts[i]);
        *counts[i] = 0.0f;
    }
    return true;
}

bool NPulseNeuron::OnChildAdded(NAContainer* child)
{
    if (!NNeuron::OnChildAdded(child))
        return false;
    if (auto* zone = dynamic_cast<NPulseLTZone*>(child)) {
        if (LowThresholdZone)
            return false;
        LowThresholdZone = zone;
        zone->BindCounter();
        return true;
    }
    if (auto* generator = dynamic_cast<NConstGenerator*>(child)) {
        const float amplitude = generator->Amplitude.Value();
        if (amplitude > 0.0f) {
            if (PositiveGenerator)
                return false;
            PositiveGenerator = generator;
        } else if (amplitude < 0.0f) {
            if (NegativeGenerator)
                return false;
            NegativeGenerator = generator;
        }
        return true;
    }
    if (auto* membrane = dynamic_cast<NPulseMembrane*>(child)) {
        membrane->BindParts();
        for (std::uint32_t i = 0; i < membrane->ChildCount(); ++i) {
            if (auto* channel = dynamic_cast<NPulseChannel*>(membrane->ChildAt(i)))
                channel->LinkSynapses(nullptr);
        }
    }
    return true;
}

bool NPulseNeuron::OnChildRemoving(NAContainer* child)
{
    if (child == LowThresholdZone) {
        LowThresholdZone->UnbindCounter();
        LowThresholdZone = nullptr;
    } else if (child == PositiveGenerator) {
        PositiveGenerator = nullptr;
    } else if (child == NegativeGenerator) {
        NegativeGenerator = nullptr;
    }
    if (auto* membrane = dynamic_cast<NPulseMembrane*>(child))
        membrane->UnbindNeuron();
    return NNeuron::OnChildRemoving(child);
}

}  // namespace GLIMO
