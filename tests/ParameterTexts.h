/*
 * Turns a component's parameters into a map from name to text, sorted by name.
 */
#pragma once

#include <locale>
#include <map>
#include <sstream>
#include <string>

#include "kernel/NAContainer.h"

namespace GLIMO::test {

// Every parameter in its text form, by name.
inline std::map<std::string, std::string> ParameterTexts(const NAContainer& component)
{
    std::map<std::string, std::string> texts;
    for (const NVariable& variable : component.GetParameters()) {
        std::ostringstream text;
        // The classic locale keeps the text independent of the global one, so a decimal point
        // cannot become a comma.
        text.imbue(std::locale::classic());
        variable.Property->SaveText(text);
        texts[std::string(variable.Name)] = text.str();
    }
    return texts;
}

}  // namespace GLIMO::test
