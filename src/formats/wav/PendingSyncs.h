#pragma once

#include "fileio/FileId.h"
#include "fileio/Folder.h"
#include "formats/wav/WavWriter.h"

#include <QtGlobal>

#include <chrono>
#include <memory>
#include <vector>

namespace wav {

// A write whose last step (a data sync, a rename) is still to come; it owns
// the files it holds open.
class PendingWrite {
public:
    virtual ~PendingWrite() = default;
    // Takes the last step, or undoes the write where it fails; closes the
    // files. What it throws becomes the file's WriteFailed, with the reason.
    virtual WavWriteOutcome complete() = 0;
};

// Inside a catch handler: what was thrown, as a file's outcome. WriteFailed,
// with the system's text for a bad_alloc and what() of another exception;
// what a write left of its work before it threw is not undone.
WavWriteOutcome thrownWriteOutcome() noexcept;

// The last steps of the writes of a walk over many files, taken on a few
// threads while the walk goes on with the next file. It holds the outcome
// of every file of the walk, by index. Only a few files are held open at
// once, fewer under a low open-file limit: a hand-over waits while the
// window is full. Where no thread can be started, the walk takes the last
// steps itself.
class PendingSyncs {
public:
    // Outcomes for files 0..count-1, Done until set.
    explicit PendingSyncs(size_t count);
    ~PendingSyncs(); // finishes
    PendingSyncs(const PendingSyncs&) = delete;
    PendingSyncs& operator=(const PendingSyncs&) = delete;

    // To be called once a file is open for a write, with its identity: when
    // the file may have been handed over already (two paths to one file),
    // waits for every write handed over, so that an undo never undoes a
    // later write. True when it waited: the file must then be opened again,
    // as a rename may have replaced it.
    bool beforeWrite(const fileio::FileId& file);
    // The folders the walk's files are opened in, each looked up once.
    fileio::Folders& folders();
    // An outcome that is final already.
    void setOutcome(size_t index, WavWriteOutcome outcome);
    // Takes over the last step of file `index`'s write.
    void add(size_t index, std::unique_ptr<PendingWrite> write);
    // Whether files handed over are still open: waiting for them frees descriptors.
    bool holdsFiles() const;
    // Files handed over whose write is not complete yet.
    qint64 inFlight() const;
    // Hands over what the walk holds, then waits until one more write is
    // complete or `timeout` has passed: the files then still in flight.
    qint64 awaitCompletion(std::chrono::milliseconds timeout);
    // Returns when every write handed over is complete.
    void drain();
    // The outcomes, each final, after every write handed over is complete.
    const std::vector<WavWriteOutcome>& finish();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace wav
