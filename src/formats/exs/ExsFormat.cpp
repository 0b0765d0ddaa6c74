#include "formats/exs/ExsFormat.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace exs {

std::optional<quint8> ExsBytes::u8(qint64 offset) const
{
    if (!contains(offset, 1))
        return std::nullopt;
    return static_cast<quint8>(m_bytes.at(offset));
}

std::optional<qint8> ExsBytes::s8(qint64 offset) const
{
    const auto v = u8(offset);
    if (!v)
        return std::nullopt;
    return static_cast<qint8>(*v);
}

std::optional<quint32> ExsBytes::u32(qint64 offset) const
{
    if (!contains(offset, 4))
        return std::nullopt;
    const uchar* p = reinterpret_cast<const uchar*>(m_bytes.constData()) + offset;
    return m_little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
}

std::optional<qint32> ExsBytes::s32(qint64 offset) const
{
    const auto v = u32(offset);
    if (!v)
        return std::nullopt;
    return static_cast<qint32>(*v);
}

QByteArray ExsBytes::text(qint64 offset, qint64 limit) const
{
    limit = std::min(limit, size());
    if (offset < 0 || offset >= limit)
        return {};
    const char* begin = m_bytes.constData() + offset;
    const void* zero = std::memchr(begin, 0, static_cast<size_t>(limit - offset));
    const qint64 length = zero ? static_cast<const char*>(zero) - begin : limit - offset;
    return QByteArray(begin, length);
}

namespace {

// Fields of one record, at offsets from the record start. A field that does
// not lie wholly inside the record gives the fallback.
class RecordReader {
public:
    RecordReader(const ExsBytes& bytes, const ExsRecord& record) : m_b(bytes), m_r(record) {}

    qint64 length() const { return m_r.length; }
    bool holds(qint64 offset, qint64 width) const
    {
        return offset >= 0 && offset + width <= m_r.length;
    }
    qint64 u8(qint64 offset, qint64 fallback) const
    {
        const auto v = holds(offset, 1) ? m_b.u8(m_r.start + offset) : std::nullopt;
        return v ? qint64(*v) : fallback;
    }
    qint64 s8(qint64 offset, qint64 fallback) const
    {
        const auto v = holds(offset, 1) ? m_b.s8(m_r.start + offset) : std::nullopt;
        return v ? qint64(*v) : fallback;
    }
    qint64 s32(qint64 offset, qint64 fallback) const
    {
        const auto v = holds(offset, 4) ? m_b.s32(m_r.start + offset) : std::nullopt;
        return v ? qint64(*v) : fallback;
    }
    // Up to the first zero byte, and never past limitOffset or the record.
    QByteArray text(qint64 offset, qint64 limitOffset) const
    {
        return m_b.text(m_r.start + offset, m_r.start + std::min(limitOffset, m_r.length));
    }
    // The header's 64-byte name field.
    QByteArray name() const { return text(20, ExsHeaderSize); }

private:
    const ExsBytes& m_b;
    const ExsRecord& m_r;
};

ExsZoneRecord readZone(const RecordReader& r, bool deleted)
{
    ExsZoneRecord z;
    z.deleted = deleted;
    z.flags = static_cast<quint8>(r.u8(84, 0));
    z.rootKey = r.u8(85, 0);
    z.fineTune = r.s8(86, 0);
    z.pan = r.s8(87, 0);
    z.volume = r.s8(88, 0);
    z.keyLow = r.u8(90, 0);
    z.keyHigh = r.u8(91, 0);
    if (z.hasVelocityRange()) {
        z.veloLow = r.u8(93, 0);
        z.veloHigh = r.u8(94, 127);
    }
    z.sampleStart = r.s32(96, 0);
    z.sampleEnd = r.s32(100, 0);
    z.loopStart = r.s32(104, 0);
    z.loopEnd = r.s32(108, 0);
    z.loopTune = r.s8(116, 0);
    z.coarseTune = r.s8(164, 0);
    z.groupIndex = r.s32(172, -1);
    // A zone record too short to name its sample names none.
    z.sampleIndex = r.s32(176, -1);
    return z;
}

ExsGroupRecord readGroup(const RecordReader& r, bool deleted)
{
    ExsGroupRecord g;
    g.deleted = deleted;
    g.recordLength = r.length();
    g.name = r.name();
    g.volume = r.s8(84, 0);
    g.pan = r.s8(85, 0);
    g.voices = r.u8(86, 0);
    g.veloLow = r.u8(89, 0);
    g.veloHigh = r.u8(90, 127);
    if (r.length() >= 169) {
        g.hasTriggerFields = true;
        g.releaseTrigger = r.u8(157, 0) != 0;
        g.selectBy = r.u8(168, 0);
        if (g.selectBy == 1) {
            // The note moved when the record grew.
            g.selectNote = r.length() > 170 ? r.u8(159, -1) : r.u8(169, -1);
        } else if (g.selectBy == 3) {
            g.controllerNr = r.u8(169, -1);
            g.controllerLow = r.u8(170, -1);
            g.controllerHigh = r.u8(171, -1);
        }
    }
    if (r.length() >= 174) {
        g.hasKeyRange = true;
        g.keyLow = r.u8(172, 0);
        g.keyHigh = r.u8(173, 127);
    }
    return g;
}

ExsSampleRecord readSample(const RecordReader& r, bool deleted)
{
    ExsSampleRecord s;
    s.deleted = deleted;
    s.name = r.name();
    s.length = r.s32(88, 0);
    s.path = r.text(164, r.length());
    if (r.length() >= 661) {
        const QByteArray longName = r.text(420, r.length());
        if (!longName.isEmpty())
            s.name = longName;
    }
    return s;
}

} // namespace

ExsParseResult parseExs(const QByteArray& bytes)
{
    ExsParseResult result;
    auto refuse = [&result](ExsError error) {
        result.error = error;
        result.file = ExsFile{};
        return result;
    };

    if (bytes.size() < ExsMinimumFileSize)
        return refuse(ExsError::NotExs);
    const QByteArray upper = bytes.toUpper();
    if (!upper.contains("TBOS") && !upper.contains("SOBT"))
        return refuse(ExsError::NotExs);
    const QByteArray magic = bytes.mid(16, 4);
    if (magic != "TBOS" && magic != "SOBT")
        return refuse(ExsError::NotExs);

    ExsFile& file = result.file;
    file.littleEndian = magic == "TBOS";
    const ExsBytes b(bytes, file.littleEndian);

    // The walk: every record must fit, and each one moves the walk on by at
    // least its header, so it always ends.
    std::vector<ExsRecord> records;
    for (qint64 start = 0; start < b.size();) {
        ExsRecord rec;
        rec.start = start;
        const auto signature = b.u32(start);
        const auto dataSize = b.s32(start + 4);
        if (!signature || !dataSize || *dataSize < 0)
            return refuse(ExsError::NotExs);
        rec.length = ExsHeaderSize + *dataSize;
        if (rec.length > b.size() - start)
            return refuse(ExsError::NotExs);
        rec.header.signature = *signature;
        rec.header.dataSize = *dataSize;
        rec.header.flags = b.s32(start + 12).value_or(0);
        if (records.empty()) {
            const RecordReader r(b, rec);
            file.instrument.zoneCount = r.s32(88, 0);
            file.instrument.groupCount = r.s32(92, 0);
            file.instrument.sampleCount = r.s32(96, 0);
            if (file.instrument.zoneCount == 0 || file.instrument.sampleCount == 0)
                return refuse(ExsError::NoZonesOrSamples);
        }
        records.push_back(rec);
        start += rec.length;
    }

    const quint32 firstSignature = records.front().header.signature;
    file.typedBySignature = (firstSignature & 0xFFFF) == 0x0101 && ((firstSignature >> 24) & 0x0F) == 0;

    const qint64 z = file.instrument.zoneCount;
    const qint64 zg = z + file.instrument.groupCount;
    const qint64 zgs = zg + file.instrument.sampleCount;
    for (qint64 n = 1; n < static_cast<qint64>(records.size()); ++n) {
        const ExsRecord& rec = records[static_cast<size_t>(n)];
        const RecordReader r(b, rec);
        quint32 type = 0;
        if (file.typedBySignature)
            type = rec.header.typeBits();
        else if (n <= z)
            type = quint32(ExsRecordType::Zone);
        else if (n <= zg)
            type = quint32(ExsRecordType::Group);
        else if (n <= zgs)
            type = quint32(ExsRecordType::Sample);

        const bool deleted = rec.header.deleted();
        switch (type) {
        case quint32(ExsRecordType::Zone):
            file.zones.push_back(readZone(r, deleted));
            break;
        case quint32(ExsRecordType::Group):
            file.groups.push_back(readGroup(r, deleted));
            break;
        case quint32(ExsRecordType::Sample):
            file.samples.push_back(readSample(r, deleted));
            break;
        default:
            break; // carries nothing the import reads, yet keeps its ordinal
        }
    }
    return result;
}

} // namespace exs
