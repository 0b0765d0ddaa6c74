#pragma once

#include <QString>

namespace fileio {

// The failures of the file work here that no errno names; every other
// failure is the errno the system gave.
constexpr int kNotARegularFile = -1; // a folder, pipe, device or socket where a file is meant
constexpr int kLinkNotFollowed = -2; // another user's link in a sticky folder that everyone may write
// Another program's work on a file a write was about to replace, which the
// write left as it found it: a change of the file, another file (or none)
// put at its path, a file put where there was none, a write into the new file.
constexpr int kChangedMeanwhile = -3;
constexpr int kReplacedMeanwhile = -4;
constexpr int kMadeMeanwhile = -5;
constexpr int kNewFileChanged = -6;
// Another program's file put at the new file's name, or that name removed,
// before the new file took the old one's place.
constexpr int kNewFileReplaced = -10;
// No /proc, through which alone an existing file is opened as it was looked at.
constexpr int kNoSafeOpen = -7;
// Another program's work on a file right after this run's new file took its
// path, which stays: a change of the new file, or the path no longer naming it.
constexpr int kChangedAfterSave = -8;
constexpr int kReplacedAfterSave = -9;
// Another program's change found during the write into the file itself,
// where the file then holds the new contents whole: written, but what that
// program wrote may have gone under this run's later writes.
constexpr int kChangedDuringSave = -21;
// Another program's write into the file itself over what this run had
// already written there: the file holds the new contents whole, but for
// that program's bytes, which stay.
constexpr int kChangedInSavedText = -22;
// Not a failure: a new file could not keep what the old one has (its
// owner, group, set-id bits, attributes or other names), so the file itself
// is to be written (InPlaceReplacement.h).
constexpr int kWriteInPlace = -11;
// The folder of a file to be replaced does not let this user make a file in
// it, where the new file would have been made.
constexpr int kFolderNotWritable = -12;
// Another program holds a lock on a file to be written into.
constexpr int kLockedByAnother = -13;
// Another program holds a lease on a file to be opened (fcntl F_SETLEASE),
// which keeps other programs from opening it until it lets go.
constexpr int kLeasedByAnother = -20;
// A file of another user's in a folder that everyone may write and that
// keeps each file for its owner alone to replace (the sticky bit).
constexpr int kOwnerAloneReplaces = -14;
// Whether the failure is one of those: the file was written, and taken from
// the path or changed there only afterwards.
constexpr bool isAfterSave(int error)
{
    return error == kChangedAfterSave || error == kReplacedAfterSave || error == kChangedDuringSave
        || error == kChangedInSavedText;
}

// A failure's text as a sentence, for a message: the system's reason, or ours
// ("It is not a regular file.").
QString reasonText(int error);
// The same as a clause, for a list of files ("it is not a regular file").
QString reasonClause(int error);

} // namespace fileio
