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
    const std::optional<PlannedFile>& planned = m_replacement.replaces();
    m_backups = planned ? backupsClause(backupsBeside(planned->folder->fd.get(), planned->folder->path, planned->name))
                        : QString();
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
    if (m_inPlace)
        return m_inPlace->commit(target);
    if (!m_asked)
        return m_replacement.commit(target);
    int error = m_replacement.sync(target);
    const std::optional<ContentDigest> now = error ? std::nullopt : plannedContents();
    if (now && !(*now == *m_asked)) {
        m_replacement.discard();
        error = kChangedMeanwhile;
    }
    return error ? error : m_replacement.rename();
}

QString WholeFileWrite::reason(int error) const
{
    const QString why = reasonWithoutBackups(error);
    return m_backups.isEmpty() ? why : why + QStringLiteral("; ") + m_backups;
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
    return left.isEmpty() || m_backups.isEmpty() ? left + m_backups : left + QStringLiteral("; ") + m_backups;
}

QString WholeFileWrite::notKept() const
{
    return m_inPlace ? m_inPlace->notKept() : QString();
}

} // namespace fileio
