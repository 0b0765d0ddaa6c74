#pragma once

#include "fileio/FileIo.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace fileio {

// The file a path or descriptor reaches, the same for every way to it (a
// link, a linked folder, a hard link): two paths are one file when their
// ids are equal.
struct FileId {
    quint64 device = 0;
    quint64 inode = 0;

    static FileId of(const struct stat& st) { return {quint64(st.st_dev), quint64(st.st_ino)}; }
    // Links followed; none when nothing is there.
    static std::optional<FileId> ofPath(const QString& path);

    friend bool operator==(const FileId&, const FileId&) = default;
};

size_t qHash(const FileId& id, size_t seed = 0);

// The path of the file open as `fd`, every link resolved, found from the
// descriptor, so that it names the file opened and not one a link names
// later; empty where it cannot be told.
QByteArray resolvedPath(int fd, const QByteArray& path);

// A folder held open, and its path with every link resolved as it was
// opened: a file named in it stays in that folder whatever links change.
struct Folder {
    UniqueFd fd;
    QByteArray path;
};
// The folder at `path` opened: 0, or the errno of the failure.
int openFolder(const QByteArray& path, std::shared_ptr<const Folder>& folder);

// The folder a walk over many files met last, kept open: the files of one
// folder look it up once, and all reach the folder it was then.
class Folders {
public:
    int open(const QByteArray& path, std::shared_ptr<const Folder>& folder);

private:
    QByteArray m_path;
    std::shared_ptr<const Folder> m_folder;
};

// The file a write was planned on, as the plan saw it: its entry in the
// folder the plan holds open (a link resolved then, to the file's own
// folder), and the file's id, size and change time. Another program's rename
// over the entry, or its write into the file, shows in them; a new file
// that replaces it is made in that folder too.
struct PlannedFile {
    std::shared_ptr<const Folder> folder;
    QByteArray name;
    FileId id;
    qint64 size = 0;
    struct timespec ctime {};

    static PlannedFile of(std::shared_ptr<const Folder> folder, QByteArray name, const struct stat& st);
    QByteArray path() const { return folder->path + '/' + name; }
    // After the program's own write into the open file, which left it
    // `length` bytes long: the change time that write gave it, taken from
    // the file. The length is never taken from the file: another program's
    // write just then would become the plan. 0, or the errno of the failure.
    int takeOwnWrite(int fd, qint64 length);
};

enum class Meanwhile {
    Unchanged,
    Replaced, // the path names another file, or none
    Changed,  // the file's size or change time is not the planned one
    Failed,   // the system did not say
};

// Right before a write into `fd` (open on the planned file) or a rename over
// its path: whether the path still names that file, of the planned size and
// change time. Failed sets `error`.
Meanwhile checkMeanwhile(const PlannedFile& planned, int fd, int& error);

// Tests only: `act` runs at the start of every checkMeanwhile, with the
// planned path, as another program acting right then. An empty function ends it.
void setBeforeWriteForTesting(std::function<void(const QString& path)> act);

} // namespace fileio

template <>
struct std::hash<fileio::FileId> {
    size_t operator()(const fileio::FileId& id) const noexcept { return fileio::qHash(id); }
};
