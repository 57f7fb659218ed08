#pragma once

#include "kernel/NLibrary.h"

namespace GLIMO {

// The plain samples of the mathematics models: the extrapolator and the summator.
class NMathLibrary : public NLibrary {
public:
    NMathLibrary();
    ~NMathLibrary() override;

protected:
    void MakeSamples(NStorage& storage) override;
};

}  // namespace GLIMO
