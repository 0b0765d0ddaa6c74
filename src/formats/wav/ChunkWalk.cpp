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
    c.rawId = *raw;
    c.id = normalisedId(*raw);
    c.headerStart = m_pos;
    c.size = *size;
    if (c.bodyEnd() > length) {
        m_end = WalkEnd::PastEnd;
        return false;
    }
    m_currentHeader = m_pos;
    m_pos = c.next();
    chunk = c;
    return true;
}

void ChunkWalk::continueAt(qint64 pos)
{
    if (m_end == WalkEnd::Running && pos > m_currentHeader)
        m_pos = pos;
}

std::optional<quint8> fieldU8(const ByteReader& r, const Chunk& c, qint64 offset)
{
    return c.holds(offset, 1) ? r.u8(c.bodyStart() + offset) : std::nullopt;
}

std::optional<qint8> fieldI8(const ByteReader& r, const Chunk& c, qint64 offset)
{
    return c.holds(offset, 1) ? r.i8(c.bodyStart() + offset) : std::nullopt;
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
