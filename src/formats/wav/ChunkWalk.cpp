#include "formats/wav/ChunkWalk.h"

namespace wav {

QString normalisedId(const QByteArray& raw)
{
    return QString::fromLatin1(raw).toLower().trimmed();
}

bool isRiffWave(const ByteReader& reader)
{
    const auto riff = reader.bytes(0, 4);
    const auto wave = reader.bytes(8, 4);
    return riff && wave && riff->compare("RIFF", Qt::CaseInsensitive) == 0
        && wave->compare("WAVE", Qt::CaseInsensitive) == 0;
}

ChunkWalk::ChunkWalk(const ByteReader& reader, qint64 start)
    : m_reader(reader)
    , m_pos(start)
{
}

bool ChunkWalk::next(Chunk& chunk)
{
    if (m_end != WalkEnd::Running)
        return false;
    const qint64 length = m_reader.size();
    if (m_pos >= length) {
        // Only a missing pad byte behind the last chunk can carry the walk past the end.
        m_end = m_pos == length ? WalkEnd::AtEnd : WalkEnd::MissingLastPad;
        return false;
    }
    if (!m_reader.contains(m_pos, 8)) {
        m_end = WalkEnd::ShortTail;
        return false;
    }
    const auto raw = m_reader.bytes(m_pos, 4);
    const auto size = m_reader.u32(m_pos + 4);
    if (!raw || !size) {
        m_end = WalkEnd::ReadError;
        return false;
    }
    Chunk c;
    c.id = normalisedId(*raw);
    c.headerStart = m_pos;
    c.size = *size;
    if (c.bodyEnd() > length) {
        m_end = WalkEnd::PastEnd;
        return false;
    }
    m_pos = c.next();
    // A pad byte the file does not hold at its end leaves the walk past the
    // end (MissingLastPad); one left out before the next header is stepped over.
    if ((c.size & 1u) && m_pos < length && padLeftOut(c.bodyEnd())) {
        m_pos = c.bodyEnd();
        m_steppedOverPad = true;
    }
    chunk = c;
    return true;
}

// A pad byte is zero. Another byte at its place starts the next header when
// the walk goes on from there, and not from behind it.
bool ChunkWalk::padLeftOut(qint64 padPos) const
{
    const auto pad = m_reader.u8(padPos);
    if (!pad || *pad == 0)
        return false;
    m_guessedPad = true;
    return goesOnFrom(padPos) && !goesOnFrom(padPos + 1);
}

// Whether a plausible header stands at pos and the walk can go on behind its
// chunk: the file ends there, or another plausible header follows.
bool ChunkWalk::goesOnFrom(qint64 pos) const
{
    const auto size = plausibleSize(pos);
    if (!size)
        return false;
    const qint64 bodyEnd = pos + 8 + qint64(*size);
    const qint64 padded = bodyEnd + (*size & 1u);
    const qint64 length = m_reader.size();
    return padded == length || bodyEnd == length || plausibleSize(padded) || plausibleSize(bodyEnd);
}

// The size of a header at pos with four printable ID characters, the first
// no blank, and a body inside the file; nothing for any other bytes.
std::optional<quint32> ChunkWalk::plausibleSize(qint64 pos) const
{
    const auto id = m_reader.bytes(pos, 4);
    const auto size = m_reader.u32(pos + 4);
    if (!id || !size || id->at(0) == ' ' || !m_reader.contains(pos + 8, qint64(*size)))
        return std::nullopt;
    for (const char ch : *id)
        if (ch < 0x20 || ch > 0x7E)
            return std::nullopt;
    return size;
}

const Chunk* ChunkLayout::first(QLatin1String id) const&
{
    for (const Chunk& c : chunks)
        if (c.id == id)
            return &c;
    return nullptr;
}

const Chunk* ChunkLayout::last(QLatin1String id) const&
{
    for (auto c = chunks.rbegin(); c != chunks.rend(); ++c)
        if (c->id == id)
            return &*c;
    return nullptr;
}

namespace {

const Chunk* lastHolding(const std::vector<Chunk>& chunks, QLatin1String id, qint64 bytes)
{
    for (auto c = chunks.rbegin(); c != chunks.rend(); ++c)
        if (c->id == id && c->holds(0, bytes))
            return &*c;
    return nullptr;
}

} // namespace

const Chunk* ChunkLayout::keySmpl() const&
{
    return lastHolding(chunks, QLatin1String("smpl"), kSmplUnityNoteOffset + 4);
}

const Chunk* ChunkLayout::keyInst() const&
{
    return lastHolding(chunks, QLatin1String("inst"), kInstFieldBytes);
}

ChunkLayout scanChunks(const ByteReader& reader)
{
    ChunkLayout layout;
    if (!isRiffWave(reader))
        return layout;
    ChunkWalk walk(reader);
    Chunk c;
    while (walk.next(c))
        layout.chunks.push_back(std::move(c));
    layout.end = walk.end();
    layout.steppedOverMissingPad = walk.steppedOverMissingPad();
    layout.guessedPad = walk.guessedPad();
    return layout;
}

std::optional<qint16> fieldI16(const ByteReader& r, const Chunk& c, qint64 offset)
{
    return c.holds(offset, 2) ? r.i16(c.bodyStart() + offset) : std::nullopt;
}

std::optional<quint32> fieldU32(const ByteReader& r, const Chunk& c, qint64 offset)
{
    return c.holds(offset, 4) ? r.u32(c.bodyStart() + offset) : std::nullopt;
}

std::optional<qint32> fieldI32(const ByteReader& r, const Chunk& c, qint64 offset)
{
    return c.holds(offset, 4) ? r.i32(c.bodyStart() + offset) : std::nullopt;
}

} // namespace wav
