#include "formats/wav/WavFiles.h"

#include <QFile>
#include <QFileInfo>

namespace wav {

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
    const QFileInfo file(path);
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !file.isWritable() || !(file.permissions() & anyWrite);
}

} // namespace wav
