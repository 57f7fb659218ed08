#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/NLibrary.h"

namespace GLIMO {

class NANet;

// Ready-made motion-control networks: motion elements (a spinal circuit of motoneurons, Renshaw
// cells, interneurons and afferent neurons) and engine-control networks that close the loop of
// one or ten motion elements through a converter, a DC engine and separators. Every part comes
// from the storage being loaded, so the libraries of those classes must have been loaded first.
class NMotionControlLibrary : public NLibrary {
public:
    NMotionControlLibrary();
    ~NMotionControlLibrary() override;

    // Each builder obtains a net of netClass (which must be a net) and its parts from the
    // storage, which keeps the result (it has no owner) until it is registered or released.
    // Null, with everything obtained given back, without a storage or when the storage cannot
    // supply the net or one of its parts (the element class, or a receptor an element lacks).
    //
    // Mode 0 makes the full circuit, mode 1 the simple one, any other only the common links.
    static NANet* BuildMotionElement(NStorage* storage, std::string_view netClass,
                                     std::int32_t mode);
    // One motion element of elementClass, signum separators; a link that fails fails the build.
    static NANet* BuildEngineControlSignumAfferent(NStorage* storage, std::string_view netClass,
                                                   std::string_view elementClass);
    // Ten motion elements of elementClass, each fed by one interval of every afferent group.
    static NANet* BuildEngineControlRangeAfferent(NStorage* storage, std::string_view netClass,
                                                  std::string_view elementClass);

    // The networks the last load could not build; they are not registered (nor listed as
    // failed registrations).
    const std::vector<std::string>& GetUnbuiltClassNames() const { return UnbuiltClassNames; }

protected:
    void MakeSamples(NStorage& storage) override;

private:
    std::vector<std::string> UnbuiltClassNames;
};

}  // namespace GLIMO
