#include "formats/wav/WavFiles.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace wav {

QString whyNoRegularFile(const QFileInfo& info)
{
    if (info.isDir())
        return QStringLiteral("it is a folder");
    if (!info.exists()) // a link to nothing too
        return QStringLiteral("the file is missing");
    if (!info.isFile())
        return QStringLiteral("it is not a regular file");
    return {};
}

bool openExistingFile(const QString& path, QFile& file, QIODevice::OpenMode mode)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // Only a regular file (or a link to one): opening a pipe would block.
    if (!info.isFile())
        return false;
    file.setFileName(path);
    return file.open(mode);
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
