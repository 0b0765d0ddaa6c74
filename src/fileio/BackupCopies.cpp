#include "fileio/BackupCopies.h"

#include "fileio/ContentDigest.h"
#include "fileio/FileIo.h"

#include <QDir>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <memory>

namespace fileio {

namespace {

const QByteArray kSuffix = QByteArrayLiteral(".zonaris-backup");
// '~' and twelve hex digits of the whole name's digest.
constexpr int kDigestRoom = 13;

bool isCopyName(const QByteArray& name)
{
    if (name.endsWith(kSuffix))
        return true;
    return name.size() > kSuffix.size() + 2 && name.at(name.size() - 2) == '-' && name.back() >= '2'
        && name.back() <= '9' && name.chopped(2).endsWith(kSuffix);
}

// The stem of a hidden name a new file takes (hiddenName()), or nothing.
// Fewer than four characters after it are left out: another editor's swap
// file (".Piano.sfz.swp") has three.
constexpr int kTailMin = 4;
constexpr int kTailMax = 7; // 2^32 - 1 in base 36
QByteArray temporaryStem(const QByteArray& name)
{
    const qsizetype dot = name.lastIndexOf('.');
    const qsizetype tail = name.size() - dot - 1;
    if (!name.startsWith('.') || dot <= 1 || tail < kTailMin || tail > kTailMax)
        return {};
    for (qsizetype i = dot + 1; i < name.size(); ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'z')))
            return {};
    return name.left(dot + 1);
}

const QByteArray kRenameStart = QByteArrayLiteral(".zonaris-rename-");

// Whether `name` is one the rename of a sample moves a name aside to
// (SampleRename.cpp): ".zonaris-rename-", its process's number, '-' and up
// to seven digits and small letters of base 36.
bool isRenameAside(const QByteArray& name)
{
    if (!name.startsWith(kRenameStart))
        return false;
    const qsizetype dash = name.indexOf('-', kRenameStart.size());
    const qsizetype tail = name.size() - dash - 1;
    if (dash <= kRenameStart.size() || tail < 1 || tail > kTailMax)
        return false;
    for (qsizetype i = kRenameStart.size(); i < dash; ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    for (qsizetype i = dash + 1; i < name.size(); ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'z')))
            return false;
    return true;
}

// Whether the process whose number the rename's name `name` holds still
// runs: its rename may be under way.
bool renameMayBeUnderWay(const QByteArray& name)
{
    const qsizetype from = kRenameStart.size();
    bool ok = false;
    const pid_t pid = pid_t(name.mid(from, name.indexOf('-', from) - from).toLong(&ok));
    return ok && pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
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

bool sameContents(int a, int b, qint64 size)
{
    ContentDigest first, second;
    return digestFile(a, size, first) == 0 && digestFile(b, size, second) == 0 && first == second;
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

QByteArray fittedName(const QByteArray& name, int room)
{
    if (name.size() + room <= NAME_MAX)
        return name;
    qsizetype keep = NAME_MAX - room - kDigestRoom;
    // Not inside a character: no byte of the cut continues one before it.
    for (int back = 0; back < 3 && keep > 0 && (uchar(name[keep]) & 0xC0) == 0x80; ++back)
        --keep;
    ContentDigest digest;
    digest.add(name);
    return name.left(keep) + '~' + QByteArray::number(digest.result() & 0xFFFFFFFFFFFFull, 16).rightJustified(12, '0');
}

QByteArray backupName(const QByteArray& name, int n)
{
    const QByteArray number = n == 0 ? QByteArray() : '-' + QByteArray::number(n + 1);
    return fittedName(name, int(kSuffix.size()) + 2) + kSuffix + number;
}

QByteArray hiddenStem(const QByteArray& name)
{
    return '.' + fittedName(name, kTailMax + 2) + '.';
}

QByteArray hiddenName(const QByteArray& name, quint32 random)
{
    return hiddenStem(name) + QByteArray::number(random, 36).rightJustified(kTailMin, '0');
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
        if (!std::strstr(name, ".zonaris-backup") && name[0] != '.')
            continue;
        if (isCopyName(name))
            m_copyNames.insert(name);
        else if (isRenameAside(name))
            m_renameLinks.insert(name);
        else if (const QByteArray stem = temporaryStem(name); !stem.isEmpty())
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
                            std::vector<LeftBehind>& found) const
{
    for (int n = 0; n < kBackupNames; ++n) {
        const QByteArray copy = backupName(copyOf, n);
        if (!m_copyNames.contains(copy))
            continue;
        struct stat st {};
        // A folder, link or anything else at the name is no copy.
        if (::fstatat(m_folder, copy.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        LeftBehind left{LeftBehind::Kind::Incomplete, copy, pathIn(m_path, copy),
                        other ? pathIn(m_path, copyOf) : QString(), FileId::of(st), st.st_ctim,
                        qint64(st.st_size), st.st_uid};
        if ((st.st_mode & 0777) != 0) {
            // Only a copy the check can read tells what it holds.
            int error = 0;
            struct stat opened {};
            const UniqueFd read = openFile(m_folder, copy.constData(), O_RDONLY | O_NOFOLLOW, opened, error);
            if (!read.valid() || FileId::of(opened) != left.id)
                continue;
            left.kind = file >= 0 && opened.st_size == fileSt.st_size
                    && sameContents(read.get(), file, qint64(opened.st_size))
                ? LeftBehind::Kind::Same
                : LeftBehind::Kind::Differs;
        }
        found.push_back(std::move(left));
    }
}

std::vector<LeftBehind> LeftInFolder::of(const QByteArray& name, const FileId* except) const
{
    std::vector<LeftBehind> found;
    if (empty())
        return found;
    struct stat st {};
    if (::fstatat(m_folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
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
            else if (!isRenameAside(name) && !renameMayBeUnderWay(other))
                found.push_back({LeftBehind::Kind::RenameLink, other, pathIn(m_path, other), QString(),
                                 FileId::of(otherSt), otherSt.st_ctim, qint64(otherSt.st_size), otherSt.st_uid});
        }
    int error = 0;
    struct stat opened {};
    const UniqueFd file = openFile(m_folder, name.constData(), O_RDONLY | O_NOFOLLOW, opened, error);
    const int fd = file.valid() && FileId::of(opened) == FileId::of(st) ? file.get() : -1;
    for (const QByteArray& copyOf : names) {
        copiesOf(copyOf, copyOf != name, fd, opened, found);
        for (const QByteArray& temporary : m_temporary.values(hiddenStem(copyOf))) {
            struct stat tempSt {};
            if (::fstatat(m_folder, temporary.constData(), &tempSt, AT_SYMLINK_NOFOLLOW) != 0
                || !S_ISREG(tempSt.st_mode) || (except && FileId::of(tempSt) == *except)
                || stillWrittenIn(m_folder, temporary, tempSt))
                continue;
            found.push_back({LeftBehind::Kind::Temporary, temporary, pathIn(m_path, temporary),
                             copyOf != name ? pathIn(m_path, copyOf) : QString(), FileId::of(tempSt),
                             tempSt.st_ctim, qint64(tempSt.st_size), tempSt.st_uid});
        }
    }
    return found;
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

QString leftBehindClause(const std::vector<LeftBehind>& left)
{
    QStringList clauses;
    for (const LeftBehind& l : left) {
        QString what;
        switch (l.kind) {
        case LeftBehind::Kind::Differs:
            what = QStringLiteral("a copy of its old contents from a save into it that did not finish, which may have "
                                  "left the file torn, stays as %1");
            break;
        case LeftBehind::Kind::Same:
            what = QStringLiteral("a copy of its old contents from a save into it that did not finish, which held "
                                  "just what the file held, stays as %1");
            break;
        case LeftBehind::Kind::Incomplete:
            what = l.size == 0 ? QStringLiteral("an empty copy from a save into it that stopped before it wrote into "
                                                "the file stays as %1")
                               : QStringLiteral("an incomplete copy from a save into it that stopped before it wrote "
                                                "into the file stays as %1");
            break;
        case LeftBehind::Kind::Temporary:
            what = QStringLiteral("a hidden file of a save of it that did not finish stays as %1");
            break;
        case LeftBehind::Kind::RenameLink:
            what = QStringLiteral("a second name of it that a rename of it that did not finish left stays as %1");
            break;
        }
        clauses << what.arg(l.path) + ofOtherName(l);
    }
    return clauses.join(QStringLiteral("; "));
}

namespace {

// What the user reads about each of `left`, with the worst of them: whether
// the file may be torn, whether any copy was found, whether anything a save
// (not a rename) left.
QStringList noticeLines(const std::vector<LeftBehind>& left, bool& mayBeTorn, bool& anyCopy, bool& anySave)
{
    QStringList torn, lines;
    for (const LeftBehind& l : left) {
        const QString path = native(l.path) + ofOtherName(l);
        switch (l.kind) {
        case LeftBehind::Kind::Differs:
            torn << path;
            break;
        case LeftBehind::Kind::Same:
            lines << QStringLiteral("%1 holds just what the file holds, so the file is whole; the copy may be "
                                    "removed, and the next save of the file removes it.")
                         .arg(path);
            break;
        case LeftBehind::Kind::Incomplete:
            lines << (l.size == 0 ? QStringLiteral("%1 is empty: the save stopped before it copied anything")
                                  : QStringLiteral("%1 is incomplete: the save stopped while it copied the file"))
                             .arg(path)
                    + QStringLiteral(", before it wrote into it, so the file is whole; the copy may be removed, and "
                                     "the next save of the file removes it.");
            break;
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
        anyCopy = anyCopy || (l.kind != LeftBehind::Kind::Temporary && l.kind != LeftBehind::Kind::RenameLink);
        anySave = anySave || l.kind != LeftBehind::Kind::RenameLink;
    }
    mayBeTorn = mayBeTorn || !torn.isEmpty();
    if (!torn.isEmpty())
        lines.prepend(QStringLiteral("What it held before that save stays as:\n%1\nThe copy is left as it is.")
                          .arg(torn.join(u'\n')));
    return lines;
}

} // namespace

LeftNotice leftBehindNotice(const QString& fileName, const std::vector<LeftBehind>& left)
{
    if (left.empty())
        return {};
    bool mayBeTorn = false, anyCopy = false, anySave = false;
    const QStringList lines = noticeLines(left, mayBeTorn, anyCopy, anySave);
    const QString title = mayBeTorn ? QStringLiteral("The file \"%1\" may be torn: a save into it did not finish.")
        : anyCopy                   ? QStringLiteral("A save into the file \"%1\" did not finish, but left it whole.")
        : anySave                   ? QStringLiteral("A save of the file \"%1\" did not finish.")
                                    : QStringLiteral("A rename of the file \"%1\" did not finish.");
    return {title.arg(fileName), lines.join(QStringLiteral("\n\n"))};
}

LeftNotice leftBesideSamplesNotice(const std::vector<std::pair<QString, std::vector<LeftBehind>>>& samples)
{
    if (samples.empty())
        return {};
    bool mayBeTorn = false, anyCopy = false, anySave = false;
    QStringList parts;
    for (const auto& [path, left] : samples)
        parts << native(path) + QStringLiteral(":\n") + noticeLines(left, mayBeTorn, anyCopy, anySave).join(u'\n');
    const QString title = mayBeTorn
        ? QStringLiteral("Samples of this instrument may be torn: saves into them did not finish.")
        : anyCopy ? QStringLiteral("Saves into samples of this instrument did not finish, but left them whole.")
        : anySave ? QStringLiteral("Saves of samples of this instrument did not finish.")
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
