#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace GLIMO {
class NAContainer;
class NDeclarationRecord;
class NDomain;
}  // namespace GLIMO

namespace Utilities {
class UIProperty;
}

namespace Tools {

// The page that lists every parameter and state of every class of the program's libraries,
// and what it could not say.
struct ParameterReference {
    std::string Page;
    // One entry per gap, e.g. "PSynapse.PulseAmplitude: no line": a parameter or state whose
    // declaration gives no line, a value type or C++ type the page has no name for, a library
    // that did not load whole.
    std::vector<std::string> Gaps;
};

// Loads the program's libraries (motion control included) into an environment of its own,
// with a declaration record alive, and writes the page from their samples: the same bytes on
// every run and every machine.
ParameterReference MakeParameterReference();

// One class's section of the page: the registered name, the C++ type, then its parameters and
// its states in the order of their ids. The sample's properties must have been made while the
// record lived for their lines and domains to be found; the gaps go into gaps.
std::string ClassSection(std::string_view className, std::string_view typeName,
                         const GLIMO::NAContainer& sample, const GLIMO::NDeclarationRecord& record,
                         std::vector<std::string>& gaps);

// The values a domain takes, in plain terms: "any", "finite", "0 < x <= 1", "whole number
// from 0 to 10", ...
std::string DomainText(const GLIMO::NDomain& domain);

// A reader's name of the property's value type ("float", "list of float", ...); empty for a
// type the page has no name for.
std::string ValueTypeName(const Utilities::UIProperty& property);

}  // namespace Tools
