#pragma once

#include <string>
#include <string_view>

#include "kernel/NAContainer.h"
#include "kernel/NStorage.h"

// What the libraries that assemble samples out of parts share.
namespace GLIMO::Assembly {

// An object of the class from the storage, named when a name is given; null when the storage
// cannot supply it as a T.
template <class T = NAContainer>
T* Obtain(NStorage& storage, std::string_view className, std::string_view name = {})
{
    T* object = storage.template ObtainAs<T>(className);
    if (object && !name.empty())
        object->Name = std::string(name);
    return object;
}

// Adds a part to its owner. A refused part goes back to the storage rather than staying there
// unowned; the assembly goes on without it, and what would link to it is skipped or fails.
template <class T>
T* Adopt(NStorage& storage, NAContainer& owner, T* part)
{
    if (owner.AddChild(part) != InvalidId)
        return part;
    storage.ReleaseObject(part);
    return nullptr;
}

}  // namespace GLIMO::Assembly
