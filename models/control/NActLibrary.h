#pragma once

#include "kernel/NLibrary.h"

namespace GLIMO {

// The plain samples of the actuators: the DC engine and the pulse-to-analogue converter.
class NActLibrary : public NLibrary {
public:
    NActLibrary();
    ~NActLibrary() override;

protected:
    void MakeSamples(NStorage& storage) override;
};

}  // namespace GLIMO
