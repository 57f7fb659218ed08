#pragma once

#include "kernel/NLibrary.h"

namespace GLIMO {

// The library of the kernel's own concrete classes, loaded before every other library.
class NBCLLibrary : public NLibrary {
public:
    NBCLLibrary();
    ~NBCLLibrary() override;

protected:
    void MakeSamples(NStorage& storage) override;
};

}  // namespace GLIMO
