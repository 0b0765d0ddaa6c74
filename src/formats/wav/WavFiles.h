#pragma once

#include <QIODevice>
#include <QString>

class QFile;

namespace wav {
// Opens `path` when it names an existing file that is no folder; false otherwise.
bool openExistingFile(const QString& path, QFile& file, QIODevice::OpenMode mode);
} // namespace wav
