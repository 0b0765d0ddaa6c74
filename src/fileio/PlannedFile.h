#pragma once

#include "fileio/FileId.h"
#include "fileio/Folder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <utility>

namespace fileio {

// The file a write was planned on, as the plan saw it: its entry in the
// folder the plan holds open (a link resolved then, to the file's own
// folder), and the file's id, size, change time, mode and owner. Another
// program's rename over the entry, or its write into the file or change of
// its metadata, shows in them; a new file that replaces it is made in that
// folder too.
struct PlannedFile {
    std::shared_ptr<const Folder> folder;
    QByteArray name;
    FileId id;
    qint64 size = 0;
    struct timespec ctime {};
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;

    static PlannedFile of(std::shared_ptr<const Folder> folder, QByteArray name, const struct stat& st);
    QByteArray path() const { return folder->path + '/' + name; }
    // After the program's own write into the open file, which left it
    // `length` bytes long: the change time that write gave it, taken from
    // the file, and its mode (a write clears the set-id bits). The length is
    // never taken from the file: another program's write just then would
    // become the plan. 0, or the errno of the failure.
    int takeOwnWrite(int fd, qint64 length);
};

// Whether two looks at a file show it unchanged between them: the same
// file, size, mode, owner and group, and the same change time, which the
// kernel sets on every write and every change of its metadata (a write that
// puts the modification time back, a chmod, an attribute) and which no one
// can set back.
bool sameState(const struct stat& a, const struct stat& b);

// What another program may change of a file without writing into it, and
// which a rename then hides from the change time: mode, owner, group and the
// extended attributes (the ACL among them), names and values.
struct FileMarks {
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    int error = 0; // why the attributes could not be listed or read, where they could not
    QList<std::pair<QByteArray, QByteArray>> attributes; // by name
    // Listed, but whose values the system refuses to this user (a user.
    // attribute of a file it may not read): a replacement cannot take them
    // over either, so no change of them is ever undone by it.
    QList<QByteArray> refused;

    // Of the file `fd` holds (also one opened with O_PATH, read through
    // /proc), which `st` describes. Without /proc, the attributes of one
    // opened with O_PATH are read by its name `name` in the open folder
    // `folder`, where given, while that name holds it.
    static FileMarks of(int fd, const struct stat& st, int folder = -1, const QByteArray& name = {});
    friend bool operator==(const FileMarks&, const FileMarks&) = default;
};

enum class Meanwhile {
    Unchanged,
    Replaced, // the path names another file, or none
    Changed,  // the file's size or change time is not the planned one
    Failed,   // the system did not say
};

// Right before a write into `fd` (open on the planned file) or a rename over
// its path: whether the path still names that file, of the planned size and
// change time. Failed sets `error`. `seen`, when given, receives what the
// open file was at the check.
Meanwhile checkMeanwhile(const PlannedFile& planned, int fd, int& error, struct stat* seen = nullptr);
// What a check found as a failure: 0 for Unchanged, kChangedMeanwhile or
// kReplacedMeanwhile (Reasons.h), or for Failed the check's `error`.
int meanwhileReason(Meanwhile found, int error);
// The path's part of that: Unchanged while it still names the planned file,
// Replaced, or Failed with `error`. After a write's last read through its
// descriptor, so that the file found to hold the write is the one at the path.
Meanwhile checkPath(const PlannedFile& planned, int& error);

// Tests only: `act` runs at the start of every checkMeanwhile, with the
// planned path, as another program acting right then. An empty function ends it.
void setBeforeWriteForTesting(std::function<void(const QString& path)> act);
// Tests only: `act` runs in every checkMeanwhile between its look at the
// open file and its look at the path, as another program acting right then.
// An empty function ends it.
void setBetweenLooksForTesting(std::function<void(const QString& path)> act);

} // namespace fileio
