#pragma once

// What a replacement carries over from the file it replaces: owner, group,
// mode and extended attributes (the ACL among them).

#include <QByteArray>
#include <QList>

#include <sys/stat.h>

namespace fileio {

// The names of a file's extended attributes, each ended by a NUL; empty
// where the file system keeps none. 0, or the errno of the failure.
int attributeNames(int fd, QByteArray& names);
QList<QByteArray> splitNames(const QByteArray& names);
int attributeValue(int fd, const QByteArray& name, QByteArray& value);

// Every extended attribute of `from` onto `to`, and none other. Strict: 0,
// or the errno of the first failure. Not strict: what the system refuses is
// left out, and 0.
int copyAttributes(int from, int to, bool strict);

// `old`'s owner, group and mode onto the new file `fd`; strict: all of them
// or the errno of the first refusal.
int keepOwnerAndMode(int fd, const struct stat& old, bool strict);

} // namespace fileio
