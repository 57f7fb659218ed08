#include "kernel/NStorage.h"

#include <limits>
#include <optional>
#include <utility>

namespace GLIMO {

NStorage::~NStorage()
{
    DeleteAllObjects();
    DeleteAllClasses();
}

// ---------------------------------------------------------------------------------------------
// Classes

bool NStorage::EnterClass(std::string_view name, std::unique_ptr<NAContainer> sample)
{
    const std::int32_t id = ++LastClassId;
    ClassIds.emplace(std::string(name), id);
    NAContainer* raw = sample.get();
    Classes.emplace(id, NClassRecord{std::string(name), std::move(sample)});
    // An assembled sample was active as an object; switching it off restarts its whole subtree.
    raw->Activity = false;
    // Objects take their defaults from the sample, "Class" included, so it must not be empty.
    raw->Class = std::string(name);
    return true;
}

bool NStorage::RegisterClass(std::string_view name, std::unique_ptr<NAContainer>& sample)
{
    if (!sample || name.empty() || ClassIds.contains(name))
        return false;
    if (LastClassId == std::numeric_limits<std::int32_t>::max())
        return false;
    if (NAStorage* from = sample->GetStorage())
        from->ForgetObject(sample.get());
    sample->SetStorage(nullptr);
    return EnterClass(name, std::move(sample));
}

bool NStorage::RegisterClass(std::string_view name, NAContainer* sample)
{
    if (!sample || name.empty() || ClassIds.contains(name))
        return false;
    if (LastClassId == std::numeric_limits<std::int32_t>::max())
        return false;

    std::unique_ptr<NAContainer> held;
    if (NAContainer* owner = sample->GetOwner()) {
        // A storage object goes back into its storage's keeping; any other child is handed over.
        if (sample->GetStorage()) {
            if (!owner->RemoveChild(sample, false))
                return false;
        } else {
            held = owner->ExtractChild(sample);
            if (!held)
                return false;
        }
    }
    if (!held) {
        // An ownerless object outside every storage belongs to whoever holds it.
        NAStorage* from = sample->GetStorage();
        if (!from)
            return false;
        held = from->TakeObject(sample);
        if (!held)
            return false;
    }
    if (NAStorage* from = held->GetStorage())
        from->ForgetObject(held.get());
    held->SetStorage(nullptr);
    return EnterClass(name, std::move(held));
}

std::int32_t NStorage::ClassIdOf(std::string_view name) const
{
    auto pos = ClassIds.find(name);
    return pos != ClassIds.end() ? pos->second : InvalidId;
}

std::string NStorage::ClassNameOf(std::int32_t classId) const
{
    auto pos = Classes.find(classId);
    return pos != Classes.end() ? pos->second.Name : std::string();
}

NAContainer* NStorage::SampleOf(std::int32_t classId) const
{
    auto pos = Classes.find(classId);
    return pos != Classes.end() ? pos->second.Sample.get() : nullptr;
}

bool NStorage::DeleteAllClasses()
{
    if (ObjectCount() != 0)
        return false;
    ClassIds.clear();
    // Moved out first: nothing a dying sample does may meet a half-cleared map.
    ClassesStorageT leaving = std::move(Classes);
    Classes.clear();
    leaving.clear();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Objects

std::size_t NStorage::ObjectCount() const
{
    std::size_t count = 0;
    for (const auto& [id, pool] : Objects)
        count += pool.size();
    return count;
}

NAContainer* NStorage::ObtainObject(std::int32_t classId, const NAContainer* prototype)
{
    NAContainer* sample = SampleOf(classId);
    if (!sample)
        return nullptr;
    std::unique_ptr<NAContainer> object = sample->CreateSame(sample->GetName());
    if (!object)
        return nullptr;
    // Children are copied through this storage, so they are obtained from it in turn; a failed
    // copy deletes the object, and its copied children leave the storage with it.
    const NAContainer* source = prototype ? prototype : sample;
    if (!source->CopyInto(object.get(), this, false))
        return nullptr;

    NAContainer* raw = object.get();
    raw->SetStorage(this);
    Objects[classId].emplace(raw, NStorageInstance{raw, true, std::move(object)});
    // Copies of samples come out inactive; switching them on prepares and restarts them.
    raw->Activity = true;
    raw->Class = ClassNameOf(classId);
    return raw;
}

NAContainer* NStorage::ObtainObject(std::string_view className, const NAContainer* prototype)
{
    const std::int32_t id = ClassIdOf(className);
    return id != InvalidId ? ObtainObject(id, prototype) : nullptr;
}

const NStorageInstance* NStorage::FindInstance(const NAContainer* object,
                                               std::int32_t* classId) const
{
    if (!object || object->GetStorage() != this)
        return nullptr;
    for (const auto& [id, pool] : Objects) {
        auto pos = pool.find(object);
        if (pos != pool.end()) {
            if (classId)
                *classId = id;
            return &pos->second;
        }
    }
    return nullptr;
}

std::int32_t NStorage::ClassOfObject(const NAContainer* object) const
{
    std::int32_t id = InvalidId;
    FindInstance(object, &id);
    return id;
}

bool NStorage::IsInUse(const NAContainer* object) const
{
    const NStorageInstance* instance = FindInstance(object);
    return instance && instance->InUse;
}

std::unique_ptr<NAContainer> NStorage::TakeObject(NAContainer* object)
{
    NStorageInstance* instance = FindInstance(object);
    return instance ? std::move(instance->Held) : nullptr;
}

void NStorage::KeepObject(std::unique_ptr<NAContainer> object)
{
    NStorageInstance* instance = FindInstance(object.get());
    if (instance && !instance->Held && !object->GetOwner())
        instance->Held = std::move(object);
    // Anything else is no object of this storage to keep, and goes.
}

void NStorage::ReleaseObject(NAContainer* object)
{
    std::int32_t classId = InvalidId;
    if (!FindInstance(object, &classId))
        return;
    // An owner that will not give the object up keeps it as its own, and a caller that took it
    // holds it: either way the storage lets it go without deleting it.
    if (NAContainer* owner = object->GetOwner()) {
        if (!owner->RemoveChild(object, false)) {
            ForgetObject(object);
            return;
        }
    }
    InstancesStorageT& pool = Objects[classId];
    auto pos = pool.find(object);
    if (pos == pool.end())
        return;
    if (!pos->second.Held) {
        ForgetObject(object);
        return;
    }
    // Out of the pool before it dies, so its own goodbye finds nothing to remove.
    std::unique_ptr<NAContainer> held = std::move(pos->second.Held);
    pool.erase(pos);
    held.reset();
}

std::int32_t NStorage::ForgetObject(NAContainer* object)
{
    std::int32_t classId = InvalidId;
    if (!FindInstance(object, &classId))
        return InvalidId;
    InstancesStorageT& pool = Objects[classId];
    auto pos = pool.find(object);
    std::unique_ptr<NAContainer> held = std::move(pos->second.Held);
    pool.erase(pos);
    object->SetStorage(nullptr);
    // An object the storage kept now belongs to the caller.
    static_cast<void>(held.release());
    return classId;
}

namespace {
// Takes out of the pools the first instance, in class and object order, that pick chooses;
// none when it chooses none. The caller deletes or releases it once no pool is being walked.
template <typename PickT>
std::optional<NStorageInstance> TakeFirst(ObjectsStorageT& objects, PickT pick)
{
    for (auto& [id, pool] : objects) {
        for (auto pos = pool.begin(); pos != pool.end(); ++pos) {
            if (pick(pos->second)) {
                std::optional<NStorageInstance> taken(std::move(pos->second));
                pool.erase(pos);
                return taken;
            }
        }
    }
    return std::nullopt;
}
}  // namespace

void NStorage::DeleteAllObjects()
{
    // Ownerless objects first: each takes its subtree with it, and every storage object in that
    // subtree leaves its pool as it dies, so nothing is deleted twice.
    const auto held = [](const NStorageInstance& instance) { return instance.Held != nullptr; };
    while (std::optional<NStorageInstance> victim = TakeFirst(Objects, held))
        victim->Held.reset();

    // Then objects whose owners came from elsewhere (a sample, a component made directly): they
    // are taken from their owners and deleted, whatever the owners' hooks say.
    const auto owned = [](const NStorageInstance& instance) {
        return instance.Object->GetOwner() != nullptr;
    };
    while (std::optional<NStorageInstance> victim = TakeFirst(Objects, owned)) {
        victim->Object->SetStorage(nullptr);
        victim->Object->Release();
    }

    // What is left was taken by a caller and not yet adopted: the caller holds it, so it only
    // leaves the storage.
    for (auto& [id, pool] : Objects) {
        for (auto& [object, instance] : pool)
            instance.Object->SetStorage(nullptr);
    }
    Objects.clear();
}

}  // namespace GLIMO
