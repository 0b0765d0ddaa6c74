#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <optional>

#include <sys/stat.h>

// The document's file as this editor last read or wrote it: where it is,
// what it holds (a digest of its contents) and its mode and owner. Another
// program changed it only where one of those differs: a `touch`, the same
// bytes written again or a new hard link change none of them.
struct SeenFile {
    bool known = false; // false: nothing to compare with, no question asked
    quint64 device = 0;
    quint64 inode = 0; // 0 with known: the file may hold another program's change
    qint64 size = 0;
    // The change time, which a write or metadata change moves (not every
    // write: one through a shared mapping may move none).
    qint64 ctimeSec = 0;
    qint64 ctimeNsec = 0;
    quint32 mode = 0;
    quint32 uid = 0;
    quint32 gid = 0;
    std::optional<quint64> digest; // of the contents (fileio::ContentDigest); none with inode 0

    // The file `st` describes, holding what `digest` (digestOf) sums up.
    static SeenFile of(const struct stat& st, std::optional<quint64> digest);
    // The file was written, but what it holds was not found to be just that
    // write: the next save over it asks first.
    static SeenFile notOurs();
    // The file at `path` (links followed) when it holds just `bytes`, read
    // back through one descriptor; notOurs() otherwise.
    static SeenFile holding(const QString& path, const QByteArray& bytes);
    static quint64 digestOf(QByteArrayView bytes);
    // The file open as `fd` (also one opened with O_PATH) as it is now, its
    // contents read through a descriptor of its own: not known where it
    // cannot be looked at, without a digest where it cannot be read, and
    // then `unreadable`, where given, says why (fileio's reason:
    // kLeasedByAnother where another program holds a lease on it).
    static SeenFile lookAt(int fd, int* unreadable = nullptr);

    friend bool operator==(const SeenFile&, const SeenFile&) = default;
};

// Whether the file open as `fd` (also one opened with O_PATH) is not the
// one `seen` describes as it was: its contents, mode or owner differ. Its
// contents are read through `fd` every time, whatever its id and change
// time; one that cannot be read counts as changed. A file never seen has
// nothing to lose.
bool changedSince(const SeenFile& seen, int fd);
// The same against the file as lookAt() found it.
bool changedSince(const SeenFile& seen, const SeenFile& now);
// Whether the file open as `fd` at `path` is the document's: `path` is the
// document's path, or the file is the one `seen` describes, by its id.
bool reachesSeenFile(const SeenFile& seen, const QString& documentPath, const QString& path, int fd);
