/*
 * Hands the input to the INI reader through a temporary file, then looks up each listed key of
 * each listed section, so the lookups use names the reader itself reported.
 */
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "fuzz/TemporaryFile.h"
#include "utilities/UIniFile.h"

int FuzzIniFile(const std::uint8_t* data, std::size_t size)
{
    WithTemporaryFile(data, size, [](const std::string& path) {
        Utilities::UIniFile<char> ini;
        if (!ini.LoadFromFile(path))
            return;
        std::vector<std::string> sections, keys;
        ini.GetSectionList(sections);
        for (const auto& section : sections) {
            ini.GetKeyList(section, keys);
            for (const auto& key : keys)
                ini.GetValue(section, key, "");
        }
    });
    return 0;
}
