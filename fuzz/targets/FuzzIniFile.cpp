#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "utilities/UIniFile.h"

int FuzzIniFile(const std::uint8_t* data, std::size_t size)
{
    // The reader takes a file name, so the input goes through a private temporary file.
    char path[] = "/tmp/lifenet-fuzz-ini-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
    close(fd);
    if (written) {
        Utilities::UIniFile<char> ini;
        if (ini.LoadFromFile(path)) {
            std::vector<std::string> sections, keys;
            ini.GetSectionList(sections);
            for (const auto& section : sections) {
                ini.GetKeyList(section, keys);
                for (const auto& key : keys)
                    ini.GetValue(section, key, "");
            }
        }
    }
    unlink(path);
    return 0;
}
