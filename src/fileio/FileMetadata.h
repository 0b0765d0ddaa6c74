#pragma once

// What a replacement carries over from the file it replaces: owner, group,
// mode and extended attributes (the ACL among them).

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/stat.h>

#include <functional>

namespace fileio {

// The names of a file's extended attributes, each ended by a NUL; empty
// where the file system keeps none. 0, or the errno of the failure.
int attributeNames(int fd, QByteArray& names);
QList<QByteArray> splitNames(const QByteArray& names);
int attributeValue(int fd, const QByteArray& name, QByteArray& value);
// The same for the entry `name` of the open folder `folder`, links not
// followed, read without opening the file: for one this run cannot open.
// ENOSYS where the system reads no attribute by name in a folder.
int attributeNamesAt(int folder, const char* name, QByteArray& names);
int attributeValueAt(int folder, const char* name, const QByteArray& attribute, QByteArray& value);

// Every extended attribute of `from` onto `to`, and none other: 0, or the
// errno of the first failure.
int copyAttributes(int from, int to);

// `old`'s owner, group and mode onto the new file `fd`: all of them, or the
// errno of the first refusal (EPERM where a write of this user's would take
// the set-id bits off the new file).
int keepOwnerAndMode(int fd, const struct stat& old);

// The file a new one stands in for, as the replacement found it: looked at
// as `st`, the entry `name` of the open `folder`, held without following it
// as `entry`; `fd` is the file itself opened, or -1 where this run could not
// open it (no read permission, no /proc).
struct ReplacedFile {
    const struct stat& st;
    int folder;
    const char* name;
    int entry;
    int fd = -1;
};

// All of `old`'s owner, group, mode (set-id bits that outlive this user's
// writes among them), ACL and extended attributes onto the new file `fd`,
// and no attribute the old file lacks (a default ACL of its folder): 0
// where the new file has all of that, as looked at afterwards;
// kWriteInPlace (Reasons.h) where it lacks any, which `notKept` then names
// as a phrase ("its owner (user zh1)", "its ACL"), the new file then not to
// be used; or the errno of a failure.
int keepWhatTheSystemAllows(int fd, const ReplacedFile& old, QString& notKept);

// Tests only: reads of attributes by name (attributeNamesAt: `attribute`
// empty; attributeValueAt) fail with the errno that `failure` gives (0:
// none), as a system that reads none by name (ENOSYS) or refuses them.
// An empty function ends it.
void setAttributeReadAtFailureForTesting(std::function<int(const QByteArray& attribute)> failure);
// Tests only: setting the attribute on a new file in
// keepWhatTheSystemAllows fails with the errno that `failure` gives (0:
// none), as a system that refuses it. An empty function ends it.
void setAttributeSetFailureForTesting(std::function<int(const QByteArray& attribute)> failure);
// Tests only: the removal of an attribute from a new file (the ACL it took
// from its folder among them), and its change of mode, in
// keepWhatTheSystemAllows fail with the errno that `failure` gives (0:
// none). An empty function ends each.
void setAttributeRemoveFailureForTesting(std::function<int(const QByteArray& attribute)> failure);
void setModeChangeFailureForTesting(std::function<int()> failure);

} // namespace fileio
