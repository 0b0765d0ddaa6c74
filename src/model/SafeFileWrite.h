#pragma once

#include <QString>

#include <functional>

class QByteArray;
class QFileDevice;
class QIODevice;
class QSaveFile;

// Writes all of `bytes`, going on after a short write: a file that a full
// disk cuts short gives its reason (errorString()) only on the write after.
// Whether all was written.
bool writeFully(QIODevice& out, const QByteArray& bytes);

// Completes a QSaveFile whose writes all went through. The rest of the text
// still in the device's buffer must reach the temporary file before commit()
// puts it in place: on a full disk commit() alone can rename a short file over
// the target and still succeed. On any failure the temporary file is removed
// and the target is left as it was. Empty: committed; otherwise the reason.
QString commitSaveFile(QSaveFile& file);

// Writes the rest of a device's buffer into its file, for a temporary file
// that is renamed over `target` afterwards. Empty: flushed; otherwise the
// reason.
QString flushFile(QFileDevice& file, const QString& target);

// Drops a QSaveFile after a failed write or read: the temporary file is
// removed, the target left as it was. Gives the reason the file held.
QString cancelSaveFile(QSaveFile& file);

// Tests only: makes commitSaveFile and flushFile fail as a failed flush
// would, with the reason `failure` gives for the target's path (empty: no
// failure). An empty function ends it.
void setSaveFileFlushFailureForTesting(std::function<QString(const QString& path)> failure);
