#include "kernel/NLibrary.h"

#include <utility>

#include "kernel/NStorage.h"

namespace GLIMO {

NLibrary::NLibrary(std::u16string name, std::u16string version)
    : Name(std::move(name)), Version(std::move(version))
{
}

NLibrary::~NLibrary() = default;

std::int32_t NLibrary::LoadInto(NStorage* storage)
{
    if (!storage)
        return 0;
    Storage = storage;
    LoadedClassNames.clear();
    FailedClassNames.clear();
    // Cleared however MakeSamples ends: the library must not keep a storage it does not own.
    struct Detach {
        NStorage*& Held;
        ~Detach() { Held = nullptr; }
    } detach{Storage};
    MakeSamples(*storage);
    return static_cast<std::int32_t>(LoadedClassNames.size());
}

bool NLibrary::Refuse(std::string_view className)
{
    if (!className.empty())
        FailedClassNames.emplace_back(className);
    return false;
}

bool NLibrary::RegisterSample(std::string_view className, std::unique_ptr<NAContainer> sample)
{
    if (!sample)
        return false;
    if (className.empty() || !Storage || !Storage->RegisterClass(className, sample))
        return Refuse(className);
    LoadedClassNames.emplace_back(className);
    return true;
}

bool NLibrary::RegisterSample(std::string_view className, NAContainer* sample)
{
    if (!sample)
        return false;
    if (!className.empty() && Storage && Storage->RegisterClass(className, sample)) {
        LoadedClassNames.emplace_back(className);
        return true;
    }
    // Only the storage's own objects are taken here; it deletes a refused one.
    if (Storage)
        Storage->ReleaseObject(sample);
    return Refuse(className);
}

}  // namespace GLIMO
