#include "formats/wav/WavFiles.h"

#include <QFile>
#include <QFileInfo>

namespace wav {

bool openExistingFile(const QString& path, QFile& file, QIODevice::OpenMode mode)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // Regular files only: opening a pipe or device would block.
    if (!info.isFile())
        return false;
    file.setFileName(path);
    return file.open(mode);
}

} // namespace wav
