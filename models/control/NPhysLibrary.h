#pragma once

#include "kernel/NLibrary.h"

namespace GLIMO {

// The plain sample of the physics model: the manipulator.
class NPhysLibrary : public NLibrary {
public:
    NPhysLibrary();
    ~NPhysLibrary() override;

protected:
    void MakeSamples(NStorage& storage) override;
};

}  // namespace GLIMO
