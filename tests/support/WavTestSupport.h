#pragma once

// What the WAV tests share: readers run on bytes, in-place writes made to
// fail, and the file seams of FileSeams.h.

#include "FileSeams.h"
#include "formats/wav/EditLock.h"
#include "formats/wav/InPlaceWrite.h"
#include "formats/wav/WavReader.h"
#include "formats/wav/WavWriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <functional>

// Readers run on bytes held in memory.
inline WavHeaderInfo headerOf(QByteArray bytes)
{
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    return wav::readHeaderInfo(buf);
}

inline WavInstInfo instOf(QByteArray bytes)
{
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    return wav::readInstInfo(buf);
}

inline bool smplIn(QByteArray bytes)
{
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    return wav::hasSmplChunk(buf);
}

// While it lives, the in-place writes of each file fail as `fault` says for
// their number (the patches from 0, then the put-back's).
class FailingWrite {
public:
    explicit FailingWrite(std::function<wav::WriteFault(int write)> fault)
    {
        wav::setInPlaceWriteFailureForTesting(
            [fault = std::move(fault)](const QString&, int write) { return fault(write); });
    }
    ~FailingWrite() { wav::setInPlaceWriteFailureForTesting({}); }
    FailingWrite(const FailingWrite&) = delete;
    FailingWrite& operator=(const FailingWrite&) = delete;
};

// While it lives, the lock of each WAV edit is refused with the errno that
// `refusal` gives (0: the system is asked), as on a file system that takes
// no lock (ENOLCK) or for a program that takes none.
class RefusedLocks {
public:
    explicit RefusedLocks(std::function<int()> refusal) { wav::setLockRefusalForTesting(std::move(refusal)); }
    ~RefusedLocks() { wav::setLockRefusalForTesting({}); }
    RefusedLocks(const RefusedLocks&) = delete;
    RefusedLocks& operator=(const RefusedLocks&) = delete;
};
