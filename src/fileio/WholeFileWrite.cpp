#include "fileio/WholeFileWrite.h"

#include "fileio/BackupCopies.h"
#include "fileio/FileId.h"
#include "fileio/Reasons.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace fileio {

int WholeFileWrite::createOver(const QString& target, qint64 size, const MayReplace& mayReplace)
{
    const int error = m_replacement.createOver(target);
    findBackups();
    m_asked.reset();
    if ((error == 0 || error == kWriteInPlace) && mayReplace && m_replacement.replacesFd() >= 0) {
        m_asked = plannedContents();
        if (!mayReplace(m_replacement.replacesFd())) {
            m_replacement.discard();
            return ECANCELED;
        }
    }
    return intoItselfWhereNeeded(error, size);
}

std::optional<ContentDigest> WholeFileWrite::plannedContents() const
{
    const std::optional<PlannedFile>& planned = m_replacement.replaces();
    if (!planned || !S_ISREG(planned->mode))
        return std::nullopt;
    struct stat st {};
    int error = 0;
    const UniqueFd fd = openFile(AT_FDCWD, heldPath(m_replacement.replacesFd()).constData(), O_RDONLY, st, error);
    ContentDigest digest;
    if (!fd.valid() || FileId::of(st) != planned->id || qint64(st.st_size) != planned->size
        || digestFile(fd.get(), planned->size, digest) != 0)
        return std::nullopt;
    return digest;
}

int WholeFileWrite::createForEntry(const QString& target, qint64 size)
{
    const int error = m_replacement.createForEntry(target);
    findBackups();
    m_asked.reset();
    return intoItselfWhereNeeded(error, size);
}

void WholeFileWrite::findBackups()
{
    m_named.clear();
    m_stale.clear();
    m_folder.reset();
    // A file not there yet has no copies, but may have a hidden file of a
    // save that was to make it.
    const std::optional<PlannedFile>& planned = m_replacement.replaces();
    m_folder = planned ? planned->folder : m_replacement.folder();
    m_name = planned ? planned->name : m_replacement.name();
    if (!m_folder)
        return;
    // This write's own new file is none of them.
    struct stat own {};
    const std::optional<FileId> ownId = m_replacement.fd() >= 0 && ::fstat(m_replacement.fd(), &own) == 0
        ? std::optional(FileId::of(own))
        : std::nullopt;
    std::optional<bool> underWay;
    struct stat folderSt {};
    std::optional<LeftInFolder> here;
    if (!m_listed || ::fstat(m_folder->fd.get(), &folderSt) != 0 || m_listed->folder() != FileId::of(folderSt))
        here.emplace(m_folder->fd.get(), m_folder->path);
    const LeftInFolder& folder = here ? *here : *m_listed;
    for (LeftBehind& left : folder.of(m_name, ownId ? &*ownId : nullptr, true)) {
        // Another write into the file, under way, holds its lock: its copy stays.
        if (goesWithTheNextSave(left) && !underWay)
            underWay = heldLockType(m_replacement.replacesFd()) != F_UNLCK;
        (goesWithTheNextSave(left) && !*underWay ? m_stale : m_named).push_back(std::move(left));
    }
}

void WholeFileWrite::sizesAfterWrite()
{
    struct stat st {};
    const bool there = m_folder && ::fstatat(m_folder->fd.get(), m_name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(st.st_mode);
    for (LeftBehind& left : m_named) {
        left.fileSize = there ? qint64(st.st_size) : -1;
        left.saved = true;
    }
}

void WholeFileWrite::removeStaleBackups()
{
    for (const LeftBehind& left : m_stale)
        removeLeftBehind(m_folder->fd.get(), left);
    m_stale.clear();
}

int WholeFileWrite::intoItselfWhereNeeded(int error, qint64 size)
{
    m_inPlace.reset();
    m_begun = false;
    if (error != kWriteInPlace)
        return error;
    m_why = m_replacement.notKept();
    m_inPlace = std::make_unique<InPlaceReplacement>();
    error = m_inPlace->begin(*m_replacement.replaces(), size, m_asked);
    m_begun = error == 0;
    m_replacement.discard();
    return error;
}

int WholeFileWrite::append(const QByteArray& bytes)
{
    return m_inPlace ? m_inPlace->append(bytes) : m_replacement.append(bytes);
}

int WholeFileWrite::commit(const QString& target)
{
    int error = 0;
    if (m_inPlace) {
        error = m_inPlace->commit(target);
    } else if (!m_asked) {
        error = m_replacement.commit(target);
    } else {
        error = m_replacement.sync(target);
        const std::optional<ContentDigest> now = error ? std::nullopt : plannedContents();
        if (now && !(*now == *m_asked)) {
            m_replacement.discard();
            error = kChangedMeanwhile;
        }
        if (!error)
            error = m_replacement.rename();
    }
    if (error == 0 || isAfterSave(error)) {
        removeStaleBackups();
        sizesAfterWrite();
    }
    return error;
}

QString WholeFileWrite::reason(int error) const
{
    const QString why = reasonWithoutBackups(error);
    const QString backups = leftBehindClause(m_named);
    return backups.isEmpty() ? why : why + QStringLiteral("; ") + backups;
}

QString WholeFileWrite::reasonWithoutBackups(int error) const
{
    if (!m_inPlace)
        return m_replacement.reason(error);
    if (m_begun)
        return m_inPlace->reason(error);
    // Not begun: why the file itself could not be written, and why it was to be.
    QString why = error == EACCES
        ? QStringLiteral("This user may not read the file, so its old contents could not be copied before it is "
                         "written into.")
        : m_inPlace->reason(error);
    if (!why.endsWith(u'.'))
        why += u'.'; // the system's reasons have no full stop
    return why + QStringLiteral(" It was to be written into itself, since a new file in its place could not keep %1.")
                     .arg(m_why);
}

QString WholeFileWrite::leftBehind() const
{
    const QString left = m_inPlace ? m_inPlace->leftBehind() : m_replacement.leftBehind();
    const QString backups = leftBehindClause(m_named);
    return left.isEmpty() || backups.isEmpty() ? left + backups : left + QStringLiteral("; ") + backups;
}

QString WholeFileWrite::notKept() const
{
    return m_inPlace ? m_inPlace->notKept() : QString();
}

} // namespace fileio
