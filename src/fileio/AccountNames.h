#pragma once

#include <QString>

#include <QByteArray>

#include <sys/stat.h>
#include <sys/types.h>

// Users and groups as a message names them: "user zh1", "group staff", or
// by number where the system knows no name for it ("user 4243").
namespace fileio {

QString userCalled(uid_t uid);
QString groupCalled(gid_t gid);
// The name alone, or the number: as an ACL's entry names them ("zh1").
QString userName(uid_t uid);
QString groupName(gid_t gid);

// Whether a process of the user `uid` (with that user's groups) may write
// the file of `st`, whose ACL (the value of system.posix_acl_access) is
// `acl`, empty where it has none: as the system decides it from the mode
// and ACL, not from flags or a read-only mount.
bool userMayWrite(uid_t uid, const struct stat& st, const QByteArray& acl);

} // namespace fileio
