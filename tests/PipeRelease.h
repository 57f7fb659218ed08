#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

// Whether a call that meets a named pipe returns without waiting for the pipe's other end. A
// call that does wait (an open of the pipe blocks until a reader or a writer comes) is let go
// by opening that end, so that a test of it fails instead of hanging.
namespace GLIMO::test {

enum class PipeEndT { Reader, Writer };

// Runs the call on a thread of its own; true when it returns within the time. Otherwise the
// given end of the pipe is opened (a Reader lets a blocked writer go, a Writer a blocked
// reader) and held, drained, until the call returns, and the result is false.
inline bool ReturnsWithoutWaiting(const std::function<void()>& call, const std::string& pipe,
                                  PipeEndT release,
                                  std::chrono::milliseconds time = std::chrono::seconds(2))
{
    auto done = std::async(std::launch::async, call);
    if (done.wait_for(time) == std::future_status::ready)
        return true;
    int end = -1;
    char buffer[4096];
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        if (end < 0)
            end = ::open(pipe.c_str(),
                         (release == PipeEndT::Reader ? O_RDONLY : O_WRONLY) | O_NONBLOCK);
        if (end >= 0 && release == PipeEndT::Reader)
            while (::read(end, buffer, sizeof buffer) > 0) {
            }
        if (end >= 0 && release == PipeEndT::Writer) {
            // Closed at once: the reader sees the end of the file.
            ::close(end);
            end = -1;
        }
    }
    if (end >= 0)
        ::close(end);
    return false;
}

}  // namespace GLIMO::test
