#pragma once

#include "kernel/NLibrary.h"

namespace GLIMO {

// One plain sample of every model class of the pulse-neuron and life models, the sensors and
// the muscles, each with its class's defaults.
class NPulseLibrary : public NLibrary {
public:
    NPulseLibrary();
    ~NPulseLibrary() override;

protected:
    void MakeSamples(NStorage& storage) override;
};

}  // namespace GLIMO
