#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <locale>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "ParameterEdits.h"
#include "ProgramFixture.h"
#include "kernel/NModel.h"
#include "models/pulse/life/NLifeNames.h"
#include "models/pulse/life/NLifeNet.h"
#include "utilities/UClassRegistry.h"
#include "utilities/UProperty.h"
#include "utilities/USerStorage.h"

namespace GLIMO::test {
namespace {

using Utilities::FloatIntPair;
using Utilities::FloatList;
using Utilities::Real;

// The reason a setter left before its refusals named one.
const std::string Generic = "компонент не принимает это значение";

// The texts that users typed and files held, for each value type.
const std::map<std::type_index, std::vector<std::string>>& TextsByType()
{
    static const std::map<std::type_index, std::vector<std::string>> texts{
        {typeid(bool), {"0", "1", "2", ""}},
        {typeid(std::int32_t),
         {"0", "-1", "1", "2", "100", "1000000", "2147483647", "-2147483648", "2147483648", "abc",
          "", "1.5"}},
        {typeid(std::uint32_t), {"0", "1", "2", "100", "100000", "4294967295", "4294967296", "abc", ""}},
        {typeid(float),
         {"0", "-1", "1", "100", "1e7", "1e-45", "1e-40", "1e30", "-1e30", "3.40282347e38", "3.5e38",
          "nan", "inf", "abc", ""}},
        {typeid(std::string), {"", "x", "a.b"}},
        {typeid(FloatIntPair), {"{nan,1}", "{0.5,1}", "{1e30,-1}", "0", ""}},
        {typeid(Math::MVector), {"{nan,nan,nan}", "{inf,0,0}", "{0,2,0}", "0", "5", "{}", ""}},
        {typeid(Real), {"{}", "{0}", "{-1}", "{1e30}", "{nan}", "{3.5e38}", "5", ""}},
        {typeid(std::vector<std::int32_t>), {"{}", "{0}", "{-1}", "{2147483647}", "x", ""}},
        {typeid(std::vector<std::uint32_t>), {"{}", "{0}", "{1}", "{100}", "{4294967295}", "x", ""}},
        {typeid(std::vector<Real>), {"{}", "{{}}", "{{1}}", "{{nan}}", "x", ""}},
        {typeid(FloatList), {"{}", "{1}", "{nan}", ""}},
    };
    return texts;
}

// An owner of properties that take every value, to read a text as its type reads it.
struct Reader {
    static constexpr std::string_view TypeName = "GLIMO::NTextReader";
};

// The text the property would hold if it took text, or nothing when the text does not read
// whole as a value of its type.
template <typename T>
std::optional<std::string> ReadAs(const std::string& text)
{
    Utilities::UProperty<T, Reader> p(nullptr, nullptr);
    std::istringstream is(text);
    is.imbue(std::locale::classic());
    if (!p.LoadWholeText(is))
        return std::nullopt;
    return TextOf(p);
}

std::optional<std::string> ReadAs(const Utilities::UIProperty& property, const std::string& text)
{
    const std::type_info& t = property.GetValueType();
    if (t == typeid(bool))
        return ReadAs<bool>(text);
    if (t == typeid(std::int32_t))
        return ReadAs<std::int32_t>(text);
    if (t == typeid(std::uint32_t))
        return ReadAs<std::uint32_t>(text);
    if (t == typeid(float))
        return ReadAs<float>(text);
    // An empty line reads as nothing, which a text parameter may take as the empty text.
    if (t == typeid(std::string))
        return text.empty() ? std::optional<std::string>(text) : ReadAs<std::string>(text);
    if (t == typeid(FloatIntPair))
        return ReadAs<FloatIntPair>(text);
    if (t == typeid(Math::MVector))
        return ReadAs<Math::MVector>(text);
    if (t == typeid(Real))
        return ReadAs<Real>(text);
    if (t == typeid(std::vector<std::int32_t>))
        return ReadAs<std::vector<std::int32_t>>(text);
    if (t == typeid(std::vector<std::uint32_t>))
        return ReadAs<std::vector<std::uint32_t>>(text);
    if (t == typeid(std::vector<Real>))
        return ReadAs<std::vector<Real>>(text);
    if (t == typeid(FloatList))
        return ReadAs<FloatList>(text);
    return std::nullopt;
}

// The output sizes set the outputs the list names and keep the others; an element size of 0
// keeps the element size.
bool SetsSizes(std::string_view name, const std::string& asked, const std::string& held)
{
    if (name != "OutputSize" && name != "DataOutputSize")
        return false;
    std::vector<std::uint32_t> a, h;
    std::istringstream as(asked), hs(held);
    Utilities::ReadText(as, a);
    Utilities::ReadText(hs, h);
    if (a.size() > h.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k] != h[k] && !(name == "DataOutputSize" && a[k] == 0))
            return false;
    }
    return true;
}

struct Findings {
    int Tried = 0;
    int Refused = 0;
    std::vector<std::string> Faults;
};

// One text into one parameter: a refusal keeps the value and names its own reason, never the
// generic one; a value taken leaves no reason.
void Probe(NAContainer& component, const NVariable& variable, const std::string& text,
           const std::string& where, Findings& findings)
{
    Utilities::UIProperty& property = *variable.Property;
    const std::string before = TextOf(property);
    ++findings.Tried;
    ImportText(component, variable.Name, text);
    const std::string after = TextOf(property);
    const std::string reason = component.RefusalReason(variable.Name);
    const std::optional<std::string> read = ReadAs(property, text);
    const bool taken = read && (*read == after || SetsSizes(variable.Name, *read, after));
    const std::string what = where + " = «" + text + "»";
    if (!reason.empty()) {
        ++findings.Refused;
        if (reason == Generic)
            findings.Faults.push_back(what + ": refused with the generic reason");
        if (after != before)
            findings.Faults.push_back(what + ": refused (" + reason + "), but " + before + " became " + after);
    } else if (!taken && !(read && *read == before && after == before)) {
        findings.Faults.push_back(what + ": holds " + after + " with no reason");
    }
    // Back to the old value for the next text, taken whatever it was before.
    if (after != before)
        ImportText(component, variable.Name, before);
}

void ProbeAll(NAContainer& component, const std::string& where, Findings& findings)
{
    const NVariableTable table = component.GetParameters();
    for (const NVariable& variable : table) {
        const auto texts = TextsByType().find(variable.Property->GetValueType());
        if (texts == TextsByType().end()) {
            findings.Faults.push_back(where + "." + std::string(variable.Name) + ": no texts for its type");
            continue;
        }
        for (const std::string& text : texts->second)
            Probe(component, variable, text, where + "." + std::string(variable.Name), findings);
    }
}

void Report(const char* what, const Findings& f)
{
    std::printf("%s: %d texts tried, %d refused, %zu faults\n", what, f.Tried, f.Refused, f.Faults.size());
    for (const std::string& fault : f.Faults)
        std::printf("  %s\n", fault.c_str());
}

// Every parameter of every registered class, each with the texts of its type: 2,674 refusals
// once named no reason but «компонент не принимает это значение», an empty text took the
// reason of the refusal before it, and "Coord" became {0,0,0} from the refused text 0.
TEST(RefusalReasons, EveryRefusalOfEveryClassNamesItsReasonAndKeepsTheValue)
{
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    Findings findings;
    for (const std::string& className : program.Environment.GetLoadedClassNames()) {
        NAContainer* object = program.Storage.ObtainObject(className);
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->SetDefaults());
        ProbeAll(*object, className, findings);
        program.Storage.ReleaseObject(object);
    }
    Report("every class alone", findings);
    EXPECT_TRUE(findings.Faults.empty());
}

// The same in the default network, where the rates and links of the parts bound what a part
// takes ("TimeStep" of the model 1, of the net 2147483647): the model, the net, and one part
// of each class of the first neuron and of the sources.
TEST(RefusalReasons, EveryRefusalInTheDefaultNetworkNamesItsReason)
{
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    NLifeNet* net = CreateLifeNetwork(program.Environment, {});
    ASSERT_NE(net, nullptr);
    NAContainer* model = program.Environment.GetModel();
    ASSERT_NE(model, nullptr);
    std::vector<NAContainer*> parts{model, net};
    std::set<std::type_index> seen{typeid(*model), typeid(*net)};
    std::vector<NAContainer*> pending{net};
    while (!pending.empty()) {
        NAContainer* c = pending.back();
        pending.pop_back();
        for (std::uint32_t i = 0; i < c->ChildCount(); ++i) {
            NAContainer* child = c->ChildAt(i);
            if (seen.insert(typeid(*child)).second)
                parts.push_back(child);
            pending.push_back(child);
        }
    }
    Findings findings;
    for (NAContainer* part : parts) {
        ASSERT_TRUE(model->Prepare());
        ProbeAll(*part, part == model ? std::string("Model") : part->PathName(model), findings);
    }
    Report("the default network", findings);
    EXPECT_TRUE(findings.Faults.empty());
}

// The numbers a reason names as closed bounds: each after "от ", "не меньше ", "не больше " or
// "до ", as the message writes it.
std::vector<std::string> BoundsNamed(const std::string& reason)
{
    static const std::string_view markers[] = {"от ", "не меньше ", "не больше ", "до "};
    std::vector<std::string> bounds;
    std::size_t at = 0;
    while (at < reason.size()) {
        std::size_t next = at + 1;
        for (std::string_view marker : markers) {
            if (reason.compare(at, marker.size(), marker) != 0)
                continue;
            const std::size_t first = at + marker.size();
            const std::size_t last = std::min(reason.find_first_not_of("-+0123456789.e", first), reason.size());
            if (last > first) {
                bounds.push_back(reason.substr(first, last - first));
                next = last;
            }
            break;
        }
        at = next;
    }
    return bounds;
}

// A bound that a refusal names is taken when typed as the message writes it: the float nearest
// 5e-05, 1e-06 or 1e+30 lies just outside the number, and ten such bounds were refused.
TEST(RefusalReasons, EveryBoundAReasonNamesIsTakenWhenTyped)
{
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    std::vector<std::string> faults;
    int bounds = 0;
    for (const std::string& className : program.Environment.GetLoadedClassNames()) {
        NAContainer* object = program.Storage.ObtainObject(className);
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->SetDefaults());
        const NVariableTable table = object->GetParameters();
        for (const NVariable& variable : table) {
            if (variable.Property->GetValueType() != typeid(float))
                continue;
            const std::string before = TextOf(*variable.Property);
            // A NaN is refused by every domain, which then says what it asks.
            Utilities::ser::USerStorage nan;
            nan << std::numeric_limits<float>::quiet_NaN();
            object->LoadParameter(variable.Id, nan);
            const std::string domain = object->RefusalReason(variable.Name);
            for (const std::string& bound : BoundsNamed(domain)) {
                ++bounds;
                ImportText(*object, variable.Name, bound);
                if (object->RefusalReason(variable.Name) == domain)
                    faults.push_back(className + "." + std::string(variable.Name) + " = " + bound +
                                     ": refused (" + domain + ")");
                ImportText(*object, variable.Name, before);
            }
        }
        program.Storage.ReleaseObject(object);
    }
    std::printf("%d bounds typed, %zu refused\n", bounds, faults.size());
    for (const std::string& fault : faults)
        std::printf("  %s\n", fault.c_str());
    EXPECT_GT(bounds, 0);
    EXPECT_TRUE(faults.empty());
}

}  // namespace
}  // namespace GLIMO::test
