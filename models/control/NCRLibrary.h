#pragma once

#include "kernel/NLibrary.h"

namespace GLIMO {

// The samples of the four classifiers.
class NCRLibrary : public NLibrary {
public:
    NCRLibrary();
    ~NCRLibrary() override;

protected:
    void MakeSamples(NStorage& storage) override;
};

}  // namespace GLIMO
