#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/FuzzTargets.h"

namespace {

using Target = int (*)(const std::uint8_t*, std::size_t);

// Runs every seed and every input that once crashed a fuzz target through it again.
int Replay(const char* name, Target target)
{
    int replayed = 0;
    for (const char* set : {"corpus", "regressions"}) {
        const auto dir = std::filesystem::path(LIFENET_FUZZ_DIR) / set / name;
        if (!std::filesystem::is_directory(dir))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
            target(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            ++replayed;
        }
    }
    return replayed;
}

TEST(FuzzReplay, TextForms) { EXPECT_GT(Replay("FuzzTextForms", FuzzTextForms), 0); }
TEST(FuzzReplay, ByteQueue) { EXPECT_GT(Replay("FuzzByteQueue", FuzzByteQueue), 0); }
TEST(FuzzReplay, IniFile) { EXPECT_GT(Replay("FuzzIniFile", FuzzIniFile), 0); }
TEST(FuzzReplay, GeneratorTable) { EXPECT_GT(Replay("FuzzGeneratorTable", FuzzGeneratorTable), 0); }

}  // namespace
