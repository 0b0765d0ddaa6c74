#pragma once

// What a replacement carries over from the file it replaces: owner, group,
// mode, extended attributes (the ACL and file capabilities among them) and
// file flags; and what a write into the file itself gives back.

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/stat.h>

#include <functional>
#include <optional>

namespace fileio {

// Whether two times looks at a file gave (its change or modification time)
// are the same, to the nanosecond.
bool sameTime(const struct timespec& a, const struct timespec& b);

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

// The file flags of chattr(1) of `from` that a new file can carry (+d, +S,
// +A and the like) onto the new file `to`, and none the old one lacks (one
// the new file took from its folder): empty where `to` has just those as
// looked at afterwards; otherwise what it lacks or has besides, as a
// phrase ("its file flags (chattr +S +d)"). A file system without flags
// has none to carry.
QString flagsNotCarried(int from, int to);

// The file capabilities of `fd` (security.capability), which every write
// into the file takes off; none where it has none or they cannot be read.
std::optional<QByteArray> capabilitiesOf(int fd);
// They set on `fd` again: 0, or the errno (EPERM for a user without the
// right to set capabilities).
int setCapabilities(int fd, const QByteArray& capabilities);

// After this user's writes into the file `fd` itself: the mode it had
// (`mode`, whose set-id bits a write takes off) and its file capabilities
// (where it had any) given back as far as the system lets this user, and
// looked at afterwards. Empty where it has them all again; otherwise what
// it lacks and why, or that it could not be looked at, as sentences. `changed`: whether anything was given back.
QString putBackWhatWritesTook(int fd, mode_t mode, const std::optional<QByteArray>& capabilities, bool& changed);

// All of `old`'s owner, group, mode (set-id bits that outlive this user's
// writes among them), ACL, extended attributes (file capabilities among
// them, which the new file is to be given again after its last write:
// ReplacementFile::sync) and file flags onto the new file `fd`, and no
// attribute or flag the old file lacks (a default ACL of its folder): 0
// where the new file has all of that, as looked at afterwards;
// kWriteInPlace (Reasons.h) where it lacks any, which `notKept` then names
// as a phrase ("its owner (user zh1)", "its ACL"), the new file then not to
// be used; or the errno of a failure.
int keepWhatTheSystemAllows(int fd, const ReplacedFile& old, QString& notKept);

// A new copy `fd` of the file `old`, which lost its last name (open as
// `old.fd`), given what that file had around `write`, which writes the
// copy's contents: its owner, group, mode, ACL, extended attributes and file
// flags before, its set-id bits and file capabilities, which a write takes
// off, again after; each as far as the system lets this user, whatever
// else it lacks. What it lacks, or could not be looked at, as a phrase
// ("its ACL and its extended attribute user.x"); empty where it has all. `error`: 0, or that of
// `write`, or of a look at the copy.
QString copyWithWhatItHad(int fd, const ReplacedFile& old, const std::function<int()>& write, int& error);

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
// Tests only: the change of a new file's flags fails with the errno that
// `failure` gives (0: none), as a file system that refuses it. An empty
// function ends it.
void setFlagChangeFailureForTesting(std::function<int()> failure);
// Tests only: the looks at a file's mode after its writes, in
// putBackWhatWritesTook and copyWithWhatItHad, fail with the errno that
// `failure` gives (0: none). An empty function ends it.
void setLookAfterWritesFailureForTesting(std::function<int()> failure);

} // namespace fileio
