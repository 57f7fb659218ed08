/*
 * CreateSame hands the caller sole ownership of a new NModel, built from the name without reading
 * this model.
 */
#include "kernel/NModel.h"

namespace GLIMO {

NModel::NModel(const std::string& name) : NANet(name) {}

NModel::~NModel() = default;

std::unique_ptr<NAContainer> NModel::CreateSame(const std::string& name) const
{
    return std::make_unique<NModel>(name);
}

}  // namespace GLIMO
