#pragma once

#include "fileio/ContentDigest.h"
#include "fileio/FileIo.h"
#include "fileio/Folder.h"
#include "fileio/PlannedFile.h"
#include "fileio/Reasons.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;

// Every file the program replaces whole (an SFZ text, a preset, a sample
// copy, a reordered WAV file) is made here: written beside the file it
// replaces, synced, and only then renamed over it, so that a failure at any
// step leaves the old file as it was.
namespace fileio {

struct RenameSteps;

// A new file written beside the one it replaces, put in its place by rename
// only once its data is synced; removed when it goes without that. It is
// made, renamed and removed in the folder opened when it was made, whatever
// becomes of that folder's path meanwhile.
class ReplacementFile {
public:
    // The text for a failure of this file's steps: the system's reason, or
    // ours (Reasons.h), naming a new file that could not be removed.
    QString reason(int error) const;

    // Beside the entry `name` of the open `folder` (a file, no link), with
    // the permissions, owner, group, extended attributes (the ACL and file
    // capabilities among them) and file flags of the open file `original`,
    // all of them or nothing: 0, or the errno of the failure (EPERM where
    // the flags could not be kept).
    int create(std::shared_ptr<const Folder> folder, const QByteArray& name, int original);
    // Beside the file `target` names, a link followed to it (also one whose
    // file is not there yet) by the one rule for links (followLinks), so the
    // rename keeps the link. Over an existing
    // file, the new one takes its owner, group, mode, ACL and extended
    // attributes, all of them; a new file gets the mode a new file gets
    // (0666 less the umask). A file this user may not write is refused, as
    // an editor would refuse to write it in place. Where the new file could
    // not keep all of that, or the old one has other hard links, there is no
    // new file: kWriteInPlace, notKept() names what it could not keep, and
    // replaces() the file to be written into itself (WholeFileWrite.h).
    // 0, or the errno of the failure, or a failure of Reasons.h.
    int createOver(const QString& target);
    // Beside the folder entry `target`, which the rename replaces as it
    // stands: a link is never written through but replaced by a file with the
    // mode a new file gets; a file is replaced as by createOver(). 0, or the
    // errno of the failure.
    int createForEntry(const QString& target);
    ~ReplacementFile() { discard(); }
    ReplacementFile() = default;
    ReplacementFile(ReplacementFile&&) noexcept = default;
    ReplacementFile& operator=(ReplacementFile&&) = delete;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    int fd() const { return m_fd.get(); }
    // The folder, and the name in it, of the entry the new file is for.
    const std::shared_ptr<const Folder>& folder() const { return m_folder; }
    const QByteArray& name() const { return m_name; }
    // `bytes` after what append() wrote before: 0, or the errno of the
    // failure (a full disk among them).
    int append(const QByteArray& bytes);
    // Gives the file back the capabilities (security.capability) it had
    // before append() wrote, which a write takes off, syncs the data and
    // renames the file over the target: 0, or the errno of the failure, the
    // target then left as it was. `target` names the file for the sync's
    // test seam.
    int commit(const QString& target)
    {
        const int error = sync(target);
        return error ? error : rename();
    }
    // The two steps of commit(), for a check between them; a failed step
    // discards the new file. The rename of a file made by createOver or
    // createForEntry replaces the entry only as it was when the new file was
    // made (by renameOver), and puts the new file where there was none only
    // while there is still none (where the system knows no rename that never
    // replaces, by a hard link, which never replaces either); otherwise the
    // entry stays as another program left it: kChangedMeanwhile,
    // kReplacedMeanwhile or kMadeMeanwhile (Reasons.h). Either way the new
    // file is read once more first, while only this run knows its name, and
    // is discarded where it no longer holds just what append() wrote
    // (kNewFileChanged) or its name no longer holds it (kNewFileReplaced);
    // once at the path, it is another program's to change, and such a
    // change stays: kChangedAfterSave, or kReplacedAfterSave where the path
    // no longer names it. Whatever the outcome, leftBehind() names each file
    // left beside the path, this run's new file among them wherever it is
    // still found in the folder.
    int sync(const QString& target);
    int rename();
    // The rename over `planned` (open as `plannedFd`), which never replaces
    // another file, nor the planned one in another state: after the read
    // back and the check right before, the two are exchanged. Then each name
    // is asked what it holds before anything is done to it. The old file,
    // now under the temporary name, is removed only while the path holds
    // the new file and the old one is the planned file as it was at that
    // check (contents, size, modification time, mode, owner, group and
    // extended attributes, all of them read) and as the exchange left it
    // (its change time). Otherwise the old file stays under the temporary
    // name, and is named; nothing is ever exchanged back, so the new file
    // keeps the path beside an old file another program changed meanwhile.
    // Another program's file at either name stays where it is, and is named.
    // A removed old file is read once more through the descriptor this run
    // holds: what another program wrote into it through a descriptor of its
    // own after the last look is copied beside the path under a name a user
    // sees, and named.
    // Where the file system cannot exchange two entries, a plain rename
    // follows the check, and the old file it removes is read once more as
    // above. 0, or the errno of the failure, or a failure of Reasons.h as
    // rename() has them.
    int renameOver(const PlannedFile& planned, int plannedFd);
    // Removes the new file; where it cannot be, reason() names it.
    void discard();
    // What this file left in the folder that it could not remove, with its
    // path; empty where it left nothing.
    const QString& leftBehind() const { return m_leftBehind; }
    // What a file of createOver or createForEntry could not take over from
    // the one it replaces, after kWriteInPlace; empty otherwise.
    const QString& notKept() const { return m_notKept; }
    // The entry a file of createOver or createForEntry replaces, as it was
    // looked at; none where there was none, or once renamed or discarded.
    const std::optional<PlannedFile>& replaces() const { return m_replaces; }
    // The file a file of createOver replaces, as its plan opened it
    // (O_PATH); -1 where there was none.
    int replacesFd() const { return m_replacesFd.get(); }

private:
    // The temporary file beside m_name, made with `mode` (less the umask),
    // held locked until rename() is done with it.
    int open(mode_t mode);
    // The old file's contents right before the check and right after the
    // exchange; `error` where they could not be read (this user may not
    // read it, or there is no /proc to open it by).
    struct OldContents {
        int fd = -1;
        int error = 0;
        ContentDigest atCheck, afterExchange;
    };
    // The new file renamed to m_name, no check made, then as tookPath().
    // Where it replaced the old file of `replaced` (`size` bytes at the
    // check), that file as keepWhatTheRemovalTook() says.
    int moveIntoPlace(const RenameSteps& steps, const OldContents* replaced = nullptr, qint64 size = 0);
    // The new file put at m_name where no entry is, never over one.
    int renameIntoEmpty();
    // The same where the system knows no rename that never replaces: a hard
    // link at m_name, then the temporary name removed.
    int linkIntoPlace(const RenameSteps& steps);
    // After renameOver's exchange: what each name holds settled as
    // renameOver says, against the old file as the check saw it (`seen`,
    // `marks`, `contents`).
    // `exchanged`: the old file right after the exchange (none where it
    // could not be looked at).
    int settleExchange(const PlannedFile& planned, int plannedFd, const struct stat& seen, const FileMarks& marks,
                       const OldContents& contents, const struct stat* exchanged, const RenameSteps& steps);
    // Right after the old file (`size` bytes at the check) lost its last
    // name here: where it no longer holds what it held at the check, its
    // contents now in a new file of this user's beside the path, and noted.
    void keepWhatTheRemovalTook(const OldContents& contents, qint64 size);

    // What a name in the folder holds, against this run's new file (its
    // descriptor) and the planned old file.
    enum class Holds { Nothing, NewFile, OldFile, Other, Unknown };
    Holds holds(const QByteArray& name, const FileId* planned, struct stat& st, int& error) const;
    // 0 while the temporary name still holds this run's new file;
    // kNewFileReplaced, or the errno of the look.
    int stillAtTempName() const;
    // leftBehind() gains `what`.
    void note(const QString& what);
    // Whether the temporary name still holds `expected` (or cannot be
    // looked at), right before a note names it there: a file another
    // program removed is not named, and one it put there is named as its.
    bool tempStillHolds(Holds expected);
    // Where the new file is no longer at the path: the name in the folder
    // that holds it, if any, noted.
    void noteWhereTheNewFileIs();
    // 0 where the new file, read once more through its descriptor, holds
    // what append() wrote and no more; kNewFileChanged, or the errno.
    int holdsWhatWasWritten();
    // 0 where the new file, read through its descriptor as far as append()
    // wrote, holds what it wrote (its size is told apart by the callers);
    // `otherwise`, or the errno of the read.
    int holdsItsDigest(int otherwise) const;
    // holdsWhatWasWritten() between the test seam's steps.
    int readBack(const RenameSteps& steps);
    // Whether the new file, looked at as `st`, is as this run left it: as
    // long, as last modified, of the same mode and owner as at the read
    // back, and of the change time this run's last step on it gave it (the
    // read back, a rename, a link, a removal of a name).
    bool asLeft(const struct stat& st) const;
    // The same, looked at through its descriptor.
    bool unchangedSinceReadBack() const;
    // Right after this run's own rename, link or removal of a name of the
    // new file, which sets its change time: the change time the step gave
    // it is the one to find from then on.
    void tookOwnStep();
    // After the new file took the path: 0 where the path still names it,
    // unchanged since the read back, its contents too; kReplacedAfterSave,
    // kChangedAfterSave, or the errno. The new file is left as it is either way.
    int tookPath(const RenameSteps& steps);
    int stillInPlace();
    // The temporary file for m_name as the entry stands, links not followed.
    int createBesideEntry();
    // Whether the folder keeps `planned` for its owner alone to replace (the
    // sticky bit), and this user is neither its owner nor the folder's.
    bool ownerAloneReplaces(const PlannedFile& planned) const;
    QString tempPath() const;

    std::shared_ptr<const Folder> m_folder;
    QByteArray m_name; // of the entry it replaces, in m_folder
    UniqueFd m_fd;
    FileId m_id; // of the new file
    QByteArray m_temp; // the new file's name in m_folder
    qint64 m_written = 0;
    ContentDigest m_digest; // of what append() wrote
    // Its file capabilities before append() wrote, which a write takes off.
    std::optional<QByteArray> m_capabilities;
    bool m_lockedByFcntl = false; // held while written by a lock of fcntl's, the system keeping no flock(2) locks
    struct stat m_readBack {}; // the new file at the read back
    struct timespec m_since {}; // its change time since this run's last step on it
    bool m_changedSince = false; // another program changed it after the read back
    // The entry a file of createOver or createForEntry replaces, as it was
    // then, held open without following it; none where there was none.
    std::optional<PlannedFile> m_replaces;
    std::optional<FileId> m_oldId; // of the file renameOver replaces
    UniqueFd m_replacesFd;
    QString m_leftBehind;
    QString m_notKept;
    bool m_replacesAFile = false; // a file of createOver or createForEntry, not a link nor nothing
    uid_t m_replacedOwner = 0;
};

// The whole file `target` names (see createOver) replaced by `bytes`, or
// written into itself where no new file can keep it whole (WholeFileWrite).
// Empty: written; otherwise the reason, the old file left as it was. Either
// way a file may stay beside it: `leftBehind`, where given, names each
// (see ReplacementFile::leftBehind); a reason names them too.
// `code`, where given, gets the failure's code (0 when written).
// `notKept`, where given, gets what a written file (also one changed right
// after, isAfterSave) could not keep of the old one (see
// WholeFileWrite::notKept).
// `mayReplace`, where given, is asked right after the plan opened an
// existing file (its descriptor, O_PATH), before anything is written; false
// leaves the file as it is: ECANCELED.
using MayReplace = std::function<bool(int plannedFd)>;
QString replaceFileWith(const QString& target, const QByteArray& bytes, QString* leftBehind = nullptr,
                        int* code = nullptr, QString* notKept = nullptr, const MayReplace& mayReplace = {});

// Writes all of `bytes` into a device, going on after a short write: a device
// that a full disk cuts short gives its reason only on the write after.
// Whether all was written.
bool writeFully(QIODevice& out, const QByteArray& bytes);

// Tests only: `act` runs right before every rename of a new file over its
// target, after the last check, with the target's path, as another program
// acting just then. An empty function ends it.
void setBeforeRenameForTesting(std::function<void(const QString& path)> act);

// Tests only: the steps of each rename of a new file over its target, as
// `steps` gives them for the target's path. `beforeReadBack` runs after the
// new file's sync, right before it is read once more; `afterReadBack` right
// after that read returns; `afterRename` right after the rename (the
// exchange) returns; `beforeLink` right before the hard link that stands in
// for the rename that never replaces, `afterLink` right after it, before
// the look at the temporary name; each as another program acting just
// then; `beforeRemoval` right before the old file, found after the
// exchange as the check saw it, is removed from the temporary name. With
// `noExchange`, the system refuses the exchange and the rename that never
// replaces with EINVAL, as a file system that knows neither.
struct RenameSteps {
    std::function<void()> beforeReadBack;
    std::function<void()> afterReadBack;
    std::function<void()> afterRename;
    std::function<void()> beforeLink;
    std::function<void()> afterLink;
    std::function<void()> beforeRemoval;
    bool noExchange = false;
};
void setRenameStepsForTesting(std::function<RenameSteps(const QString& path)> steps);

} // namespace fileio
