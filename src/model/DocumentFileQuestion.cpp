#include "model/DocumentFileQuestion.h"

#include "fileio/FileIo.h"
#include "fileio/Reasons.h"
#include "model/Host.h"
#include "model/Instrument.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const char kChangedSinceSeen[] = "The file was changed by another program since it was opened or last saved. "
                                 "Replace it with this instrument?";
const char kHeldByAnother[] = "The file could not be compared with what was opened or last saved, since another "
                              "program holds a lease on it. Replace it with this instrument?";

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

bool DocumentFileQuestion::askReplace(int unreadable)
{
    const char* question = unreadable == fileio::kLeasedByAnother ? kHeldByAnother : kChangedSinceSeen;
    return m_host.ask(QString::fromLatin1(question), {QStringLiteral("&No"), QStringLiteral("&Yes")},
                      QDir::toNativeSeparators(m_path))
        == 1;
}

bool DocumentFileQuestion::agreedTo(const SeenFile& now) const
{
    if (!m_agreedTo.known)
        return false;
    return now.digest ? !changedSince(m_agreedTo, now) : now == m_agreedTo;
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
    if (!isDocument(fd.get()))
        return true;
    int unreadable = 0;
    const SeenFile now = SeenFile::lookAt(fd.get(), &unreadable);
    if (!changedSince(m_ins.OriginalOpenSFZFileSeen, now))
        return true;
    if (!askReplace(unreadable))
        return false;
    m_agreedTo = now;
    return true;
}

fileio::MayReplace DocumentFileQuestion::mayReplace()
{
    return [this](int plannedFd) {
        m_planFoundDocument = isDocument(plannedFd);
        if (!m_planFoundDocument)
            return true;
        int unreadable = 0;
        const SeenFile now = SeenFile::lookAt(plannedFd, &unreadable);
        if (!changedSince(m_ins.OriginalOpenSFZFileSeen, now))
            return true;
        // The user said yes to what the file held then: asked again only
        // where it holds something else now.
        return agreedTo(now) || askReplace(unreadable);
    };
}

bool DocumentFileQuestion::wroteDocument() const
{
    return m_planFoundDocument || (!m_ins.OriginalOpenSFZFile.isEmpty() && m_path == m_ins.OriginalOpenSFZFile);
}
