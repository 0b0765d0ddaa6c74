#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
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

// While it lives, a data sync of a written file (a patch, an appended chunk,
// a new file before its rename) whose path `fails` accepts fails with
// `error`, as on a failing disk: the first one of each such path, so that a
// put-back's sync that follows goes through; with Every, all of them.
class FailingSync {
public:
    enum Which { FirstOfEachPath, Every };
    // The reason of EDQUOT, which no test meets otherwise.
    static constexpr const char* kQuotaReason = "Disk quota exceeded";
    explicit FailingSync(std::function<bool(const QString& path)> fails, Which which = FirstOfEachPath,
                         int error = EIO);
    ~FailingSync();
    FailingSync(const FailingSync&) = delete;
    FailingSync& operator=(const FailingSync&) = delete;
};

// Every entry below `folder` (hidden ones and links included) with its bytes,
// or for a link, where it points; the filler of FullDisk left out.
QMap<QString, QByteArray> snapshot(const QString& folder);
