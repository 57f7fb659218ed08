#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/NAContainer.h"

namespace GLIMO {

class NStorage;

// A named, versioned set of model classes. Loading it into a storage makes one sample per
// class, gives each its defaults and registers it under its class name; each load refills the
// two name lists.
class NLibrary {
public:
    NLibrary(std::u16string name, std::u16string version);
    NLibrary(const NLibrary&) = delete;
    NLibrary& operator=(const NLibrary&) = delete;
    virtual ~NLibrary();

    const std::u16string& GetName() const { return Name; }
    const std::u16string& GetVersion() const { return Version; }
    const std::vector<std::string>& GetLoadedClassNames() const { return LoadedClassNames; }
    const std::vector<std::string>& GetFailedClassNames() const { return FailedClassNames; }

    // The number of classes registered; 0 for a null storage.
    std::int32_t LoadInto(NStorage* storage);

protected:
    // Makes the samples in a fixed order. A library that assembles samples out of parts obtains
    // them from this storage, so the classes it relies on must be registered before.
    virtual void MakeSamples(NStorage& storage) = 0;

    // Registers a sample made directly; a refused one is deleted (and listed as failed unless
    // its class name is empty). Only while LoadInto runs.
    bool RegisterSample(std::string_view className, std::unique_ptr<NAContainer> sample);
    // Registers an assembled sample obtained from the storage being loaded; a refused one is
    // given back to that storage.
    bool RegisterSample(std::string_view className, NAContainer* sample);

    // Constructs a T named sampleName, gives it its class's defaults and registers it.
    template <class T>
    bool MakeSample(std::string_view className, const std::string& sampleName)
    {
        auto sample = std::make_unique<T>(sampleName);
        sample->SetDefaults();
        return RegisterSample(className, std::move(sample));
    }

    NStorage* GetStorage() const { return Storage; }

private:
    bool Refuse(std::string_view className);

    std::u16string Name;
    std::u16string Version;
    std::vector<std::string> LoadedClassNames;
    std::vector<std::string> FailedClassNames;
    NStorage* Storage = nullptr;
};

}  // namespace GLIMO
