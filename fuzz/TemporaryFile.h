#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// The readers take a file name, so an input goes through a private temporary file, which is
// removed afterwards; use is called with its name only when every byte was written.
template <typename Use>
void WithTemporaryFile(const std::uint8_t* data, std::size_t size, Use use)
{
    char path[] = "/tmp/lifenet-fuzz-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return;
    const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
    close(fd);
    if (written)
        use(std::string(path));
    unlink(path);
}
