#pragma once

// Builds WAV file bytes from a list of chunks, so that every byte of a test
// fixture is visible in the test:
//
//   QByteArray wav = WavBuilder().fmt(2, 44100, 16).data(1000).smpl(60).bytes();
//   WavBuilder().chunk("inst", QByteArray(7, 0)).noPad().chunk("LIST", "abcd");
//   WavBuilder("riff", "wave").riffSize(0).chunk("data", {}).size(0xFFFFFFF8u);
//
// Modifiers (size, noPad, padByte) act on the chunk added last. The RIFF size
// is the real one (length - 8) unless riffSize() sets another.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

#include <optional>
#include <utility>
#include <vector>

inline QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

inline QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

class WavBuilder {
public:
    explicit WavBuilder(QByteArray riffId = "RIFF", QByteArray formType = "WAVE")
        : m_riffId(std::move(riffId)), m_formType(std::move(formType))
    {
    }

    // Any chunk; the ID is padded with blanks to four bytes ("fmt" -> "fmt ").
    WavBuilder& chunk(QByteArray id, QByteArray body)
    {
        while (id.size() < 4)
            id.append(' ');
        m_parts.push_back(Part{id.left(4), std::move(body), {}, true, '\0', false});
        return *this;
    }
    // Bytes written as they are, outside any chunk (a short tail, garbage).
    WavBuilder& raw(QByteArray bytes)
    {
        m_parts.push_back(Part{{}, std::move(bytes), {}, false, '\0', true});
        return *this;
    }

    // ---- modifiers of the last chunk ----
    WavBuilder& size(quint32 declared) { m_parts.back().declared = declared; return *this; }
    WavBuilder& noPad() { m_parts.back().pad = false; return *this; }
    WavBuilder& padByte(char b) { m_parts.back().padValue = b; return *this; }

    WavBuilder& riffSize(quint32 v) { m_riffSize = v; return *this; }

    // ---- the chunks the system reads ----
    WavBuilder& fmt(qint16 channels, qint32 rate, qint16 bits, QByteArray id = "fmt ")
    {
        const quint16 align = quint16(channels * ((bits + 7) / 8));
        return chunk(std::move(id), le16(1) + le16(quint16(channels)) + le32(quint32(rate))
                                        + le32(quint32(rate) * align) + le16(align) + le16(quint16(bits)));
    }
    WavBuilder& data(quint32 byteCount, QByteArray id = "data")
    {
        return chunk(std::move(id), QByteArray(qsizetype(byteCount), '\x11'));
    }
    // A smpl chunk with the given loops (start, end).
    WavBuilder& smpl(qint32 unityNote, quint32 pitchFraction = 0,
                     const QList<std::pair<qint32, qint32>>& loops = {}, QByteArray id = "smpl",
                     std::optional<qint32> loopCount = {})
    {
        QByteArray body = le32(0) + le32(0) + le32(22675) + le32(quint32(unityNote)) + le32(pitchFraction)
            + le32(0) + le32(0) + le32(quint32(loopCount.value_or(qint32(loops.size())))) + le32(0);
        for (const auto& [start, end] : loops)
            body += le32(0) + le32(0) + le32(quint32(start)) + le32(quint32(end)) + le32(0) + le32(0);
        return chunk(std::move(id), body);
    }
    WavBuilder& inst(quint8 note, qint8 fine = 0, qint8 gain = 0, quint8 lowNote = 0,
                     quint8 highNote = 127, quint8 lowVel = 1, quint8 highVel = 127, QByteArray id = "inst")
    {
        const char b[7] = {char(note), char(fine), char(gain), char(lowNote), char(highNote), char(lowVel), char(highVel)};
        return chunk(std::move(id), QByteArray(b, 7));
    }

    QByteArray bytes() const
    {
        QByteArray body;
        for (const Part& p : m_parts) {
            if (p.isRaw) {
                body += p.body;
                continue;
            }
            body += p.id + le32(p.declared.value_or(quint32(p.body.size()))) + p.body;
            if (p.pad && (p.body.size() & 1))
                body += p.padValue;
        }
        return m_riffId + le32(m_riffSize.value_or(quint32(body.size() + 4))) + m_formType + body;
    }

    bool writeTo(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes()) == bytes().size();
    }

private:
    struct Part {
        QByteArray id;
        QByteArray body;
        std::optional<quint32> declared;
        bool pad;
        char padValue;
        bool isRaw;
    };
    QByteArray m_riffId;
    QByteArray m_formType;
    std::optional<quint32> m_riffSize;
    std::vector<Part> m_parts;
};
