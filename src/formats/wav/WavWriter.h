#pragma once

#include <QByteArray>
#include <QString>

#include <utility>

class QIODevice;

// What became of a WAV file handed to a writer. A refusal or WriteFailed
// leaves the file exactly as it was; PutBackFailed, CutBackFailed and
// ChangedMeanwhile say that it may not be.
enum class WavWriteResult {
    Done,
    NoFile,      // empty path, missing file or a folder
    NotWav,      // not RIFF/WAVE
    HasSmpl,     // the default smpl chunk is appended only where none is
    Malformed,   // the chunk walk does not reach the end of the file cleanly
    Ambiguous,   // the write in place would change which chunks the walk finds
    Locked,      // the file is not writable
    ReadFailed,  // the file could not be opened or read
    WriteFailed, // the new content could not be written
    NoKeyChunk,  // neither a smpl nor an inst chunk holds a root key field
    OutOfRange,  // the value to write lies outside its field's range
    PutBackFailed, // a write failed, and so did putting the old bytes back
    CutBackFailed, // an append failed, and so did cutting the file back to its old length
    ChangedMeanwhile, // another program changed the file while it was written: it is left as it is
};

// What became of one file of a walk over many.
struct WavWriteOutcome {
    WavWriteOutcome() = default;
    WavWriteOutcome(WavWriteResult result, QString reason) : result(result), reason(std::move(reason)) {}

    WavWriteResult result = WavWriteResult::Done;
    QString reason; // of a failure: the system's, or another program's doing
    QString note;   // of a Done: why the file was not put into order as asked; the rest was written
    // Of a Done: what the writes took off the file (set-id bits, file
    // capabilities) and this user may not give back, as sentences.
    QString notKept;

    // The reason of a failure; of a Done, the note and what the file could
    // not keep, as one text.
    QString why() const;
};

// What a result means for the file, for a report to the user; empty for Done.
// The writers of a file by path below also give the reason of a failure,
// or the note of a Done, to `reason` when it is given.
QString wavWriteProblem(WavWriteResult result);

namespace wav {
// The writers on devices: `in` open for reading; `out` (open for writing)
// receives the new file only when the result is Done.
WavWriteResult appendDefaultSmpl(QIODevice& in, QIODevice& out);
WavWriteResult reorderChunks(QIODevice& in, QIODevice& out, bool smplBeforeData);
// The root key into the unity note (32 bits) and the unshifted note (8 bits)
// of the smpl and inst chunks that count (wav::ChunkLayout); every other
// byte and every chunk size stay, and so does the RIFF size unless the walk
// ends at the file's end and the size is not its length less 8. A key whose
// bytes would change which chunks the walk finds is refused (Ambiguous).
WavWriteResult writeRootKey(QIODevice& in, QIODevice& out, qint64 key);

struct WavEditRequest;
class PendingSyncs;
// Makes `request` on the file at `path` in one step. Only a regular file
// (or a link to one) is opened; a link is resolved once, when the change is
// planned. A root key and an added smpl chunk are written in place
// (wav::writeInPlace) and synced; a new order goes through one new file
// that keeps the old one's owner, group, permissions and extended
// attributes and replaces the file the plan read once complete. Where a new
// file cannot stand in for the old one (other hard links, an owner, group
// or attribute the system will not give it, a folder that takes no new
// file), the order is left out, the rest written in place and the outcome's
// note says why. The file is locked (wav::lockForEdit) from before the
// plan reads it until the last step is complete; one another program holds
// locked is left as it is. Where another program replaced or changed the
// file since the plan, nothing more is written; Done only once the file,
// read once more, holds the whole write. A refusal leaves the file byte for
// byte and gives the system's reason where there is one. With `syncs`, the
// last step may be left to it under `index`: the outcome returned is then
// final once syncs.finish() has returned.
WavWriteOutcome editWavFile(const QString& path, const WavEditRequest& request, PendingSyncs* syncs = nullptr,
                            size_t index = 0);
} // namespace wav

// Appends a smpl chunk with unity note 60 and no loops to a WAV file without
// one, and sets its RIFF size to the new length less 8. Only a file whose
// chunk walk ends exactly at its length is extended, so the walk always
// reaches the new chunk.
// The file is extended in place, all or nothing: it stays the same file.
WavWriteResult AddSMPLDummyHeaderToFile(const QString& path, QString* reason = nullptr);

// Rewrites a WAV file with its chunks in the order fmt, data, smpl, inst (or
// fmt, smpl, inst, data when smplBeforeData), acid, then the others in file
// order; odd chunks get a zero pad byte and the RIFF size is made true.
// A malformed file is refused; the file is replaced as a whole or not at all,
// and not at all where a new file could not keep its owner, group,
// attributes or hard links (WriteFailed, with why in `reason`).
WavWriteResult WAVHeaderRichtigeReihenfolgeBringen(const QString& path, bool smplBeforeData,
                                                  QString* reason = nullptr);

// Writes a root key of 0..127 into the smpl and inst chunks of a WAV file in
// place (wav::writeInPlace): no copy, hard links keep seeing the file.
// A malformed or locked file is refused untouched. A failed write gives the
// system's reason to `reason` when it is given.
WavWriteResult WriteRK(const QString& path, qint64 key, QString* reason = nullptr);
