/*
 * Keeps one current model, obtained from the attached storage and released back to it, and passes
 * the defaults, prepare, restart and step hooks on to it. Storage has to be attached first:
 * without it neither NewModel nor LoadLibraries does anything. Changing the storage or reloading
 * the libraries releases the model before the old objects go. Model time returns to zero on
 * defaults and restart, and moves on only after the model's own step has succeeded.
 */
#include "kernel/NEnvironment.h"

#include <algorithm>

#include "kernel/NLibrary.h"
#include "kernel/NModel.h"
#include "kernel/NModelTime.h"
#include "kernel/NStorage.h"

namespace GLIMO {

NEnvironment::NEnvironment() = default;

NEnvironment::~NEnvironment() = default;

bool NEnvironment::AttachStorage(NStorage* storage)
{
    if (!storage)
        return false;
    if (storage == Storage)
        return true;
    // The model belongs to the old storage, so it is released while that storage is still the
    // current one.
    ReleaseModel();
    Storage = storage;
    StorageSet = true;
    return true;
}

bool NEnvironment::NewModel(std::string_view className)
{
    if (!Storage)
        return false;
    CurrentComponent = nullptr;
    // Any other class goes straight back, so a refusal leaves nothing in the storage.
    NModel* model = Storage->ObtainAs<NModel>(className);
    // The old model goes even when no new one was obtained, so a refusal never leaves the previous
    // model in place.
    ReleaseModel();
    Model = model;
    if (!Model)
        return false;
    Model->Activity = true;
    return true;
}

bool NEnvironment::ReleaseModel()
{
    NModel* model = Model;
    // Both pointers are cleared before the release, so that code reached from Release finds no
    // model here that is on its way out.
    Model = nullptr;
    CurrentComponent = nullptr;
    if (model)
        model->Release();
    return true;
}

bool NEnvironment::AddLibrary(NLibrary* library)
{
    if (!library)
        return false;
    const bool taken = std::any_of(Libraries.begin(), Libraries.end(), [library](NLibrary* l) {
        return l->GetName() == library->GetName();
    });
    if (taken)
        return false;
    Libraries.push_back(library);
    return true;
}

bool NEnvironment::LoadLibraries()
{
    if (!Storage)
        return false;
    // The model is one of the storage's objects, so Model must be dropped before they are deleted
    // or it would dangle.
    ReleaseModel();
    Storage->DeleteAllObjects();
    if (!Storage->DeleteAllClasses())
        return false;
    for (NLibrary* library : Libraries) {
        library->LoadInto(Storage);
        const auto& loaded = library->GetLoadedClassNames();
        const auto& failed = library->GetFailedClassNames();
        LoadedClassNames.insert(LoadedClassNames.end(), loaded.begin(), loaded.end());
        FailedClassNames.insert(FailedClassNames.end(), failed.begin(), failed.end());
    }
    return true;
}

NAContainer* NEnvironment::SelectComponent(std::string_view path)
{
    CurrentComponent = Model ? Model->ChildByPath(path) : nullptr;
    return CurrentComponent;
}

NGraphics* NEnvironment::RegisterGraphics(const Utilities::LongIdT& netPath, NGraphics* drawing)
{
    auto pos = GraphicsByNet.find(netPath);
    if (pos != GraphicsByNet.end())
        return pos->second;
    if (!drawing)
        return nullptr;
    GraphicsByNet.emplace(netPath, drawing);
    return drawing;
}

NGraphics* NEnvironment::GraphicsOf(const Utilities::LongIdT& netPath) const
{
    auto pos = GraphicsByNet.find(netPath);
    return pos != GraphicsByNet.end() ? pos->second : nullptr;
}

bool NEnvironment::OnSetDefaults()
{
    if (!Model)
        return false;
    SetModelTime(0.0f);
    return Model->SetDefaults();
}

bool NEnvironment::OnPrepare()
{
    return Model && Model->Prepare();
}

bool NEnvironment::OnRestart()
{
    if (!Model)
        return false;
    SetModelTime(0.0f);
    return Model->Restart();
}

bool NEnvironment::Step()
{
    LastStepFailure.clear();
    // The reason is kept by NAContainer for all components together, so an old one is cleared lest
    // it be reported for this step.
    NAContainer::ClearStepFailure();
    if (UModule::Step())
        return true;
    LastStepFailure = NAContainer::LastStepFailure();
    // A step can fail without any component leaving a reason; StepFailure still gets a text then,
    // chosen by whether there is a model.
    if (LastStepFailure.empty())
        LastStepFailure = Model ? "шаг модели не выполнен" : "нет модели";
    return false;
}

bool NEnvironment::OnStep()
{
    if (!Model || !Model->Step())
        return false;
    // Time advances after the model's step, so the step runs at the time it starts from and a
    // failed one leaves the time unchanged.
    AdvanceModelTime(Model->TimeStep.Value());
    return true;
}

}  // namespace GLIMO
