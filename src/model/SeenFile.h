#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <sys/stat.h>

// The document's file as this editor last read or wrote it. The kernel sets
// a file's change time on every write and every change of its mode, owner or
// attributes, so another program's change since then shows in the id, size
// or change time, also where it kept the modification time.
struct SeenFile {
    bool known = false; // false: nothing to compare with, no question asked
    quint64 device = 0;
    quint64 inode = 0; // 0 with known: the file may hold another program's change
    qint64 size = 0;
    qint64 ctimeSec = 0;
    qint64 ctimeNsec = 0;

    static SeenFile of(const struct stat& st);
    // The file was written, but what it holds was not found to be just that
    // write: the next save over it asks first.
    static SeenFile notOurs();
    // The file at `path` (links followed) when it holds just `bytes`, read
    // back through one descriptor; notOurs() otherwise.
    static SeenFile holding(const QString& path, const QByteArray& bytes);

    friend bool operator==(const SeenFile&, const SeenFile&) = default;
};

// Whether the file at `path` (links followed) is not the one `seen` describes
// as it was: another program wrote, replaced or changed it since. A path
// that holds nothing, or a file never seen, has nothing to lose.
bool changedSince(const SeenFile& seen, const QString& path);
// Whether `path` names the file `seen` describes, or any file there that
// stands in its place: the same path, or a file of the same id.
bool reachesSeenFile(const SeenFile& seen, const QString& documentPath, const QString& path);
