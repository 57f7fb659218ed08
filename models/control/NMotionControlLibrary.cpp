/*
 * Builds networks from parts obtained from a storage and wires them by dotted child paths.
 * BuildMotionElement works from the neuron and link tables. The two engine-control builders start
 * from BuildEngineControlBase, then add their own separators and links, so that motoneurons drive
 * the engine through the converter and the engine's outputs return through separators to the
 * afferents' receptors. MakeSamples registers the motion elements before the networks that obtain
 * them as parts. Until a builder returns, a missing part makes it release the net with everything
 * already added.
 */
#include "models/control/NMotionControlLibrary.h"

#include <functional>

#include "kernel/NANet.h"
#include "kernel/NClassNames.h"
#include "kernel/NAssembly.h"
#include "kernel/NStorage.h"
#include "models/control/NControlNames.h"
#include "models/control/NPac.h"
#include "models/pulse/sources/NConstGenerator.h"
#include "models/pulse/sources/NIntervalSeparator.h"
#include "models/pulse/sources/NPulseGenerator.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/sources/NReceptor.h"
#include "models/pulse/sources/NSignumSeparator.h"
#include "utilities/UTextForms.h"

namespace GLIMO {

namespace {

using namespace PulseNames;

using Assembly::Adopt;
using Assembly::Obtain;

// Gives a failed build back to the storage: the net takes every part added to it along.
NANet* Fail(NStorage& storage, NANet* net)
{
    storage.ReleaseObject(net);
    return nullptr;
}

// Both ends are child paths below the net, so the parts must have joined it before they are
// linked. The result tells whether the link was made, and callers differ in whether they act on
// it.
bool Link(NANet& net, std::string_view from, std::int32_t output, std::string_view to)
{
    return net.LinkByPath(from, output, to, -1);
}

// One link between two paths. The output number is not stored because every table of this type is
// linked from output 0.
struct PathLinkT {
    std::string_view From;
    std::string_view To;
};

// Two mirrored halves. Each Ia afferent reaches the PosChannel of its own motoneuron and, through
// its PostAfferent neuron, the NegChannel of the opposite one, while each Renshow cell feeds back
// to the motoneuron that drives it. That feedback uses Synapse2 because the PostAfferent neuron
// already holds Synapse on the same channel; Synapse3 and Synapse4 are left to the Ib and II
// tables.
constexpr PathLinkT CommonLinks[] = {
    {"Afferent_Ia1.LTZone", "Motoneuron1.PNeuronMembrane.PosChannel.Synapse"},
    {"Afferent_Ia1.LTZone", "PostAfferent11.PNeuronMembrane.PosChannel.Synapse"},
    {"Afferent_Ia2.LTZone", "Motoneuron2.PNeuronMembrane.PosChannel.Synapse"},
    {"Afferent_Ia2.LTZone", "PostAfferent21.PNeuronMembrane.PosChannel.Synapse"},
    {"PostAfferent11.LTZone", "Motoneuron2.PNeuronMembrane.NegChannel.Synapse"},
    {"PostAfferent21.LTZone", "Motoneuron1.PNeuronMembrane.NegChannel.Synapse"},
    {"Motoneuron1.LTZone", "Renshow1.PNeuronMembrane.PosChannel.Synapse"},
    {"Renshow1.LTZone", "Motoneuron1.PNeuronMembrane.NegChannel.Synapse2"},
    {"Renshow1.LTZone", "PostAfferent11.PNeuronMembrane.NegChannel.Synapse"},
    {"Motoneuron2.LTZone", "Renshow2.PNeuronMembrane.PosChannel.Synapse"},
    {"Renshow2.LTZone", "Motoneuron2.PNeuronMembrane.NegChannel.Synapse2"},
    {"Renshow2.LTZone", "PostAfferent21.PNeuronMembrane.NegChannel.Synapse"},
};

// The Ib and II afferents act through interneurons.
constexpr PathLinkT FullLinks[] = {
    {"Afferent_Ib1.LTZone", "PostAfferent12.PNeuronMembrane.PosChannel.Synapse"},
    {"Afferent_Ib1.LTZone", "PostAfferent13.PNeuronMembrane.PosChannel.Synapse"},
    {"PostAfferent12.LTZone", "Motoneuron2.PNeuronMembrane.PosChannel.Synapse3"},
    {"PostAfferent13.LTZone", "Motoneuron1.PNeuronMembrane.NegChannel.Synapse3"},
    {"Afferent_Ib2.LTZone", "PostAfferent22.PNeuronMembrane.PosChannel.Synapse"},
    {"Afferent_Ib2.LTZone", "PostAfferent23.PNeuronMembrane.PosChannel.Synapse"},
    {"PostAfferent22.LTZone", "Motoneuron1.PNeuronMembrane.PosChannel.Synapse3"},
    {"PostAfferent23.LTZone", "Motoneuron2.PNeuronMembrane.NegChannel.Synapse3"},
    {"Afferent_II1.LTZone", "PostAfferent14.PNeuronMembrane.PosChannel.Synapse"},
    {"PostAfferent14.LTZone", "Motoneuron1.PNeuronMembrane.NegChannel.Synapse4"},
    {"PostAfferent14.LTZone", "Motoneuron2.PNeuronMembrane.PosChannel.Synapse4"},
    {"Afferent_II2.LTZone", "PostAfferent24.PNeuronMembrane.PosChannel.Synapse"},
    {"PostAfferent24.LTZone", "Motoneuron2.PNeuronMembrane.NegChannel.Synapse4"},
    {"PostAfferent24.LTZone", "Motoneuron1.PNeuronMembrane.PosChannel.Synapse4"},
};

// The Ib and II afferents reach the motoneurons directly.
constexpr PathLinkT SimpleLinks[] = {
    {"Afferent_Ib1.LTZone", "Motoneuron2.PNeuronMembrane.PosChannel.Synapse3"},
    {"Afferent_Ib1.LTZone", "Motoneuron1.PNeuronMembrane.NegChannel.Synapse3"},
    {"Afferent_Ib2.LTZone", "Motoneuron1.PNeuronMembrane.PosChannel.Synapse3"},
    {"Afferent_Ib2.LTZone", "Motoneuron2.PNeuronMembrane.NegChannel.Synapse3"},
    {"Afferent_II1.LTZone", "Motoneuron1.PNeuronMembrane.NegChannel.Synapse4"},
    {"Afferent_II1.LTZone", "Motoneuron2.PNeuronMembrane.PosChannel.Synapse4"},
    {"Afferent_II2.LTZone", "Motoneuron2.PNeuronMembrane.NegChannel.Synapse4"},
    {"Afferent_II2.LTZone", "Motoneuron1.PNeuronMembrane.PosChannel.Synapse4"},
};

// The eighteen neurons of a motion element, in the order they join it.
struct NeuronT {
    std::string_view Class;
    std::string_view Name;
};

// The names are the first segment of the paths in the link and receptor tables, so renaming a
// neuron here means changing those tables as well.
constexpr NeuronT ElementNeurons[] = {
    {RenshowCellClass, "Renshow1"},
    {RenshowCellClass, "Renshow2"},
    {MotoneuronClass, "Motoneuron1"},
    {MotoneuronClass, "Motoneuron2"},
    {SimpleNeuronClass, "PostAfferent11"},
    {SimpleNeuronClass, "PostAfferent12"},
    {SimpleNeuronClass, "PostAfferent13"},
    {SimpleNeuronClass, "PostAfferent14"},
    {SimpleNeuronClass, "PostAfferent21"},
    {SimpleNeuronClass, "PostAfferent22"},
    {SimpleNeuronClass, "PostAfferent23"},
    {SimpleNeuronClass, "PostAfferent24"},
    {AssembledAfferentNeuronClass, "Afferent_Ia1"},
    {AssembledAfferentNeuronClass, "Afferent_Ia2"},
    {AssembledAfferentNeuronClass, "Afferent_Ib1"},
    {AssembledAfferentNeuronClass, "Afferent_Ib2"},
    {AssembledAfferentNeuronClass, "Afferent_II1"},
    {AssembledAfferentNeuronClass, "Afferent_II2"},
};

// The receptors of an element's afferents and the upper end of their input range.
struct ReceptorT {
    std::string_view Path;
    float MaxInputRange;
};

// Applied in the signum network only; the range network leaves the receptors as the element's
// sample has them.
constexpr ReceptorT ElementReceptors[] = {
    {"Afferent_Ia1.Receptor", 10.0f}, {"Afferent_Ia2.Receptor", 10.0f},
    {"Afferent_Ib1.Receptor", 10.0f}, {"Afferent_Ib2.Receptor", 10.0f},
    {"Afferent_II1.Receptor", 3.14f}, {"Afferent_II2.Receptor", 3.14f},
};

constexpr std::string_view ElementPrefix = "MotionElement";
constexpr std::string_view PacName = "Pac";
constexpr std::string_view EngineName = "Engine";

// What the two engine-control builders share: the net and the names of its elements.
struct EngineControlT {
    // Set only once the base is complete, so after a failure the caller holds nothing that it
    // would have to release.
    NANet* Net = nullptr;
    // Names of the elements as they stand in the net; the builders put them in front of the paths
    // they link.
    std::vector<std::string> Elements;
};

// Sets the afferents' receptors of the signum network; false when one is missing.
bool SetReceptors(NAContainer& element)
{
    for (const ReceptorT& r : ElementReceptors) {
        // The cast gives null for a child of another class as well as for a missing one. Receptors
        // earlier in the table are already changed by then, which is why the caller drops the
        // whole element on failure.
        auto* receptor = dynamic_cast<NReceptor*>(element.ChildByPath(r.Path));
        if (!receptor)
            return false;
        receptor->MinInputRange = 0.0f;
        receptor->MaxInputRange = r.MaxInputRange;
        receptor->InputAdaptationMode = 0;
        receptor->ExpCoeff = 1.0f;
    }
    return true;
}

// The elements, the sources, the engine and the converter of an engine-control network with
// n elements; false, with the net given back, when a part cannot be had.
bool BuildEngineControlBase(NStorage& storage, std::string_view netClass,
                            std::string_view elementClass, std::int32_t n, bool signum,
                            EngineControlT& result)
{
    NANet* net = storage.ObtainAs<NANet>(netClass);
    if (!net)
        return false;
    for (std::int32_t i = 0; i < n; ++i) {
        // Elements are numbered from 0, so ten of them run from MotionElement0 to MotionElement9,
        // whereas the interval separators are numbered from 1.
        const std::string name = std::string(ElementPrefix) + Utilities::NumberToText(i);
        NAContainer* element = Obtain(storage, elementClass, name);
        if (!element || (signum && !SetReceptors(*element))) {
            // The element has not joined the net yet, so releasing the net would not take it
            // along; it has to go back on its own.
            if (element)
                storage.ReleaseObject(element);
            Fail(storage, net);
            return false;
        }
        element = Adopt(storage, *net, element);
        // The name is read back after joining, since link paths must match what the net holds. If
        // Adopt gives null, the requested name is kept.
        result.Elements.push_back(element ? element->GetName() : name);
    }

    // The kind chooses the type a part is obtained as: generators need their own type so that
    // their properties can be set, while plain parts are used as their samples are.
    enum class KindT { ConstGenerator, PulseGenerator, Plain };
    const struct {
        KindT Kind;
        std::string_view Class;
        std::string_view Name;
    } parts[] = {
        {KindT::ConstGenerator, ConstGeneratorClass, "AfferentSource1"},
        {KindT::ConstGenerator, ConstGeneratorClass, "AfferentSource2"},
        {KindT::ConstGenerator, ConstGeneratorClass, "LengthSource1"},
        {KindT::PulseGenerator, PulseGeneratorClass, "Renshow1ActivatorGenerator"},
        {KindT::PulseGenerator, PulseGeneratorClass, "Renshow2ActivatorGenerator"},
        {KindT::PulseGenerator, PulseGeneratorClass, "Renshow1DeactivatorGenerator"},
        {KindT::PulseGenerator, PulseGeneratorClass, "Renshow2DeactivatorGenerator"},
        {KindT::Plain, FrequencyReceiverClass, "Motoneuron1FrequencyReceiver"},
        {KindT::Plain, FrequencyReceiverClass, "Motoneuron2FrequencyReceiver"},
        {KindT::Plain, ControlNames::DCEngineClass, EngineName},
        {KindT::ConstGenerator, ConstGeneratorClass, "EngineVoltage"},
    };
    for (const auto& p : parts) {
        NAContainer* part = nullptr;
        if (p.Kind == KindT::ConstGenerator) {
            if (auto* generator = Obtain<NConstGenerator>(storage, p.Class, p.Name)) {
                generator->Amplitude = 0.0f;
                part = generator;
            }
        } else if (p.Kind == KindT::PulseGenerator) {
            if (auto* generator = Obtain<NPulseGenerator>(storage, p.Class, p.Name)) {
                // The pulse generators start with a frequency of 0 but an amplitude of 1, while
                // the constant sources above start with an amplitude of 0.
                generator->Frequency = 0.0f;
                generator->Amplitude = 1.0f;
                part = generator;
            }
        } else {
            part = Obtain(storage, p.Class, p.Name);
        }
        // One test serves all three kinds, because part stays null whenever the matching Obtain
        // gives nothing. Parts from earlier rounds are already in the net and go back with it.
        if (!part) {
            Fail(storage, net);
            return false;
        }
        Adopt(storage, *net, part);
    }

    auto* pac = Obtain<NPac>(storage, ControlNames::PacClass, PacName);
    if (!pac) {
        Fail(storage, net);
        return false;
    }
    // One matrix row for each converter input: rows 0 to n - 1 belong to the Motoneuron1 links and
    // rows n to 2n - 1 to the Motoneuron2 links. The callers must therefore link all Motoneuron1
    // outputs before the first Motoneuron2 output. One element gives 2 rows, ten give 20.
    const std::size_t rows = 2 * static_cast<std::size_t>(n);
    // The number of elements of each input that get parameters. NPac reads a missing matrix entry
    // as 0, so an input element beyond this width has a gain of 0 and adds nothing to the output.
    const std::size_t width = signum ? 1 : 2;
    const float gain = signum ? 10.0f : 3.0f;
    pac->ResizeOutput(0, static_cast<std::uint32_t>(rows));
    pac->PulseAmplitude = NPac::MatrixT(rows, Utilities::Real(width, 1.0f));
    // NPac uses SecretionTC while the input is above 0 and DissociationTC otherwise, so with 0.05
    // against 0.5 a trace approaches its target ten times faster during a pulse than after it.
    pac->SecretionTC = NPac::MatrixT(rows, Utilities::Real(width, 0.05f));
    pac->DissociationTC = NPac::MatrixT(rows, Utilities::Real(width, 0.5f));
    NPac::MatrixT gains(rows, Utilities::Real(width, gain));
    // The second half gets the opposite sign, so the two motoneurons of an element pull the
    // converter's output in opposite directions, and equal traces cancel in NPac's sum. The signum
    // network with n = 1 gets gains of 10 and -10; the range network with n = 10 gets 3 in rows 0
    // to 9 and -3 in rows 10 to 19.
    for (std::size_t r = static_cast<std::size_t>(n); r < rows; ++r)
        gains[r] = Utilities::Real(width, -gain);
    pac->Gain = gains;
    Adopt(storage, *net, pac);
    result.Net = net;
    return true;
}

// Makes a path inside an element from its name: MotionElement0 and Motoneuron1.LTZone give
// MotionElement0.Motoneuron1.LTZone.
std::string Path(const std::string& element, std::string_view suffix)
{
    return element + "." + std::string(suffix);
}

}  // namespace

NMotionControlLibrary::NMotionControlLibrary()
    : NLibrary(std::u16string(LibraryNames::MotionControl), u"1.0")
{
}

NMotionControlLibrary::~NMotionControlLibrary() = default;

NANet* NMotionControlLibrary::BuildMotionElement(NStorage* storage, std::string_view netClass,
                                                 std::int32_t mode)
{
    if (!storage)
        return nullptr;
    NANet* net = storage->ObtainAs<NANet>(netClass);
    if (!net)
        return nullptr;
    for (const NeuronT& n : ElementNeurons) {
        NAContainer* neuron = Obtain(*storage, n.Class, n.Name);
        if (!neuron)
            return Fail(*storage, net);
        // Joining at once means that a later failure has only the net to release.
        Adopt(*storage, *net, neuron);
    }
    // Linking waits until all neurons have joined, since a path needs both of its ends in place.
    // The link results are not looked at, so only a missing net or neuron makes this builder
    // return null.
    for (const PathLinkT& l : CommonLinks)
        Link(*net, l.From, 0, l.To);
    // The two tables are alternatives that end at the same Synapse3 and Synapse4 inputs with the
    // same signs; they differ in whether a PostAfferent neuron stands between. Applying both would
    // feed those inputs twice.
    if (mode == 0) {
        for (const PathLinkT& l : FullLinks)
            Link(*net, l.From, 0, l.To);
    } else if (mode == 1) {
        for (const PathLinkT& l : SimpleLinks)
            Link(*net, l.From, 0, l.To);
    }
    return net;
}

NANet* NMotionControlLibrary::BuildEngineControlSignumAfferent(NStorage* storage,
                                                               std::string_view netClass,
                                                               std::string_view elementClass)
{
    if (!storage)
        return nullptr;
    EngineControlT control;
    // On failure the base has already given the net back, so there is nothing to release here.
    if (!BuildEngineControlBase(*storage, netClass, elementClass, 1, true, control))
        return nullptr;
    NANet* net = control.Net;
    // Splits the Ia gain evenly over the elements. With the single element requested above it is 1
    // / 1 = 1, and the list cannot be empty after a successful base build.
    const float share = 1.0f / static_cast<float>(control.Elements.size());

    const struct {
        std::string_view Class;
        std::string_view Name;
        bool Shared;
    } separators[] = {
        {PosSignumSeparatorClass, "Ib_PosSignumSeparator", false},
        {NegSignumSeparatorClass, "Ib_NegSignumSeparator", false},
        {PosSignumSeparatorClass, "II_PosSignumSeparator", false},
        {NegSignumSeparatorClass, "II_NegSignumSeparator", false},
        {PosSignumSeparatorClass, "Ia_PosSignumSeparator", true},
        {NegSignumSeparatorClass, "Ia_NegSignumSeparator", true},
    };
    for (const auto& s : separators) {
        // A shared separator must be an NSignumSeparator because its Gain is set below; for the
        // others any NAItem will do, and they keep the gain of their sample.
        NAItem* separator = s.Shared ? Obtain<NSignumSeparator>(*storage, s.Class, s.Name)
                                     : Obtain<NAItem>(*storage, s.Class, s.Name);
        if (!separator)
            return Fail(*storage, net);
        // Every link that leaves a separator below uses output 0, so one output is enough.
        separator->NumOutputs = 1u;
        // The static cast relies on the shared separators having been obtained as this very type
        // above.
        if (s.Shared)
            static_cast<NSignumSeparator*>(separator)->Gain = std::vector<float>{share};
        Adopt(*storage, *net, separator);
    }

    // Within the runs over the elements only the last link's result counts.
    bool linked = true;
    // These links come first to meet the converter's row 0 with gain 10; the Motoneuron2 link
    // after them meets row 1 with gain -10. Swapping the two loops would reverse the sign of the
    // drive.
    for (const std::string& e : control.Elements)
        linked = Link(*net, Path(e, "Motoneuron1.LTZone"), 0, PacName);
    if (!linked)
        return Fail(*storage, net);
    for (const std::string& e : control.Elements)
        linked = Link(*net, Path(e, "Motoneuron2.LTZone"), 0, PacName);
    if (!linked)
        return Fail(*storage, net);

    // The converter drives the engine, and each engine output used here feeds a positive and a
    // negative separator. The output number varies from row to row, so this table carries it,
    // unlike PathLinkT.
    const struct {
        std::string_view From;
        std::int32_t Output;
        std::string_view To;
    } engineLinks[] = {
        {PacName, 0, EngineName},
        {EngineName, DCEngineOutput::AngleRate, "Ia_PosSignumSeparator"},
        {EngineName, DCEngineOutput::AngleRate, "Ia_NegSignumSeparator"},
        {EngineName, DCEngineOutput::Angle, "II_PosSignumSeparator"},
        {EngineName, DCEngineOutput::Angle, "II_NegSignumSeparator"},
        {EngineName, DCEngineOutput::Speed, "Ib_PosSignumSeparator"},
        {EngineName, DCEngineOutput::Speed, "Ib_NegSignumSeparator"},
    };
    for (const auto& l : engineLinks) {
        if (!Link(*net, l.From, l.Output, l.To))
            return Fail(*storage, net);
    }

    // The Ia pair is crossed: its positive separator feeds afferent 2, while the positive Ib and
    // II separators feed afferent 1. Given the links inside a motion element, the positive
    // separator of all three kinds thus leads to the PosChannel of Motoneuron2, whose converter
    // gain is negative. Uncrossing the Ia pair alone would set it against the other two.
    constexpr PathLinkT elementLinks[] = {
        {"Ia_PosSignumSeparator", "Afferent_Ia2.Receptor"},
        {"Ia_NegSignumSeparator", "Afferent_Ia1.Receptor"},
        {"II_PosSignumSeparator", "Afferent_II1.Receptor"},
        {"II_NegSignumSeparator", "Afferent_II2.Receptor"},
        {"Ib_PosSignumSeparator", "Afferent_Ib1.Receptor"},
        {"Ib_NegSignumSeparator", "Afferent_Ib2.Receptor"},
        {"Renshow1ActivatorGenerator", "Motoneuron1.PNeuronMembrane2.PosChannel.Synapse"},
        {"Renshow1DeactivatorGenerator", "Motoneuron1.PNeuronMembrane2.NegChannel.Synapse"},
        {"Renshow1ActivatorGenerator", "Motoneuron2.PNeuronMembrane2.NegChannel.Synapse"},
        {"Renshow1DeactivatorGenerator", "Motoneuron2.PNeuronMembrane2.PosChannel.Synapse"},
    };
    for (const std::string& e : control.Elements) {
        for (const PathLinkT& l : elementLinks) {
            // Both ends must exist here, so an element class without one of these paths, such as
            // PNeuronMembrane2 of a motoneuron, makes the whole build fail.
            if (!Link(*net, l.From, 0, Path(e, l.To)))
                return Fail(*storage, net);
        }
    }
    return net;
}

NANet* NMotionControlLibrary::BuildEngineControlRangeAfferent(NStorage* storage,
                                                              std::string_view netClass,
                                                              std::string_view elementClass)
{
    if (!storage)
        return nullptr;
    // Serves both as the number of elements and as the number of intervals in a group, which lets
    // each element take exactly one interval from every group. The two counts must stay equal.
    constexpr std::int32_t n = 10;
    EngineControlT control;
    if (!BuildEngineControlBase(*storage, netClass, elementClass, n, false, control))
        return nullptr;
    NANet* net = control.Net;

    // A negative group covers lo to 0, a positive one 0 to hi, in n equal intervals.
    const struct {
        std::string_view Prefix;
        float Gain;
        float End;
    } groups[] = {
        {"Ib_NegIntervalSeparator", -1.0f, -15.0f}, {"Ib_PosIntervalSeparator", 1.0f, 15.0f},
        {"II_NegIntervalSeparator", -1.0f, -6.282f}, {"II_PosIntervalSeparator", 1.0f, 15.0f},
        {"Ia_NegIntervalSeparator", -1.0f, -15.0f}, {"Ia_PosIntervalSeparator", 1.0f, 15.0f},
    };
    for (const auto& g : groups) {
        // Six groups of ten make sixty separators, with the number from 1 to 10 appended to the
        // prefix.
        for (std::int32_t k = 1; k <= n; ++k) {
            const std::string name = std::string(g.Prefix) + Utilities::NumberToText(k);
            auto* separator = Obtain<NIntervalSeparator>(*storage, IntervalSeparatorClass, name);
            if (!separator)
                return Fail(*storage, net);
            const long double end = g.End;
            // For an end of 15, k = 1 covers 0 to 1.5 and k = 10 covers 13.5 to 15. For an end of
            // -15, k = 1 covers -15 to -13.5 and k = 10 covers -1.5 to 0, so in a negative group
            // the numbers run from the far end towards 0. The upper bound of k and the lower bound
            // of k + 1 come from the same expression, so after rounding to float neighbours still
            // share their border.
            const long double lo = end < 0 ? end + (k - 1) * (0 - end) / n : (k - 1) * end / n;
            const long double hi = end < 0 ? end + k * (0 - end) / n : k * end / n;
            separator->NumOutputs = 1u;
            // The mode, gain and range vectors hold one element each, to go with the single
            // output.
            separator->Mode = std::vector<std::int32_t>{NIntervalSeparator::PassAboveMin};
            separator->Gain = std::vector<float>{g.Gain};
            separator->MinRange = std::vector<float>{static_cast<float>(lo)};
            separator->MaxRange = std::vector<float>{static_cast<float>(hi)};
            Adopt(*storage, *net, separator);
        }
    }

    // No link result is looked at here.
    for (const std::string& e : control.Elements)
        Link(*net, Path(e, "Motoneuron1.LTZone"), 0, PacName);
    // These must follow the Motoneuron1 links, as they belong to converter rows 10 to 19, where
    // the gain is -3.
    for (const std::string& e : control.Elements)
        Link(*net, Path(e, "Motoneuron2.LTZone"), 0, PacName);
    Link(*net, PacName, 0, EngineName);
    const struct {
        std::int32_t Output;
        std::string_view Pos;
        std::string_view Neg;
    } engineLinks[] = {
        {DCEngineOutput::Speed, "Ia_PosIntervalSeparator", "Ia_NegIntervalSeparator"},
        {DCEngineOutput::Angle, "II_PosIntervalSeparator", "II_NegIntervalSeparator"},
        {DCEngineOutput::AngleRate, "Ib_PosIntervalSeparator", "Ib_NegIntervalSeparator"},
    };
    for (const auto& l : engineLinks) {
        // Every interval of both groups gets the same engine output; the ranges set above are what
        // tells the separators of a group apart.
        for (std::int32_t k = 1; k <= n; ++k) {
            const std::string number = Utilities::NumberToText(k);
            Link(*net, EngineName, l.Output, std::string(l.Pos) + number);
            Link(*net, EngineName, l.Output, std::string(l.Neg) + number);
        }
    }
    // The left names are group prefixes, completed with a number below. The Ia pair is crossed
    // here just as in the signum network.
    constexpr PathLinkT elementLinks[] = {
        {"Ia_PosIntervalSeparator", "Afferent_Ia2.Receptor"},
        {"Ia_NegIntervalSeparator", "Afferent_Ia1.Receptor"},
        {"II_PosIntervalSeparator", "Afferent_II1.Receptor"},
        {"II_NegIntervalSeparator", "Afferent_II2.Receptor"},
        {"Ib_PosIntervalSeparator", "Afferent_Ib1.Receptor"},
        {"Ib_NegIntervalSeparator", "Afferent_Ib2.Receptor"},
    };
    for (std::size_t i = 0; i < control.Elements.size(); ++i) {
        // Elements count from 0 and separators from 1, so MotionElement0 takes number 1 of each of
        // the six groups and MotionElement9 takes number 10. For Ia, MotionElement0 is thus fed by
        // the intervals -15 to -13.5 and 0 to 1.5.
        const std::string number = Utilities::NumberToText(static_cast<std::int32_t>(i) + 1);
        for (const PathLinkT& l : elementLinks)
            Link(*net, std::string(l.From) + number, 0, Path(control.Elements[i], l.To));
    }
    return net;
}

void NMotionControlLibrary::MakeSamples(NStorage& storage)
{
    // Cleared first so that the list describes this load alone and does not grow when the library
    // is loaded again.
    UnbuiltClassNames.clear();
    using namespace ControlNames;
    const std::string_view netClass = ClassNames::Net;
    // The order of the rows matters: the engine-control networks obtain a motion element class
    // from the storage, so both motion elements must be registered before them. Wrapping each
    // build in a function delays it until the loop reaches its row, when the earlier rows are
    // already registered. The functions capture locals by reference and must not outlive this
    // call.
    const struct {
        std::string_view ClassName;
        std::string_view SampleName;
        std::function<NANet*()> Build;
    } rows[] = {
        {MotionElementClass, "MotionElement",
         [&] { return BuildMotionElement(&storage, netClass, 0); }},
        {SimpleMotionElementClass, "SimpleMotionElement",
         [&] { return BuildMotionElement(&storage, netClass, 1); }},
        {EngineControlSignumClass, "EngineControlSignumAfferent",
         [&] { return BuildEngineControlSignumAfferent(&storage, netClass, MotionElementClass); }},
        {EngineControlRangeClass, "EngineControlRangeAfferent",
         [&] { return BuildEngineControlRangeAfferent(&storage, netClass, MotionElementClass); }},
        {SimpleEngineControlSignumClass, "SimpleEngineControlSignumAfferent",
         [&] {
             return BuildEngineControlSignumAfferent(&storage, netClass, SimpleMotionElementClass);
         }},
        {SimpleEngineControlRangeClass, "SimpleEngineControlRangeAfferent",
         [&] {
             return BuildEngineControlRangeAfferent(&storage, netClass, SimpleMotionElementClass);
         }},
    };
    for (const auto& row : rows) {
        NANet* net = row.Build();
        // A network that cannot be built is noted and the loop goes on, so one missing class does
        // not hold back networks that do without it.
        if (!net) {
            UnbuiltClassNames.emplace_back(row.ClassName);
            continue;
        }
        net->Name = std::string(row.SampleName);
        // Until this call the net has no owner, so a path that skips registration would have to
        // release it.
        RegisterSample(row.ClassName, net);
    }
}

}  // namespace GLIMO
