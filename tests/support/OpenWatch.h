#pragma once

#include "fileio/FileIo.h"

#include <QFile>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

// Counts the opens of one file the system reports (a pipe's among them,
// which nothing else shows without opening it too).
class OpenWatch {
public:
    explicit OpenWatch(const QString& path) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        m_watching = m_fd.valid() && ::inotify_add_watch(m_fd.get(), QFile::encodeName(path).constData(), IN_OPEN) >= 0;
    }
    bool watching() const { return m_watching; }
    // The opens since the last call.
    int opens()
    {
        int count = 0;
        alignas(struct inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(m_fd.get(), buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n; ++count) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
                at += ssize_t(sizeof(struct inotify_event)) + event->len;
            }
        }
        return count;
    }

private:
    fileio::UniqueFd m_fd;
    bool m_watching = false;
};
