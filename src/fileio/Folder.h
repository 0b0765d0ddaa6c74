#pragma once

#include "fileio/FileIo.h"

#include <QByteArray>

#include <sys/stat.h>

#include <memory>

namespace fileio {

// A path as the folder that holds its entry ("." for a bare name, "/" at
// the root) and the entry's name, the text behind the last "/".
struct PathParts {
    QByteArray folder;
    QByteArray name;
};
PathParts splitPath(const QByteArray& path);

// The one rule for following a link, for every link on every path a writer
// takes, as the system's protected_symlinks has it: a link in a sticky
// folder that everyone may write is followed only when it belongs to the
// folder's owner or to this user. `folder` holds the link.
bool mayFollowLink(const struct stat& folder, const struct stat& link);

// A folder held open, and its path with every link resolved as it was
// opened: a file named in it stays in that folder whatever links change.
struct Folder {
    UniqueFd fd;
    QByteArray path; // empty for the root: an entry's path is path + '/' + name
};
// The folder at `path` opened, each folder on the way opened in the one
// before it and each link on the way followed by mayFollowLink: 0, or the
// errno of the failure, or kLinkNotFollowed (Reasons.h).
int openFolder(const QByteArray& path, std::shared_ptr<const Folder>& folder);

// A name in a folder held open: the entry a write is about.
struct Entry {
    std::shared_ptr<const Folder> folder;
    QByteArray name;
};
// Where `entry` is a link: it, and every link it leads to, followed as
// openFolder follows links, to the entry the chain ends at (also one not
// there yet). Otherwise it stays. 0, or as openFolder.
int followLinks(Entry& entry);
// The entry `path` names, its folder opened by openFolder; with
// `followLast`, a link there followed by followLinks. A path that ends in a
// folder is kNotARegularFile. 0, or as openFolder.
int openEntry(const QByteArray& path, bool followLast, Entry& entry);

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
