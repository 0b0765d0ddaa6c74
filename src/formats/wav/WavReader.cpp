/*
 * Reads the sampler-related fields of a WAV file: format, data size, unity note, pitch fraction,
 * loop and inst values. The functions in namespace wav work on an open device, scanning its chunks
 * once per call and then reading fields at fixed offsets in the chunk bodies. A field that cannot
 * be read keeps the default of its info struct. The path-based functions at the end open the file,
 * call these and copy the struct into the caller's variables.
 */
#include "formats/wav/WavReader.h"

#include "formats/wav/ChunkWalk.h"
#include "formats/wav/WavFiles.h"

#include <QFile>

#include <cmath>

namespace wav {

// Returns -1 when the format makes no count possible. A partial last frame is dropped: 1000 bytes
// of 2-channel, 12-bit audio are 333.33 frames, so 333.
qint64 frameCount(quint32 dataSize, qint64 channels, qint64 bitsPerSample)
{
    if (channels <= 0 || bitsPerSample <= 0)
        return -1;
    // Bytes per sample are bits / 8 unrounded: 12-bit samples count as 1.5 bytes.
    const double frames = double(dataSize) / double(channels) / (double(bitsPerSample) * 0.125);
    return static_cast<qint64>(std::trunc(frames));
}

// Maps the full 32-bit range onto 0..100 cents: 0x80000000 gives 50. The top value gives 100, not
// 99, so a caller must expect a whole semitone.
qint64 pitchFractionCents(quint32 fraction)
{
    return std::llround(double(fraction) / 4294967295.0 * 100.0);
}

WavHeaderInfo readHeaderInfo(QIODevice& device)
{
    WavHeaderInfo info;
    const ByteReader r(device);
    const ChunkLayout layout = scanChunks(r);
    const Chunk* fmt = layout.last(QLatin1String("fmt"));
    const Chunk* data = layout.last(QLatin1String("data"));
    // The size field follows the four-byte chunk id.
    if (data)
        info.dataSizePos = data->headerStart + 4;
    if (const Chunk* smpl = layout.keySmpl()) {
        if (const auto note = fieldI32(r, *smpl, kSmplUnityNoteOffset))
            info.unityNote = *note;
        if (const auto fraction = fieldU32(r, *smpl, 16))
            info.pitchCents = pitchFractionCents(*fraction);
        // Only the first loop record is read. Its start and end are taken as a pair, so a chunk
        // cut off between them leaves both at their defaults.
        const auto loops = fieldI32(r, *smpl, 28);
        if (loops && *loops > 0) {
            const auto start = fieldI32(r, *smpl, 44);
            const auto end = fieldI32(r, *smpl, 48);
            if (start && end) {
                info.loopStart = *start;
                info.loopEnd = *end;
            }
        }
    }
    // The count needs both chunks: channels and bit depth from fmt, the byte size from data.
    if (fmt && data) {
        const auto channels = fieldI16(r, *fmt, 2);
        const auto bits = fieldI16(r, *fmt, 14);
        if (channels && bits)
            info.frameCount = frameCount(data->size, *channels, *bits);
    }
    return info;
}

WavInstInfo readInstInfo(QIODevice& device)
{
    WavInstInfo info;
    const ByteReader r(device);
    const ChunkLayout layout = scanChunks(r);
    const Chunk* inst = layout.keyInst();
    // The fields are fetched in one read, so either all of them are filled in or none.
    const auto body = inst ? r.bytes(inst->bodyStart(), kInstFieldBytes) : std::nullopt;
    if (body) {
        const auto u = [&](int i) { return qint64(quint8(body->at(i))); };
        // Tuning and gain are signed bytes, notes and velocities unsigned: 0xF6 is -10 as fine
        // tune but 246 as a note.
        const auto s = [&](int i) { return qint64(qint8(body->at(i))); };
        info.instPos = inst->headerStart;
        info.unshiftedNote = u(0);
        info.fineTune = s(1);
        info.gain = s(2);
        info.lowNote = u(3);
        info.highNote = u(4);
        info.lowVelocity = u(5);
        info.highVelocity = u(6);
    }
    return info;
}

bool hasSmplChunk(QIODevice& device)
{
    return hasSmplChunk(ByteReader(device));
}

bool hasSmplChunk(const ByteReader& r)
{
    const ChunkLayout layout = scanChunks(r);
    // Any smpl chunk counts here, whereas readHeaderInfo takes its values from the one keySmpl()
    // picks.
    return layout.first(QLatin1String("smpl")) != nullptr;
}

} // namespace wav

void GetHeaderInfosFromFolderItem(const QString& path, qint64& dataSizePos, qint64& unityNote,
                                  qint64& pitchCents, qint64& frameCount, qint64& loopStart,
                                  qint64& loopEnd)
{
    // Every output is assigned even when the file cannot be opened; it then gets the struct's
    // default, so callers may pass uninitialised variables. They cannot tell an unopened file from
    // one without the chunks.
    WavHeaderInfo info;
    QFile file;
    if (wav::openExistingFile(path, file, QIODevice::ReadOnly))
        info = wav::readHeaderInfo(file);
    dataSizePos = info.dataSizePos;
    unityNote = info.unityNote;
    pitchCents = info.pitchCents;
    frameCount = info.frameCount;
    loopStart = info.loopStart;
    loopEnd = info.loopEnd;
}

qint64 GetRootKeyFromFolderitem(const QString& path)
{
    qint64 pos, note, cents, frames, loopStart, loopEnd;
    GetHeaderInfosFromFolderItem(path, pos, note, cents, frames, loopStart, loopEnd);
    // The note is read as a signed 32-bit value, so a damaged field can be far below zero; all
    // such values become -1. Values above 127 are passed on, and the caller has to check for them.
    return note >= -1 ? note : -1;
}

void GetInstHeaderInfosFromFolderItem(const QString& path, qint64& instPos, qint64& unshiftedNote,
                                      qint64& fineTune, qint64& gain, qint64& lowNote,
                                      qint64& highNote, qint64& lowVelocity, qint64& highVelocity)
{
    WavInstInfo info;
    QFile file;
    if (wav::openExistingFile(path, file, QIODevice::ReadOnly))
        info = wav::readInstInfo(file);
    instPos = info.instPos;
    unshiftedNote = info.unshiftedNote;
    fineTune = info.fineTune;
    gain = info.gain;
    lowNote = info.lowNote;
    highNote = info.highNote;
    lowVelocity = info.lowVelocity;
    highVelocity = info.highVelocity;
}

// False also when the file cannot be opened, so false alone does not prove that the chunk is
// absent.
bool CheckObEsSMPLAbschnittGibt(const QString& path)
{
    QFile file;
    return wav::openExistingFile(path, file, QIODevice::ReadOnly) && wav::hasSmplChunk(file);
}
