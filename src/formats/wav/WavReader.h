#pragma once

#include <QString>
#include <QtGlobal>

class QIODevice;

// Values of one walk over a WAV file; each holds its not-found value when the
// file does not give it.
struct WavHeaderInfo {
    qint64 dataSizePos = -1; // file offset of the last data chunk's size field
    qint64 unityNote = -1;   // the smpl chunk that counts (wav::ChunkLayout::keySmpl), as stored
    qint64 pitchCents = 0;   // its pitch fraction in cents, 0..100
    qint64 frameCount = -1;  // frames in the last data chunk
    qint64 loopStart = -1;   // first loop of that smpl chunk, as stored
    qint64 loopEnd = -1;
};

// The inst chunk that counts (wav::ChunkLayout::keyInst): either all seven values or none.
struct WavInstInfo {
    qint64 instPos = -1; // offset of the chunk's ID
    qint64 unshiftedNote = -1;
    qint64 fineTune = 0;
    qint64 gain = 0;
    qint64 lowNote = -1;
    qint64 highNote = -1;
    qint64 lowVelocity = -1;
    qint64 highVelocity = -1;
};

namespace wav {
// The same reads on a device open for reading (a file or a buffer).
WavHeaderInfo readHeaderInfo(QIODevice& device);
WavInstInfo readInstInfo(QIODevice& device);
bool hasSmplChunk(QIODevice& device);
class ByteReader;
bool hasSmplChunk(const ByteReader& reader);

// Frames in `dataSize` bytes; -1 when channels or bits are not positive.
qint64 frameCount(quint32 dataSize, qint64 channels, qint64 bitsPerSample);
// A smpl pitch fraction (units of 2^-32 semitone) in whole cents, 0..100.
qint64 pitchFractionCents(quint32 fraction);
} // namespace wav

// An empty path, a missing file, a folder or an unreadable file gives the
// not-found values; so does a file that is not RIFF/WAVE.
void GetHeaderInfosFromFolderItem(const QString& path, qint64& dataSizePos, qint64& unityNote,
                                  qint64& pitchCents, qint64& frameCount, qint64& loopStart,
                                  qint64& loopEnd);
// The smpl unity note when it is -1 or more, else -1.
qint64 GetRootKeyFromFolderitem(const QString& path);
void GetInstHeaderInfosFromFolderItem(const QString& path, qint64& instPos, qint64& unshiftedNote,
                                      qint64& fineTune, qint64& gain, qint64& lowNote,
                                      qint64& highNote, qint64& lowVelocity, qint64& highVelocity);
// Whether the file is RIFF/WAVE and holds a smpl chunk the walk reaches.
bool CheckObEsSMPLAbschnittGibt(const QString& path);
