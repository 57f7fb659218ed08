#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

namespace GLIMO::test {

// Whether a call that meets a named pipe in place of the file it writes returns without waiting
// for a reader. An open of the pipe for writing blocks until a reader comes, so a call that
// waits is let go by a reader on the pipe, held and drained until the call returns, and the
// result is false: a test of it fails instead of hanging. The time is only the bound of a call
// that is slow, not held up (a sanitizer build on a busy machine).
inline bool ReturnsWithoutWaiting(const std::function<void()>& call, const std::string& pipe,
                                  std::chrono::milliseconds time = std::chrono::seconds(30))
{
    auto done = std::async(std::launch::async, call);
    if (done.wait_for(time) == std::future_status::ready)
        return true;
    int reader = -1;
    char buffer[4096];
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        if (reader < 0)
            reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        if (reader >= 0)
            while (::read(reader, buffer, sizeof buffer) > 0) {
            }
    }
    if (reader >= 0)
        ::close(reader);
    return false;
}

}  // namespace GLIMO::test
