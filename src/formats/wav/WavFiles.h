#pragma once

#include <QIODevice>
#include <QString>

#include <functional>

class QFile;

namespace wav {
// Opens `path` when it names a regular file (or a link to one); false otherwise.
bool openExistingFile(const QString& path, QFile& file, QIODevice::OpenMode mode);
// A file is replaced by rename, which a read-only file would not stop: one
// that is not writable, or marked read-only for everyone, counts as locked.
bool isLockedFile(const QString& path);
// Calls look(i) once for each i in 0..count-1. Looking at a file costs a few
// system calls and almost no computing, so a long run is shared out over a
// few threads, all joined before it returns; look may only fill its own
// index's result, which the caller puts together afterwards.
void forEachFileIndex(qsizetype count, const std::function<void(qsizetype i)>& look);
} // namespace wav
