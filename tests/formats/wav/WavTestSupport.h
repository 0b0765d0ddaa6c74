#pragma once

#include "formats/wav/WavReader.h"

#include <QBuffer>
#include <QByteArray>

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
