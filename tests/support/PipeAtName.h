#pragma once

// A reader that finds a pipe where it looked at a file: the pipe put at the
// name as another program puts it there, and the read run with a time limit,
// so that a reader waiting on the pipe fails its test instead of hanging it.

#include <QByteArray>

#include <chrono>
#include <future>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A new pipe renamed over `path`: whether it took the name.
inline bool putPipeAt(const QByteArray& path)
{
    const QByteArray made = path + ".pipe";
    return ::mkfifo(made.constData(), 0644) == 0 && ::rename(made.constData(), path.constData()) == 0;
}

// What `run` returns, or none when it is still at work after `limit`: then
// a writer that opens and closes the pipe at `pipe` lets a reader waiting
// there go, so that the test ends.
template <typename Run>
auto withinTime(const QByteArray& pipe, Run&& run, std::chrono::milliseconds limit = std::chrono::seconds(10))
    -> std::optional<decltype(run())>
{
    auto done = std::async(std::launch::async, std::forward<Run>(run));
    if (done.wait_for(limit) == std::future_status::ready)
        return done.get();
    do {
        const int writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    } while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
    done.get();
    return std::nullopt;
}
