#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

class QIODevice;

namespace wav {

// Little-endian reads at absolute positions of a random-access device (a
// QFile or a QBuffer). Every read checks that the whole field lies inside the
// device; a field that does not gives nothing, never bytes from elsewhere.
class ByteReader {
public:
    // The device must be open for reading and must not change while the
    // reader lives: its size is taken once and blocks of it are kept.
    explicit ByteReader(QIODevice& device);
    // The same on an open file descriptor of `size` bytes, read with pread:
    // no device, and no seek before a read.
    ByteReader(int fd, qint64 size);

    qint64 size() const { return m_size; }
    // Whether n bytes from pos lie inside the device (no overflow for any input).
    bool contains(qint64 pos, qint64 n) const { return pos >= 0 && n >= 0 && pos <= m_size && n <= m_size - pos; }

    // Exactly n bytes from pos, or nothing.
    std::optional<QByteArray> bytes(qint64 pos, qint64 n) const;
    std::optional<quint8> u8(qint64 pos) const;
    std::optional<qint16> i16(qint64 pos) const;
    std::optional<quint32> u32(qint64 pos) const;
    std::optional<qint32> i32(qint64 pos) const;
    // The system's reason for the last read it refused (errno), or 0: a field
    // that is not there is no refusal.
    int lastError() const { return m_error; }

private:
    bool readRaw(qint64 pos, char* out, qint64 n) const;
    qint64 readAt(qint64 pos, char* out, qint64 n) const;

    QIODevice* m_device = nullptr;
    int m_fd = -1;
    qint64 m_size;
    // The last block read: a walk reads many small fields close together,
    // and each seek and read on a file is a system call.
    mutable QByteArray m_block;
    mutable qint64 m_blockPos = -1;
    mutable int m_error = 0;
};

} // namespace wav
