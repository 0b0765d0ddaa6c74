#pragma once

#include <QByteArray>
#include <QtEndian>
#include <QtGlobal>

#include <algorithm>
#include <deque>

// Writes EXS24 files record by record, in either byte order, so that each
// test shows the bytes it feeds the reader. Every record gets the 84-byte
// header (signature, data size, flags, magic, name) and a data block of
// zeros of its data size, into which the fields are set at data offsets.
class ExsBuilder {
public:
    enum Type : quint32 { Instrument = 0, Zone = 1, Group = 2, Sample = 3 };

    struct Record {
        bool little = true;
        quint32 signature = 0;
        qint32 dataSize = 0; // as written into the header
        qint32 flags = 0;
        QByteArray name;
        QByteArray data; // as written after the header

        Record& u8(int at, int v)
        {
            grow(at + 1);
            data[at] = static_cast<char>(static_cast<quint8>(v));
            return *this;
        }
        Record& s32(int at, qint32 v)
        {
            grow(at + 4);
            uchar* p = reinterpret_cast<uchar*>(data.data()) + at;
            if (little)
                qToLittleEndian(v, p);
            else
                qToBigEndian(v, p);
            return *this;
        }
        Record& text(int at, const QByteArray& t)
        {
            grow(at + int(t.size()));
            data.replace(at, t.size(), t);
            return *this;
        }
        // Cuts the data to n bytes and leaves the size field as it is.
        Record& truncateData(int n)
        {
            data.truncate(n);
            return *this;
        }
        Record& sizeField(qint32 n)
        {
            dataSize = n;
            return *this;
        }

    private:
        void grow(int n)
        {
            if (data.size() < n)
                data.append(QByteArray(n - data.size(), '\0'));
        }
    };

    struct ZoneFields {
        int flags = 0;
        int root = 60;
        int fine = 0;
        int pan = 0;
        int volume = 0;
        int keyLow = 0;
        int keyHigh = 127;
        int veloLow = 0;
        int veloHigh = 127;
        qint32 start = 0;
        qint32 end = 0;
        qint32 loopStart = 0;
        qint32 loopEnd = 0;
        int loopTune = 0;
        int coarse = 0;
        qint32 group = -1;
        qint32 sample = 0;
        bool deleted = false;
        qint32 dataSize = 96;
    };

    struct GroupFields {
        QByteArray name = "Group";
        int volume = 0;
        int pan = 0;
        int voices = 0;
        int veloLow = 0;
        int veloHigh = 127;
        int release = 0;
        int selectBy = 0;
        int noteAt75 = 0;
        int noteAt85 = 0; // also the controller number
        int controllerLow = 0;
        int controllerHigh = 0;
        int keyLow = 0;
        int keyHigh = 127;
        bool deleted = false;
        qint32 dataSize = 92;
    };

    struct SampleFields {
        QByteArray name = "sample.wav";
        qint32 length = 0;
        QByteArray path = {};
        QByteArray longName = {};
        bool deleted = false;
        qint32 dataSize = 336;
    };

    explicit ExsBuilder(bool littleEndian = true, bool typedBySignature = true)
        : m_little(littleEndian), m_bySignature(typedBySignature)
    {
    }

    quint32 signatureOf(Type t) const { return m_bySignature ? (quint32(t) << 24) | 0x0101 : 0; }

    Record& record(quint32 signature, qint32 dataSize)
    {
        Record& r = m_records.emplace_back();
        r.little = m_little;
        r.signature = signature;
        r.dataSize = dataSize;
        r.data = QByteArray(dataSize > 0 ? dataSize : 0, '\0');
        return r;
    }

    Record& instrument(qint32 zones, qint32 groups, qint32 samples, qint32 dataSize = 80)
    {
        Record& r = record(signatureOf(Instrument), dataSize);
        if (dataSize >= 16)
            r.s32(4, zones).s32(8, groups).s32(12, samples);
        return r;
    }

    Record& zone(const ZoneFields& f)
    {
        Record& r = record(signatureOf(Zone), f.dataSize);
        r.flags = f.deleted ? 11 : 0;
        r.u8(0, f.flags).u8(1, f.root).u8(2, f.fine).u8(3, f.pan).u8(4, f.volume);
        r.u8(6, f.keyLow).u8(7, f.keyHigh).u8(9, f.veloLow).u8(10, f.veloHigh);
        r.s32(12, f.start).s32(16, f.end).s32(20, f.loopStart).s32(24, f.loopEnd);
        r.u8(32, f.loopTune).u8(80, f.coarse).s32(88, f.group).s32(92, f.sample);
        return fit(r);
    }

    Record& group(const GroupFields& f)
    {
        Record& r = record(signatureOf(Group), f.dataSize);
        r.name = f.name;
        r.flags = f.deleted ? 11 : 0;
        r.u8(0, f.volume).u8(1, f.pan).u8(2, f.voices).u8(5, f.veloLow).u8(6, f.veloHigh);
        r.u8(73, f.release).u8(75, f.noteAt75).u8(84, f.selectBy).u8(85, f.noteAt85);
        r.u8(86, f.controllerLow).u8(87, f.controllerHigh).u8(88, f.keyLow).u8(89, f.keyHigh);
        return fit(r);
    }

    Record& sample(const SampleFields& f)
    {
        const qint32 size = f.longName.isEmpty() ? f.dataSize : std::max<qint32>(f.dataSize, 592);
        Record& r = record(signatureOf(Sample), size);
        r.name = f.name;
        r.flags = f.deleted ? 11 : 0;
        r.s32(4, f.length).text(80, f.path);
        if (!f.longName.isEmpty())
            r.text(336, f.longName);
        return fit(r);
    }

    // Bytes appended after the last record.
    ExsBuilder& trailing(const QByteArray& bytes)
    {
        m_trailing += bytes;
        return *this;
    }

    QByteArray bytes() const
    {
        QByteArray out;
        for (const Record& r : m_records) {
            QByteArray header(84, '\0');
            uchar* p = reinterpret_cast<uchar*>(header.data());
            if (m_little) {
                qToLittleEndian(r.signature, p);
                qToLittleEndian(r.dataSize, p + 4);
                qToLittleEndian(r.flags, p + 12);
            } else {
                qToBigEndian(r.signature, p);
                qToBigEndian(r.dataSize, p + 4);
                qToBigEndian(r.flags, p + 12);
            }
            header.replace(16, 4, m_little ? "TBOS" : "SOBT");
            header.replace(20, std::min<qsizetype>(r.name.size(), 64), r.name.left(64));
            out += header;
            out += r.data;
        }
        return out + m_trailing;
    }

private:
    // Fields set past a short data size are cut off again.
    static Record& fit(Record& r)
    {
        r.data.truncate(std::max<qint32>(r.dataSize, 0));
        return r;
    }

    bool m_little;
    bool m_bySignature;
    std::deque<Record> m_records;
    QByteArray m_trailing;
};
