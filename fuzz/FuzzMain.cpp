#include "fuzz/FuzzTargets.h"

// LIFENET_FUZZ_ENTRY names the target function this executable drives.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return LIFENET_FUZZ_ENTRY(data, size);
}
