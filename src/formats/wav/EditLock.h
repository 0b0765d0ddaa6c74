#pragma once

#include "formats/wav/WavWriter.h"

#include <functional>

namespace wav {

// An exclusive lock on the open file `fd` (open for writing), taken without
// waiting, so that two edits of one file never interleave: two runs of this
// program, or any program that takes such locks. It is held by the open file
// itself, not by the process, and lasts until the last descriptor of it is
// closed: the whole edit, its last step included. Done when the lock is
// held, or when the file system takes no lock at all (the edit then goes on
// with its checks alone); WriteFailed, with lockedByAnother() or the
// system's reason, when another program holds one.
WavWriteOutcome lockForEdit(int fd);

// The reason of an edit left out because another program holds the file
// locked: a read lock (F_RDLCK), a write lock (F_WRLCK), or one of a type
// the system did not tell.
QString lockedByAnother(short lockType);

// Tests only: the errno with which the system is to refuse the lock (0: it
// is asked). An empty function ends it.
void setLockRefusalForTesting(std::function<int()> refusal);

} // namespace wav
