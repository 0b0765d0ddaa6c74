#include "model/DocumentFileQuestion.h"

#include "fileio/FileIo.h"
#include "model/Host.h"
#include "model/Instrument.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const char kChangedSinceSeen[] = "The file was changed by another program since it was opened or last saved. "
                                 "Replace it with this instrument?";

// Whether the file open as `fd` is the one at the document's path now: a
// file another program put there since it was seen is the document's too.
bool isAtDocumentsPath(const QString& documentPath, int fd)
{
    struct stat at {};
    struct stat planned {};
    return !documentPath.isEmpty() && ::stat(QFile::encodeName(documentPath).constData(), &at) == 0
        && ::fstat(fd, &planned) == 0 && at.st_dev == planned.st_dev && at.st_ino == planned.st_ino;
}

} // namespace

bool DocumentFileQuestion::askReplace()
{
    return m_host.ask(QString::fromLatin1(kChangedSinceSeen), {QStringLiteral("&No"), QStringLiteral("&Yes")},
                      QDir::toNativeSeparators(m_path))
        == 1;
}

bool DocumentFileQuestion::isDocument(int fd) const
{
    return reachesSeenFile(m_ins.OriginalOpenSFZFileSeen, m_ins.OriginalOpenSFZFile, m_path, fd)
        || isAtDocumentsPath(m_ins.OriginalOpenSFZFile, fd);
}

bool DocumentFileQuestion::askBeforehand()
{
    struct stat st {};
    int error = 0;
    const fileio::UniqueFd fd = fileio::openFile(AT_FDCWD, QFile::encodeName(m_path).constData(), O_RDONLY, st, error);
    if (!fd.valid())
        return true; // nothing there yet that a write would lose: the write itself asks if that changes
    if (!isDocument(fd.get()) || !changedSince(m_ins.OriginalOpenSFZFileSeen, fd.get()))
        return true;
    if (!askReplace())
        return false;
    m_agreedTo = SeenFile::of(st, {});
    return true;
}

fileio::MayReplace DocumentFileQuestion::mayReplace()
{
    return [this](int plannedFd) {
        m_planFoundDocument = isDocument(plannedFd);
        if (!m_planFoundDocument || !changedSince(m_ins.OriginalOpenSFZFileSeen, plannedFd))
            return true;
        // The user said yes to the file as it stood then: asked again only
        // where it changed since (every write and change of mode or owner
        // moves its change time).
        struct stat now {};
        if (m_agreedTo.known && ::fstat(plannedFd, &now) == 0 && SeenFile::of(now, {}) == m_agreedTo)
            return true;
        return askReplace();
    };
}

bool DocumentFileQuestion::wroteDocument() const
{
    return m_planFoundDocument || (!m_ins.OriginalOpenSFZFile.isEmpty() && m_path == m_ins.OriginalOpenSFZFile);
}
