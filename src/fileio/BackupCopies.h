#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The copy of a file's old contents that a write into the file itself keeps
// beside it until the new contents are in (InPlaceReplacement.h), under a
// name a user sees and knows for a backup: "Piano.sfz.zonaris-backup", or
// "Piano.sfz.zonaris-backup-2" up to "-9" where earlier copies hold the
// names before. A write that finishes removes its own copy; one found
// beside a file is that of a write that did not finish (killed, or the
// power gone), or whose old contents could not be put back: the file may
// be torn, and the copy is left for the user.
namespace fileio {

constexpr int kBackupNames = 9;

// The `n`th name (0 to kBackupNames - 1) for a copy of the file `name`; a
// long name is cut so that the copy's stays a valid name.
QByteArray backupName(const QByteArray& name, int n);

// The copies that stay beside the file `name` in the open folder `folder`
// (regular files at those names), as paths in `folderPath`.
QStringList backupsBeside(int folder, const QByteArray& folderPath, const QByteArray& name);
// The same beside the file `path` reaches, links followed.
QStringList backupsBeside(const QString& path);

// For a message: each copy named, as a clause ("a copy of its old contents
// from a save into it that did not finish, which may have left the file
// torn, stays as ..."); empty where none.
QString backupsClause(const QStringList& copies);

} // namespace fileio
