#pragma once

#include "fileio/PlannedFile.h"
#include "fileio/FileIo.h"
#include "formats/wav/InPlaceEdit.h"
#include "formats/wav/PendingSyncs.h"
#include "formats/wav/WavEdit.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace wav {

// The one writer in place. The appended bytes are written and synced first,
// behind the file's last byte wherever it is by then, and only where the
// plan put them; then each patch is one positioned write: a crash between
// the steps leaves a RIFF size that describes the old content. Right before
// each write the path must still name the planned file, as planned or as
// this write left it, and after each write but the last the file must hold
// this write's bytes and no other change; otherwise nothing more is
// written. A failure, or another program's change, puts back every field it
// may have touched, the one written in part included, then cuts the file
// back to its old length, each step only while the file holds what this
// write left and no other change: otherwise it is left as it is
// (ChangedMeanwhile, the reason saying what it holds now and what of this
// write is in it). The cut never takes bytes another program wrote: it is
// made only under a lease that no other open file of it may share, while
// the file ends where this write's bytes end, looked at right before the
// cut. Done, WriteFailed (the file is as it was, or as another program left
// it), PutBackFailed or CutBackFailed (it may not be), with the system's
// reason of the first failure, and where the cut is left out because
// another program has the file open or the system grants no lease (another
// owner's file, a file system that knows none), which of this write's bytes
// stay where. `fd` stays open; `path` names the file to
// the test seams.
WavWriteOutcome writeInPlace(int fd, const QString& path, const InPlaceEdit& edit);

// Done while the path still names the planned file, open as `fd`, with its
// planned size and change time; otherwise WriteFailed with why.
WavWriteOutcome unchangedSincePlan(const fileio::PlannedFile& planned, int fd);

// The whole write in place and its data sync as one last step; a failed
// sync undoes the whole write. Then the file is read once more: a file that
// does not hold the whole write as it was made (holdsThisWrite) is left as
// it is, ChangedMeanwhile. Each file's syncs wait beside those of other
// files. `fd` is closed once complete, and with it the file's lock.
std::unique_ptr<PendingWrite> inPlaceWrite(fileio::UniqueFd fd, const QString& path, InPlaceEdit edit);

// The reasons of a write refused because another program changed the file
// (its size, its change time) or put another file at its path since the plan.
QString changedMeanwhile();
QString replacedMeanwhile();

// Tests only. A write of an in-place write (the appended bytes, the
// patches, then any put-back, counted from 0 for each file) made to fail:
// `written` bytes of it reach the file (all with -1), then it fails with
// `error` (0: no failure). Without a failure, `then` runs right after the
// write returns, as another program acting just then; `before` runs right
// before the call that makes it, past every check. With `appendRefused`,
// the system refuses the append flag of one write with that errno, as a
// kernel or file system that knows none.
struct WriteFault {
    qint64 written = -1;
    int error = 0;
    std::function<void()> then;
    std::function<void()> before = {};
    int appendRefused = 0;
};
void setInPlaceWriteFailureForTesting(std::function<WriteFault(const QString& path, int write)> failure);

// Tests only. A cut-back of an in-place write: `before` runs right after
// the check that the file holds this write's bytes alone, as another
// program acting just then, and before the lease and the last look at the
// file's length; `leased` runs while the lease is held (or refused), right
// before that look. With `leaseRefused`, the system refuses the lease with
// that errno, as a file system that knows none or a file of another owner.
struct CutFault {
    std::function<void()> before;
    std::function<void()> leased = {};
    int leaseRefused = 0;
};
void setCutBackForTesting(std::function<CutFault(const QString& path)> fault);

} // namespace wav
