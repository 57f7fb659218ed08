#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace GLIMO::test {

// A folder of its own for one test, removed with everything in it afterwards.
class TempFolder {
public:
    TempFolder()
    {
        static int counter = 0;
        Path = std::filesystem::temp_directory_path()
               / ("lifenet-tests-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(Path);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder()
    {
        // A test may have taken the folder's write permission away.
        std::error_code error;
        std::filesystem::permissions(Path, std::filesystem::perms::owner_all, error);
        std::filesystem::remove_all(Path, error);
    }

    std::string File(const std::string& name) const { return (Path / name).string(); }

    // Writes the text as it stands (no line-break translation); returns the file's path.
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path file = Path / name;
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }

    std::filesystem::path Path;
};

// Makes a folder the current one for as long as it lives.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& folder)
        : Previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;
    ~CurrentFolder()
    {
        std::error_code error;
        std::filesystem::current_path(Previous, error);
    }

private:
    std::filesystem::path Previous;
};

}  // namespace GLIMO::test
