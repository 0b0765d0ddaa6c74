#pragma once

#include "formats/wav/ByteReader.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace wav {

// One chunk met by the walk: its 8-byte header and where its body lies.
// The walk only hands out chunks whose body lies wholly inside the file.
struct Chunk {
    QString id;         // lower-cased and trimmed: "fmt ", "FMT " -> "fmt"
    qint64 headerStart = 0;
    quint32 size = 0;   // body bytes, header and pad byte not counted

    qint64 bodyStart() const { return headerStart + 8; }
    qint64 bodyEnd() const { return bodyStart() + size; }
    // Where the next header stands in a well-formed file.
    qint64 next() const { return bodyEnd() + (size & 1u); }
    // Whether the body is long enough for a field of `width` bytes at `offset`.
    bool holds(qint64 offset, qint64 width) const
    {
        return offset >= 0 && width >= 0 && offset + width <= qint64(size);
    }
};

QString normalisedId(const QByteArray& raw);

// Whether the file starts with "RIFF", a size and "WAVE" (any letter case).
bool isRiffWave(const ByteReader& reader);

// Why a walk stopped.
enum class WalkEnd {
    Running,
    AtEnd,          // the last chunk (and its pad byte) ends exactly at the end of the file
    MissingLastPad, // the last chunk has an odd size and the file ends before its pad byte
    ShortTail,      // fewer than 8 bytes follow the last whole chunk
    PastEnd,        // a chunk declares more body bytes than the file holds
    ReadError,      // the device failed
};

// Walks the chunks from offset 12 forwards. Sizes are unsigned, so every step
// moves forward, and a chunk whose body runs past the end ends the walk
// without being handed out: no input can make the walk loop or leave the file.
//
// A chunk of odd size is followed by a pad byte of zero. Some writers leave
// the pad byte out: where the byte behind the body is not zero, the walk goes
// on right there when a plausible chunk header stands there and not behind
// it (a header is plausible when its ID is four printable characters and its
// body lies inside the file, and the walk can go on behind that body).
class ChunkWalk {
public:
    explicit ChunkWalk(const ByteReader& reader, qint64 start = 12);

    // The next chunk, or false when the walk has ended (see end()).
    bool next(Chunk& chunk);

    WalkEnd end() const { return m_end; }
    // True when the walk ended without a fault the file itself carries.
    bool endedCleanly() const { return m_end == WalkEnd::AtEnd; }
    // Whether a missing pad byte was stepped over.
    bool steppedOverMissingPad() const { return m_steppedOverPad; }
    // Whether the walk read bytes behind an odd chunk's nonzero pad byte to
    // tell whether that byte was left out: bytes that may lie inside the
    // bodies it met. Otherwise it read nothing but chunk headers and pad bytes.
    bool guessedPad() const { return m_guessedPad; }

private:
    bool padLeftOut(qint64 padPos) const;
    bool goesOnFrom(qint64 pos) const;
    std::optional<quint32> plausibleSize(qint64 pos) const;

    const ByteReader& m_reader;
    qint64 m_pos;
    WalkEnd m_end = WalkEnd::Running;
    bool m_steppedOverPad = false;
    mutable bool m_guessedPad = false;
};

// Where the smpl chunk's unity note lies in its body.
constexpr qint64 kSmplUnityNoteOffset = 12;
// The inst chunk's seven one-byte fields, the unshifted note first.
constexpr qint64 kInstFieldBytes = 7;

// The chunks of a RIFF/WAVE file as one walk meets them (none for another
// file). Every reader and the writer take their chunks from here, so that
// they agree on which one counts where an ID occurs more than once.
struct ChunkLayout {
    std::vector<Chunk> chunks; // in file order
    WalkEnd end = WalkEnd::Running;
    bool steppedOverMissingPad = false;
    bool guessedPad = false; // see ChunkWalk::guessedPad

    // Pointers into chunks: asked only of a layout that outlives them.
    const Chunk* first(QLatin1String id) const&;
    const Chunk* last(QLatin1String id) const&;
    // The smpl chunk that counts: the last one long enough for its unity
    // note. A shorter one is no place to read or write a root key.
    const Chunk* keySmpl() const&;
    // The inst chunk that counts, by the same rule: the last one that holds
    // all seven fields.
    const Chunk* keyInst() const&;
    const Chunk* first(QLatin1String id) const&& = delete;
    const Chunk* last(QLatin1String id) const&& = delete;
    const Chunk* keySmpl() const&& = delete;
    const Chunk* keyInst() const&& = delete;
};

ChunkLayout scanChunks(const ByteReader& reader);

// Fields of a chunk's body, read only when the chunk is long enough for them.
std::optional<qint16> fieldI16(const ByteReader& r, const Chunk& c, qint64 offset);
std::optional<quint32> fieldU32(const ByteReader& r, const Chunk& c, qint64 offset);
std::optional<qint32> fieldI32(const ByteReader& r, const Chunk& c, qint64 offset);

} // namespace wav
