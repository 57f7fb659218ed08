/*
 * Writes the values of a registry node into a component and its children, then finds out which of
 * them the model did not take. Import notes each asked text with the id path of its component,
 * lets the component import the node, and reads every noted parameter back as text to compare. The
 * comparison goes token by token and by numeric value, so another spelling of the same number is
 * no refusal. KeepChildName yields refusals of the same form, and Message and Report turn such a
 * list into text for the user.
 */
#include "app/frames/TParameterImport.h"

#include <charconv>
#include <cstdint>
#include <locale>
#include <optional>
#include <sstream>
#include <typeinfo>

#include <QStringList>

#include "app/platform/Application.h"
#include "kernel/NAContainer.h"
#include "utilities/MVector.h"
#include "utilities/UTypes.h"

namespace {

using Utilities::UClassRegistry;

// One asked text, copied out of the node before the import so that it can be compared afterwards.
struct AskedValue {
    // Ids from the imported component down: a component is found again after the import even
    // when the import renamed it, and one that went is not read.
    Utilities::LongIdT Ids;
    // Dotted names as they stood before the import: a component the import renames is still
    // reported under its old name.
    std::string Component;
    std::string Parameter;
    std::string Text;
};

// The component part of a node name, as the import reads it: what stands before the last ":".
std::string ComponentName(const std::string& nodeName)
{
    // Without a ":" rfind gives npos and the whole name is returned; "a:b:c" gives "a:b".
    return nodeName.substr(0, nodeName.rfind(':'));
}

// Walks the node and the component tree in step. A key the component has no parameter for, or a
// child node without a child of that name, is passed over and so never reported as refused.
void Collect(const GLIMO::NAContainer& root, const GLIMO::NAContainer& component,
             UClassRegistry& node, const std::string& path, std::vector<AskedValue>& asked)
{
    // The section is not kept: a key found in two sections gives two entries, both compared later
    // with the one held value.
    for (const auto& [section, keys] : node.GetOwnData())
        for (const auto& [key, text] : keys)
            if (component.FindParameter(key) != nullptr)
                asked.push_back({component.PathIdsFrom(&root), path, key, text});
    for (std::int32_t i = 0; i < node.ChildCount(); ++i) {
        UClassRegistry* childNode = node.ChildAt(i);
        const GLIMO::NAContainer* child = component.ChildByName(ComponentName(childNode->GetName()));
        if (child != nullptr)
            Collect(root, *child, *childNode, path + '.' + child->GetName(), asked);
    }
    // ChildAt moved the node's look-up; it goes back to the node itself.
    node.Find({});
}

std::string HeldText(const Utilities::UIProperty& property)
{
    std::ostringstream text;
    // The classic locale writes '.' as the decimal separator, which is what Parse reads, whatever
    // the global locale is.
    text.imbue(std::locale::classic());
    property.SaveText(text);
    return text.str();
}

// Whether every number of the value is a float.
bool HoldsFloats(const Utilities::UIProperty& property)
{
    const std::type_info& type = property.GetValueType();
    return type == typeid(float) || type == typeid(Math::MVector) ||
           type == typeid(std::vector<float>) || type == typeid(std::vector<Utilities::Real>) ||
           type == typeid(Utilities::FloatList);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Each of these is a token of its own even without blanks around it, so "{1,2}" and "{ 1, 2 }"
// both give five tokens.
bool IsPunctuation(char c)
{
    return c == '{' || c == '}' || c == ',' || c == ';' || c == '(' || c == ')';
}

// The tokens are views into the given text, which must outlive them.
std::vector<std::string_view> Tokens(std::string_view text)
{
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsBlank(text[i])) {
            ++i;
        } else if (IsPunctuation(text[i])) {
            tokens.push_back(text.substr(i, 1));
            ++i;
        } else {
            const std::size_t start = i;
            while (i < text.size() && !IsBlank(text[i]) && !IsPunctuation(text[i]))
                ++i;
            tokens.push_back(text.substr(start, i - start));
        }
    }
    return tokens;
}

// Reads the token only as a whole: as an integer "1.5" stops at the '.' and gives nothing, and so
// does a number out of the type's range.
template <typename T>
std::optional<T> Parse(std::string_view token)
{
    // std::from_chars accepts no leading '+', so it is dropped first.
    if (!token.empty() && token.front() == '+')
        token.remove_prefix(1);
    T value{};
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size())
        return std::nullopt;
    return value;
}

// Integers are compared exactly unless the parameter holds floats: 16777217 and 16777216 differ
// for an integer parameter but are the same float. A mixed pair such as "1" and "1.0" is compared
// as floats in either case, and words match only when spelled alike.
bool SameToken(std::string_view a, std::string_view b, bool floats)
{
    if (a == b)
        return true;
    const std::optional<std::int64_t> ia = Parse<std::int64_t>(a);
    const std::optional<std::int64_t> ib = Parse<std::int64_t>(b);
    // A float holds 2147483647 as 2147483648: for a float the integers are floats too.
    if (ia && ib && !floats)
        return *ia == *ib;
    const std::optional<double> da = Parse<double>(a);
    const std::optional<double> db = Parse<double>(b);
    // The tree writes a float in the shortest text that reads back to it: two texts mean the
    // same value when they read as the same float.
    return da && db && static_cast<float>(*da) == static_cast<float>(*db);
}

QString Quoted(const std::string& text)
{
    return QStringLiteral("«") + QString::fromStdString(text) + QStringLiteral("»");
}

}  // namespace

// The asked values must be collected before the import runs, since children are matched by names
// that the import may change. An empty result means that no collected value was found refused.
std::vector<TRefusedValue> TParameterImport::Import(GLIMO::NAContainer& component,
                                                    UClassRegistry& node)
{
    std::vector<AskedValue> asked;
    Collect(component, component, node, ComponentName(node.GetName()), asked);
    component.ImportFromRegistry(&node, nullptr, true);

    std::vector<TRefusedValue> refused;
    for (const AskedValue& value : asked) {
        const GLIMO::NAContainer* target =
            value.Ids.empty() ? &component : component.ChildByIdPath(value.Ids);
        const Utilities::UIProperty* property =
            target != nullptr ? target->FindParameter(value.Parameter) : nullptr;
        // The component or its parameter went with the import, so there is no held value to
        // compare.
        if (property == nullptr)
            continue;
        std::string held = HeldText(*property);
        // The component keeps why it refused a write; a text that did not read as a value of
        // the parameter is found by what it holds.
        std::string reason = target->RefusalReason(value.Parameter);
        // A stated reason is enough, even if the texts agree. Without one the texts decide: "0.50"
        // against a held "0.5" passes, while "abc" against it is reported with an empty reason.
        if (!reason.empty() || !SameValueText(value.Text, held, HoldsFloats(*property)))
            refused.push_back({value.Component, value.Parameter, value.Text, std::move(held),
                               std::move(reason)});
    }
    return refused;
}

// Takes the name entry out of the direct children called this, so that importing the node
// afterwards does not rename them. Only an entry asking for a different name is returned as
// refused.
std::vector<TRefusedValue> TParameterImport::KeepChildName(UClassRegistry& node,
                                                           const std::string& child)
{
    constexpr const char* NameParameter = "Name";
    std::vector<TRefusedValue> refused;
    for (std::int32_t i = 0; i < node.ChildCount(); ++i) {
        UClassRegistry* childNode = node.ChildAt(i);
        if (ComponentName(childNode->GetName()) != child)
            continue;
        for (auto& [section, keys] : childNode->GetOwnData()) {
            const auto key = keys.find(NameParameter);
            if (key == keys.end())
                continue;
            if (!SameValueText(key->second, child))
                refused.push_back({ComponentName(node.GetName()) + '.' + child, NameParameter,
                                   key->second, child, {}});
            // Erased even when the name is unchanged, and only after the entry above has copied
            // its text.
            keys.erase(key);
        }
    }
    node.Find({});
    return refused;
}

QString TParameterImport::Message(const std::vector<TRefusedValue>& refused)
{
    if (refused.empty())
        return {};
    QStringList lines;
    lines << (refused.size() == 1 ? QStringLiteral("Модель не приняла значение:")
                                  : QStringLiteral("Модель не приняла значения:"));
    for (const TRefusedValue& value : refused) {
        // One arg call with all four texts fills the places in a single pass; in chained calls a
        // "%2" typed by the user would itself be replaced.
        QString line = QStringLiteral("%1, параметр %2: %3 — оставлено %4")
                           .arg(QString::fromStdString(value.Component),
                                QString::fromStdString(value.Parameter), Quoted(value.Asked),
                                Quoted(value.Held));
        if (!value.Reason.empty())
            line += QStringLiteral(" (%1)").arg(QString::fromStdString(value.Reason));
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

void TParameterImport::Report(const std::vector<TRefusedValue>& refused)
{
    // With nothing refused no message appears, so callers can pass their result on unchecked.
    if (refused.empty())
        return;
    Platform::ShowError(Message(refused));
}

bool TParameterImport::SameValueText(std::string_view a, std::string_view b)
{
    return SameValueText(a, b, false);
}

// Blanks only separate tokens, so their number does not matter, but punctuation counts: "{1 2}"
// has four tokens and "{1,2}" five, so they differ.
bool TParameterImport::SameValueText(std::string_view a, std::string_view b, bool floats)
{
    const std::vector<std::string_view> ta = Tokens(a);
    const std::vector<std::string_view> tb = Tokens(b);
    if (ta.size() != tb.size())
        return false;
    for (std::size_t i = 0; i < ta.size(); ++i)
        if (!SameToken(ta[i], tb[i], floats))
            return false;
    return true;
}
