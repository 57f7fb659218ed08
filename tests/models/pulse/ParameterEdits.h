#pragma once

#include <locale>
#include <sstream>
#include <string>
#include <string_view>

#include "kernel/NAContainer.h"
#include "utilities/UClassRegistry.h"

namespace GLIMO::test {

// A parameter's value as the parameter tree shows it.
inline std::string TextOf(const Utilities::UIProperty& property)
{
    std::ostringstream os;
    os.imbue(std::locale::classic());
    property.SaveText(os);
    return os.str();
}

// Imports one parameter text into the component, as the parameter frame does with an edit.
inline void ImportText(NAContainer& component, std::string_view name, const std::string& text)
{
    const Utilities::UIProperty* property = component.FindParameter(name);
    if (!property)
        return;
    Utilities::UClassRegistry node;
    node.SetName(component.GetName());
    node.GetOwnData()[NAContainer::PropertySection(*property)][std::string(name)] = text;
    component.ImportFromRegistry(&node, nullptr, true);
}

}  // namespace GLIMO::test
