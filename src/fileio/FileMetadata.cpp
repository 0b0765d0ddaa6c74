#include "fileio/FileMetadata.h"

#include "fileio/AccountNames.h"
#include "fileio/FileIo.h"
#include "fileio/FileId.h"
#include "fileio/Reasons.h"

#include <QStringList>

#include <linux/fs.h>
#include <sys/ioctl.h>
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
const QByteArray kCapabilities = QByteArrayLiteral("security.capability");

// The file flags of chattr(1) that say what is to be done with a file, by
// their letters, in lsattr's order; not those that say how the file system
// stores it (extents, inline data, encryption), which a new file has of its own.
struct FlagLetter {
    unsigned flag;
    char letter;
};
constexpr FlagLetter kCarriedFlags[] = {
    {FS_SECRM_FL, 's'},  {FS_UNRM_FL, 'u'},        {FS_SYNC_FL, 'S'},   {FS_NODUMP_FL, 'd'},
    {FS_NOATIME_FL, 'A'}, {FS_COMPR_FL, 'c'},      {FS_JOURNAL_DATA_FL, 'j'}, {FS_NOTAIL_FL, 't'},
    {FS_NOCOW_FL, 'C'},  {FS_DAX_FL, 'x'},         {FS_PROJINHERIT_FL, 'P'}, {FS_NOCOMP_FL, 'm'},
};

constexpr unsigned carriedFlags()
{
    unsigned all = 0;
    for (const FlagLetter& f : kCarriedFlags)
        all |= f.flag;
    return all;
}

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

std::function<int()>& flagFailure()
{
    static std::function<int()> failure;
    return failure;
}

std::function<int()>& lookAfterWritesFailure()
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

// The set-id bits that a write by a user without the right to keep them
// (CAP_FSETID) takes off a file.
constexpr mode_t kSetIdBitsWritesClear = S_ISUID | S_ISGID;
mode_t setIdBitsWritesClear(mode_t mode)
{
    return mode & (S_ISUID | ((mode & S_IXGRP) ? S_ISGID : 0));
}

// Whether the set-id bits of the new file `fd`, given as `mode`, outlive a
// write of this user's: one byte written and cut again, before anything
// else is written into it.
bool setIdBitsOutliveAWrite(int fd, mode_t mode)
{
    if (!setIdBitsWritesClear(mode))
        return true;
    struct stat st {};
    const bool kept = writeAt(fd, "", 1, 0) == 0 && ::fstat(fd, &st) == 0
        && (st.st_mode & kSetIdBitsWritesClear) == (mode & kSetIdBitsWritesClear);
    truncateTo(fd, 0);
    return kept && ::fstat(fd, &st) == 0 && (st.st_mode & 07777) == (mode & 07777);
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

// The file's flags (FS_IOC_GETFLAGS): 0, also with none where the file
// system keeps none; or the errno.
int flagsOf(int fd, unsigned& flags)
{
    int value = 0; // an int, whatever the request's name says
    flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &value) == 0) {
        flags = unsigned(value);
        return 0;
    }
    return errno == ENOTTY || errno == ENOTSUP || errno == EINVAL || errno == ENOSYS ? 0 : errno;
}

int setFlags(int fd, unsigned flags)
{
    if (const auto& failure = flagFailure())
        if (const int error = failure())
            return error;
    int value = int(flags);
    return ::ioctl(fd, FS_IOC_SETFLAGS, &value) == 0 ? 0 : errno;
}

// The letters of `flags`, as chattr takes them ("+S +d").
QString flagLetters(unsigned flags, char sign)
{
    QStringList letters;
    for (const FlagLetter& f : kCarriedFlags)
        if (flags & f.flag)
            letters << QString(QLatin1Char(sign)) + QLatin1Char(f.letter);
    return letters.join(u' ');
}

QString listed(const QStringList& items)
{
    return items.size() < 2 ? items.join(QString())
                            : items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ")
            + items.last();
}

} // namespace

bool sameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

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

QString flagsNotCarried(int from, int to)
{
    unsigned old = 0, now = 0;
    if (flagsOf(from, old) != 0)
        return QStringLiteral("its file flags, which could not be read");
    constexpr unsigned carried = carriedFlags();
    // A new file takes some flags from its folder: those the old one lacks go.
    if (flagsOf(to, now) == 0 && (now & carried) != (old & carried)) {
        setFlags(to, (now & ~carried) | (old & carried));
        flagsOf(to, now); // as the system left them, whatever it granted
    }
    QStringList lost;
    if (const unsigned missing = old & ~now & carried)
        lost << QStringLiteral("its file flags (chattr %1)").arg(flagLetters(missing, '+'));
    if (const unsigned extra = now & ~old & carried)
        lost << QStringLiteral("its lack of the file flags its folder gives new files (chattr %1)")
                    .arg(flagLetters(extra, '-'));
    return listed(lost);
}

std::optional<QByteArray> capabilitiesOf(int fd)
{
    QByteArray value;
    if (attributeValue(fd, kCapabilities, value) != 0)
        return std::nullopt;
    return value;
}

int setCapabilities(int fd, const QByteArray& capabilities)
{
    return setAttribute(fd, kCapabilities, capabilities);
}

namespace {

// A look at the file `fd` after this user's writes: 0, or the errno.
int lookAfterWrites(int fd, struct stat& st)
{
    if (const auto& failure = lookAfterWritesFailure())
        if (const int error = failure())
            return error;
    return ::fstat(fd, &st) == 0 ? 0 : errno;
}

// What the file `fd` has of its mode and capabilities once what this
// user's writes took of them is given back as far as the system lets this
// user, as looked at afterwards.
struct GivenBack {
    int lookError = 0; // that of the look at its mode: then it is not known
    bool modeRefused = false;
    mode_t mode = 0; // as the file has it afterwards
    gid_t group = 0;
    bool capabilitiesBack = true;
    bool changed = false; // anything given back
};

GivenBack giveBack(int fd, mode_t mode, const std::optional<QByteArray>& capabilities)
{
    GivenBack out;
    struct stat st {};
    out.lookError = lookAfterWrites(fd, st);
    if (!out.lookError && (st.st_mode & 07777) != (mode & 07777)) {
        out.modeRefused = ::fchmod(fd, mode & 07777) != 0;
        out.changed = !out.modeRefused;
        // The system may take a bit off where it grants the change.
        out.lookError = lookAfterWrites(fd, st);
    }
    out.mode = st.st_mode & 07777;
    out.group = st.st_gid;
    QByteArray now;
    if (capabilities && !(attributeValue(fd, kCapabilities, now) == 0 && now == *capabilities)) {
        out.capabilitiesBack = setCapabilities(fd, *capabilities) == 0;
        out.changed = out.changed || out.capabilitiesBack;
    }
    return out;
}

} // namespace

QString putBackWhatWritesTook(int fd, mode_t mode, const std::optional<QByteArray>& capabilities, bool& changed)
{
    const GivenBack back = giveBack(fd, mode, capabilities);
    changed = back.changed;
    QStringList notBack;
    if (back.lookError)
        notBack << QStringLiteral("Whether it has its permissions again could not be looked at (%1).")
                       .arg(qt_error_string(back.lookError));
    else if (back.mode != (mode & 07777))
        notBack << (back.modeRefused ? QStringLiteral("The system took its set-user-ID and set-group-ID bits off when "
                                                      "this user wrote into it, and only its owner may give them back.")
                    : (mode & ~back.mode & 07777) == S_ISGID
                    ? QStringLiteral("The system took its set-group-ID bit off when this user wrote into it, and "
                                     "gives it back only to a member of its group (%1).")
                          .arg(groupCalled(back.group))
                    : QStringLiteral("Its permissions could not be given back."));
    if (!back.capabilitiesBack)
        notBack << QStringLiteral("The system took its file capabilities (security.capability) off when it was "
                                  "written, and only an administrator may give them back.");
    return notBack.join(u' ');
}

// `old`'s owner, group and mode onto the new file `fd`, the owner first (a
// change of owner clears the set-id bits of the mode): all of them, or the
// errno of the first refusal; EPERM where this user's writes into the new
// file would clear its set-id bits.
int keepOwnerAndMode(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 || ::fchmod(fd, old.st_mode & 07777) != 0)
        return errno;
    return setIdBitsOutliveAWrite(fd, old.st_mode) ? 0 : EPERM;
}

namespace {

// `old`'s owner and group onto the new file `fd`; what it lacks of them,
// as the new file has them afterwards, goes into `lost`. Where the system
// refuses both at once, each is tried alone: a user not in the file's group
// keeps the file their own. 0, or the errno of the look at the new file.
int keepOwner(int fd, const ReplacedFile& old, QStringList& lost)
{
    const auto give = [fd](uid_t uid, gid_t gid) { return ::fchown(fd, uid, gid) == 0; };
    if (!give(old.st.st_uid, old.st.st_gid)) {
        give(old.st.st_uid, gid_t(-1));
        give(uid_t(-1), old.st.st_gid);
    }
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return errno;
    if (now.st_uid != old.st.st_uid)
        lost << QStringLiteral("its owner (%1)").arg(userCalled(old.st.st_uid));
    if (now.st_gid != old.st.st_gid)
        lost << QStringLiteral("its group (%1)").arg(groupCalled(old.st.st_gid));
    return 0;
}

// `old`'s extended attributes (as `attributes` read them; none removed
// from the new file where they could not be listed), mode, ACL and file
// flags onto the new file `fd`; its file capabilities, which a write takes
// off, in `capabilities` for after the last write. What it lacks goes into
// `lost`. 0, or the errno of a failure to look at the new file.
int keepAttributesModeAndFlags(int fd, const ReplacedFile& old, const OldAttributes& attributes, QStringList& lost,
                               std::optional<QByteArray>& capabilities)
{
    for (const QByteArray& name : attributes.unreadable)
        lost << QStringLiteral("its extended attribute %1, which this user may not read").arg(QString::fromUtf8(name));
    std::optional<QByteArray> aclBytes;
    for (const auto& [name, value] : attributes.values) {
        if (name == kAcl) {
            aclBytes = value;
            continue;
        }
        // Set last: a write into the new file takes them off.
        if (name == kCapabilities) {
            capabilities = value;
            continue;
        }
        QByteArray there;
        if (!(attributeValue(fd, name, there) == 0 && there == value) && setAttribute(fd, name, value) != 0)
            lost << QStringLiteral("its extended attribute %1").arg(QString::fromUtf8(name));
    }
    // What the new file took from its folder (a default ACL) and the old
    // file lacks goes.
    QByteArray taken;
    if (const int error = attributeNames(fd, taken))
        return error;
    for (const QByteArray& name : splitNames(taken)) {
        if (!attributes.listed || attributes.names.contains(name))
            continue;
        const int error = removeAttribute(fd, name);
        if (error && error != ENODATA)
            lost << (name == kAcl ? QStringLiteral("no ACL but the one its folder gives new files")
                                  : QStringLiteral("no extended attribute %1").arg(QString::fromUtf8(name)));
    }
    if (changeMode(fd, old.st.st_mode & 07777) != 0)
        lost << QStringLiteral("its permissions");
    if (aclBytes && setAttribute(fd, kAcl, *aclBytes) != 0)
        lost << QStringLiteral("its ACL");
    // The flags are read from the file itself: where this user may not
    // open it, the new file has those of a new file.
    if (old.fd >= 0)
        if (const QString flags = flagsNotCarried(old.fd, fd); !flags.isEmpty())
            lost << flags;
    return 0;
}

} // namespace

// The owner first: a change of owner clears the set-id bits of the mode.
// The ACL after the mode, whose group bits it sets to its mask. Each part
// is checked as the new file has it, so that what the system silently
// drops (a set-group-ID bit, a default ACL of the folder) counts as not kept.
int keepWhatTheSystemAllows(int fd, const ReplacedFile& old, QString& notKept)
{
    notKept.clear();
    QStringList lost;
    if (const int error = keepOwner(fd, old, lost))
        return error;
    if (!lost.isEmpty()) {
        notKept = listed(lost);
        return kWriteInPlace;
    }

    const OldAttributes attributes = readOld(old);
    if (!attributes.listed) {
        notKept = QStringLiteral("its extended attributes, which could not be read");
        return kWriteInPlace;
    }
    std::optional<QByteArray> capabilities;
    if (const int error = keepAttributesModeAndFlags(fd, old, attributes, lost, capabilities))
        return error;
    struct stat now {};
    if (lost.isEmpty() && !setIdBitsOutliveAWrite(fd, old.st.st_mode))
        lost << QStringLiteral("its set-user-ID and set-group-ID bits, which a write of this user's clears");
    if (lost.isEmpty() && (::fstat(fd, &now) != 0 || (now.st_mode & 07777) != (old.st.st_mode & 07777)))
        lost << QStringLiteral("its permissions");
    if (lost.isEmpty() && capabilities && setCapabilities(fd, *capabilities) != 0)
        lost << QStringLiteral("its file capabilities (security.capability), which only an administrator may set");
    if (lost.isEmpty())
        return 0;
    notKept = listed(lost);
    return kWriteInPlace;
}

QString copyWithWhatItHad(int fd, const ReplacedFile& old, const std::function<int()>& write, int& error)
{
    QStringList lost;
    error = keepOwner(fd, old, lost);
    const OldAttributes attributes = error ? OldAttributes() : readOld(old);
    if (!error && !attributes.listed)
        lost << QStringLiteral("its extended attributes, which could not be read");
    std::optional<QByteArray> capabilities;
    if (!error)
        error = keepAttributesModeAndFlags(fd, old, attributes, lost, capabilities);
    if (!error)
        error = write();
    if (error)
        return listed(lost);
    // A write of a user who may not keep them takes the set-id bits off,
    // and every write the capabilities: given back as after a write into a
    // file itself, and named here as parts of what the copy lacks.
    const mode_t mode = old.st.st_mode & 07777;
    const GivenBack back = giveBack(fd, mode, capabilities);
    if (back.lookError)
        lost << QStringLiteral("its permissions, which could not be looked at after its write (%1)")
                    .arg(qt_error_string(back.lookError));
    else if (back.mode != mode && !lost.contains(QStringLiteral("its permissions")))
        lost << ((mode & ~back.mode & 07777) == (mode & kSetIdBitsWritesClear)
                     ? QStringLiteral("its set-user-ID and set-group-ID bits, which a write of this user's clears")
                     : QStringLiteral("its permissions"));
    if (!back.capabilitiesBack)
        lost << QStringLiteral("its file capabilities (security.capability), which only an administrator may set");
    return listed(lost);
}

void setAttributeRemoveFailureForTesting(std::function<int(const QByteArray& attribute)> failure)
{
    removeFailure() = std::move(failure);
}

void setModeChangeFailureForTesting(std::function<int()> failure)
{
    modeFailure() = std::move(failure);
}

void setFlagChangeFailureForTesting(std::function<int()> failure)
{
    flagFailure() = std::move(failure);
}

void setLookAfterWritesFailureForTesting(std::function<int()> failure)
{
    lookAfterWritesFailure() = std::move(failure);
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
