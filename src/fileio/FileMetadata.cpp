#include "fileio/FileMetadata.h"

#include "fileio/FileId.h"

#include <QStringList>
#include <QtEndian>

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

// A POSIX ACL in the bytes the kernel keeps as system.posix_acl_access: a
// 4-byte version (2), then 8-byte entries {u16 tag, u16 perm, u32 id},
// little-endian. Named entries as the least that any of them grants.
struct Acl {
    mode_t userObj = 0, groupObj = 0, other = 0, mask = 7;
    std::optional<mode_t> namedUsers, namedGroups;
    qsizetype groupObjAt = -1, otherAt = -1; // where those entries' permissions are in the bytes
};

std::optional<Acl> parseAcl(const QByteArray& bytes)
{
    if (bytes.size() < 4 || (bytes.size() - 4) % 8 != 0 || qFromLittleEndian<quint32>(bytes.constData()) != 2)
        return std::nullopt;
    Acl acl;
    int seen = 0;
    const auto least = [](std::optional<mode_t>& named, mode_t perm) { named = named.value_or(7) & perm; };
    for (qsizetype at = 4; at < bytes.size(); at += 8) {
        const mode_t perm = qFromLittleEndian<quint16>(bytes.constData() + at + 2) & 7;
        switch (qFromLittleEndian<quint16>(bytes.constData() + at)) {
        case 0x01: acl.userObj = perm, seen |= 1; break;
        case 0x02: least(acl.namedUsers, perm); break;
        case 0x04: acl.groupObj = perm, acl.groupObjAt = at + 2, seen |= 2; break;
        case 0x08: least(acl.namedGroups, perm); break;
        case 0x10: acl.mask = perm; break;
        case 0x20: acl.other = perm, acl.otherAt = at + 2, seen |= 4; break;
        default: return std::nullopt;
        }
    }
    return seen == 7 ? std::optional(acl) : std::nullopt;
}

// A mode as the ACL it stands for where a file has none.
Acl aclOfMode(mode_t mode)
{
    Acl acl;
    acl.userObj = (mode >> 6) & 7;
    acl.groupObj = (mode >> 3) & 7;
    acl.other = mode & 7;
    return acl;
}

// What the new file's group and everyone else may do: each no more than the
// least that anyone who may now fall in it could do with the old file. Where
// the new file has not the old one's ACL, a named user may now be in the
// group or be anyone else, and a member of a named group anyone else; where
// it has, they keep their entries, but the group entry, for members of
// named groups, is one more that grants. Where the owner is not kept, the
// old owner is now in the group or anyone else; where the group is not
// kept, so are its members, and the new group's members were anyone at all.
struct Grants {
    mode_t group, other;
};

Grants leastGranted(const Acl& acl, bool ownerKept, bool groupKept, bool withAcl)
{
    const mode_t owner = ownerKept ? 7 : acl.userObj;
    const mode_t group = acl.groupObj & acl.mask;
    const mode_t users = acl.namedUsers ? *acl.namedUsers & acl.mask : 7;
    const mode_t groups = acl.namedGroups ? *acl.namedGroups & acl.mask : 7;
    if (withAcl)
        return {mode_t(acl.groupObj & owner & (groupKept ? 7 : acl.other & groups)),
                mode_t(acl.other & owner & (groupKept ? 7 : group))};
    return {mode_t(group & users & owner & (groupKept ? 7 : groups & acl.other)),
            mode_t(acl.other & users & groups & owner & (groupKept ? 7 : group))};
}

int setAttribute(int fd, const QByteArray& name, const QByteArray& value)
{
    if (const auto& failure = setFailure())
        if (const int error = failure(name))
            return error;
    return ::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) == 0 ? 0 : errno;
}

// "r-x" for 5.
QString permissions(mode_t bits)
{
    const QChar letters[] = {bits & 4 ? u'r' : u'-', bits & 2 ? u'w' : u'-', bits & 1 ? u'x' : u'-'};
    return QString(letters, 3);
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
QString keepWhatTheSystemAllows(int fd, const ReplacedFile& old)
{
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
    const std::optional<Acl> acl = aclBytes ? parseAcl(*aclBytes) : std::nullopt;
    // None where the old file has none, or where the file system keeps none
    // at all, as the new file beside it shows.
    const bool noAcl = attributes.listed ? !attributes.names.contains(kAcl)
                                         : ::fgetxattr(fd, kAcl.constData(), nullptr, 0) < 0 && errno == ENOTSUP;
    const mode_t oldGrants = (old.st.st_mode >> 3 & 7) << 3 | (old.st.st_mode & 7);
    const auto modeFor = [&](const Grants& g) {
        return (old.st.st_mode & (owned ? 07700 : 01700)) | g.group << 3 | g.other;
    };
    // Without the ACL, first: the mode the new file keeps where the ACL
    // cannot be set.
    const Grants grants = acl ? leastGranted(*acl, ownerKept, groupKept, false)
        : noAcl               ? leastGranted(aclOfMode(old.st.st_mode), ownerKept, groupKept, false)
                              : Grants{0, 0};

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
            if (name == kAcl || (attributes.listed && !attributes.names.contains(name)))
                ::fremovexattr(fd, name.constData());
    ::fchmod(fd, modeFor(grants));
    std::optional<Grants> aclGrants;
    if (acl) {
        const Grants g = leastGranted(*acl, ownerKept, groupKept, true);
        QByteArray bytes = *aclBytes;
        qToLittleEndian<quint16>(quint16(g.group), bytes.data() + acl->groupObjAt);
        qToLittleEndian<quint16>(quint16(g.other), bytes.data() + acl->otherAt);
        if (setAttribute(fd, kAcl, bytes) == 0)
            aclGrants = g;
    }
    if (attributes.names.contains(kAcl) && !aclGrants)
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
    const Grants given = aclGrants.value_or(grants);
    const bool narrowed = aclGrants ? given.group != acl->groupObj || given.other != acl->other
                                    : (given.group << 3 | given.other) != oldGrants;
    if (narrowed)
        sentences << QStringLiteral("Its permissions are narrowed to %1 for the group and %2 for others, so that no "
                                    "one may do more with it than with the old one.")
                         .arg(permissions(given.group), permissions(given.other));
    return sentences.join(u' ');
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
