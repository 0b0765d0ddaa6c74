#include "formats/wav/ByteReader.h"

#include "fileio/FileIo.h"

#include <QIODevice>
#include <QtEndian>

#include <cerrno>
#include <cstring>

namespace wav {

ByteReader::ByteReader(QIODevice& device)
    : m_device(&device)
    , m_size(device.isOpen() ? device.size() : 0)
{
}

ByteReader::ByteReader(int fd, qint64 size)
    : m_fd(fd)
    , m_size(fd >= 0 ? qMax(size, qint64(0)) : 0)
{
}

// Up to n bytes from pos of the device or descriptor; how many were read, -1 on a failure.
qint64 ByteReader::readAt(qint64 pos, char* out, qint64 n) const
{
    if (m_device) {
        // A file seeks through the system on every call, also to where it is.
        if (m_device->pos() != pos && !m_device->seek(pos))
            return -1;
        return m_device->read(out, n);
    }
    const qint64 got = fileio::readAt(m_fd, out, n, pos);
    if (got < 0)
        m_error = errno;
    return got;
}

bool ByteReader::readRaw(qint64 pos, char* out, qint64 n) const
{
    constexpr qint64 kBlock = 4096;
    if (!contains(pos, n))
        return false;
    const auto inBlock = [&] { return m_blockPos >= 0 && pos >= m_blockPos && pos + n <= m_blockPos + m_block.size(); };
    if (!inBlock()) {
        if (n > kBlock)
            return readAt(pos, out, n) == n;
        m_blockPos = -1;
        m_block.resize(qMin(kBlock, m_size - pos));
        const qint64 got = readAt(pos, m_block.data(), m_block.size());
        if (got < 0)
            return false;
        m_block.truncate(got);
        m_blockPos = pos;
        if (!inBlock())
            return false;
    }
    memcpy(out, m_block.constData() + (pos - m_blockPos), size_t(n));
    return true;
}

std::optional<QByteArray> ByteReader::bytes(qint64 pos, qint64 n) const
{
    if (!contains(pos, n))
        return std::nullopt;
    QByteArray out(n, Qt::Uninitialized);
    if (!readRaw(pos, out.data(), n))
        return std::nullopt;
    return out;
}

std::optional<quint8> ByteReader::u8(qint64 pos) const
{
    char c;
    if (!readRaw(pos, &c, 1))
        return std::nullopt;
    return static_cast<quint8>(c);
}

std::optional<qint16> ByteReader::i16(qint64 pos) const
{
    char b[2];
    if (!readRaw(pos, b, 2))
        return std::nullopt;
    return qFromLittleEndian<qint16>(b);
}

std::optional<quint32> ByteReader::u32(qint64 pos) const
{
    char b[4];
    if (!readRaw(pos, b, 4))
        return std::nullopt;
    return qFromLittleEndian<quint32>(b);
}

std::optional<qint32> ByteReader::i32(qint64 pos) const
{
    char b[4];
    if (!readRaw(pos, b, 4))
        return std::nullopt;
    return qFromLittleEndian<qint32>(b);
}

} // namespace wav
