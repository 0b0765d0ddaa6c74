#pragma once

#include "fileio/ContentDigest.h"
#include "fileio/FileIo.h"
#include "fileio/PlannedFile.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>

namespace fileio {

// A file written into itself, where no new file could stand in for it (its
// owner, group, set-id bits or attributes would not be kept, or other names
// would keep the old contents), as careful editors write such a file: its
// old contents copied beside it first, the new length reserved, then the new
// contents written over the old ones under a lock of the file's own and read
// back. Owner, group, mode, ACL, attributes, names and inode stay; a failure
// puts the old contents back from the copy, or leaves the copy and names it.
class InPlaceReplacement {
public:
    InPlaceReplacement() = default;
    ~InPlaceReplacement() { discard(); }
    InPlaceReplacement(const InPlaceReplacement&) = delete;
    InPlaceReplacement& operator=(const InPlaceReplacement&) = delete;

    // The file `planned` names, as the plan saw it, opened for reading and
    // writing and locked as the WAV edits lock theirs; its contents copied
    // beside it under a temporary name and synced; `size` bytes reserved in
    // it, so that a full disk stops the save before the file changes. 0, or
    // the errno or a failure of Reasons.h, the file then as it was.
    int begin(const PlannedFile& planned, qint64 size);
    // `bytes` over the old contents, after what append() wrote before.
    // 0, or the failure, the old contents then put back (see discard()).
    int append(const QByteArray& bytes);
    // The file cut to what append() wrote, synced, given its mode again (a
    // write clears the set-id bits), read back once more, and the copy
    // removed. `target` names the file for the sync's test seam. 0;
    // kChangedAfterSave or kReplacedAfterSave where another program changed
    // the file or took it from its path right after; or the failure, the old
    // contents then put back (see discard()).
    int commit(const QString& target);
    // Before commit() is done: the old contents put back from the copy,
    // where this run wrote into the file and the file is as its last write
    // left it, then the copy removed; otherwise the copy stays, named by
    // leftBehind().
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
    // After a write of this run's, which left the file `length` bytes long.
    int tookOwnWrite(qint64 length);
    int putBack();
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
    bool m_touched = false; // this run wrote into the file
    bool m_done = false;
    QString m_target;
    QString m_leftBehind;
    QString m_notKept;
};

// Tests only: `act` runs at the start of each append() of new contents into
// a file written in place, before its check, with the file's path and how
// much was written into it before; a non-zero return fails that append with
// it, as a failing disk. An empty function ends it.
void setInPlaceWriteForTesting(std::function<int(const QString& path, qint64 written)> act);

} // namespace fileio
