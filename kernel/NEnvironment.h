#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "utilities/UModule.h"
#include "utilities/UTypes.h"

namespace GLIMO {

class NAContainer;
class NGraphics;
class NLibrary;
class NModel;
class NStorage;

// Holds and drives the current model: keeps the storage, the class libraries and the model
// root obtained from the storage, and advances the program's model time after every
// successful model step. It owns none of these; the model belongs to the storage.
class NEnvironment : public Utilities::UModule {
public:
    NEnvironment();
    ~NEnvironment() override;

    // A different storage first releases the model.
    bool AttachStorage(NStorage* storage);
    bool HasStorage() const { return StorageSet; }
    NStorage* GetStorage() const { return Storage; }

    NModel* GetModel() const { return Model; }
    // Replaces the model (the old one goes back to the storage) by a new object of the class;
    // false, with no model and no object left behind, when the class makes no NModel.
    bool NewModel(std::string_view className);
    bool ReleaseModel();

    // False for null and for a second library of the same name.
    bool AddLibrary(NLibrary* library);
    const std::vector<NLibrary*>& GetLibraries() const { return Libraries; }
    // Empties the storage and loads every library into it in order of addition.
    bool LoadLibraries();
    const std::vector<std::string>& GetLoadedClassNames() const { return LoadedClassNames; }
    const std::vector<std::string>& GetFailedClassNames() const { return FailedClassNames; }

    // The component at the dotted path below the model, remembered as the current one.
    NAContainer* SelectComponent(std::string_view path);
    NAContainer* GetCurrentComponent() const { return CurrentComponent; }

    // The drawing already registered for the net, or else the given one (null is not stored).
    NGraphics* RegisterGraphics(const Utilities::LongIdT& netPath, NGraphics* drawing);
    NGraphics* GraphicsOf(const Utilities::LongIdT& netPath) const;

    // Steps the model and, when that fails, keeps why for StepFailure.
    bool Step() override;
    // After a failed Step: the failed component's path and why; empty otherwise.
    std::string StepFailure() const { return LastStepFailure; }

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;

private:
    NStorage* Storage = nullptr;
    NModel* Model = nullptr;
    std::vector<NLibrary*> Libraries;
    std::vector<std::string> LoadedClassNames;
    std::vector<std::string> FailedClassNames;
    std::map<Utilities::LongIdT, NGraphics*> GraphicsByNet;
    bool StorageSet = false;
    NAContainer* CurrentComponent = nullptr;
    std::string LastStepFailure;
};

}  // namespace GLIMO
