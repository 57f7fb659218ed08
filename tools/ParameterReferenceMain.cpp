// Writes the parameter reference: lifenet-parameter-reference [--check] [FILE] (standard output
// without a file; scripts/parameters writes docs/parameters.md). Every gap of the page (a
// parameter without a line, ...) goes to standard error; with --check any gap fails the run.
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "tools/ParameterReference.h"
#include "utilities/URegularFile.h"

int main(int argc, char** argv)
{
    bool check = false;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--check" && !check)
            check = true;
        else if (!file && !argument.starts_with("-"))
            file = argv[i];
        else {
            std::fprintf(stderr, "usage: lifenet-parameter-reference [--check] [FILE]\n");
            return 2;
        }
    }
    const Tools::ParameterReference reference = Tools::MakeParameterReference();
    for (const std::string& gap : reference.Gaps)
        std::fprintf(stderr, "lifenet-parameter-reference: %s\n", gap.c_str());

    const std::string& page = reference.Page;
    if (file) {
        // Written whole or not at all: a failed run leaves the old page as it was.
        const auto* bytes = reinterpret_cast<const unsigned char*>(page.data());
        if (!Utilities::WriteRegularFile(file, std::span(bytes, page.size()))) {
            std::fprintf(stderr, "lifenet-parameter-reference: could not write %s\n", file);
            return 1;
        }
    } else if (std::fwrite(page.data(), 1, page.size(), stdout) != page.size() ||
               std::fflush(stdout) != 0) {
        std::fprintf(stderr, "lifenet-parameter-reference: could not write the page\n");
        return 1;
    }
    return check && !reference.Gaps.empty() ? 1 : 0;
}
