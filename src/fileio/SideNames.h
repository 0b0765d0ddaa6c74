#pragma once

#include <QByteArray>

#include <sys/types.h>

#include <optional>

// The names of the files a write leaves beside a file, each formed and read
// here alone, so that what the open looks for is just what the writes make:
// the copies of a write into the file itself (BackupCopies.h), the hidden
// new file of a replacement (ReplacementFile.h), the file of another
// program's change kept at a replacement, and the name a sample's rename
// moves a name aside to (SampleRename.cpp).
namespace fileio {

constexpr int kBackupNames = 9;
constexpr int kKeptNames = 9;

// `name` as the start of a name with `room` more bytes behind it: as it
// stands where all fits the system's limit, otherwise cut at a character's
// edge and ended with a short digest of the whole name, so that two names
// cut alike still give two names.
QByteArray fittedName(const QByteArray& name, int room);

// The `n`th name (0 to kBackupNames - 1) for a copy of the file `name`:
// "Piano.sfz.zonaris-backup", then "-2" up to "-9".
QByteArray backupName(const QByteArray& name, int n);
// Whether the copies of the file `name` have its name cut (fittedName): a
// file of another name may then have copies of those names too.
bool backupNamesCut(const QByteArray& name);
// Whether `entry` is a name backupName() gives; `mayBe`, a first sieve of
// a folder's entries that lets through every name of this file.
bool isBackupName(const QByteArray& entry);
bool mayBeSideName(const char* entry);

// The start of the hidden temporary names a new file for the file `name`
// takes beside it (ReplacementFile.h), up to seven characters before its end:
// ".Piano.sfz.", or where the name is cut (fittedName) ending in '~' in place
// of '.', so that only the file it is of has it.
QByteArray hiddenStem(const QByteArray& name);
// The whole hidden name of the random number `random`: hiddenStem() and
// four to seven digits and small letters of base 36, the very names the
// open takes for what a killed save left.
QByteArray hiddenName(const QByteArray& name, quint32 random);
// The stem of `entry` where it is a hidden name as above, or nothing.
QByteArray hiddenStemOf(const QByteArray& entry);

// The `n`th name (0 to kKeptNames - 1) for what another program left in the
// old file of `name` at its replacement: "Piano.sfz.zonaris-changed", then
// "-2" up to "-9".
QByteArray keptName(const QByteArray& name, int n);

// The name a rename of the process `pid` moves a name aside to:
// ".zonaris-rename-", the number, '-' and `random` in base 36.
QByteArray renameAsideName(pid_t pid, quint32 random);
// The process whose number `entry` holds, where it is such a name (0 for a
// number no process has).
std::optional<pid_t> renameAsideProcess(const QByteArray& entry);

} // namespace fileio
