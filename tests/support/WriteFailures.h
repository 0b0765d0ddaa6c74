#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <functional>

// Two ways to make a write fail at its end, for the writers' failure paths.

// A small tmpfs mounted for one test (root with the right to mount only),
// unmounted when it goes.
class FullDisk {
public:
    explicit FullDisk(qint64 bytes = 4 << 20);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; } // why it could not be mounted
    QString path() const { return m_dir.path(); }
    // Fills the disk until no more than `room` bytes (rounded up to pages)
    // are left, with a file of its own that snapshot() leaves out.
    bool fill(qint64 room = 0);

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_whyNot;
};

// While it lives, every replacement file whose target path `fails` accepts
// fails at the sync before its rename, as a disk that cannot take the rest of
// its data would, saying kReason (EDQUOT, which no test meets otherwise).
class FailingFlush {
public:
    static constexpr const char* kReason = "Disk quota exceeded";
    explicit FailingFlush(std::function<bool(const QString& path)> fails);
    ~FailingFlush();
    FailingFlush(const FailingFlush&) = delete;
    FailingFlush& operator=(const FailingFlush&) = delete;
};

// Every entry below `folder` (hidden ones and links included) with its bytes,
// or for a link, where it points; the filler of FullDisk left out.
QMap<QString, QByteArray> snapshot(const QString& folder);
