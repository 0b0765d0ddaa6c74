#include "ProcessesInStep.h"
#include "PipeIo.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <cstring>
#include <thread>

namespace {

[[noreturn]] void serve(const std::function<QByteArray(int)>& run, int go, int results)
{
    char start = 0;
    for (int round = 0; readAll(go, &start, 1); ++round) {
        QByteArray bytes;
        try {
            bytes = run(round);
        } catch (...) {
            ::_exit(2);
        }
        const qint64 size = bytes.size();
        if (!writeAll(results, reinterpret_cast<const char*>(&size), sizeof size)
            || !writeAll(results, bytes.constData(), size))
            ::_exit(3);
    }
    // Nothing of the parent's is flushed or destroyed on the way out.
    ::_exit(0);
}

} // namespace

ProcessesInStep::ProcessesInStep(std::vector<std::function<QByteArray(int round)>> runs)
{
    for (const auto& run : runs) {
        int go[2];
        int results[2];
        if (::pipe2(go, O_CLOEXEC) != 0 || ::pipe2(results, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe: " << std::strerror(errno);
            return;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (const Child& c : m_children) {
                ::close(c.go);
                ::close(c.results);
            }
            ::close(go[1]);
            ::close(results[0]);
            serve(run, go[0], results[1]);
        }
        ::close(go[0]);
        ::close(results[1]);
        if (pid < 0) {
            ADD_FAILURE() << "no child: " << std::strerror(errno);
            ::close(go[1]);
            ::close(results[0]);
            return;
        }
        m_children.push_back({pid, go[1], results[0]});
    }
}

ProcessesInStep::~ProcessesInStep()
{
    for (Child& c : m_children) {
        ::close(c.go);
        ::close(c.results);
        int status = 0;
        while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ADD_FAILURE() << "a child ended with status " << status;
    }
}

std::optional<std::vector<QByteArray>> ProcessesInStep::round()
{
    if (!start())
        return std::nullopt;
    return finish();
}

bool ProcessesInStep::start()
{
    if (m_children.empty())
        return false;
    for (const Child& c : m_children)
        if (!writeAll(c.go, "g", 1)) {
            ADD_FAILURE() << "a child is gone";
            return false;
        }
    return true;
}

std::optional<std::vector<QByteArray>> ProcessesInStep::finish()
{
    std::vector<QByteArray> out;
    for (const Child& c : m_children) {
        qint64 size = 0;
        QByteArray bytes;
        if (readAll(c.results, reinterpret_cast<char*>(&size), sizeof size) && size >= 0) {
            bytes.resize(size);
            if (readAll(c.results, bytes.data(), size)) {
                out.push_back(std::move(bytes));
                continue;
            }
        }
        ADD_FAILURE() << "a child handed back no round";
        return std::nullopt;
    }
    return out;
}

bool cameTrue(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::function<QByteArray(int round)> appendingRound(const QByteArray& path, const QByteArray& bytes)
{
    return [path, bytes](int) {
        const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        const bool written = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
        if (fd >= 0)
            ::close(fd);
        return QByteArray(written ? "appended" : "failed");
    };
}

std::function<QByteArray(int round)> leasingRound(const QByteArray& path, int type)
{
    return [path, type](int) {
        ::signal(SIGIO, SIG_IGN);
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC); // kept while the child runs
        if (fd < 0 || ::fcntl(fd, F_SETLEASE, type) != 0)
            return QByteArray("failed: ") + std::strerror(errno);
        return QByteArray("leased");
    };
}

std::function<QByteArray(int round)> mappedWriteRound(const QByteArray& path, qint64 at, const QByteArray& bytes,
                                                      std::chrono::milliseconds delay)
{
    auto map = std::make_shared<char*>(nullptr);
    return [path, at, bytes, delay, map](int round) {
        if (round == 0) {
            const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
            struct stat st {};
            void* mapped = fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size >= at + bytes.size()
                ? ::mmap(nullptr, size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                : MAP_FAILED;
            if (fd >= 0)
                ::close(fd);
            if (mapped == MAP_FAILED)
                return QByteArray("failed");
            *map = static_cast<char*>(mapped);
            volatile char* page = *map;
            page[0] = page[0];
            return QByteArray("mapped");
        }
        if (!*map)
            return QByteArray("failed");
        std::this_thread::sleep_for(delay);
        std::memcpy(*map + at, bytes.constData(), size_t(bytes.size()));
        return QByteArray("written");
    };
}
