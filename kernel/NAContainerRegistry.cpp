// Export of a component tree to the parameter tree and import of edited values back.
#include <algorithm>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "kernel/NAContainer.h"
#include "kernel/NAStorage.h"
#include "utilities/UClassRegistry.h"

namespace GLIMO {

using Utilities::UClassRegistry;

namespace {

// The table is sorted by name.
const NVariable* FindVariable(const NVariableTable& table, std::string_view name)
{
    auto pos = std::lower_bound(table.begin(), table.end(), name,
                                [](const NVariable& v, std::string_view n) { return v.Name < n; });
    return pos != table.end() && pos->Name == name ? &*pos : nullptr;
}

// The stream that reads every value text, set to the text and to its first state: making one
// costs more than reading most values. Each reader takes its value out before a setter runs,
// so an import started by a setter may take the stream over.
std::istringstream& TextStream(const std::string& text)
{
    static std::istringstream stream = [] {
        std::istringstream s;
        s.imbue(std::locale::classic());
        return s;
    }();
    static const std::ios_base::fmtflags flags = stream.flags();
    stream.str(text);
    stream.clear();
    stream.flags(flags);
    stream.width(0);
    Utilities::TakeOutOfRange(stream);
    return stream;
}

// A node name is the component name, ": " and the class name; the class starts two characters
// after the last ":", where the exporter put it.
struct NodeName {
    std::string Component;
    std::string Class;
};

NodeName SplitNodeName(const std::string& name)
{
    const std::size_t colon = name.rfind(':');
    if (colon == std::string::npos)
        return {name, {}};
    NodeName parts{name.substr(0, colon), {}};
    if (colon + 2 < name.size())
        parts.Class = name.substr(colon + 2);
    return parts;
}

std::string ValueText(const Utilities::UIProperty& property)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    property.SaveText(text);
    return text.str();
}

// An empty text reads as nothing, which only a text parameter takes (as the empty text):
// whether it does is up to the setter, which runs on the probe, the same parameter of another
// object of the class made only for such a text.
bool TakesEmptyText(Utilities::UIProperty* probe)
{
    if (!probe)
        return false;
    probe->LoadText(TextStream(std::string()));
    return ValueText(*probe).empty();
}

void LoadValueText(Utilities::UIProperty& property, const std::string& text)
{
    property.LoadText(TextStream(text));
}

// A dotted name could no longer be reached by path nor shown in the tree.
bool IsImportableName(const std::string& name)
{
    return name.find('.') == std::string::npos;
}

// Why a text that did not read whole as a value of the property was not taken.
std::string UnreadableReason(const Utilities::UIProperty& property, const std::string& text,
                             bool outOfRange)
{
    const std::string form(property.TextForm());
    std::string why;
    if (text.empty())
        why = "пустой текст не читается как значение";
    else if (outOfRange)
        why = "в тексте «" + text + "» число вне пределов значения";
    else
        why = "текст «" + text + "» не читается как значение";
    return form.empty() ? why : why + "; нужно " + form;
}

const char* const DottedNameReason = "имя не может содержать «.»";

}  // namespace

bool NAContainer::ExportToRegistry(UClassRegistry* parent) const
{
    if (!parent)
        return false;
    auto node = std::make_unique<UClassRegistry>();
    std::string nodeName = Name.Value();
    if (Storage) {
        const std::string className = Storage->ClassNameOf(Storage->ClassOfObject(this));
        if (!className.empty())
            nodeName += ": " + className;
    }
    // A name the tree refuses (empty, blank, dotted) leaves the node its constructed name.
    node->SetName(nodeName);

    ExportParameters(node->GetOwnData());

    bool ok = true;
    for (const auto& child : Children) {
        if (!child->ExportToRegistry(node.get())) {
            ok = false;
            break;
        }
    }
    // A sibling node of the same name refuses this one, which goes with everything below it.
    parent->AddChild(node);
    return ok;
}

void NAContainer::ExportParameters(Utilities::UClassRegData& data) const
{
    for (const NVariable& variable : Parameters)
        data[PropertySection(*variable.Property)][std::string(variable.Name)] = ValueText(*variable.Property);
}

bool NAContainer::ImportFromRegistry(UClassRegistry* node, NAStorage* storage, bool paramsOnly)
{
    bool allRead = true;
    return ImportNode(node, storage, paramsOnly, allRead) && allRead;
}

bool NAContainer::ImportNode(UClassRegistry* node, NAStorage* storage, bool paramsOnly,
                             bool& allRead)
{
    if (!node)
        return false;
    if (!Storage && !storage && !paramsOnly)
        return false;
    NAStorage* s = storage ? storage : Storage;

    // Through the setter, so a sibling's name or an empty one is refused.
    const std::string nodeName = SplitNodeName(node->GetName()).Component;
    if (IsImportableName(nodeName))
        Name = nodeName;
    else
        NoteRefusal(Name, DottedNameReason);

    std::unique_ptr<NAContainer> probe;
    for (const auto& [section, keys] : node->GetOwnData()) {
        for (const auto& [key, text] : keys) {
            const NVariable* variable = FindVariable(Parameters, key);
            if (!variable)
                continue;
            if (key == "Name" && !IsImportableName(text)) {
                NoteRefusal(*variable->Property, DottedNameReason);
                allRead = false;
                continue;
            }
            // Only a text that reads whole as a value reaches the component's setters (a typo
            // in "NumInputs" would otherwise read as 0 and cut every link).
            std::istringstream& stream = TextStream(text);
            if (variable->Property->LoadWholeText(stream))
                continue;
            const bool outOfRange = Utilities::TakeOutOfRange(stream);
            if (!text.empty()) {
                NoteRefusal(*variable->Property, UnreadableReason(*variable->Property, text, outOfRange));
                allRead = false;
                continue;
            }
            if (!probe) {
                // Defaulted, so that setters running on it meet the shapes its class expects.
                probe = CreateSame(Name.Value());
                if (probe)
                    probe->SetDefaults();
            }
            if (!TakesEmptyText(probe ? probe->ParameterById(variable->Id) : nullptr)) {
                // The reason of this refusal, never one an earlier write left: for a text
                // parameter the probe's setter says why it refused the empty text, for any
                // other the empty text is no value at all.
                const bool isText = variable->Property->GetValueType() == typeid(std::string);
                std::string why = probe && isText ? probe->RefusalReason(key) : std::string();
                NoteRefusal(*variable->Property,
                            why.empty() ? UnreadableReason(*variable->Property, text, false) : why);
                allRead = false;
                continue;
            }
            LoadValueText(*variable->Property, text);
        }
    }

    struct ChildNode {
        UClassRegistry* Node;
        NodeName Parts;
        bool Used = false;
    };
    std::vector<ChildNode> childNodes;
    for (std::int32_t i = 0; i < node->ChildCount(); ++i) {
        UClassRegistry* child = node->ChildAt(i);
        childNodes.push_back({child, SplitNodeName(child->GetName())});
    }
    // ChildAt moved the node's look-up; it goes back to the node itself, as after construction.
    node->Find({});

    if (paramsOnly) {
        for (ChildNode& childNode : childNodes) {
            if (NAContainer* child = ChildByName(childNode.Parts.Component))
                child->ImportNode(childNode.Node, storage, true, allRead);
        }
        return true;
    }

    // Children are walked as they stand now; importing renames at most the child itself.
    std::vector<NAContainer*> present;
    for (const auto& child : Children)
        present.push_back(child.get());
    std::vector<std::int32_t> vanished;
    for (NAContainer* child : present) {
        ChildNode* match = nullptr;
        for (ChildNode& childNode : childNodes) {
            if (!childNode.Used && childNode.Parts.Component == child->GetName()) {
                match = &childNode;
                break;
            }
        }
        if (!match) {
            vanished.push_back(child->GetId());
            continue;
        }
        match->Used = true;
        // A child that no storage knows cannot be read structurally and is skipped.
        child->ImportNode(match->Node, storage, false, allRead);
    }
    for (std::int32_t id : vanished)
        RemoveChildById(id, true);

    for (ChildNode& childNode : childNodes) {
        if (childNode.Used || childNode.Parts.Class.empty())
            continue;
        NAContainer* object = s->ObtainObject(s->ClassIdOf(childNode.Parts.Class), nullptr);
        if (!object)
            continue;
        if (AddChild(object) == InvalidId) {
            s->ReleaseObject(object);
            continue;
        }
        object->ImportNode(childNode.Node, storage, false, allRead);
    }
    return true;
}

}  // namespace GLIMO
