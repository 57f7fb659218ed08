#include "tools/ParameterReference.h"

#include <algorithm>
#include <cstdint>
#include <locale>
#include <sstream>
#include <typeinfo>

#include "kernel/NConnector.h"
#include "kernel/NEnvironment.h"
#include "kernel/NItem.h"
#include "kernel/NModel.h"
#include "kernel/NNet.h"
#include "kernel/NNeuron.h"
#include "kernel/NProperty.h"
#include "kernel/NReceiver.h"
#include "kernel/NSource.h"
#include "kernel/NStorage.h"
#include "models/control/NCRDirectCompare.h"
#include "models/control/NCRDistance.h"
#include "models/control/NCRFusion.h"
#include "models/control/NCRPerseptron.h"
#include "models/control/NDCEngine.h"
#include "models/control/NMExtrapolator.h"
#include "models/control/NManipulator.h"
#include "models/control/NPac.h"
#include "models/control/NProgramLibraries.h"
#include "models/control/NSum.h"
#include "models/pulse/parts/NAfferentNeuron.h"
#include "models/pulse/sources/NConstGenerator.h"
#include "models/pulse/muscles/NEyeMuscle.h"
#include "models/pulse/sources/NFileGenerator.h"
#include "models/pulse/sources/NFrequencyReceiver.h"
#include "models/pulse/sources/NIntervalSeparator.h"
#include "models/pulse/life/NLifeNet.h"
#include "models/pulse/muscles/NMuscle.h"
#include "models/pulse/parts/NPulseChannel.h"
#include "models/pulse/sources/NPulseGenerator.h"
#include "models/pulse/parts/NPulseHebbSynapse.h"
#include "models/pulse/parts/NPulseLTZone.h"
#include "models/pulse/life/NPulseLifeNeuron.h"
#include "models/pulse/parts/NPulseMembrane.h"
#include "models/pulse/parts/NPulseNeuron.h"
#include "models/pulse/parts/NPulseSynapse.h"
#include "models/pulse/sources/NReceptor.h"
#include "models/pulse/sources/NSignumSeparator.h"
#include "models/pulse/sources/NSinusGenerator.h"
#include "models/pulse/parts/NVesplin.h"
#include "utilities/UTypes.h"

namespace Tools {

using GLIMO::NAContainer;
using GLIMO::NDomain;
using Utilities::UIProperty;

namespace {

// The types the libraries register samples of. The page names a sample's type by the name its
// class declares, never by what the compiler calls it; a type missing here is a gap.
template <class... T>
struct SampleTypes {
    static std::string_view NameOf(const NAContainer& sample)
    {
        std::string_view name;
        ((typeid(sample) == typeid(T) ? (name = T::TypeName, true) : false) || ...);
        return name;
    }
};
using KnownSampleTypes = SampleTypes<
    GLIMO::NConnector, GLIMO::NNet, GLIMO::NModel, GLIMO::NNeuron, GLIMO::NSource,
    GLIMO::NReceiver, GLIMO::NItem, GLIMO::NCRPerseptron, GLIMO::NCRDirectCompare,
    GLIMO::NCRDistance, GLIMO::NCRFusion, GLIMO::NManipulator, GLIMO::NDCEngine, GLIMO::NPac,
    GLIMO::NMExtrapolator, GLIMO::NSum, GLIMO::NSignumSeparator, GLIMO::NIntervalSeparator,
    GLIMO::NPulseNeuron, GLIMO::NPulseLifeNeuron, GLIMO::NAfferentNeuron, GLIMO::NPulseLTZone,
    GLIMO::NPulseMembrane, GLIMO::NPulseChannel, GLIMO::NPulseSynapse, GLIMO::NPulseHebbSynapse,
    GLIMO::NPulseGenerator, GLIMO::NConstGenerator, GLIMO::NSinusGenerator, GLIMO::NEyeMuscle,
    GLIMO::NMuscle, GLIMO::NReceptor, GLIMO::NFrequencyReceiver, GLIMO::NVesplin,
    GLIMO::NLifeNet, GLIMO::NFileGenerator>;

std::string_view WithoutNamespace(std::string_view name)
{
    constexpr std::string_view prefix = "GLIMO::";
    if (name.substr(0, prefix.size()) == prefix)
        name.remove_prefix(prefix.size());
    return name;
}

// Library names and versions are ASCII; anything else is written as a question mark rather
// than cut into bytes of no encoding.
std::string Narrow(const std::u16string& text)
{
    std::string narrow;
    for (const char16_t c : text)
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

// A table cell: a bar would end it and a line feed the row.
std::string Cell(std::string_view text)
{
    std::string cell;
    for (const char c : text) {
        if (c == '|')
            cell += "\\|";
        else if (c == '\n' || c == '\r')
            cell += ' ';
        else
            cell += c;
    }
    return cell;
}

// A value as code, so that a reader sees exactly the text the tree holds.
std::string CodeCell(std::string_view text)
{
    if (text.empty())
        return "*(empty)*";
    if (text.find('`') != std::string_view::npos || text.front() == ' ' || text.back() == ' ')
        return Cell(text);
    // Built by appends: g++ 12 at -O3 warns falsely of a literal plus a temporary.
    std::string code = "`";
    code += Cell(text);
    code += '`';
    return code;
}

std::string ValueText(const UIProperty& property)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    property.SaveText(text);
    return text.str();
}

// The anchor that a Markdown renderer gives a heading of plain words.
std::string Anchor(std::string_view heading)
{
    std::string anchor;
    for (const char c : heading) {
        if (c >= 'A' && c <= 'Z')
            anchor += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            anchor += c;
        else if (c == ' ')
            anchor += '-';
    }
    return anchor;
}

// A list item of links, wrapped as the other pages are, its lines after the first indented.
std::string ContentsItem(const std::vector<std::string>& links)
{
    constexpr std::size_t width = 100;
    std::string item;
    std::size_t lineLength = 0;
    for (std::size_t i = 0; i < links.size(); ++i) {
        const std::string piece = links[i] + (i == 0 ? ":" : i + 1 < links.size() ? "," : "");
        if (i == 0) {
            item = "- " + piece;
            lineLength = item.size();
        } else if (lineLength + 1 + piece.size() > width) {
            item += "\n  " + piece;
            lineLength = 2 + piece.size();
        } else {
            item += " " + piece;
            lineLength += 1 + piece.size();
        }
    }
    return item + "\n";
}

std::string Link(const std::string& heading)
{
    return "[" + heading + "](#" + Anchor(heading) + ")";
}

// The properties of a table in the order of their ids: a class's bases' first, as they were
// registered.
std::vector<const GLIMO::NVariable*> ById(const GLIMO::NVariableTable& table)
{
    std::vector<const GLIMO::NVariable*> variables;
    for (const GLIMO::NVariable& variable : table)
        variables.push_back(&variable);
    std::sort(variables.begin(), variables.end(),
              [](const auto* a, const auto* b) { return a->Id < b->Id; });
    return variables;
}

std::string TypeCell(const UIProperty& property, const std::string& where,
                     std::vector<std::string>& gaps)
{
    std::string type = ValueTypeName(property);
    if (type.empty()) {
        gaps.push_back(where + ": no name for its value type");
        return Cell(property.TextForm());
    }
    return type;
}

std::string LineCell(std::string_view line, const std::string& where,
                     std::vector<std::string>& gaps)
{
    // A line reads as the rest of a table row: a lower-case phrase without a final full stop.
    if (line.empty())
        gaps.push_back(where + ": no line");
    else if (line.front() >= 'A' && line.front() <= 'Z')
        gaps.push_back(where + ": a line not in lower case");
    else if (line.back() == '.')
        gaps.push_back(where + ": a line with a final full stop");
    return Cell(line);
}

const char* const PageHead = R"(# Parameter reference

Every class of the program's nine libraries, with its parameters and its states: for each
parameter its type, its default, the values it takes and a line of what it is (with its unit,
as an SI symbol after a comma, where it has one).

This page is generated from the classes' declarations by `lifenet-parameter-reference`
(`scripts/parameters` builds it and writes this page anew). Do not edit it by hand: a test
compares it with what the declarations give and fails when it falls behind the code.

How to read it:

- Libraries come in the order the program loads them, the classes of one in the order it
  registers them, each under the name it is registered by. A C++ type registered under several
  names (the assemblies of the pulse-neuron and motion-control libraries are neurons and nets
  built of parts) appears under each, with that sample's values.
- An assembly lists its own parameters only; its parts are listed under their own classes.
- *Section*: the section of the parameter tree that files the parameter, named after the class
  whose property it is (a base class's for what every class of that base has). Parameters come
  in the order of their ids, a base class's first.
- *Default*: the value of the class's registered sample once its defaults are set (and, for an
  assembly, once it is built), written as the parameter tree writes it.
- *Values*: what a write must be to be taken; any other value is refused and the old one stays.
  `any`: every value of the type. `finite`: every number but NaN and the infinities. A bound
  such as `x >= 0` or `0 < x <= 1` is finite as well (bounds are written as the refusal
  messages write them, to six significant digits). `whole number from 1 to 10`: finite and
  without a fraction. `finite; changing it re-prepares the component`: a new value changes the
  component's shape, so it is prepared again before its next step. For a vector, a pair or a
  list the values hold for every element. A setter may refuse further values (a bound on other
  parameters); the line says so.
)";

}  // namespace

std::string DomainText(const NDomain& domain)
{
    using Form = NDomain::NForm;
    switch (domain.GetForm()) {
    case Form::Any:
        return "any";
    case Form::Finite:
        return "finite";
    case Form::Structural:
        return "finite; changing it re-prepares the component";
    case Form::Count:
        if (domain.HasLow() && domain.HasHigh())
            return "whole number from " + GLIMO::ReasonNumber(domain.GetLow()) + " to " +
                   GLIMO::ReasonNumber(domain.GetHigh());
        if (domain.HasLow())
            return "whole number >= " + GLIMO::ReasonNumber(domain.GetLow());
        if (domain.HasHigh())
            return "whole number <= " + GLIMO::ReasonNumber(domain.GetHigh());
        return "whole number";
    case Form::Range:
        break;
    }
    const std::string low = GLIMO::ReasonNumber(domain.GetLow());
    const std::string high = GLIMO::ReasonNumber(domain.GetHigh());
    const char* const lowSign = domain.IsLowOpen() ? " < " : " <= ";
    const char* const highSign = domain.IsHighOpen() ? " < " : " <= ";
    if (domain.HasLow() && domain.HasHigh())
        return low + lowSign + "x" + highSign + high;
    if (domain.HasLow())
        return std::string("x") + (domain.IsLowOpen() ? " > " : " >= ") + low;
    if (domain.HasHigh())
        return std::string("x") + highSign + high;
    return "finite";
}

namespace {

std::string DomainCell(const GLIMO::NDomain* domain, const std::string& where,
                       std::vector<std::string>& gaps)
{
    if (!domain) {
        gaps.push_back(where + ": no declared values");
        return "";
    }
    return DomainText(*domain);
}

}  // namespace

std::string ValueTypeName(const UIProperty& property)
{
    const std::type_info& type = property.GetValueType();
    if (type == typeid(bool))
        return "bool";
    if (type == typeid(std::int32_t))
        return "int32";
    if (type == typeid(std::uint32_t))
        return "uint32";
    if (type == typeid(float))
        return "float";
    if (type == typeid(std::string))
        return "text";
    if (type == typeid(Math::MVector))
        return "vector (x, y, z)";
    if (type == typeid(Utilities::FloatIntPair))
        return "pair (float, int32)";
    if (type == typeid(std::vector<float>) || type == typeid(Utilities::FloatList))
        return "list of float";
    if (type == typeid(std::vector<std::int32_t>))
        return "list of int32";
    if (type == typeid(std::vector<std::uint32_t>))
        return "list of uint32";
    if (type == typeid(std::vector<Utilities::Real>))
        return "list of lists of float";
    return {};
}

std::string ClassSection(std::string_view className, std::string_view typeName,
                         const NAContainer& sample, const GLIMO::NDeclarationRecord& record,
                         std::vector<std::string>& gaps)
{
    const std::string name(className);
    std::string section = "### " + name + "\n\n";
    section += "C++ type `" + std::string(typeName) + "`, sample \"" + Cell(sample.Name.Value()) +
               "\".\n\n";

    section += "| Parameter | Section | Type | Default | Values | What it is |\n";
    section += "|---|---|---|---|---|---|\n";
    for (const GLIMO::NVariable* variable : ById(sample.GetParameters())) {
        const UIProperty& property = *variable->Property;
        const std::string where = name + "." + std::string(variable->Name);
        const GLIMO::NDeclaration declaration = record.Of(property);
        section += "| " + Cell(variable->Name) + " | " +
                   Cell(NAContainer::PropertySection(property)) + " | " +
                   TypeCell(property, where, gaps) + " | " + CodeCell(ValueText(property)) + " | " +
                   DomainCell(declaration.Domain, where, gaps) + " | " +
                   LineCell(declaration.Line, where, gaps) + " |\n";
    }

    const auto states = ById(sample.GetStates());
    if (!states.empty()) {
        section += "\n| State | Section | Type | What it is |\n";
        section += "|---|---|---|---|\n";
        for (const GLIMO::NVariable* variable : states) {
            const UIProperty& property = *variable->Property;
            const std::string where = name + "." + std::string(variable->Name);
            section += "| " + Cell(variable->Name) + " | " +
                       Cell(NAContainer::PropertySection(property)) + " | " +
                       TypeCell(property, where, gaps) + " | " +
                       LineCell(record.Of(property).Line, where, gaps) + " |\n";
        }
    }
    return section + "\n";
}

ParameterReference MakeParameterReference()
{
    ParameterReference reference;
    // Alive before the first sample is made and as long as the storage that holds them, whose
    // properties the record's domains lie in.
    GLIMO::NDeclarationRecord record;
    GLIMO::NStorage storage;
    GLIMO::NProgramLibraries libraries;
    GLIMO::NEnvironment environment;
    environment.AttachStorage(&storage);
    if (!GLIMO::LoadProgramLibraries(environment, libraries))
        reference.Gaps.push_back("the libraries did not load whole");

    std::string contents = "## Contents\n\n";
    std::string body;
    for (const GLIMO::NLibrary* library : environment.GetLibraries()) {
        const std::string libraryName = Narrow(library->GetName());
        std::vector<std::string> links{Link(libraryName)};
        body += "## " + libraryName + "\n\nVersion " + Narrow(library->GetVersion()) + ".\n\n";
        for (const std::string& className : library->GetLoadedClassNames()) {
            const NAContainer* sample = storage.SampleOf(storage.ClassIdOf(className));
            if (!sample) {
                reference.Gaps.push_back(className + ": no sample");
                continue;
            }
            std::string_view typeName = KnownSampleTypes::NameOf(*sample);
            if (typeName.empty())
                reference.Gaps.push_back(className + ": its C++ type is not in the tool's list");
            links.push_back(Link(className));
            body += ClassSection(className, WithoutNamespace(typeName), *sample, record,
                                 reference.Gaps);
        }
        contents += ContentsItem(links);
    }
    reference.Page = PageHead + ("\n" + contents + "\n" + body);
    // One line feed at the end, as the other pages have.
    while (reference.Page.size() > 1 && reference.Page.ends_with("\n\n"))
        reference.Page.pop_back();
    return reference;
}

}  // namespace Tools
