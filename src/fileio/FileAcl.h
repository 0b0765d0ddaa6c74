#pragma once

// A POSIX ACL as the kernel keeps it in system.posix_acl_access, read and
// made without an ACL library, and what it lets a user do.

#include <QByteArray>
#include <QMap>
#include <QString>

#include <sys/types.h>

#include <optional>

namespace fileio {

struct Acl {
    mode_t userObj = 0, groupObj = 0, other = 0;
    std::optional<mode_t> mask; // none in an ACL of the owner, group and others alone
    QMap<quint32, mode_t> users, groups; // named entries, by id

    mode_t maskOr7() const { return mask.value_or(7); }
    // The least that any named user, or any named group, may do (the mask
    // applied); 7 where there is none.
    mode_t leastOfUsers() const;
    mode_t leastOfGroups() const;

    // From the bytes: a 4-byte version (2), then 8-byte entries {u16 tag,
    // u16 perm, u32 id}, little-endian. None where they are no such ACL.
    static std::optional<Acl> parse(const QByteArray& bytes);
    // A mode as the ACL it stands for where a file has none.
    static Acl ofMode(mode_t mode);
    // The bytes, entries in the order the kernel requires; a mask where there
    // are named entries.
    QByteArray bytes() const;
    // As getfacl prints it, one entry after another ("user::rw-,
    // user:4242:r--, ..."), the mask applied to the entries it limits.
    QString text() const;

    // What the file's owner `owner` and group `group` would let the user
    // `uid` of the groups `gids` do, each bit as the kernel asks for it
    // alone: the owner's entry, a named entry for the user, else what any
    // group entry the user matches gives (the mask applied), else the
    // entry for everyone else.
    mode_t accessOf(uid_t uid, const QList<gid_t>& gids, uid_t owner, gid_t group) const;
};

// "r-x" for 5.
QString permissions(mode_t bits);

} // namespace fileio
