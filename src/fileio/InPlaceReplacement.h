#pragma once

#include "fileio/ContentDigest.h"
#include "fileio/FileIo.h"
#include "fileio/PlannedFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>

namespace fileio {

enum class InPlaceStep;
class WriteLease;

// A file written into itself, where no new file could stand in for it (its
// owner, group, set-id bits or attributes would not be kept, or other names
// would keep the old contents), as careful editors write such a file: its
// old contents copied beside it first, the new length reserved, then the new
// contents written over the old ones under a lock of the file's own and read
// back. Owner, group, mode, ACL, attributes, names and inode stay; a failure
// puts the old contents back from the copy, or leaves the copy and names it.
// The copy has a name a user knows for a backup (BackupCopies.h), so that
// what a kill in the middle leaves of the old contents is found.
class InPlaceReplacement {
public:
    InPlaceReplacement() = default;
    ~InPlaceReplacement() { discard(); }
    InPlaceReplacement(const InPlaceReplacement&) = delete;
    InPlaceReplacement& operator=(const InPlaceReplacement&) = delete;

    // The file `planned` names, as the plan saw it, opened for reading and
    // writing and locked as the WAV edits lock theirs; its contents copied
    // beside it under the first free backup name (BackupCopies.h), marked
    // as this save's copy from the first, 0600 and marked whole once it
    // holds them all, and synced; `size` bytes reserved in it, so
    // that a full disk stops the save before the file changes (the file's
    // contents then still the ones copied). `asked`, where given, is what
    // the file held when the user agreed to the write: the copy must hold
    // just that. 0, or the errno or a failure of Reasons.h, the file then as
    // it was.
    int begin(const PlannedFile& planned, qint64 size, const std::optional<ContentDigest>& asked = {});
    // `bytes` over the old contents, after what append() wrote before.
    // 0, or the failure, the old contents then put back (see discard()).
    int append(const QByteArray& bytes);
    // The file cut to what append() wrote (never grown: a file no longer
    // than that is left as it is), synced, given its mode again (a
    // write clears the set-id bits), read back once more, and the copy
    // removed. `target` names the file for the sync's test seam. 0;
    // kChangedAfterSave or kReplacedAfterSave where another program changed
    // the file or took it from its path right after; kChangedMeanwhile where
    // the read back finds another program's bytes, which stay, and so does
    // the copy (where another program's change found before the cut left
    // the file holding just the new contents, they count as written:
    // kChangedDuringSave; where they are over this run's own writes, the
    // file holding the new contents with them: kChangedInSavedText, the copy
    // named); or the failure, the old contents then put back (see
    // discard()).
    int commit(const QString& target);
    // Before commit() is done: the old contents put back from the copy,
    // where this run wrote into the file and the file holds just what its
    // writes left there (read, not told by the change time alone), then the
    // copy removed; otherwise the file stays as it is, and the copy too,
    // named by leftBehind().
    void discard();

    // The system's reason, or ours, with what leftBehind() names.
    QString reason(int error) const;
    // The copy of the old contents, where it stays, and why; empty where
    // nothing was left.
    const QString& leftBehind() const { return m_leftBehind; }
    // What the file could not keep of what it was (its set-id bits, which a
    // write of another user's clears, its file capabilities, which any write
    // takes off), as sentences; empty where it kept all.
    const QString& notKept() const { return m_notKept; }

private:
    int copyOldContents();
    int reserve(qint64 size);
    // 0 while the file is as the plan, or this run's last write, left it.
    int unchanged();
    // The last look right before a write over the bytes from `from` to
    // `to`, after any wait for the lease: they must still be old (a write
    // through a shared mapping moves no time, nor does one in the clock tick
    // of this run's last write), then the size and change time as planned,
    // so that another program's write just before is seen in all but the
    // least time: kChangedMeanwhile, or the errno.
    int lastLook(qint64 from, qint64 to) const;
    // After the cut: where another program's shorter cut came right before
    // it, the cut grew the file with zeros; those are cut off again, so
    // that the file is as that program left it.
    void cutOffGrownZeros();
    // After the cut: how many bytes of what append() wrote the file holds
    // otherwise, where it is just as long; 0 where it is not, or cannot be read.
    qint64 bytesWrittenOver() const;
    // A write lease on the file for one step from the last look to the
    // change time its write gave the file (WriteLease.h), so that another
    // program's open for a write waits until after the step; waited for
    // about a tenth of a second where another open file of it exists,
    // then done without, as where the system grants none.
    void fence(std::optional<WriteLease>& lease) const;
    // After a write of this run's, which left the file `length` bytes long.
    int tookOwnWrite(qint64 length);
    int putBack();
    // 0 where the file holds just what this run's writes left: what
    // append() wrote, then as much of a write that failed part way as the
    // file holds, then the old contents beyond (none once cut);
    // kNewFileChanged, or the errno.
    int holdsOwnWrites() const;
    // 0 where the file holds its old contents from `from` to `to` (as the
    // copy has them); kChangedMeanwhile, or the errno.
    int stillOld(qint64 from, qint64 to) const;
    // The test seam of the steps.
    void took(InPlaceStep step) const;
    // 0 where the file, read through its descriptor, is `length` bytes and
    // has the digest `digest`; kNewFileChanged, or the errno.
    int holds(qint64 length, const ContentDigest& digest) const;
    // The mode the file had and its file capabilities, where a write of
    // this run's took them off: empty, or what could not be given back.
    QString modeBack();
    void removeCopy();
    void note(const QString& what);
    QString copyPath() const;

    std::optional<PlannedFile> m_plan; // as the last look, or this run's last write, left it
    qint64 m_oldSize = 0;
    mode_t m_oldMode = 0;
    std::optional<QByteArray> m_capabilities; // the file's, before this run wrote
    UniqueFd m_fd;
    UniqueFd m_copyFd;
    QByteArray m_copy; // the copy's name in the plan's folder
    struct stat m_copySt {};
    ContentDigest m_oldDigest;
    ContentDigest m_hash; // of what append() wrote
    qint64 m_written = 0;
    QByteArray m_pending; // what a write that failed was writing after m_written
    QList<QByteArray> m_pieces; // what append() wrote
    bool m_touched = false; // this run wrote into the file
    bool m_cut = false;     // to m_written
    bool m_done = false;
    bool m_namesTaken = false; // every name for the copy
    QString m_target;
    QString m_leftBehind;
    QString m_notKept;
};

// Tests only: `act` runs at the start of each append() of new contents into
// a file written in place, before its check, with the file's path and how
// much was written into it before; a non-zero return fails that append with
// it, as a failing disk. An empty function ends it.
void setInPlaceWriteForTesting(std::function<int(const QString& path, qint64 written)> act);

// Tests only: `act` runs at each step of a write into a file itself, with
// the file's path, as a process stopped or killed right there, or another
// program acting right then: the copy of the old contents made and checked;
// the room reserved, each append()'s write done, and the cut done, each
// right before this run takes the change time its step gave the file; the
// read back done, before the copy's removal; the last look before each
// piece's write and the cut done, right before that write; and right before
// each piece of the old contents goes into the copy. An empty function ends
// it.
enum class InPlaceStep { Copied, Reserved, Piece, Cut, ReadBack, Looked, CopyPiece, CopyMade, CopyMarked };
void setInPlaceStepsForTesting(std::function<void(InPlaceStep step, const QString& path)> act);

// Tests only: the system refuses the write lease of each step with `error`,
// as for another owner's file (EACCES); 0 ends it.
void setInPlaceLeaseRefusedForTesting(int error);

} // namespace fileio
