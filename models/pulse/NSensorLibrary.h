#pragma once

#include "kernel/NLibrary.h"

namespace GLIMO {

// The plain samples of the two separators.
class NSensorLibrary : public NLibrary {
public:
    NSensorLibrary();
    ~NSensorLibrary() override;

protected:
    void MakeSamples(NStorage& storage) override;
};

}  // namespace GLIMO
