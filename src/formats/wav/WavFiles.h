#pragma once

#include <QIODevice>
#include <QString>

class QFile;

namespace wav {
// Opens `path` when it names a regular file (or a link to one); false otherwise.
bool openExistingFile(const QString& path, QFile& file, QIODevice::OpenMode mode);
} // namespace wav
