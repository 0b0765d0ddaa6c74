#include "fileio/FileId.h"

#include <QFile>
#include <QHashFunctions>

namespace fileio {

std::optional<FileId> FileId::ofPath(const QString& path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return of(st);
}

size_t qHash(const FileId& id, size_t seed)
{
    return qHashMulti(seed, id.device, id.inode);
}

} // namespace fileio
