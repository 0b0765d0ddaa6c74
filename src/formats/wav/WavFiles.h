#pragma once

#include <QIODevice>
#include <QString>

class QFile;
class QFileInfo;

namespace wav {
// Why a sample path names no regular file (nor a link to one): "it is a
// folder", "the file is missing", "it is not a regular file", or the
// system's reason where a folder on the way may not be entered; empty for a
// regular file. Every WAV tool names a file it leaves out so.
QString whyNoRegularFile(const QFileInfo& info);
// Opens `path` for reading when it names a regular file (or a link to
// one); false otherwise, and for any other mode, with why in `whyNot`.
bool openExistingFile(const QString& path, QFile& file, QIODevice::OpenMode mode, QString* whyNot = nullptr);
// A file is replaced by rename, which a read-only file would not stop: one
// that is not writable, or marked read-only for everyone, counts as locked.
bool isLockedFile(const QString& path);
// Marked read-only for everyone, which root's writes would pass over.
bool isMarkedReadOnly(unsigned mode);
} // namespace wav
