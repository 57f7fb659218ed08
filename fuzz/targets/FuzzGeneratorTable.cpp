/*
 * Loads the fuzz input as text into a generator table and, when the loader accepts it, reads every
 * row by index.
 */
#include <string_view>

#include "fuzz/FuzzTargets.h"
#include "models/pulse/sources/NGeneratorTable.h"

int FuzzGeneratorTable(const std::uint8_t* data, std::size_t size)
{
    GLIMO::NGeneratorTable table;
    if (table.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size))) {
        // Walk every row as the generator plays it.
        for (std::size_t i = 0; i < table.RowCount(); ++i)
            table.Row(i);
    }
    return 0;
}
