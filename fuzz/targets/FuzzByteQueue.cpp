/*
 * Loads the input into a byte queue and drains it through the queue's typed readers, the data
 * itself choosing which reader comes next. The values read are dropped.
 */
#include <string>

#include "fuzz/FuzzTargets.h"
#include "utilities/USerStorage.h"

int FuzzByteQueue(const std::uint8_t* data, std::size_t size)
{
    using namespace Utilities;
    ser::USerStorage q;
    for (std::size_t i = 0; i < size; ++i)
        q.Push(data[i]);
    // Every reader in turn takes what it finds at the head, as a copy of unknown bytes would.
    while (!q.Empty()) {
        const unsigned char kind = q.Front();
        // The kind byte leaves before its reader runs, so the queue shrinks in every round even if
        // the reader takes nothing.
        q.Pop();
        // Every byte selects some reader: 17 gives 4, a float, and 12 falls to the default.
        switch (kind % 13) {
        case 0: { bool v{}; q >> v; break; }
        case 1: { char v{}; q >> v; break; }
        case 2: { std::int32_t v{}; q >> v; break; }
        case 3: { std::uint32_t v{}; q >> v; break; }
        case 4: { float v{}; q >> v; break; }
        case 5: { std::string v; q >> v; break; }
        case 6: { FloatIntPair v; q >> v; break; }
        case 7: { Math::MVector v; q >> v; break; }
        case 8: { Real v; q >> v; break; }
        case 9: { std::vector<std::int32_t> v; q >> v; break; }
        case 10: { std::vector<std::uint32_t> v; q >> v; break; }
        case 11: { std::vector<Real> v; q >> v; break; }
        default: { FloatList v; q >> v; break; }
        }
    }
    return 0;
}
