#pragma once

#include "fileio/FileIo.h"

#include <QByteArray>

#include <memory>

namespace fileio {

// The path of the file open as `fd`, every link resolved, found from the
// descriptor, so that it names the file opened and not one a link names
// later; empty where it cannot be told.
QByteArray resolvedPath(int fd, const QByteArray& path);

// A path as the folder that holds its entry ("." for a bare name, "/" at
// the root) and the entry's name, the text behind the last "/".
struct PathParts {
    QByteArray folder;
    QByteArray name;
};
PathParts splitPath(const QByteArray& path);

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

} // namespace fileio
