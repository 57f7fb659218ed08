#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/NADItem.h"
#include "kernel/NEnvironment.h"
#include "kernel/NStorage.h"
#include "models/control/NProgramLibraries.h"
#include "models/pulse/life/NLifeNetworkBuilder.h"
#include "tests/ParameterTexts.h"

namespace GLIMO::test {

using Names = std::vector<std::string>;

// A storage filled by the program's libraries in the program's order, as the main window
// holds them. The storage outlives the environment and the libraries.
struct LoadedProgram {
    NStorage Storage;
    NEnvironment Environment;
    NProgramLibraries Libraries;
    bool Loaded = false;

    LoadedProgram()
    {
        Environment.AttachStorage(&Storage);
        Loaded = LoadProgramLibraries(Environment, Libraries);
    }
};

// The parts inside the registered samples. They stay objects of the storage, which copies them
// by class when it hands out a sample, so this is what the storage holds with nothing out.
inline std::size_t SampleParts(const NStorage& storage)
{
    std::size_t parts = 0;
    for (std::int32_t id = 1; id <= storage.GetLastClassId(); ++id) {
        const NAContainer* sample = storage.SampleOf(id);
        std::vector<const NAContainer*> pending;
        for (std::uint32_t i = 0; sample && i < sample->ChildCount(); ++i)
            pending.push_back(sample->ChildAt(i));
        while (!pending.empty()) {
            const NAContainer* c = pending.back();
            pending.pop_back();
            ++parts;
            for (std::uint32_t i = 0; i < c->ChildCount(); ++i)
                pending.push_back(c->ChildAt(i));
        }
    }
    return parts;
}

// Objects handed out and not given back, beyond the parts of the samples.
inline std::size_t ObjectsOut(const NStorage& storage)
{
    return storage.ObjectCount() - SampleParts(storage);
}

inline Names ChildNames(const NAContainer& container)
{
    Names names;
    for (std::uint32_t i = 0; i < container.ChildCount(); ++i)
        names.push_back(container.ChildAt(i)->GetName());
    return names;
}

// The parameter texts of a component and of its whole subtree, keyed by dotted path.
inline std::map<std::string, std::map<std::string, std::string>> TreeTexts(
    const NAContainer& root)
{
    std::map<std::string, std::map<std::string, std::string>> texts;
    std::vector<const NAContainer*> pending{&root};
    while (!pending.empty()) {
        const NAContainer* c = pending.back();
        pending.pop_back();
        texts[c == &root ? std::string() : c->PathName(&root)] = ParameterTexts(*c);
        for (std::uint32_t i = 0; i < c->ChildCount(); ++i)
            pending.push_back(c->ChildAt(i));
    }
    return texts;
}

// The first output element that is not a finite number, as "name[output:element]", searched
// over a component and every data item below it; empty when all are finite.
inline std::string FirstNonFiniteOutput(const NAContainer& root)
{
    std::vector<const NAContainer*> pending{&root};
    while (!pending.empty()) {
        const NAContainer* c = pending.back();
        pending.pop_back();
        if (const auto* item = dynamic_cast<const NADItem*>(c)) {
            for (std::uint32_t o = 0; o < item->GetOutputCount(); ++o) {
                const NIOData* data = item->OutputAt(static_cast<std::int32_t>(o));
                const std::uint32_t n = data ? data->GetByteSize() / 4u : 0u;
                for (std::uint32_t e = 0; e < n; ++e) {
                    if (!std::isfinite(data->GetFloats()[e]))
                        return c->GetName() + "[" + std::to_string(o) + ":" +
                               std::to_string(e) + "]";
                }
            }
        }
        for (std::uint32_t i = 0; i < c->ChildCount(); ++i)
            pending.push_back(c->ChildAt(i));
    }
    return {};
}

// Element of an output; NaN when the output does not hold it.
inline float Output(const NADItem& item, std::int32_t output, std::uint32_t element = 0)
{
    const NIOData* data = item.OutputAt(output);
    return (data && data->GetByteSize() / 4u > element) ? data->GetFloats()[element]
                                                      : std::numeric_limits<float>::quiet_NaN();
}

}  // namespace GLIMO::test
