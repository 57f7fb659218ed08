#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace GLIMO {

class NAContainer;

// What a component needs of the storage that handed it out; the object storage implements it.
// The storage owns each object it handed out while that object has no owner: a component that
// adopts one takes it over (TakeObject) and gives it back when it lets it go without releasing
// it (KeepObject). An object that leaves the storage for good has its storage cleared
// (NAContainer::SetStorage(nullptr)).
class NAStorage {
public:
    NAStorage() = default;
    NAStorage(const NAStorage&) = delete;
    NAStorage& operator=(const NAStorage&) = delete;
    virtual ~NAStorage() = default;

    // The class id the object was handed out under; InvalidId for samples and strangers.
    virtual std::int32_t ClassOfObject(const NAContainer* object) const = 0;
    virtual std::int32_t ClassIdOf(std::string_view name) const = 0;
    virtual std::string ClassNameOf(std::int32_t classId) const = 0;
    virtual NAContainer* SampleOf(std::int32_t classId) const = 0;

    // A new object of the class copied from the prototype (the sample when null); the storage
    // keeps it. Null when the class is unknown or the copy fails.
    virtual NAContainer* ObtainObject(std::int32_t classId, const NAContainer* prototype) = 0;

    // Hands over an object the storage keeps; null when it does not keep that object.
    virtual std::unique_ptr<NAContainer> TakeObject(NAContainer* object) = 0;
    // Takes back an ownerless object that it handed out.
    virtual void KeepObject(std::unique_ptr<NAContainer> object) = 0;
    // Deletes an object that it keeps; nothing for any other.
    virtual void ReleaseObject(NAContainer* object) = 0;
    // Called by an object of this storage while it is destroyed (also when the storage itself
    // destroys it), so nothing may be called on it; the result is the class id it was held under.
    virtual std::int32_t ForgetObject(NAContainer* object) = 0;
};

}  // namespace GLIMO
