#include "fileio/BackupCopies.h"

#include "fileio/AccountNames.h"
#include "fileio/ContentDigest.h"
#include "fileio/FileIo.h"
#include "fileio/Reasons.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <memory>

namespace fileio {

namespace {

const char* const kMark = "user.zonaris.copy";

bool& marksUnkept()
{
    static bool unkept = false;
    return unkept;
}

bool unkeptHere(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP;
}

// The copy's own identity: its inode and when it was made, so that a file
// copied with its attributes (`cp -a`) or made later at a reused inode
// carries a mark of another file.
QByteArray copyIdentity(int copy)
{
    struct statx sx {};
    if (::statx(copy, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &sx) != 0)
        return {};
    const bool born = sx.stx_mask & STATX_BTIME;
    return QByteArray::number(quint64(::makedev(sx.stx_dev_major, sx.stx_dev_minor))) + ':'
        + QByteArray::number(quint64(sx.stx_ino)) + ':' + QByteArray::number(born ? qint64(sx.stx_btime.tv_sec) : 0)
        + '.' + QByteArray::number(born ? sx.stx_btime.tv_nsec : 0);
}

// The mark of the copy open as `copy` of the file `of`: its identity, and
// where the copy's name is cut, also the file's whole name, which another
// file's copies may then share.
QByteArray markOf(int copy, const QByteArray& of)
{
    const QByteArray own = copyIdentity(copy);
    if (own.isEmpty())
        return {};
    return "1 " + own + (backupNamesCut(of) ? " of " + of.toHex() : QByteArray());
}

int setMark(int copy, const QByteArray& mark)
{
    if (marksUnkept())
        return 0;
    if (mark.isEmpty())
        return errno ? errno : EIO;
    if (::fsetxattr(copy, kMark, mark.constData(), size_t(mark.size()), 0) == 0)
        return 0;
    return unkeptHere(errno) ? 0 : errno;
}

// What the mark of the copy open as `copy` tells of it.
struct Mark {
    enum State { None, Unkept, Copying, Whole } state = None;
    qint64 size = 0;
    quint64 digest = 0;
    QByteArray of {}; // the file's name, where the mark names it
};

Mark markFound(int copy)
{
    if (marksUnkept())
        return {Mark::Unkept};
    char value[1024];
    const ssize_t got = ::fgetxattr(copy, kMark, value, sizeof value);
    if (got < 0)
        return {unkeptHere(errno) ? Mark::Unkept : Mark::None};
    const QByteArray found(value, got);
    const QByteArray mine = copyIdentity(copy);
    if (mine.isEmpty() || !found.startsWith("1 " + mine))
        return {};
    // " of <name in hex>" where the mark names the file, then " whole <size> <digest>" once whole.
    const QList<QByteArray> fields = found.mid(mine.size() + 2).split(' ');
    if (!fields[0].isEmpty())
        return {};
    Mark mark{Mark::Copying};
    qsizetype at = 1;
    if (fields.size() >= 3 && fields[1] == "of") {
        mark.of = QByteArray::fromHex(fields[2]);
        if (mark.of.isEmpty() || mark.of.toHex() != fields[2])
            return {};
        at = 3;
    }
    if (at == fields.size())
        return mark;
    bool sized = false, digested = false;
    if (fields.size() == at + 3 && fields[at] == "whole") {
        mark.state = Mark::Whole;
        mark.size = fields[at + 1].toLongLong(&sized);
        mark.digest = fields[at + 2].toULongLong(&digested, 16);
    }
    return sized && digested && mark.size >= 0 ? mark : Mark{};
}

// Whether the mark `mark` is of the file `name`: a copy's name tells whose
// copy it is, but where the file's name is cut for it, only the name the
// mark holds does.
bool markIsOf(const Mark& mark, const QByteArray& name)
{
    return mark.of == name || (mark.of.isEmpty() && !backupNamesCut(name));
}

// Whether the process whose number the rename's name `name` holds still
// runs: its rename may be under way.
bool renameMayBeUnderWay(const QByteArray& name)
{
    const pid_t pid = renameAsideProcess(name).value_or(0);
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// A save under way holds its hidden file locked (ReplacementFile.h) from
// right after it made it, before its first byte: one still empty and made
// just now may be in that instant.
bool stillWrittenIn(int folder, const QByteArray& name, const struct stat& st)
{
    struct timespec now {};
    if (st.st_size == 0 && ::clock_gettime(CLOCK_REALTIME, &now) == 0 && now.tv_sec - st.st_ctim.tv_sec < 2)
        return true;
    int error = 0;
    struct stat opened {};
    const UniqueFd fd = openFile(folder, name.constData(), O_RDONLY | O_NOFOLLOW, opened, error);
    return fd.valid() && heldLockType(fd.get()) != F_UNLCK;
}

// The ACL of the file open as `fd`, or where it is not open, at `path`.
QByteArray aclOf(int fd, const QString& path)
{
    char value[4096];
    const ssize_t got = fd >= 0 ? ::fgetxattr(fd, "system.posix_acl_access", value, sizeof value)
                                : ::getxattr(QFile::encodeName(path).constData(), "system.posix_acl_access", value,
                                             sizeof value);
    return got > 0 ? QByteArray(value, got) : QByteArray();
}

QString pathIn(const QByteArray& folderPath, const QByteArray& name)
{
    return QFile::decodeName(folderPath + '/' + name);
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Where the copy is of another name of the file: that name, for a reader
// who could not tell it from the copy's.
QString ofOtherName(const LeftBehind& left)
{
    return left.of.isEmpty() ? QString() : QStringLiteral(", beside its other name %1").arg(native(left.of));
}

} // namespace

int markCopy(int copy, const QByteArray& of)
{
    errno = 0;
    return setMark(copy, markOf(copy, of));
}

int markCopyWhole(int copy, const QByteArray& of, qint64 size, const ContentDigest& digest)
{
    errno = 0;
    const QByteArray mark = markOf(copy, of);
    return setMark(copy, mark.isEmpty() ? mark
                                        : mark + " whole " + QByteArray::number(size) + ' '
                                            + QByteArray::number(digest.result(), 16));
}

void setCopyMarksUnkeptForTesting(bool unkept)
{
    marksUnkept() = unkept;
}

std::shared_ptr<const LeftInFolder> LeftInFolder::read(const QString& path)
{
    const QByteArray folderPath = QFile::encodeName(path);
    UniqueFd fd(::open(folderPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return {};
    auto listed = std::make_shared<LeftInFolder>(fd.get(), folderPath == "/" ? QByteArray() : folderPath);
    listed->m_own = std::move(fd);
    return listed;
}

LeftInFolder::LeftInFolder(int folder, const QByteArray& folderPath) : m_folder(folder), m_path(folderPath)
{
    struct stat st {};
    if (::fstat(folder, &st) == 0)
        m_folderId = FileId::of(st);
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* const entries = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    while (const struct dirent* entry = ::readdir(entries)) {
        const char* name = entry->d_name;
        if (entry->d_type == DT_LNK)
            m_links.insert(name);
        if (!mayBeSideName(name))
            continue;
        if (isBackupName(name))
            m_copyNames.insert(name);
        else if (renameAsideProcess(name))
            m_renameLinks.insert(name);
        else if (const QByteArray stem = hiddenStemOf(name); !stem.isEmpty())
            m_temporary.insert(stem, name);
    }
    // The other names of a file, only where there is anything to find.
    if (!empty()) {
        ::rewinddir(entries);
        while (const struct dirent* entry = ::readdir(entries))
            m_byInode.insert(quint64(entry->d_ino), QByteArray(entry->d_name));
    }
    ::closedir(entries);
}

void LeftInFolder::copiesOf(const QByteArray& copyOf, bool other, int file, const struct stat& fileSt,
                            bool forSave, std::vector<LeftBehind>& found) const
{
    for (int n = 0; n < kBackupNames; ++n) {
        const QByteArray copy = backupName(copyOf, n);
        if (!m_copyNames.contains(copy))
            continue;
        struct stat st {};
        // A folder, link, pipe or anything else at the name is no copy.
        if (::fstatat(m_folder, copy.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        LeftBehind left{LeftBehind::Kind::Unreadable, copy, pathIn(m_path, copy),
                        other ? pathIn(m_path, copyOf) : QString(), FileId::of(st), st.st_ctim,
                        qint64(st.st_size), st.st_uid};
        left.fileSize = qint64(fileSt.st_size);
        left.mode = st.st_mode & 07777;
        int error = 0;
        struct stat opened {};
        UniqueFd read = openFile(m_folder, copy.constData(), O_RDONLY | O_NOFOLLOW, opened, error);
        // This user's save killed before its copy held a byte left it
        // unreadable to its owner: a save gives it the mode a copy has then,
        // to read its mark, and its old mode back where it bears none of
        // this file's; not while another write into the file, which holds
        // its lock, may be making that copy.
        const bool madeReadable = !read.valid() && error == EACCES && forSave && st.st_uid == ::geteuid()
            && st.st_size == 0 && !(st.st_mode & S_IRUSR) && file >= 0 && heldLockType(file) == F_UNLCK
            && readableToItsOwner(copy, st, read, opened);
        if (!read.valid()) {
            // Gone or no longer a file since the look: no copy.
            if (error == ENOENT || error == ELOOP || error == kNotARegularFile)
                continue;
            // Most often another user's copy, of a save into a file both
            // may write, whose contents are that user's to see; or one that
            // another program holds under a lease.
            left.error = error;
            if (left.owner != ::geteuid())
                left.ownerMayWrite = userMayWrite(left.owner, fileSt, aclOf(file, pathIn(m_path, copyOf)));
            found.push_back(std::move(left));
            continue;
        }
        if (FileId::of(opened) != left.id)
            continue;
        left.ctime = opened.st_ctim;
        left.size = qint64(opened.st_size);
        const Mark mark = markFound(read.get());
        // Another file's copy, whose name this file's copies share.
        if ((mark.state == Mark::Copying || mark.state == Mark::Whole) && !markIsOf(mark, copyOf)) {
            if (madeReadable)
                ::fchmod(read.get(), st.st_mode & 07777);
            continue;
        }
        ContentDigest held;
        const bool readAll = digestFile(read.get(), left.size, held) == 0;
        // What the file holds of as many bytes as the copy.
        const auto fileHolds = [&](qint64 length) {
            ContentDigest digest;
            return readAll && file >= 0 && length <= qint64(fileSt.st_size) && digestFile(file, length, digest) == 0
                && digest == held;
        };
        switch (mark.state) {
        case Mark::Whole:
            if (!readAll || left.size != mark.size || held.result() != mark.digest) {
                left.kind = LeftBehind::Kind::Changed;
                left.wasWhole = true;
            } else {
                left.kind = left.size == left.fileSize && fileHolds(left.size) ? LeftBehind::Kind::Same
                                                                               : LeftBehind::Kind::Differs;
            }
            break;
        case Mark::Copying:
            left.kind = fileHolds(left.size) ? LeftBehind::Kind::Incomplete : LeftBehind::Kind::Changed;
            break;
        case Mark::None:
        case Mark::Unkept:
            left.kind = LeftBehind::Kind::Foreign;
            left.marksKept = mark.state == Mark::None;
            left.sameAsFile = left.size == left.fileSize && fileHolds(left.size);
            break;
        }
        if (left.owner != ::geteuid() && left.kind != LeftBehind::Kind::Foreign)
            left.ownerMayWrite = userMayWrite(left.owner, fileSt, aclOf(file, pathIn(m_path, copyOf)));
        if (madeReadable && left.kind != LeftBehind::Kind::Incomplete && ::fchmod(read.get(), st.st_mode & 07777) == 0
            && ::fstat(read.get(), &opened) == 0)
            left.ctime = opened.st_ctim;
        found.push_back(std::move(left));
    }
}

bool LeftInFolder::readableToItsOwner(const QByteArray& copy, const struct stat& st, UniqueFd& read,
                                      struct stat& opened) const
{
    // Through a descriptor of the very file looked at: another file put at
    // the name meanwhile keeps its mode.
    const UniqueFd held(::openat(m_folder, copy.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat heldSt {};
    if (!held.valid() || ::fstat(held.get(), &heldSt) != 0 || FileId::of(heldSt) != FileId::of(st)
        || ::chmod(heldPath(held.get()).constData(), 0400) != 0)
        return false;
    read.reset(::open(heldPath(held.get()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!read.valid() || ::fstat(read.get(), &opened) != 0) {
        ::chmod(heldPath(held.get()).constData(), st.st_mode & 07777);
        read.reset();
        return false;
    }
    return true;
}

std::vector<LeftBehind> LeftInFolder::of(const QByteArray& name, const FileId* except, bool forSave) const
{
    std::vector<LeftBehind> found;
    if (empty())
        return found;
    struct stat st {};
    if (::fstatat(m_folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // Not there yet: what a save that was to make it left.
        if (errno == ENOENT)
            temporariesOf(name, false, except, found);
        return found;
    }
    if (!S_ISREG(st.st_mode))
        return found;
    QList<QByteArray> names{name};
    // Its other names here, which a save may have gone through, or a rename
    // that did not finish left.
    if (st.st_nlink > 1)
        for (const QByteArray& other : m_byInode.values(quint64(st.st_ino))) {
            struct stat otherSt {};
            if (other == name || ::fstatat(m_folder, other.constData(), &otherSt, AT_SYMLINK_NOFOLLOW) != 0
                || FileId::of(otherSt) != FileId::of(st))
                continue;
            if (!m_renameLinks.contains(other))
                names << other;
            else if (!renameAsideProcess(name) && !renameMayBeUnderWay(other))
                found.push_back({LeftBehind::Kind::RenameLink, other, pathIn(m_path, other), QString(),
                                 FileId::of(otherSt), otherSt.st_ctim, qint64(otherSt.st_size), otherSt.st_uid});
        }
    int error = 0;
    struct stat opened {};
    const UniqueFd file = openFile(m_folder, name.constData(), O_RDONLY | O_NOFOLLOW, opened, error);
    const int fd = file.valid() && FileId::of(opened) == FileId::of(st) ? file.get() : -1;
    if (fd >= 0)
        st = opened;
    for (const QByteArray& copyOf : names) {
        copiesOf(copyOf, copyOf != name, fd, st, forSave, found);
        temporariesOf(copyOf, copyOf != name, except, found);
    }
    return found;
}

void LeftInFolder::temporariesOf(const QByteArray& of, bool other, const FileId* except,
                                 std::vector<LeftBehind>& found) const
{
    for (const QByteArray& temporary : m_temporary.values(hiddenStem(of))) {
        struct stat tempSt {};
        if (::fstatat(m_folder, temporary.constData(), &tempSt, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(tempSt.st_mode)
            || (except && FileId::of(tempSt) == *except) || stillWrittenIn(m_folder, temporary, tempSt))
            continue;
        found.push_back({LeftBehind::Kind::Temporary, temporary, pathIn(m_path, temporary),
                         other ? pathIn(m_path, of) : QString(), FileId::of(tempSt), tempSt.st_ctim,
                         qint64(tempSt.st_size), tempSt.st_uid});
    }
}

std::vector<std::pair<QString, std::vector<LeftBehind>>> leftBesideEach(
    qsizetype count, const std::function<QString(qsizetype)>& pathAt,
    const std::function<bool(qsizetype)>& sameFolderAsBefore)
{
    // Each folder read once; a file is looked at only where its folder
    // holds anything a save leaves, or it is a link, so that many files cost
    // little more than their folders.
    QHash<QString, std::shared_ptr<const LeftInFolder>> folders;
    // Whether a folder is there, for the folders that are not and those that
    // hold them: the samples of an instrument moved away are many folders
    // below one that is gone, and each is then not looked up.
    QHash<QString, bool> there;
    const auto inFolder = [&](QStringView folderName) -> const LeftInFolder* {
        const QString key = folderName.isEmpty() ? QStringLiteral("/") : folderName.toString();
        auto folder = folders.find(key);
        if (folder != folders.end())
            return folder->get();
        const qsizetype up = key.lastIndexOf(u'/');
        const QString parent = up > 0 ? key.left(up) : QString();
        if (!parent.isEmpty() && !there.value(parent, true)) {
            there.insert(key, false);
            return folders.insert(key, nullptr)->get();
        }
        std::shared_ptr<const LeftInFolder> listed = LeftInFolder::read(key);
        if (!listed && errno == ENOENT) {
            there.insert(key, false);
            if (!parent.isEmpty() && !there.contains(parent))
                there.insert(parent, ::access(QFile::encodeName(parent).constData(), F_OK) == 0 || errno != ENOENT);
        }
        return folders.insert(key, std::move(listed))->get();
    };
    QSet<QString> seen;
    std::vector<std::pair<QString, std::vector<LeftBehind>>> found;
    // Zones of one folder mostly follow each other: no lookup for those.
    QString lastFolderName;
    const LeftInFolder* lastFolder = nullptr;
    // Whether the path before lay where nothing is to be found.
    bool nothingBefore = false;
    for (qsizetype i = 0; i < count; ++i) {
        if (nothingBefore && i > 0 && sameFolderAsBefore && sameFolderAsBefore(i))
            continue;
        nothingBefore = true;
        const QString path = pathAt(i);
        const qsizetype slash = path.lastIndexOf(u'/');
        if (slash < 0)
            continue;
        const QStringView folderName = QStringView(path).left(slash);
        if (!lastFolder || folderName != lastFolderName) {
            lastFolder = inFolder(folderName);
            lastFolderName = folderName.toString();
        }
        const LeftInFolder* folder = lastFolder;
        if (!folder || (folder->empty() && !folder->holdsLinks()))
            continue;
        nothingBefore = false;
        QByteArray name = QFile::encodeName(path.mid(slash + 1));
        if (folder->empty() && !folder->isLink(name))
            continue;
        QString file = path;
        if (folder->isLink(name)) {
            // Beside the file it leads to.
            file = QFileInfo(file).canonicalFilePath();
            const qsizetype at = file.lastIndexOf(u'/');
            if (at < 0)
                continue;
            folder = inFolder(QStringView(file).left(at));
            name = QFile::encodeName(file.mid(at + 1));
        }
        if (!folder || folder->empty() || seen.contains(file))
            continue;
        seen.insert(file);
        if (std::vector<LeftBehind> left = folder->of(name); !left.empty())
            found.emplace_back(path, std::move(left));
    }
    return found;
}

std::vector<LeftBehind> leftBeside(const QString& path)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty())
        return {};
    std::vector<std::pair<QString, std::vector<LeftBehind>>> found =
        leftBesideEach(1, [&file](qsizetype) { return file; });
    return found.empty() ? std::vector<LeftBehind>() : std::move(found.front().second);
}

namespace {

QString bytesText(qint64 n)
{
    return n == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(n);
}

// "7 bytes; the file holds 729 bytes"
QString sizes(const LeftBehind& l)
{
    return l.fileSize < 0 ? bytesText(l.size)
                          : bytesText(l.size) + QStringLiteral("; the file holds ") + bytesText(l.fileSize);
}

bool ours(const LeftBehind& l)
{
    return l.owner == ::geteuid();
}

// " of that user's", where the copy is another user's (markSays()).
QString ofWhom(const LeftBehind& l)
{
    return ours(l) ? QString() : QStringLiteral(" of that user's");
}

// Any user who may write the file may mark a file of its own as a copy:
// another user's copy is what its mark claims, "a file of user zh1's whose
// mark says it is ...".
QString markSays(const LeftBehind& l)
{
    return ours(l) ? QString() : QStringLiteral("a file of %1's whose mark says it is ").arg(userCalled(l.owner));
}

QString whose(const LeftBehind& l)
{
    return ours(l) ? QStringLiteral("this user's") : userCalled(l.owner) + QStringLiteral("'s");
}

// Whether `l` is empty with a mode a save's copy has before it holds the
// old contents (0600 is a whole copy's, of an empty file): whatever made
// it, no save wrote into the file while it was its copy.
bool emptyBeforeCopied(const LeftBehind& l)
{
    return l.size == 0 && l.mode != 0600;
}

// Whether `l` could not be read for this user's permissions alone.
bool mayNotRead(const LeftBehind& l)
{
    return l.error == EACCES || l.error == EPERM;
}

// Why `l` could not be read, as a clause of its own.
QString whyNotRead(const LeftBehind& l)
{
    return l.error == kLeasedByAnother ? QStringLiteral("another program holds a lease on it")
                                       : reasonClause(l.error);
}

// "that user's", or "this user's" where the file is this user's own.
QString thatUser(const LeftBehind& l)
{
    return ours(l) ? QStringLiteral("this user's") : QStringLiteral("that user's");
}

} // namespace

QString leftBehindClause(const std::vector<LeftBehind>& left)
{
    QStringList clauses;
    for (const LeftBehind& l : left) {
        QString what;
        switch (l.kind) {
        case LeftBehind::Kind::Differs:
            what = markSays(l)
                + QStringLiteral("a copy of its old contents from a save%2 into it that did not finish, which may "
                                 "have left the file torn, stays as %1")
                      .arg(l.path, ofWhom(l));
            break;
        case LeftBehind::Kind::Same:
            what = markSays(l)
                + QStringLiteral("a copy of its old contents from a save%2 into it that did not finish, which held "
                                 "just what the file held, stays as %1")
                      .arg(l.path, ofWhom(l));
            break;
        case LeftBehind::Kind::Incomplete:
            what = markSays(l)
                + (l.size == 0 ? QStringLiteral("an empty copy from a save%2 into it that stopped before it wrote "
                                                "into the file stays as %1")
                               : QStringLiteral("an incomplete copy from a save%2 into it that stopped before it "
                                                "wrote into the file stays as %1"))
                      .arg(l.path, ofWhom(l));
            break;
        case LeftBehind::Kind::Changed:
            what = markSays(l)
                + (l.wasWhole ? QStringLiteral("a copy from a save%2 into it that did not finish, which may have "
                                                "left the file torn, stays as %1, but it was changed since the save "
                                                "made it (%3), so it does not hold the file's old contents")
                               : QStringLiteral("an incomplete copy from a save%2 into it that stopped before it "
                                                "wrote into the file stays as %1, but it does not hold the file's "
                                                "first bytes (%3)"))
                      .arg(l.path, ofWhom(l), sizes(l));
            break;
        case LeftBehind::Kind::Unreadable:
            what = mayNotRead(l) && emptyBeforeCopied(l)
                ? QStringLiteral("an empty file of %2 that this user may not read stays as %1 (%3); were it a save's "
                                 "copy, that save stopped before it wrote into the file")
                      .arg(l.path, whose(l), sizes(l))
                : mayNotRead(l)
                ? QStringLiteral("a file of %2 that this user may not read stays as %1 (%3): it may be the copy of "
                                 "a save of %4 into it that did not finish, which may have left the file torn, and "
                                 "it cannot be compared here")
                      .arg(l.path, whose(l), sizes(l), thatUser(l))
                : QStringLiteral("a file that could not be read stays as %1 (%2; %3): it may be the copy of a save "
                                 "into it that did not finish, which may have left the file torn, and it cannot be "
                                 "compared here")
                      .arg(l.path, sizes(l), whyNotRead(l));
            break;
        case LeftBehind::Kind::Foreign: {
            const QString same = !l.sameAsFile ? QString()
                : l.saved                        ? QStringLiteral(", holding just what the file held before this save")
                                                 : QStringLiteral(", holding just what the file holds");
            what = l.marksKept
                ? QStringLiteral("a file that bears no mark of a copy made by a save of this program stays as %1 (%2)%3")
                      .arg(l.path, sizes(l), same)
                : QStringLiteral("a file that may be the copy of a save into it that did not finish stays as %1 "
                                 "(%2)%3: the file system keeps no mark that tells a save's copy, so no save removes "
                                 "it%4")
                      .arg(l.path, sizes(l), same,
                           l.sameAsFile || l.saved ? QString() : QStringLiteral(", and the file may be torn"));
            break;
        }
        case LeftBehind::Kind::RenameLink:
            what = QStringLiteral("a second name of it that a rename of it that did not finish left stays as %1")
                       .arg(l.path);
            break;
        case LeftBehind::Kind::Temporary:
            what = QStringLiteral("a hidden file of a save of it that did not finish stays as %1").arg(l.path);
            break;
        }
        clauses << what + ofOtherName(l);
    }
    return clauses.join(QStringLiteral("; "));
}

namespace {

// Who may remove a save's copy that holds nothing the file lacks.
QString whoRemoves(const LeftBehind& l, bool sample)
{
    if (sample)
        return (ours(l) ? QStringLiteral("the copy may be removed, but")
                        : QStringLiteral("its mark says a save of %1 made it, and").arg(whose(l)))
            + QStringLiteral(" no save of the instrument removes it, since none writes its samples, nor does a WAV "
                             "edit.");
    if (ours(l))
        return QStringLiteral("the copy may be removed, and the next save of the file removes it.");
    // Only a user who may write the file saves it.
    return (l.ownerMayWrite ? QStringLiteral("its mark says a save of %1 made it, so the next save of the file by that "
                                             "user removes it, and none of this user's.")
                            : QStringLiteral("its mark says a save of %1 made it, but that user may not write the "
                                             "file, and no save of this user's removes it."))
        .arg(whose(l));
}

// What the user reads about each of `left`, beside a sample where `sample`,
// with the worst of them: whether the file may be torn, whether any copy of
// a save that left the file whole was found.
QStringList noticeLines(const std::vector<LeftBehind>& left, bool sample, bool& mayBeTorn, bool& anyCopy)
{
    QStringList torn, lines;
    for (const LeftBehind& l : left) {
        const QString path = native(l.path) + ofOtherName(l);
        const QString sized = path + QStringLiteral(" (%1)").arg(sizes(l));
        switch (l.kind) {
        case LeftBehind::Kind::Differs:
            torn << path
                    + (ours(l) ? QStringLiteral(" (%1)").arg(sizes(l))
                               : QStringLiteral(" (%1; its mark says a save of %2 made it)").arg(sizes(l), whose(l)));
            break;
        case LeftBehind::Kind::Same:
            lines << QStringLiteral("%1 holds just what the file holds (%2), so the file is whole; %3")
                         .arg(path, bytesText(l.size), whoRemoves(l, sample));
            anyCopy = true;
            break;
        case LeftBehind::Kind::Incomplete:
            lines << (l.size == 0 ? QStringLiteral("%1 is empty: the save stopped before it copied anything").arg(path)
                                  : QStringLiteral("%1 is incomplete, the file's first %2 of %3: the save stopped "
                                                   "while it copied the file")
                                        .arg(path, QString::number(l.size), bytesText(l.fileSize)))
                    + QStringLiteral(", before it wrote into it, so the file is whole; ") + whoRemoves(l, sample);
            anyCopy = true;
            break;
        case LeftBehind::Kind::Changed:
            if (l.wasWhole) {
                lines << QStringLiteral("%1 is the copy of a save into the file that did not finish, which may have "
                                        "left the file torn; but the copy was changed since that save made it, so it "
                                        "does not hold what the file held before. It is left as it is, and no save "
                                        "removes it.")
                             .arg(sized);
                mayBeTorn = true;
            } else {
                lines << QStringLiteral("%1 is an incomplete copy of a save that stopped before it wrote into the "
                                        "file, but it does not hold the file's first bytes: the file or the copy was "
                                        "changed since. It is left as it is, and no save removes it.")
                             .arg(sized);
                anyCopy = true;
            }
            break;
        case LeftBehind::Kind::Unreadable:
            if (mayNotRead(l) && emptyBeforeCopied(l)) {
                lines << QStringLiteral("%1 is an empty file of %2, which this user may not read: a save's copy is "
                                        "empty only before that save writes into the file, so the file is not torn. "
                                        "%3")
                             .arg(sized, whose(l),
                                  ours(l) ? QStringLiteral("The next save of the file by this user removes it where "
                                                           "its mark says a save of this user's made it.")
                                  : l.ownerMayWrite
                                      ? QStringLiteral("Where its mark says a save of that user's made it, that "
                                                       "user's next save of the file removes it, and no save of this "
                                                       "user's does.")
                                      : QStringLiteral("No save of this user's removes it."));
                anyCopy = true;
                break;
            }
            lines << (mayNotRead(l)
                          ? QStringLiteral("%1 is a file of %2, which this user may not read, so it cannot be "
                                           "compared here: it may be the copy of a save of %3 into the file that did "
                                           "not finish, which may have left the file torn. No save of this user's "
                                           "removes it.")
                                .arg(sized, whose(l), thatUser(l))
                          : QStringLiteral("%1 could not be read (%2), so it cannot be compared here: it may be the "
                                           "copy of a save into the file that did not finish, which may have left "
                                           "the file torn. It is left as it is, and no save removes it while it "
                                           "cannot be read.")
                                .arg(sized, whyNotRead(l)));
            mayBeTorn = true;
            break;
        case LeftBehind::Kind::Foreign: {
            const QString holds = l.sameAsFile ? QStringLiteral("holds just what the file holds")
                : l.size == 0                  ? QStringLiteral("is empty")
                                               : QStringLiteral("holds other contents than the file");
            if (l.marksKept && l.size == 0) {
                lines << QStringLiteral("%1 is empty: a save's copy is empty only before that save writes into the "
                                        "file, so it is no sign of a torn file. It bears no mark of a copy made by a "
                                        "save of this program: it is left as it is, and no save removes it.")
                             .arg(sized);
            } else if (l.marksKept) {
                lines << QStringLiteral("%1 %2, but it bears no mark of a copy made by a save of this program: it is left "
                                        "as it is, and no save removes it.")
                             .arg(sized, holds);
            } else {
                lines << QStringLiteral("%1 %2; the file system keeps no mark that tells a save's copy from another "
                                        "file, so no save removes it.%3")
                             .arg(sized, holds,
                                  l.sameAsFile ? QString()
                                               : QStringLiteral(" If it is the copy of a save into the file that did "
                                                                "not finish, the file may be torn: compare the two."));
                mayBeTorn = mayBeTorn || !l.sameAsFile;
            }
            break;
        }
        case LeftBehind::Kind::Temporary:
            lines << QStringLiteral("%1 is a hidden file of a save of it that did not finish: it holds the save's new "
                                    "text, perhaps incomplete, or the file's old contents; compare the two, keep what "
                                    "you need, and remove the hidden file yourself.")
                         .arg(path);
            break;
        case LeftBehind::Kind::RenameLink:
            lines << QStringLiteral("%1 is a second name of the file that a rename of it that did not finish left. "
                                    "While it stays, the file has other hard links: a save writes into the file "
                                    "itself, and \"Optimize file structure\" does not optimize it. Once the file has "
                                    "the name you want, remove the second name yourself.")
                         .arg(path);
            break;
        }
    }
    mayBeTorn = mayBeTorn || !torn.isEmpty();
    if (!torn.isEmpty())
        lines.prepend(QStringLiteral("What it held before that save stays as:\n%1\nThe copy is left as it is, and no "
                                     "save removes it.")
                          .arg(torn.join(u'\n')));
    return lines;
}

} // namespace

LeftNotice leftBehindNotice(const QString& fileName, const std::vector<LeftBehind>& left)
{
    if (left.empty())
        return {};
    bool mayBeTorn = false, anyCopy = false;
    const QStringList lines = noticeLines(left, false, mayBeTorn, anyCopy);
    const auto any = [&](LeftBehind::Kind k) {
        return std::any_of(left.cbegin(), left.cend(), [k](const LeftBehind& l) { return l.kind == k; });
    };
    const QString title = mayBeTorn ? QStringLiteral("The file \"%1\" may be torn: a save into it did not finish.")
        : anyCopy                   ? QStringLiteral("A save into the file \"%1\" did not finish, but left it whole.")
        : any(LeftBehind::Kind::Temporary) ? QStringLiteral("A save of the file \"%1\" did not finish.")
        : any(LeftBehind::Kind::Foreign)   ? QStringLiteral("A file beside \"%1\" has the name of a backup copy.")
                                           : QStringLiteral("A rename of the file \"%1\" did not finish.");
    return {title.arg(fileName), lines.join(QStringLiteral("\n\n"))};
}

LeftNotice leftBesideSamplesNotice(const std::vector<std::pair<QString, std::vector<LeftBehind>>>& samples)
{
    if (samples.empty())
        return {};
    bool mayBeTorn = false, anyCopy = false, anyTemporary = false, anyForeign = false;
    QStringList parts;
    for (const auto& [path, left] : samples) {
        parts << native(path) + QStringLiteral(":\n")
                + noticeLines(left, true, mayBeTorn, anyCopy).join(u'\n');
        for (const LeftBehind& l : left) {
            anyTemporary = anyTemporary || l.kind == LeftBehind::Kind::Temporary;
            anyForeign = anyForeign || l.kind == LeftBehind::Kind::Foreign;
        }
    }
    const QString title = mayBeTorn
        ? QStringLiteral("Samples of this instrument may be torn: saves into them did not finish.")
        : anyCopy      ? QStringLiteral("Saves into samples of this instrument did not finish, but left them whole.")
        : anyTemporary ? QStringLiteral("Saves of samples of this instrument did not finish.")
        : anyForeign   ? QStringLiteral("Files beside samples of this instrument have the names of backup copies.")
                       : QStringLiteral("Renames of samples of this instrument did not finish.");
    return {title, parts.join(QStringLiteral("\n\n"))};
}

bool goesWithTheNextSave(const LeftBehind& left)
{
    return (left.kind == LeftBehind::Kind::Same || left.kind == LeftBehind::Kind::Incomplete)
        && left.owner == ::geteuid();
}

bool removeLeftBehind(int folder, const LeftBehind& left)
{
    struct stat st {};
    return ::fstatat(folder, left.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && FileId::of(st) == left.id
        && st.st_ctim.tv_sec == left.ctime.tv_sec && st.st_ctim.tv_nsec == left.ctime.tv_nsec
        && qint64(st.st_size) == left.size && ::unlinkat(folder, left.name.constData(), 0) == 0;
}

} // namespace fileio
