#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "utilities/UClassRegistry.h"

namespace GLIMO {
class NAContainer;
}

// One edited value that the component does not hold after the import: its text did not read
// as a value of the parameter, or the component's setter refused it.
struct TRefusedValue {
    // Component names from the imported node down, dotted.
    std::string Component;
    std::string Parameter;
    std::string Asked;
    std::string Held;
    // Why it was refused, where the refusing side says; "" when it does not.
    std::string Reason;
};

// Applies edited parameter values from a change tree to the model and tells the user which
// values the model did not take, since the model keeps the old value silently.
class TParameterImport {
public:
    // Imports node into component (parameters only, no component is made or removed) and lists
    // every edited value whose text differs in meaning from what the component then holds.
    static std::vector<TRefusedValue> Import(GLIMO::NAContainer& component,
                                             Utilities::UClassRegistry& node);
    // Takes out of node every edit of the "Name" of its child component named child, and lists
    // each as refused: the windows reach that component by its name.
    static std::vector<TRefusedValue> KeepChildName(Utilities::UClassRegistry& node,
                                                    const std::string& child);
    // The one message for the user about the refused values; "" when there are none. Every
    // window reports a refused value through it.
    static QString Message(const std::vector<TRefusedValue>& refused);
    // Shows the message (through the application's error display), when there is one.
    static void Report(const std::vector<TRefusedValue>& refused);
    // Whether two value texts mean the same value: blanks between parts do not count, and
    // numbers are compared as the 32-bit values they read as.
    static bool SameValueText(std::string_view a, std::string_view b);
    // The same for a value whose numbers are all floats: integers are compared as floats.
    static bool SameValueText(std::string_view a, std::string_view b, bool floats);
};
