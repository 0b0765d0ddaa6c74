#include "model/SampleRename.h"

#include "fileio/FileMetadata.h"
#include "fileio/Folder.h"
#include "fileio/Reasons.h"
#include "fileio/SideNames.h"
#include "model/Instrument.h"
#include "notenames/RootkeyNameConv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SampleRename {

namespace {

const mp_Zones* zoneAt(const Instrument& ins, qint64 index)
{
    if (index < 0 || index >= static_cast<qint64>(ins.ZoneSamples.size()))
        return nullptr;
    return &ins.ZoneSamples[static_cast<size_t>(index)];
}

// The extension a whole-name replacement keeps, in lower case; empty for
// any other ending.
QString keptExtension(const QString& name)
{
    const QString last4 = name.right(4).toLower();
    const QString last5 = name.right(5).toLower();
    if (last4 == QLatin1String(".wav"))
        return QStringLiteral(".wav");
    if (last4 == QLatin1String(".aif"))
        return QStringLiteral(".aif");
    if (last5 == QLatin1String(".flac"))
        return QStringLiteral(".flac");
    if (last4 == QLatin1String(".ogg"))
        return QStringLiteral(".ogg");
    return {};
}

// "000": at least three digits, the sign before the zeros.
QString threeDigits(qint64 n)
{
    const QString digits = QStringLiteral("%1").arg(n < 0 ? -n : n, 3, 10, QChar(u'0'));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

bool holdsPlaceholder(const QString& text)
{
    if (!text.contains(u'%')) // the common case, asked for every row on each keystroke
        return false;
    for (const char* p : {"%nr%", "%nn%", "%gr%", "%gn%"})
        if (text.contains(QLatin1String(p), Qt::CaseInsensitive))
            return true;
    return false;
}

// The complete path as a key: cleaned, empty for a path we cannot place.
QString fileKey(const Instrument& ins, qint64 zone)
{
    const QString path = ins.GetCompleteSamplePath(zone);
    if (path.isEmpty() || QDir::isRelativePath(path))
        return {};
    return QDir::cleanPath(path);
}

QString folderPart(const QString& name)
{
    return name.left(name.lastIndexOf(u'/') + 1);
}

// Why the name cannot be carried, as a whole reason; empty when it can.
QString notCarried(const NameCheck& carried, const QString& name, bool generator = false)
{
    if (!carried)
        return {};
    const QString why = carried(name, generator);
    return why.isEmpty() ? QString() : QStringLiteral("the new name ") + why;
}

// Why the file cannot take the new name, or the empty text when it can; then
// *fileName is the new last part, in the folder the old name puts it in.
QString refusalOf(const QString& oldName, const QString& newName, const NameCheck& carried, QString* fileName)
{
    if (newName.contains(QChar(u'\0')))
        return QStringLiteral("the new name holds a NUL character");
    const QString folder = folderPart(newName);
    if (folder != folderPart(oldName))
        return QStringLiteral("the new name would leave the file's folder");
    const QString file = newName.mid(folder.size());
    if (file.isEmpty() || file == QLatin1String(".") || file == QLatin1String(".."))
        return QStringLiteral("the new name names no file");
    if (QString why = notCarried(carried, file); !why.isEmpty())
        return why;
    *fileName = file;
    return {};
}

bool entryExists(const QString& path)
{
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

QString withLastPart(const QString& name, const QString& fileName)
{
    return folderPart(name) + fileName;
}

RenameSeam& renameSeam()
{
    static RenameSeam seam;
    return seam;
}

void actAt(RenameStep step, const QString& from)
{
    if (const auto& act = renameSeam().act)
        act(step, from);
}

// What stands at `name` in the open folder `folder`: the entry itself
// (`entry`, a link not followed) and the file it reaches (`file`, a link
// followed by the writers' one rule). 0, or the errno of the failure, or
// kLinkNotFollowed.
int lookAt(const std::shared_ptr<const fileio::Folder>& folder, const QByteArray& name, fileio::FileId& entry,
           fileio::FileId& file)
{
    struct stat st;
    if (::fstatat(folder->fd.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    entry = file = fileio::FileId::of(st);
    if (!S_ISLNK(st.st_mode))
        return 0;
    fileio::Entry reached{folder, name};
    if (const int error = fileio::followLinks(reached))
        return error;
    if (::fstatat(reached.folder->fd.get(), reached.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    file = fileio::FileId::of(st);
    return 0;
}

// The removal of a name of its own: 0, or the errno (the test seam's).
int removeName(int folder, const char* name)
{
    if (const auto& refusal = renameSeam().removalRefused)
        if (const int error = refusal()) {
            errno = error;
            return -1;
        }
    return ::unlinkat(folder, name, 0);
}

// Whether `name` in `folder` is still the entry `entry`.
bool holds(int folder, const char* name, const fileio::FileId& entry)
{
    struct stat st;
    return ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && fileio::FileId::of(st) == entry;
}

// What a rename that took the way of a hard link left besides.
enum class Leftover {
    None,
    SecondName,      // the new name still names the file the old one does
    OthersAtOldName, // renamed; another program's file stands at the old name
    OthersAtNewName, // another program's file stands at the new name
    OthersPutBack,   // another program's file, taken by the rename, is back at the old name
    OthersRenamed,   // another program's file, taken by the rename, is left at the new name
    OthersAside,     // another program's file, taken aside for the removal, is left at `aside`
    OwnAside,        // not renamed; the file itself is left at `aside`, its old name taken meanwhile
    OthersAtNewNameAside, // another program's file, renamed over the new name, is left at `aside`
    SecondNameAside,      // the new name's link to the file could not be removed and is left at `aside`
    Restored, // another program's file took the new name as the old one went: the file is back there as a copy
    RestoredAside, // the same, the copy left at `aside`, the old name taken meanwhile too
    Lost,          // the same, and the file could not be made again
};

// A name of its own that a rename could not remove again, with what it
// names: the file itself, another program's file, or a copy of the file
// that could not be made whole.
enum class Stays { File, Theirs, IncompleteCopy };
using StaysAside = QList<std::pair<QByteArray, Stays>>;

// `aside`, a name of its own, removed while it holds `id`; where it cannot
// be, it stays, and `stays` says so.
void removeAside(int folder, const QByteArray& aside, const fileio::FileId& id, Stays what, StaysAside& stays)
{
    if (holds(folder, aside.constData(), id) && removeName(folder, aside.constData()) != 0
        && holds(folder, aside.constData(), id))
        stays.append({aside, what});
}

// Another program's file that took the old name right before this run's
// rename and was taken with it: back at the old name where that is free,
// else left where it is. `at` is the name it went to.
Leftover putBack(int folder, const char* at, const char* from, bool byLink, StaysAside& stays)
{
    struct stat st;
    if (::fstatat(folder, at, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Leftover::None;
    const fileio::FileId theirs = fileio::FileId::of(st);
    if (byLink) {
        // Without the rename that never replaces: a link never replaces either.
        if (::linkat(folder, at, folder, from, 0) != 0 || !holds(folder, from, theirs))
            return Leftover::OthersRenamed;
        removeAside(folder, at, theirs, Stays::Theirs, stays);
        return Leftover::OthersPutBack;
    }
    return ::renameat2(folder, at, folder, from, RENAME_NOREPLACE) == 0 ? Leftover::OthersPutBack
                                                                       : Leftover::OthersRenamed;
}

// After this run's rename of `from` to `to`: where the new name holds
// another file than the entry planned, another program put it at the old
// name right before, and the rename took it: kReplacedMeanwhile.
int checkRenamed(int folder, const char* from, const char* to, const fileio::FileId& entry, bool byLink,
                 Leftover& leftover, StaysAside& stays)
{
    struct stat st;
    if (::fstatat(folder, to, &st, AT_SYMLINK_NOFOLLOW) != 0 || fileio::FileId::of(st) == entry)
        return 0;
    leftover = putBack(folder, to, from, byLink, stays);
    return fileio::kReplacedMeanwhile;
}

// A name of its own beside the entries of `folder`, free when looked at.
QByteArray asideName(int folder)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = fileio::renameAsideName(::getpid(), QRandomGenerator::system()->generate());
        struct stat st;
        if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            return name;
    }
    return {};
}

// What the new name `to` holds where this run meant to leave nothing
// there: a second name of `file` only where its id says so; another
// program's file put there meanwhile is that program's.
Leftover leftAtNewName(int folder, const char* to, const fileio::FileId& file)
{
    if (holds(folder, to, file))
        return Leftover::SecondName;
    struct stat st;
    return ::fstatat(folder, to, &st, AT_SYMLINK_NOFOLLOW) == 0 ? Leftover::OthersAtNewName : Leftover::None;
}

// `name` removed only while it holds `id`: it is moved to a name of its
// own first, which no other program knows, and looked at there, so that no
// rename over `name` slips in between the look and the removal. What it
// leaves (None where removed), `aside` naming the name of its own where a
// file stays there.
Leftover removeHolding(int folder, const char* name, const fileio::FileId& id, QByteArray& aside, StaysAside& stays)
{
    if (!holds(folder, name, id))
        return leftAtNewName(folder, name, id);
    aside = asideName(folder);
    if (aside.isEmpty() || ::renameat(folder, name, folder, aside.constData()) != 0)
        return leftAtNewName(folder, name, id);
    if (!holds(folder, aside.constData(), id)) {
        // Another program's file, renamed over the name meanwhile.
        const Leftover back = putBack(folder, aside.constData(), name, true, stays);
        return back == Leftover::OthersRenamed ? Leftover::OthersAtNewNameAside : Leftover::OthersAtNewName;
    }
    if (removeName(folder, aside.constData()) == 0)
        return Leftover::None;
    if (::linkat(folder, aside.constData(), folder, name, 0) == 0 && holds(folder, name, id)) {
        removeAside(folder, aside, id, Stays::File, stays);
        return Leftover::SecondName;
    }
    return Leftover::SecondNameAside;
}

// By a hard link, where the old name `from` no longer holds the file: the
// new name is its only one, and a file at the old name is another program's.
Leftover onlyAtNewName(int folder, const char* from)
{
    struct stat st;
    return ::fstatat(folder, from, &st, AT_SYMLINK_NOFOLLOW) == 0 ? Leftover::OthersAtOldName : Leftover::None;
}

// An entry held while its name is removed: the file open for reading, or
// a link's text, so that what it is can be made again where the removal
// turns out to have taken its last name.
struct HeldEntry {
    fileio::UniqueFd fd;
    struct stat st {};
    std::optional<QByteArray> linkText;
    int error = 0;
};

HeldEntry holdEntry(int folder, const char* name)
{
    HeldEntry held;
    held.fd = fileio::openFile(folder, name, O_RDONLY | O_NOFOLLOW, held.st, held.error);
    if (held.error == ELOOP) {
        QByteArray text(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlinkat(folder, name, text.data(), size_t(text.size()));
        if (n >= 0)
            held.linkText = text.left(n);
        held.error = n >= 0 ? 0 : errno;
    }
    return held;
}

// The held entry made again at `name`, never over a file there: a link
// with its text, or a new file of its bytes and of what the file had
// besides (its owner, group, mode, ACL, attributes, flags and capabilities,
// as far as the system lets this user; `lacks` names what it could not
// give), synced under a name of its own and then linked there. Restored;
// or RestoredAside, the whole copy left at `keptAt`, where another file
// took `name` meanwhile; or Lost.
Leftover makeAgain(int folder, const char* name, const HeldEntry& held, QByteArray& keptAt, QString& lacks,
                   StaysAside& stays)
{
    if (held.linkText)
        return ::symlinkat(held.linkText->constData(), folder, name) == 0 ? Leftover::Restored : Leftover::Lost;
    const QByteArray temp = asideName(folder);
    if (!held.fd.valid() || temp.isEmpty())
        return Leftover::Lost;
    // Private until it has the file's own permissions.
    const fileio::UniqueFd out(
        ::openat(folder, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    struct stat made {};
    if (!out.valid())
        return Leftover::Lost;
    if (::fstat(out.get(), &made) != 0) {
        ::unlinkat(folder, temp.constData(), 0); // made just now, by this run
        return Leftover::Lost;
    }
    const auto copyBytes = [&] {
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        for (qint64 at = 0, n = 1; n > 0; at += n) {
            n = fileio::readAt(held.fd.get(), buffer.data(), buffer.size(), at);
            if (n < 0)
                return errno;
            if (const int error = fileio::writeAt(out.get(), buffer.constData(), n, at))
                return error;
        }
        return fileio::syncData(out.get());
    };
    int error = 0;
    lacks = fileio::copyWithWhatItHad(out.get(), {held.st, folder, name, held.fd.get(), held.fd.get()}, copyBytes,
                                      error);
    const bool whole = error == 0 && ::fsync(out.get()) == 0;
    const fileio::FileId copy = fileio::FileId::of(made);
    if (whole && ::linkat(folder, temp.constData(), folder, name, 0) != 0) {
        keptAt = temp;
        return Leftover::RestoredAside;
    }
    removeAside(folder, temp, copy, whole ? Stays::File : Stays::IncompleteCopy, stays);
    return whole ? Leftover::Restored : Leftover::Lost;
}

// A rename of the entry `from` (the entry `entry`) of the open folder
// `folder` to `to` within it, never over another entry: 0, or the errno of
// the refusal, or kReplacedMeanwhile. `path` is the old name's, for the seam;
// `asideLeft` names what OthersAside left; `copyLacks` what a file made
// again lacks; `stays` every name of its own it could not remove again.
int renameWithoutReplacing(int folder, const char* from, const char* to, const fileio::FileId& entry,
                           const QString& path, Leftover& leftover, QByteArray& asideLeft, QString& copyLacks,
                           StaysAside& stays)
{
    leftover = Leftover::None;
    const int lacking = renameSeam().lacking;
    int error = 0;
    if (lacking < 1) {
        actAt(RenameStep::BeforeRename, path);
        if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0)
            return checkRenamed(folder, from, to, entry, false, leftover, stays);
        error = errno;
        if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
            return error;
    }
    // A file system without that kind of rename: a hard link does not
    // replace either. Each name is removed only while it holds what this
    // run linked: another program's file put there meanwhile stays.
    if (lacking < 2) {
        if (::linkat(folder, from, folder, to, 0) == 0) {
            actAt(RenameStep::Unlink, path);
            struct stat st;
            if (!holds(folder, to, entry)) {
                // Another program's file, put at the old name since the look, was linked.
                const bool atOld = ::fstatat(folder, from, &st, AT_SYMLINK_NOFOLLOW) == 0;
                if (!atOld)
                    leftover = leftAtNewName(folder, to, entry);
                else
                    leftover = removeHolding(folder, to, fileio::FileId::of(st), asideLeft, stays);
                return fileio::kReplacedMeanwhile;
            }
            if (!holds(folder, from, entry)) {
                leftover = onlyAtNewName(folder, from);
                return 0;
            }
            // The old name is moved aside and removed there only while it
            // holds the entry and the new name still does: a file another
            // program put at the old name right before goes back, and where
            // another program's save took the new name, the file stays at
            // its old one.
            const QByteArray aside = asideName(folder);
            actAt(RenameStep::BeforeRemoval, path);
            if (!aside.isEmpty() && ::renameat(folder, from, folder, aside.constData()) == 0) {
                if (holds(folder, aside.constData(), entry)) {
                    if (!holds(folder, to, entry)) {
                        error = fileio::kReplacedMeanwhile;
                    } else {
                        // A rename over the new name may still come before
                        // the removal: then the file is made again at its
                        // old name from what is held of it.
                        const HeldEntry held = holdEntry(folder, aside.constData());
                        actAt(RenameStep::Removal, path);
                        if (removeName(folder, aside.constData()) != 0)
                            error = errno;
                        else if (holds(folder, to, entry))
                            return 0;
                        else {
                            leftover = makeAgain(folder, from, held, asideLeft, copyLacks, stays);
                            return fileio::kReplacedMeanwhile;
                        }
                    }
                    // Back at the old name, as it was.
                    if (::linkat(folder, aside.constData(), folder, from, 0) != 0 || !holds(folder, from, entry)) {
                        leftover = Leftover::OwnAside;
                        asideLeft = aside;
                        return error;
                    }
                    removeAside(folder, aside, entry, Stays::File, stays);
                } else {
                    leftover = putBack(folder, aside.constData(), from, true, stays);
                    if (leftover == Leftover::OthersRenamed) {
                        leftover = Leftover::OthersAside;
                        asideLeft = aside;
                    }
                    // Where another program's file took the new name too,
                    // the file is no longer this run's to rename.
                    return holds(folder, to, entry) ? 0 : fileio::kReplacedMeanwhile;
                }
            } else {
                error = aside.isEmpty() ? EEXIST : errno;
            }
            // The link is taken back only while the old name still holds the
            // file; where it no longer does, the new name is the file's one.
            if (!holds(folder, from, entry) && holds(folder, to, entry)) {
                leftover = onlyAtNewName(folder, from);
                return 0;
            }
            leftover = removeHolding(folder, to, entry, asideLeft, stays);
            return error;
        }
        error = errno;
        if (error != EPERM && error != EOPNOTSUPP)
            return error;
    }
    // Nor hard links: a rename that may replace, so both names are looked
    // at last, right before it.
    actAt(RenameStep::BeforeRename, path);
    if (!holds(folder, from, entry))
        return fileio::kReplacedMeanwhile;
    struct stat st;
    if (::fstatat(folder, to, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    if (::renameat(folder, from, folder, to) != 0)
        return errno;
    return checkRenamed(folder, from, to, entry, false, leftover, stays);
}

} // namespace

QString rf_renamefile(const Instrument& ins, qint64 zoneIndex, const QString& searchMask,
                      const QString& replaceThis, const QString& withThis)
{
    const mp_Zones* z = zoneAt(ins, zoneIndex);
    if (!z)
        return {};
    const QString& name = z->Samplename;
    if (!searchMask.isEmpty() && !name.contains(searchMask, Qt::CaseInsensitive))
        return {};

    QString result;
    if (replaceThis.contains(u'*'))
        result = withThis + keptExtension(name);
    else if (!replaceThis.isEmpty())
        result = QString(name).replace(replaceThis, withThis, Qt::CaseInsensitive);
    else
        result = withThis + name;

    if (!holdsPlaceholder(result))
        return result;

    QString groupName;
    if (z->GroupNumber >= 0 && z->GroupNumber < static_cast<qint64>(ins.mapGroups.size()))
        groupName = ins.mapGroups[static_cast<size_t>(z->GroupNumber)].Name;
    // In this order: a %gr% a group name brings in still expands.
    result.replace(QLatin1String("%nr%"), threeDigits(z->RootKey), Qt::CaseInsensitive);
    result.replace(QLatin1String("%nn%"), RootkeyNameConv::NoteNr2NoteName(z->RootKey), Qt::CaseInsensitive);
    result.replace(QLatin1String("%gn%"), groupName, Qt::CaseInsensitive);
    result.replace(QLatin1String("%gr%"), QString::number(z->GroupNumber + 1), Qt::CaseInsensitive);
    return result;
}

QString nameOnDisk(const QString& oldName, const QString& ruleResult)
{
    if (ruleResult.contains(u'/'))
        return ruleResult;
    return folderPart(oldName) + ruleResult;
}

namespace {

// The zone's complete path as the system spells it; empty for no zone and
// for a path we cannot place.
QByteArray nativeSamplePath(const Instrument& ins, qint64 zoneIndex)
{
    if (!zoneAt(ins, zoneIndex))
        return {};
    const QString path = ins.GetCompleteSamplePath(zoneIndex);
    if (path.isEmpty() || QDir::isRelativePath(path))
        return {};
    return QFile::encodeName(path);
}

// Whether the entry at `path` is a link that the writers' rule does not
// follow, which the system may not follow either: the plan's way to name it.
bool isRefusedLink(const QString& path)
{
    const fileio::PathParts parts = fileio::splitPath(QFile::encodeName(path));
    struct stat folder;
    struct stat link;
    return ::lstat(QFile::encodeName(path).constData(), &link) == 0 && S_ISLNK(link.st_mode)
        && ::stat(parts.folder.constData(), &folder) == 0 && !fileio::mayFollowLink(folder, link);
}

} // namespace

bool GibtEsDateiAufFestplatte(const Instrument& ins, qint64 zoneIndex)
{
    const QByteArray native = nativeSamplePath(ins, zoneIndex);
    if (native.isEmpty())
        return false;
    // One stat and one access: the list asks this of every zone in scope.
    struct stat st;
    return ::stat(native.constData(), &st) == 0 && !S_ISDIR(st.st_mode) && ::access(native.constData(), W_OK) == 0;
}

bool RenameableFiles::operator()(qint64 zoneIndex)
{
    const QByteArray native = nativeSamplePath(m_ins, zoneIndex);
    if (native.isEmpty())
        return false;
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray folder = slash == 0 ? QByteArray("/") : native.left(slash);
    const char* name = native.constData() + slash + 1;
    if (folder != m_folder) {
        m_folder = folder;
        m_folderFd.reset(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    if (!m_folderFd.valid() || *name == '\0')
        return GibtEsDateiAufFestplatte(m_ins, zoneIndex);
    struct stat st;
    return ::fstatat(m_folderFd.get(), name, &st, 0) == 0 && !S_ISDIR(st.st_mode) &&
           ::faccessat(m_folderFd.get(), name, W_OK, 0) == 0;
}

Plan planSampleRename(const Instrument& ins, const Request& request)
{
    Plan plan;
    plan.namesOnly = request.namesOnly;
    // A file is told by its identity; a path that reaches none, by its text.
    QSet<fileio::FileId> handledFiles;
    QSet<QString> handledPaths;
    for (qint64 i = 0; i < static_cast<qint64>(ins.ZoneSamples.size()); ++i) {
        const mp_Zones& z = ins.ZoneSamples[static_cast<size_t>(i)];
        if (!request.allGroups && z.GroupNumber != request.group)
            continue;
        const QString ruleResult = rf_renamefile(ins, i, request.searchMask, request.replaceThis, request.withThis);
        if (ruleResult.isEmpty())
            continue;
        if (request.namesOnly) {
            // One generator may become another; no file becomes one.
            const bool generator = Instrument::isGeneratorZone(z) && Instrument::isGeneratorName(ruleResult);
            if (const QString why = notCarried(request.carried, ruleResult, generator); !why.isEmpty())
                plan.skipped << QStringLiteral("%1 -> %2 (%3)").arg(z.Samplename, ruleResult, why);
            else
                plan.nameChanges.push_back({i, ruleResult});
            continue;
        }
        const QString newName = nameOnDisk(z.Samplename, ruleResult);
        // One decision per file: the first zone in scope that reaches it.
        const QString from = fileKey(ins, i);
        const std::optional<fileio::FileId> file = fileio::FileId::ofPath(from);
        const QString handledPath = from.isEmpty() ? QStringLiteral("#%1").arg(i) : from;
        if (file ? handledFiles.contains(*file) : handledPaths.contains(handledPath))
            continue;
        if (file)
            handledFiles.insert(*file);
        else
            handledPaths.insert(handledPath);
        if (newName == z.Samplename)
            continue;
        const QString shown = from.isEmpty() ? z.Samplename : from;
        QString fileName;
        const QString refusal = refusalOf(z.Samplename, newName, request.carried, &fileName);
        if (!refusal.isEmpty()) {
            plan.skipped << QStringLiteral("%1 -> %2 (%3)").arg(shown, newName, refusal);
            continue;
        }
        const QString to = QFileInfo(from).path() + u'/' + fileName;
        if (!GibtEsDateiAufFestplatte(ins, i)) {
            if (isRefusedLink(from))
                plan.skipped << QStringLiteral("%1 -> %2 (the rename was refused: %3)")
                                    .arg(from, to, fileio::reasonClause(fileio::kLinkNotFollowed));
            else
                plan.skipped << QStringLiteral("%1 (missing, a folder or write-protected)").arg(shown);
            continue;
        }
        if (to == from)
            continue;
        plan.moves.push_back({i, from, to, fileName, file});
    }

    if (request.namesOnly)
        return plan;

    // Clashes: two files given one name, or a name another file holds.
    QHash<QString, QStringList> sourcesByTarget;
    QStringList targetOrder;
    for (const Plan::FileMove& m : plan.moves) {
        if (!sourcesByTarget.contains(m.to))
            targetOrder << m.to;
        sourcesByTarget[m.to] << m.from;
    }
    for (const QString& to : targetOrder) {
        const QStringList& sources = sourcesByTarget[to];
        if (sources.size() > 1)
            plan.clashes << QStringLiteral("%1 -> %2 (several files, one new name)")
                                .arg(sources.join(QLatin1String(", ")), to);
        else if (entryExists(to))
            plan.clashes << QStringLiteral("%1 -> %2 (another file has this name)").arg(sources.first(), to);
    }
    return plan;
}

namespace {

// The name beside the move's old one that a rename left a file at.
QString asidePath(const Plan::FileMove& m, const QByteArray& aside)
{
    return QFileInfo(m.from).path() + u'/' + QFile::decodeName(aside);
}

// The names of its own that a rename could not remove again, as clauses
// that each begin "; ".
QString staysClauses(const Plan::FileMove& m, const StaysAside& stays)
{
    QString clauses;
    for (const auto& [name, what] : stays)
        clauses += (what == Stays::File     ? QStringLiteral("; %1 is left as a second name of the file")
                        : what == Stays::Theirs ? QStringLiteral("; %1 is left as a second name of that program's file")
                                                : QStringLiteral("; an incomplete copy of the file is left as %1"))
                       .arg(asidePath(m, name));
    return clauses;
}

// What a copy made again could not keep of the file, as a clause.
QString lacking(const QString& copyLacks)
{
    return copyLacks.isEmpty() ? QString() : QStringLiteral(", which could not keep ") + copyLacks;
}

// A move that did not happen, with why, and what a failed rename left
// (`aside`, the name beside the old one where it left a file; `copyLacks`,
// what a copy made again lacks; `stays`, names of its own left).
QString refusedLine(const Plan::FileMove& m, int error, Leftover leftover = Leftover::None,
                    const QByteArray& aside = {}, const QString& copyLacks = {}, const StaysAside& stays = {})
{
    QString why = error == fileio::kReplacedMeanwhile
        ? fileio::reasonClause(error)
        : QStringLiteral("the rename was refused: ") + fileio::reasonClause(error);
    if (leftover == Leftover::SecondName)
        why += QStringLiteral("; %1 is left as a second name of the file at the old name").arg(m.to);
    else if (leftover == Leftover::OthersAtNewName)
        why += QStringLiteral("; another program put a file at %1 meanwhile, which is left as it is").arg(m.to);
    else if (leftover == Leftover::OthersPutBack)
        why += QStringLiteral("; its file, which the rename took, is back at the old name");
    else if (leftover == Leftover::OthersRenamed)
        why += QStringLiteral("; its file, which the rename took, is left at %1").arg(m.to);
    else if (leftover == Leftover::OthersAside)
        why += QStringLiteral("; its file, which the rename took, is left as %1").arg(asidePath(m, aside));
    else if (leftover == Leftover::OwnAside)
        why += QStringLiteral("; another program's file took the old name too, and the file is left as %1")
                   .arg(asidePath(m, aside));
    else if (leftover == Leftover::OthersAtNewNameAside)
        why += QStringLiteral("; another program put a file at %1 meanwhile, which is left as %2")
                   .arg(m.to, asidePath(m, aside));
    else if (leftover == Leftover::SecondNameAside)
        why += QStringLiteral("; %1 is left as a second name of the file at the old name").arg(asidePath(m, aside));
    else if (leftover == Leftover::Restored)
        why += QStringLiteral("; another program put a file at %1 as the old name was removed, which is left as it "
                              "is, and the file is back at the old name as a copy%2")
                   .arg(m.to, lacking(copyLacks));
    else if (leftover == Leftover::RestoredAside)
        why += QStringLiteral("; another program put a file at %1 as the old name was removed, which is left as it "
                              "is, and a file at the old name too: the file is left as a copy at %2%3")
                   .arg(m.to, asidePath(m, aside), lacking(copyLacks));
    else if (leftover == Leftover::Lost)
        why += QStringLiteral("; another program put a file at %1 as the old name was removed, which is left as it "
                              "is, and the file could not be made again at the old name: its contents are lost")
                   .arg(m.to);
    return QStringLiteral("%1 -> %2 (%3)").arg(m.from, m.to, why + staysClauses(m, stays));
}

} // namespace

Result applySampleRename(Instrument& ins, const Plan& plan)
{
    Result result;
    if (plan.refused())
        return result;
    result.notRenamed = plan.skipped;
    if (plan.namesOnly) {
        for (const Plan::NameChange& c : plan.nameChanges) {
            if (c.zone < 0 || c.zone >= static_cast<qint64>(ins.ZoneSamples.size()))
                continue;
            ins.ZoneSamples[static_cast<size_t>(c.zone)].Samplename = c.newName;
            ++result.zonesRenamed;
        }
        return result;
    }

    // The zones of every file before any rename: a renamed zone's path changes.
    QHash<fileio::FileId, std::vector<size_t>> zonesByFile;
    for (size_t j = 0; j < ins.ZoneSamples.size(); ++j)
        if (const std::optional<fileio::FileId> file = fileio::FileId::ofPath(fileKey(ins, qint64(j))))
            zonesByFile[*file].push_back(j);

    // Each file renamed in its folder as the path walker opens it: every link
    // on the way followed by the one rule that every writer keeps.
    fileio::Folders folders;
    for (const Plan::FileMove& m : plan.moves) {
        if (m.zone < 0 || m.zone >= static_cast<qint64>(ins.ZoneSamples.size()))
            continue;
        const fileio::PathParts from = fileio::splitPath(QFile::encodeName(m.from));
        const QByteArray to = QFile::encodeName(m.fileName);
        std::shared_ptr<const fileio::Folder> folder;
        if (const int error = folders.open(from.folder, folder)) {
            result.notRenamed << refusedLine(m, error);
            continue;
        }
        // Checked again: the disk may have changed since the plan was made.
        struct stat st;
        if (::fstatat(folder->fd.get(), to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            result.notRenamed << QStringLiteral("%1 -> %2 (another file has this name)").arg(m.from, m.to);
            continue;
        }
        actAt(RenameStep::Rename, m.from);
        // The old name must still reach the file planned, by the rule every
        // writer follows links by; the entry there is what is renamed.
        fileio::FileId entry;
        fileio::FileId file;
        int error = lookAt(folder, from.name, entry, file);
        if (!error && (!m.file || file != *m.file))
            error = fileio::kReplacedMeanwhile;
        Leftover leftover = Leftover::None;
        QByteArray aside;
        QString copyLacks;
        StaysAside stays;
        if (!error)
            error = renameWithoutReplacing(folder->fd.get(), from.name.constData(), to.constData(), entry, m.from,
                                           leftover, aside, copyLacks, stays);
        if (error) {
            result.notRenamed << refusedLine(m, error, leftover, aside, copyLacks, stays);
            continue;
        }
        if (leftover == Leftover::OthersAtOldName || leftover == Leftover::OthersPutBack)
            result.notRenamed << QStringLiteral("%1 -> %2 (renamed, but another program put a file at the old name "
                                                "meanwhile, which is left as it is%3)")
                                     .arg(m.from, m.to, staysClauses(m, stays));
        else if (leftover == Leftover::OthersAside)
            result.notRenamed << QStringLiteral("%1 -> %2 (renamed, but another program put a file at the old name "
                                                "meanwhile, which is left as %3%4)")
                                     .arg(m.from, m.to, asidePath(m, aside), staysClauses(m, stays));
        else if (!stays.isEmpty())
            result.notRenamed << QStringLiteral("%1 -> %2 (renamed, but%3)")
                                     .arg(m.from, m.to, staysClauses(m, stays).mid(1));
        ++result.filesRenamed;
        ins.sampleFilesRenamedOnDisk = true;
        mp_Zones& first = ins.ZoneSamples[size_t(m.zone)];
        first.Samplename = withLastPart(first.Samplename, m.fileName);
        ++result.zonesRenamed;
        // Every other zone that reached the file follows where the new name
        // reaches it too; a hard link elsewhere still does under its own name.
        if (!m.file)
            continue;
        for (size_t j : std::as_const(zonesByFile[*m.file])) {
            if (qint64(j) == m.zone)
                continue;
            mp_Zones& z = ins.ZoneSamples[j];
            const QString oldName = z.Samplename;
            z.Samplename = withLastPart(oldName, m.fileName);
            if (fileio::FileId::ofPath(fileKey(ins, qint64(j))) == m.file) {
                ++result.zonesRenamed;
                continue;
            }
            z.Samplename = oldName;
            const QString path = fileKey(ins, qint64(j));
            if (fileio::FileId::ofPath(path) != m.file)
                result.notRenamed << QStringLiteral("%1 (a link to %2, which was renamed)").arg(path, m.from);
        }
    }
    return result;
}

void setRenameSeamForTesting(RenameSeam seam)
{
    renameSeam() = std::move(seam);
}

} // namespace SampleRename
