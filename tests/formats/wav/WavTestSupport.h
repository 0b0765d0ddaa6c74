#pragma once

#include "fileio/FileIo.h"
#include "formats/wav/InPlaceWrite.h"
#include "formats/wav/WavReader.h"
#include "formats/wav/WavWriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <cerrno>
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

// While it lives, the data sync of every written file whose name `fails`
// accepts fails with EIO, as on a failing disk (a put-back's sync goes on).
class FailingSync {
public:
    explicit FailingSync(std::function<bool(const QString& path)> fails)
    {
        fileio::setSyncFailureForTesting(
            [fails = std::move(fails)](const QString& path) { return fails(path) ? EIO : 0; });
    }
    ~FailingSync() { fileio::setSyncFailureForTesting({}); }
    FailingSync(const FailingSync&) = delete;
    FailingSync& operator=(const FailingSync&) = delete;
};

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
