#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/NBCLLibrary.h"
#include "kernel/NStorage.h"
#include "models/control/NActLibrary.h"
#include "models/control/NCRLibrary.h"
#include "models/control/NMathLibrary.h"
#include "models/control/NPhysLibrary.h"

namespace GLIMO::test {
namespace {

// What the parameter reference prints of a value: one lower-case phrase without a final full
// stop, and for a parameter the values it takes.
std::string LineFault(std::string_view line, bool parameter, const NDeclaration& declaration)
{
    if (line.empty())
        return "no line";
    if (line.front() >= 'A' && line.front() <= 'Z')
        return "not lower-case";
    if (line.back() == '.')
        return "a final full stop";
    if (parameter && !declaration.Domain)
        return "no domain";
    return {};
}

// Every parameter and state of the kernel's classes and of the classifier, actuator,
// mathematics and physics classes is declared with a line of what it is.
TEST(NDeclaredLines, EveryValueOfTheKernelAndControlClassesHasALine)
{
    NDeclarationRecord record;
    NStorage storage;
    NBCLLibrary bcl;
    NActLibrary act;
    NCRLibrary cr;
    NMathLibrary math;
    NPhysLibrary phys;
    for (NLibrary* library : {static_cast<NLibrary*>(&bcl), static_cast<NLibrary*>(&act),
                              static_cast<NLibrary*>(&cr), static_cast<NLibrary*>(&math),
                              static_cast<NLibrary*>(&phys)})
        ASSERT_GT(library->LoadInto(&storage), 0);
    ASSERT_EQ(storage.ClassCount(), 16u);

    for (std::int32_t id = 1; id <= storage.GetLastClassId(); ++id) {
        const NAContainer* sample = storage.SampleOf(id);
        ASSERT_NE(sample, nullptr) << id;
        const std::string className = storage.ClassNameOf(id);
        for (const bool parameters : {true, false}) {
            for (const NVariable& v : parameters ? sample->GetParameters() : sample->GetStates()) {
                const NDeclaration declaration = record.Of(*v.Property);
                EXPECT_EQ(LineFault(declaration.Line, parameters, declaration), "")
                    << className << "." << v.Name;
            }
        }
    }
}

}  // namespace
}  // namespace GLIMO::test
