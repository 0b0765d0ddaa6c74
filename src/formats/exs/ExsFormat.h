#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

// Reading Logic EXS24 instrument files (.exs) of either byte order. The file
// is a plain run of records, each an 84-byte header and its data; the first
// record is the instrument. Every field is read through bounds checks against
// its record and the file: a field that lies outside its record yields the
// value of a field that is not set.
namespace exs {

enum class ExsRecordType : quint32 { Instrument = 0, Zone = 1, Group = 2, Sample = 3 };

inline constexpr qint32 ExsDeletedFlag = 11;
inline constexpr qint64 ExsHeaderSize = 84;
inline constexpr qint64 ExsMinimumFileSize = 100;

// Reads the whole file as bytes in one byte order. Every read is checked:
// nothing outside [0, size) is touched.
class ExsBytes {
public:
    ExsBytes(const QByteArray& bytes, bool littleEndian) : m_bytes(bytes), m_little(littleEndian) {}

    qint64 size() const { return m_bytes.size(); }
    bool littleEndian() const { return m_little; }
    bool contains(qint64 offset, qint64 width) const
    {
        return offset >= 0 && width >= 0 && offset <= size() && width <= size() - offset;
    }
    std::optional<quint8> u8(qint64 offset) const;
    std::optional<qint8> s8(qint64 offset) const;
    std::optional<quint32> u32(qint64 offset) const;
    std::optional<qint32> s32(qint64 offset) const;
    // The bytes from offset up to the first zero byte, never beyond limit
    // (an offset in the file); empty when offset lies at or past it.
    QByteArray text(qint64 offset, qint64 limit) const;

private:
    const QByteArray& m_bytes;
    bool m_little;
};

struct ExsRecordHeader {
    quint32 signature = 0;
    qint32 dataSize = 0;
    qint32 flags = 0;

    ExsRecordType type() const { return static_cast<ExsRecordType>((signature >> 24) & 0x0F); }
    quint32 typeBits() const { return (signature >> 24) & 0x0F; }
    bool deleted() const { return flags == ExsDeletedFlag; }
};

// One record as it lies in the file.
struct ExsRecord {
    qint64 start = 0; // offset of the header's first byte
    qint64 length = 0; // header and data
    ExsRecordHeader header;
};

struct ExsInstrumentRecord {
    qint64 zoneCount = 0;
    qint64 groupCount = 0;
    qint64 sampleCount = 0;
};

struct ExsZoneRecord {
    bool deleted = false;
    quint8 flags = 0; // 0x01 one-shot, 0x02 constant pitch, 0x08 velocity range present
    qint64 rootKey = 0;
    qint64 fineTune = 0;
    qint64 pan = 0;
    qint64 volume = 0;
    qint64 keyLow = 0;
    qint64 keyHigh = 0;
    qint64 veloLow = 0;    // 0 unless flag 0x08
    qint64 veloHigh = 127; // 127 unless flag 0x08
    qint64 sampleStart = 0;
    qint64 sampleEnd = 0;
    qint64 loopStart = 0;
    qint64 loopEnd = 0;
    qint64 loopTune = 0;
    qint64 coarseTune = 0;
    qint64 groupIndex = -1;  // group ordinal, -1 none
    qint64 sampleIndex = -1; // sample ordinal, negative none

    bool oneShot() const { return flags & 0x01; }
    bool constantPitch() const { return flags & 0x02; }
    bool hasVelocityRange() const { return flags & 0x08; }
};

struct ExsGroupRecord {
    bool deleted = false;
    qint64 recordLength = 0;
    QByteArray name;
    qint64 volume = 0;
    qint64 pan = 0;
    qint64 voices = 0;
    qint64 veloLow = 0;
    qint64 veloHigh = 127;
    bool hasTriggerFields = false; // record of at least 169 bytes
    bool releaseTrigger = false;
    qint64 selectBy = 0;         // 1 by note, 3 by controller range
    qint64 selectNote = -1;      // select-by 1
    qint64 controllerNr = -1;    // select-by 3
    qint64 controllerLow = -1;
    qint64 controllerHigh = -1;
    bool hasKeyRange = false;    // record of at least 174 bytes
    qint64 keyLow = 0;
    qint64 keyHigh = 127;
};

struct ExsSampleRecord {
    bool deleted = false;
    QByteArray name;     // the header's name, or the long name when present
    qint64 length = 0;   // frames
    QByteArray path;     // folder, as stored
};

enum class ExsError {
    None,
    NotExs,           // too short, no magic, bad magic or a record that does not fit
    NoZonesOrSamples, // the instrument record counts no zone or no sample
};

struct ExsFile {
    bool littleEndian = true; // "TBOS"; false: "SOBT"
    bool typedBySignature = false;
    ExsInstrumentRecord instrument;
    // In file order; groups and samples indexed by their ordinals.
    std::vector<ExsZoneRecord> zones;
    std::vector<ExsGroupRecord> groups;
    std::vector<ExsSampleRecord> samples;
};

struct ExsParseResult {
    ExsError error = ExsError::None;
    ExsFile file;
};

// The acceptance checks, then the walk that types and reads every record.
ExsParseResult parseExs(const QByteArray& bytes);

} // namespace exs
