#include "fileio/FileMetadata.h"

#include "fileio/AccountNames.h"
#include "fileio/FileAcl.h"
#include "fileio/FileId.h"
#include "fileio/Reasons.h"

#include <QStringList>

#include <sys/syscall.h>
#include <sys/xattr.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

// Reads of attributes by name in a folder (Linux 6.13): the numbers are
// the same on every architecture but alpha, whose older headers lack them.
#if !defined(SYS_getxattrat) && !defined(__alpha__)
#define SYS_getxattrat 464
#define SYS_listxattrat 465
#endif

namespace fileio {

namespace {

const QByteArray kAcl = QByteArrayLiteral("system.posix_acl_access");

std::function<int(const QByteArray&)>& readAtFailure()
{
    static std::function<int(const QByteArray&)> failure;
    return failure;
}

std::function<int(const QByteArray&)>& setFailure()
{
    static std::function<int(const QByteArray&)> failure;
    return failure;
}

std::function<int(const QByteArray&)>& removeFailure()
{
    static std::function<int(const QByteArray&)> failure;
    return failure;
}

std::function<int()>& modeFailure()
{
    static std::function<int()> failure;
    return failure;
}

// A value that may grow between the call that sizes it and the one that
// reads it: `read(buffer, size)` as the xattr calls have it, asked again
// while the buffer is too small. 0, or the errno.
template <typename Read>
int readSized(QByteArray& out, Read read)
{
    for (;;) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0)
            return errno;
        out.resize(size);
        const ssize_t got = size == 0 ? 0 : read(out.data(), size_t(size));
        if (got >= 0) {
            out.resize(got);
            return 0;
        }
        if (errno != ERANGE) // grown since: asked again
            return errno;
    }
}

int failedReadAt(const QByteArray& attribute)
{
    const auto& failure = readAtFailure();
    return failure ? failure(attribute) : 0;
}

bool sameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The old file's extended attributes, as far as this run could read them.
struct OldAttributes {
    bool listed = false; // which names it has is known
    QList<QByteArray> names;
    QList<std::pair<QByteArray, QByteArray>> values; // of the names read
    QList<QByteArray> unreadable;                    // listed, refused to this user
};

// Whether the entry read by name was the file looked at all along: the
// name taken from that file, or given to it again, changes its change time
// (a rename, a link, an unlink), and so does a change of its attributes.
bool stillTheFileLookedAt(const ReplacedFile& old)
{
    struct stat held {}, there {};
    return ::fstat(old.entry, &held) == 0 && FileId::of(held) == FileId::of(old.st)
        && sameTime(held.st_ctim, old.st.st_ctim)
        && ::fstatat(old.folder, old.name, &there, AT_SYMLINK_NOFOLLOW) == 0
        && FileId::of(there) == FileId::of(old.st);
}

OldAttributes readOld(const ReplacedFile& old)
{
    OldAttributes out;
    QByteArray names;
    if ((old.fd >= 0 ? attributeNames(old.fd, names) : attributeNamesAt(old.folder, old.name, names)) != 0)
        return out;
    for (const QByteArray& name : splitNames(names)) {
        QByteArray value;
        const int error =
            old.fd >= 0 ? attributeValue(old.fd, name, value) : attributeValueAt(old.folder, old.name, name, value);
        if (error == ENODATA) // gone since the list
            continue;
        out.names.append(name);
        if (error)
            out.unreadable.append(name);
        else
            out.values.append({name, value});
    }
    if (old.fd < 0 && !stillTheFileLookedAt(old))
        return {};
    out.listed = true;
    return out;
}

// What the new file's group and everyone else may do where it has not the
// old one's ACL nor one of its own: each no more than the least that anyone
// who may now fall in it could do with the old file. A named user may now
// be in the group or be anyone else, and a member of a named group anyone
// else. Where the owner is not kept, the old owner is now in the group or
// anyone else; where the group is not kept, so are its members, and the new
// group's members were anyone at all.
struct Grants {
    mode_t group, other;
};

Grants leastGranted(const Acl& acl, bool ownerKept, bool groupKept)
{
    const mode_t owner = ownerKept ? 7 : acl.userObj;
    const mode_t group = acl.groupObj & acl.maskOr7();
    const mode_t users = acl.leastOfUsers(), groups = acl.leastOfGroups();
    return {mode_t(group & users & owner & (groupKept ? 7 : groups & acl.other)),
            mode_t(acl.other & users & groups & owner & (groupKept ? 7 : group))};
}

// This user's group and supplementary groups, as the kernel matches a
// file's group entries against them.
QList<gid_t> groupsOfThisUser()
{
    QList<gid_t> out{::getegid()};
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        QList<gid_t> more(count);
        const int got = ::getgroups(count, more.data());
        if (got > 0)
            out += more.mid(0, got);
    }
    return out;
}

// An ACL for the new file, now `now`, that lets everyone do with it what
// `before` let them do with the old file `old`, where the new file has not
// its owner or group: the old owner gets a named entry with what the owner
// entry gave, the old group one with what the group entry gave, and the
// saver, now the owner, what it could do before. The mask, which limits
// every named entry and the group entry, then covers the old owner's entry
// too, so each of those carries what the old mask left of it. The new
// group's members may have been anyone: it gets no more than the least
// that any group entry or everyone else gave.
Acl keepingAccess(const Acl& before, const struct stat& old, const struct stat& now, bool ownerKept, bool groupKept)
{
    const mode_t mask = before.maskOr7();
    Acl out;
    out.userObj = before.userObj;
    for (auto it = before.users.cbegin(); it != before.users.cend(); ++it)
        out.users.insert(it.key(), *it & mask);
    out.groupObj = before.groupObj & mask;
    for (auto it = before.groups.cbegin(); it != before.groups.cend(); ++it)
        out.groups.insert(it.key(), *it & mask);
    out.other = before.other;
    if (!ownerKept) {
        out.userObj = before.accessOf(now.st_uid, groupsOfThisUser(), old.st_uid, old.st_gid);
        out.users.insert(old.st_uid, before.userObj); // in place of an entry the owner entry overrode
    }
    if (!groupKept) {
        out.groups.insert(old.st_gid, before.groupObj & mask);
        out.groupObj &= before.other & before.leastOfGroups();
    }
    mode_t covered = out.groupObj;
    for (const mode_t perm : out.users)
        covered |= perm;
    for (const mode_t perm : out.groups)
        covered |= perm;
    out.mask = covered;
    return out;
}

int setAttribute(int fd, const QByteArray& name, const QByteArray& value)
{
    if (const auto& failure = setFailure())
        if (const int error = failure(name))
            return error;
    return ::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) == 0 ? 0 : errno;
}

int removeAttribute(int fd, const QByteArray& name)
{
    if (const auto& failure = removeFailure())
        if (const int error = failure(name))
            return error;
    return ::fremovexattr(fd, name.constData()) == 0 ? 0 : errno;
}

int changeMode(int fd, mode_t mode)
{
    if (const auto& failure = modeFailure())
        if (const int error = failure())
            return error;
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

QString listed(const QStringList& items)
{
    return items.size() < 2 ? items.join(QString())
                            : items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ")
            + items.last();
}

} // namespace

int attributeNames(int fd, QByteArray& names)
{
    const int error = readSized(names, [fd](char* out, size_t size) { return ::flistxattr(fd, out, size); });
    if (error == ENOTSUP)
        names.clear();
    return error == ENOTSUP ? 0 : error;
}

QList<QByteArray> splitNames(const QByteArray& names)
{
    QList<QByteArray> out = names.split('\0');
    out.removeAll(QByteArray());
    return out;
}

int attributeValue(int fd, const QByteArray& name, QByteArray& value)
{
    return readSized(value, [&](char* out, size_t size) { return ::fgetxattr(fd, name.constData(), out, size); });
}

int attributeNamesAt(int folder, const char* name, QByteArray& names)
{
    if (const int error = failedReadAt(QByteArray()))
        return error;
#ifdef SYS_listxattrat
    const int error = readSized(names, [&](char* out, size_t size) {
        return ssize_t(::syscall(SYS_listxattrat, folder, name, AT_SYMLINK_NOFOLLOW, out, size));
    });
#else
    const int error = ENOSYS;
#endif
    if (error == ENOTSUP)
        names.clear();
    return error == ENOTSUP ? 0 : error;
}

int attributeValueAt(int folder, const char* name, const QByteArray& attribute, QByteArray& value)
{
    if (const int error = failedReadAt(attribute))
        return error;
#ifdef SYS_getxattrat
    return readSized(value, [&](char* out, size_t size) {
        struct {
            quint64 value;
            quint32 size, flags;
        } args{quint64(quintptr(out)), quint32(size), 0};
        return ssize_t(::syscall(SYS_getxattrat, folder, name, AT_SYMLINK_NOFOLLOW, attribute.constData(), &args,
                                 sizeof args));
    });
#else
    return ENOSYS;
#endif
}

// Every extended attribute of `from` onto `to`, and none other: the ACL is
// one of them (system.posix_acl_access), so is a default ACL the new file
// took from its folder. 0, or the errno of the first failure.
int copyAttributes(int from, int to)
{
    QByteArray names;
    if (const int error = attributeNames(from, names))
        return error;
    const QList<QByteArray> kept = splitNames(names);
    QByteArray value;
    for (const QByteArray& name : kept) {
        if (const int error = attributeValue(from, name, value))
            return error;
        if (::fsetxattr(to, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return errno;
    }
    QByteArray taken;
    if (const int error = attributeNames(to, taken))
        return error;
    for (const QByteArray& name : splitNames(taken))
        if (!kept.contains(name) && ::fremovexattr(to, name.constData()) != 0)
            return errno;
    return 0;
}

// `old`'s owner, group and mode onto the new file `fd`, the owner first (a
// change of owner clears the set-id bits of the mode): all of them, or the
// errno of the first refusal.
int keepOwnerAndMode(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 || ::fchmod(fd, old.st_mode & 07777) != 0)
        return errno;
    return 0;
}

// The owner first: a change of owner clears the set-id bits of the mode,
// which belong to the owner that set them and stay only with it. A file's
// mode bits for its group are its ACL's mask, not what the group may do:
// without the ACL they are taken from what the ACL grants, and where the
// ACL could not even be read, the group and everyone else get nothing.
int keepWhatTheSystemAllows(int fd, const ReplacedFile& old, QString& notKept)
{
    notKept.clear();
    const bool owned = ::fchown(fd, old.st.st_uid, old.st.st_gid) == 0;
    if (!owned)
        ::fchown(fd, uid_t(-1), old.st.st_gid);
    struct stat now {};
    const bool looked = ::fstat(fd, &now) == 0;
    const bool ownerKept = looked && now.st_uid == old.st.st_uid;
    const bool groupKept = looked && now.st_gid == old.st.st_gid;
    QStringList lost;
    if (!ownerKept)
        lost << QStringLiteral("owner");
    if (!groupKept)
        lost << QStringLiteral("group");

    const OldAttributes attributes = readOld(old);
    std::optional<QByteArray> aclBytes;
    for (const auto& [name, value] : attributes.values)
        if (name == kAcl)
            aclBytes = value;
    const std::optional<Acl> acl = aclBytes ? Acl::parse(*aclBytes) : std::nullopt;
    // None where the old file has none, or where the file system keeps none
    // at all, as the new file beside it shows.
    const bool noAcl = attributes.listed ? !attributes.names.contains(kAcl)
                                         : ::fgetxattr(fd, kAcl.constData(), nullptr, 0) < 0 && errno == ENOTSUP;
    // What the old file let everyone do, where that is known.
    const std::optional<Acl> before = acl ? acl : noAcl ? std::optional(Acl::ofMode(old.st.st_mode)) : std::nullopt;
    // Where the owner or the group is not kept, the old ones keep what they
    // could do by an ACL of the new file's own; where the owner is not kept
    // and there can be none, the save would take the owner's access away.
    const std::optional<Acl> own =
        before && looked && (!ownerKept || !groupKept) ? std::optional(keepingAccess(*before, old.st, now, ownerKept, groupKept))
                                                       : std::nullopt;
    if (!ownerKept && !own)
        return kOwnersAccessNotKept;
    const auto modeFor = [&](const Grants& g) {
        return (old.st.st_mode & (owned ? 07700 : 01700)) | g.group << 3 | g.other;
    };
    // Without an ACL, first: the mode the new file keeps where none can be set.
    const Grants grants = before ? leastGranted(*before, ownerKept, groupKept) : Grants{0, 0};

    QStringList unkept;
    for (const auto& [name, value] : attributes.values) {
        QByteArray there;
        if (name != kAcl && !(attributeValue(fd, name, there) == 0 && there == value)
            && setAttribute(fd, name, value) != 0)
            unkept << QString::fromUtf8(name);
    }
    for (const QByteArray& name : attributes.unreadable)
        if (name != kAcl)
            unkept << QString::fromUtf8(name);
    // What the new file took from its folder (a default ACL) and the old
    // file lacks goes; where which it has is not known, only the ACL, which
    // would grant what the folder's default grants.
    QByteArray taken;
    if (attributeNames(fd, taken) == 0)
        for (const QByteArray& name : splitNames(taken))
            if (name != kAcl && attributes.listed && !attributes.names.contains(name))
                removeAttribute(fd, name);
    const int aclRemoved = removeAttribute(fd, kAcl);
    const bool folderAclStays = aclRemoved != 0 && aclRemoved != ENODATA && aclRemoved != ENOTSUP;
    const int modeError = changeMode(fd, modeFor(grants));
    // An ACL set gives the mode's permission bits too.
    std::optional<Acl> aclSet;
    if (own) {
        if (setAttribute(fd, kAcl, own->bytes()) == 0)
            aclSet = own;
        else if (!ownerKept)
            return kOwnersAccessNotKept;
    } else if (acl && setAttribute(fd, kAcl, *aclBytes) == 0) {
        aclSet = acl;
    }
    if (attributes.names.contains(kAcl) && !aclSet)
        lost << QStringLiteral("ACL");
    if (!unkept.isEmpty())
        lost << (unkept.size() == 1 ? QStringLiteral("extended attribute ") : QStringLiteral("extended attributes "))
                + unkept.join(QStringLiteral(", "));

    QStringList sentences;
    if (!lost.isEmpty())
        sentences << QStringLiteral("The new file does not have the old one's %1.").arg(listed(lost));
    if (!attributes.listed)
        sentences << (noAcl ? QStringLiteral("The old one's extended attributes could not be read, so the new one has none.")
                            : QStringLiteral("The old one's ACL and extended attributes could not be read, so the new "
                                             "one has none."));
    if (own && aclSet) {
        QStringList keep;
        if (!ownerKept)
            keep << QStringLiteral("the old owner (%1)").arg(userCalled(old.st.st_uid));
        if (!groupKept)
            keep << QStringLiteral("the old group (%1)").arg(groupCalled(old.st.st_gid));
        sentences << QStringLiteral("Its ACL lets %1 do just what %2 could with the old one.")
                         .arg(listed(keep), keep.size() == 1 ? QStringLiteral("it") : QStringLiteral("they"));
    }
    struct stat after {};
    if (modeError && !aclSet) {
        const mode_t mode = ::fstat(fd, &after) == 0 ? after.st_mode : 0;
        sentences << QStringLiteral("Its permissions could not be set (%1): they are %2 for its owner, %3 for the group "
                                    "and %4 for others.")
                         .arg(reasonClause(modeError), permissions(mode >> 6 & 7), permissions(mode >> 3 & 7),
                              permissions(mode & 7));
    } else {
        // What the group may do is what the mask leaves of its entry; without
        // an ACL, the mode's bits for the group were the old ACL's mask.
        const mode_t group = aclSet ? aclSet->groupObj & aclSet->maskOr7() : grants.group;
        const mode_t other = aclSet ? aclSet->other : grants.other;
        const bool narrowed = aclSet ? group != (before->groupObj & before->maskOr7()) || other != before->other
                                     : (group << 3 | other) != (old.st.st_mode & 077);
        if (narrowed)
            sentences << QStringLiteral("Its permissions are narrowed to %1 for the group and %2 for others, so that "
                                        "no one may do more with it than with the old one.")
                             .arg(permissions(group), permissions(other));
    }
    if (folderAclStays && !aclSet) {
        QByteArray bytes;
        const std::optional<Acl> stays = attributeValue(fd, kAcl, bytes) == 0 ? Acl::parse(bytes) : std::nullopt;
        if (stays)
            sentences << QStringLiteral("It keeps the ACL that its folder gives new files, which could not be "
                                        "removed (%1): %2.")
                             .arg(reasonClause(aclRemoved), stays->text());
    }
    notKept = sentences.join(u' ');
    return 0;
}

void setAttributeRemoveFailureForTesting(std::function<int(const QByteArray& attribute)> failure)
{
    removeFailure() = std::move(failure);
}

void setModeChangeFailureForTesting(std::function<int()> failure)
{
    modeFailure() = std::move(failure);
}

void setAttributeReadAtFailureForTesting(std::function<int(const QByteArray& attribute)> failure)
{
    readAtFailure() = std::move(failure);
}

void setAttributeSetFailureForTesting(std::function<int(const QByteArray& attribute)> failure)
{
    setFailure() = std::move(failure);
}

} // namespace fileio
