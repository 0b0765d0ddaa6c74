#pragma once

#include "fileio/FileIo.h"
#include "formats/wav/PendingSyncs.h"
#include "formats/wav/WavEdit.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace wav {

// The one writer of fields in place: each patch is one positioned write;
// a failed write puts back every field it may have touched, the one written
// in part included. Done, WriteFailed (the file is as it was) or
// PutBackFailed (it may not be), with the system's reason of the first
// failure. `fd` stays open.
WavWriteOutcome writePatches(int fd, const QString& path, const std::vector<KeyPatch>& patches);

// The data sync of patched file, as the last step of its write: a failed
// sync puts every patch back.
std::unique_ptr<PendingWrite> patchedFileSync(fileio::UniqueFd fd, const QString& path, std::vector<KeyPatch> patches);

// Tests only. A positioned write of an in-place write (the patches, then any
// put-back, counted from 0 for each file) made to fail: `written` bytes of
// it reach the file (all with -1), then it fails with `error` (0: no failure).
struct WriteFault {
    qint64 written = -1;
    int error = 0;
};
void setInPlaceWriteFailureForTesting(std::function<WriteFault(const QString& path, int write)> failure);

} // namespace wav
