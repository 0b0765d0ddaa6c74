#pragma once

#include <QString>

#include <sys/types.h>

// Users and groups as a message names them: "user zh1", "group staff", or
// by number where the system knows no name for it ("user 4243").
namespace fileio {

QString userCalled(uid_t uid);
QString groupCalled(gid_t gid);
// The name alone, or the number: as an ACL's entry names them ("zh1").
QString userName(uid_t uid);
QString groupName(gid_t gid);

} // namespace fileio
