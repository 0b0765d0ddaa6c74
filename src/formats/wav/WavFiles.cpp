#include "formats/wav/WavFiles.h"

#include "fileio/FileIo.h"
#include "fileio/Reasons.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace wav {

QString whyNoRegularFile(const QFileInfo& info)
{
    if (info.isDir())
        return QStringLiteral("it is a folder");
    if (!info.exists()) { // a link to nothing too
        // A folder on the way that may not be entered hides a file that may be there.
        struct stat st {};
        const int error = ::stat(QFile::encodeName(info.filePath()).constData(), &st) == 0 ? 0 : errno;
        return error == ENOENT || error == ENOTDIR || error == 0 ? QStringLiteral("the file is missing")
                                                                : qt_error_string(error);
    }
    if (!info.isFile())
        return fileio::reasonClause(fileio::kNotARegularFile);
    return {};
}

bool openExistingFile(const QString& path, QFile& file, QIODevice::OpenMode mode, QString* whyNot)
{
    if (path.isEmpty() || (mode & ~(QIODevice::ReadOnly | QIODevice::Unbuffered)))
        return false;
    // Only a regular file (or a link to one), told by what was opened, and
    // opened without waiting: a pipe put at the path would block the read.
    struct stat st {};
    int error = 0;
    fileio::UniqueFd fd = fileio::openFile(AT_FDCWD, QFile::encodeName(path).constData(), O_RDONLY, st, error);
    if (!fd.valid()) {
        if (whyNot)
            *whyNot = fileio::reasonClause(error);
        return false;
    }
    file.setFileName(path);
    if (!file.open(fd.get(), mode, QFileDevice::AutoCloseHandle)) {
        if (whyNot)
            *whyNot = file.errorString();
        return false;
    }
    fd.release();
    return true;
}

bool isLockedFile(const QString& path)
{
    // Two system calls: asked of thousands of files at a time.
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (path.isEmpty() || ::stat(native.constData(), &st) != 0)
        return true;
    return ::access(native.constData(), W_OK) != 0 || isMarkedReadOnly(st.st_mode);
}

bool isMarkedReadOnly(unsigned mode)
{
    return !(mode & (S_IWUSR | S_IWGRP | S_IWOTH));
}

} // namespace wav
