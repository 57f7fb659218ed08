#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

// What the scripts' shared set-up leaves for the builds they start, under the given
// environment assignment; the exit status follows the output.
std::string JobsAfterSetUp(const std::string& assignment)
{
    const std::string command = "env -u JOBS -u CMAKE_BUILD_PARALLEL_LEVEL " + assignment +
                                " bash -c '. \"" LIFENET_SCRIPTS_DIR
                                "/lib/common.sh\" && echo \"$JOBS $CMAKE_BUILD_PARALLEL_LEVEL\"'"
                                " 2>&1; echo \"rc=$?\"";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr)
        output += buffer.data();
    pclose(pipe);
    return output;
}

}  // namespace

// A user's job count reaches every build, the inner one of a profile-guided build included;
// one that is no count is refused before anything is built.
TEST(ScriptJobs, AUsersJobCountIsHonouredAndABadOneRefused)
{
    const struct {
        const char* Assignment;
        const char* Output;
    } cases[] = {
        {"JOBS=3", "3 3\nrc=0\n"},
        {"JOBS=12", "12 12\nrc=0\n"},
        {"JOBS=0", "not \"0\"\nrc=2\n"},
        {"JOBS='4; touch x'", "not \"4; touch x\"\nrc=2\n"},
        {"JOBS=-1", "not \"-1\"\nrc=2\n"},
    };
    for (const auto& c : cases) {
        const std::string output = JobsAfterSetUp(c.Assignment);
        const std::string expected = c.Output;
        EXPECT_EQ(output.substr(output.size() - std::min(output.size(), expected.size())),
                  expected)
            << c.Assignment << ": " << output;
    }
    // Without one, every processor.
    int jobs = 0;
    int level = 0;
    int status = -1;
    const std::string output = JobsAfterSetUp("");
    ASSERT_EQ(std::sscanf(output.c_str(), "%d %d\nrc=%d", &jobs, &level, &status), 3) << output;
    EXPECT_GT(jobs, 0);
    EXPECT_EQ(level, jobs);
    EXPECT_EQ(status, 0);
}
