#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "kernel/NAContainer.h"
#include "kernel/NAStorage.h"

namespace GLIMO {

// One object handed out by a storage. The storage owns it (Held) while it has no owner; a
// component that adopts it takes it over and gives it back when it lets it go.
struct NStorageInstance {
    NAContainer* Object = nullptr;
    bool InUse = true;
    std::unique_ptr<NAContainer> Held;
};

// A registered class: its name and its sample, which has no owner and no storage.
struct NClassRecord {
    std::string Name;
    std::unique_ptr<NAContainer> Sample;
};

// The objects of one class handed out and not yet given back.
using InstancesStorageT = std::map<const NAContainer*, NStorageInstance, std::less<>>;
using ObjectsStorageT = std::map<std::int32_t, InstancesStorageT>;
using ClassesStorageT = std::map<std::int32_t, NClassRecord>;

// The factory and owner of model objects: one sample per registered class name, and every
// object handed out as a copy of a sample (or of another object of the same class) until it is
// given back, when it is deleted. Objects are never reused.
class NStorage : public NAStorage {
public:
    NStorage() = default;
    // Deletes every object still out, then every sample.
    ~NStorage() override;

    // Takes over a sample made directly: on success the pointer is emptied, on refusal (null,
    // empty or taken name) the caller keeps it.
    bool RegisterClass(std::string_view name, std::unique_ptr<NAContainer>& sample);
    bool RegisterClass(std::string_view name, std::unique_ptr<NAContainer>&& sample)
    {
        return RegisterClass(name, sample);
    }
    template <std::derived_from<NAContainer> T>
        requires(!std::same_as<T, NAContainer>)
    bool RegisterClass(std::string_view name, std::unique_ptr<T>& sample)
    {
        std::unique_ptr<NAContainer> held(sample.release());
        const bool registered = RegisterClass(name, held);
        sample.reset(static_cast<T*>(held.release()));
        return registered;
    }
    template <std::derived_from<NAContainer> T>
        requires(!std::same_as<T, NAContainer>)
    bool RegisterClass(std::string_view name, std::unique_ptr<T>&& sample)
    {
        std::unique_ptr<NAContainer> held(sample.release());
        return RegisterClass(name, held);
    }
    // Takes over an assembled sample: an object this or another storage handed out, or a child
    // that its owner gives up. False, with nothing changed, for anything else.
    bool RegisterClass(std::string_view name, NAContainer* sample);

    std::int32_t ClassIdOf(std::string_view name) const override;
    std::string ClassNameOf(std::int32_t classId) const override;
    NAContainer* SampleOf(std::int32_t classId) const override;
    std::int32_t GetLastClassId() const { return LastClassId; }
    std::size_t ClassCount() const { return Classes.size(); }
    // Objects out, over all classes.
    std::size_t ObjectCount() const;

    // A new active object that the storage keeps until a component adopts it or it is released.
    NAContainer* ObtainObject(std::int32_t classId, const NAContainer* prototype) override;
    NAContainer* ObtainObject(std::string_view className, const NAContainer* prototype = nullptr);
    // The same, released again and null when the class does not make a T.
    template <class T>
    T* ObtainAs(std::string_view className, const NAContainer* prototype = nullptr)
    {
        NAContainer* object = ObtainObject(className, prototype);
        T* typed = dynamic_cast<T*>(object);
        if (object && !typed)
            ReleaseObject(object);
        return typed;
    }

    std::int32_t ClassOfObject(const NAContainer* object) const override;
    bool IsInUse(const NAContainer* object) const;

    std::unique_ptr<NAContainer> TakeObject(NAContainer* object) override;
    void KeepObject(std::unique_ptr<NAContainer> object) override;
    // Deletes an object this storage holds, first taking it from its owner. One that an owner
    // refuses to give up, or that a caller took and holds, is forgotten instead: it stays
    // where it is, no longer the storage's. Nothing for any other object.
    void ReleaseObject(NAContainer* object) override;
    // Takes the object out of its pool and clears its storage; an ownerless object that the
    // storage kept passes to the caller.
    std::int32_t ForgetObject(NAContainer* object) override;

    // Deletes every object out, each exactly once (one deleted with its owner leaves as it goes).
    void DeleteAllObjects();
    // False, with nothing changed, while any class has objects out. Class ids are not given again.
    bool DeleteAllClasses();

private:
    const NStorageInstance* FindInstance(const NAContainer* object,
                                         std::int32_t* classId = nullptr) const;
    NStorageInstance* FindInstance(const NAContainer* object, std::int32_t* classId = nullptr)
    {
        return const_cast<NStorageInstance*>(std::as_const(*this).FindInstance(object, classId));
    }
    bool EnterClass(std::string_view name, std::unique_ptr<NAContainer> sample);

    std::map<std::string, std::int32_t, std::less<>> ClassIds;
    ClassesStorageT Classes;
    ObjectsStorageT Objects;
    std::int32_t LastClassId = 0;
};

}  // namespace GLIMO
