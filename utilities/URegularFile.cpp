#include "utilities/URegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace Utilities {

namespace {

// Closes the descriptor however the read ends.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : Fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    int Get() const { return Fd; }

private:
    int Fd;
};

// A name with a zero byte in it would open a shorter name.
bool IsFileName(const std::string& fileName)
{
    return !fileName.empty() && fileName.find('\0') == std::string::npos;
}

bool WriteAll(int fd, std::span<const unsigned char> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The file a write to the name would reach: a symbolic link is followed to what it names,
// which need not exist yet.
bool ResolveLinks(std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    // As many links as the system itself follows before it gives up.
    for (int links = 0; links < 40; ++links) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        if (error && status.type() != fs::file_type::not_found)
            return false;
        if (status.type() != fs::file_type::symlink)
            return true;
        const fs::path next = fs::read_symlink(path, error);
        if (error)
            return false;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return false;
}

}  // namespace

UFileReadT ReadRegularFile(const std::string& fileName, std::uint64_t maxBytes, std::string& text)
{
    using FaultT = UFileReadT::FaultT;
    const auto fault = [](FaultT kind, int error = 0) {
        UFileReadT result;
        result.Fault = kind;
        result.Error = error;
        return result;
    };
    if (!IsFileName(fileName))
        return fault(FaultT::Unreadable, ENOENT);
    // Without blocking, a named pipe cannot hold up the open; it is then refused as not regular.
    const FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0)
        return fault(FaultT::Unreadable, errno);
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        return fault(FaultT::Unreadable, errno);
    if (!S_ISREG(info.st_mode))
        return fault(FaultT::NotRegular);
    // The size is only a hint: the read itself stops past the limit.
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes)
        return fault(FaultT::TooLarge);
    text.clear();
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(file.Get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fault(FaultT::Unreadable, errno);
        }
        if (got == 0)
            return {};
        if (text.size() + static_cast<std::size_t>(got) > maxBytes)
            return fault(FaultT::TooLarge);
        text.append(chunk, static_cast<std::size_t>(got));
    }
}

bool WriteRegularFile(const std::string& fileName, std::span<const unsigned char> bytes)
{
    namespace fs = std::filesystem;
    if (!IsFileName(fileName))
        return false;
    fs::path target(fileName);
    if (!target.has_filename() || !ResolveLinks(target) || !target.has_filename())
        return false;

    // What a write in place would refuse is refused: a file without write permission, or one
    // that is not a regular file. Opening it without truncation changes nothing, and without
    // blocking a pipe cannot hold the open up.
    bool exists = false;
    mode_t mode = 0;
    const int old = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
    if (old >= 0) {
        struct stat status {};
        const bool regular = ::fstat(old, &status) == 0 && S_ISREG(status.st_mode);
        ::close(old);
        if (!regular)
            return false;
        exists = true;
        mode = status.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    }

    // Beside the target, so that the rename stays within one file system, under a short name of
    // its own (the target's name may already be as long as a name can be); O_EXCL never takes
    // over a file that exists.
    static std::mt19937 random(static_cast<std::uint32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid()));
    int fd = -1;
    fs::path temporary;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char name[16];
        std::snprintf(name, sizeof name, ".new%08x", static_cast<unsigned>(random()));
        temporary = target;
        temporary.replace_filename(name);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = (!exists || ::fchmod(fd, mode) == 0) && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

}  // namespace Utilities
