#include "fileio/ContentDigest.h"

#include "fileio/FileIo.h"

#include <QByteArray>
#include <QtEndian>

#include <cerrno>
#include <cstring>

namespace fileio {

namespace {

// The 64-bit primes and rounds of xxHash64.
constexpr quint64 kP1 = 0x9E3779B185EBCA87ull;
constexpr quint64 kP2 = 0xC2B2AE3D27D4EB4Full;
constexpr quint64 kP3 = 0x165667B19E3779F9ull;
constexpr quint64 kP4 = 0x85EBCA77C2B2AE63ull;
constexpr quint64 kP5 = 0x27D4EB2F165667C5ull;

constexpr quint64 rotl(quint64 x, int r) { return (x << r) | (x >> (64 - r)); }

quint64 word(const unsigned char* p)
{
    quint64 v;
    std::memcpy(&v, p, sizeof v);
    return qFromLittleEndian(v);
}

quint64 round(quint64 acc, quint64 input)
{
    return rotl(acc + input * kP2, 31) * kP1;
}

quint64 merge(quint64 acc, quint64 lane)
{
    return (acc ^ round(0, lane)) * kP1 + kP4;
}

} // namespace

void ContentDigest::add(QByteArrayView bytes)
{
    qsizetype n = bytes.size();
    if (n == 0)
        return; // an empty view may hold no pointer at all
    auto p = reinterpret_cast<const unsigned char*>(bytes.data());
    m_total += quint64(n);
    if (m_tailSize > 0) {
        const int take = int(qMin<qsizetype>(n, 32 - m_tailSize));
        std::memcpy(m_tail + m_tailSize, p, size_t(take));
        m_tailSize += take;
        p += take;
        n -= take;
        if (m_tailSize < 32)
            return;
        for (int i = 0; i < 4; ++i)
            m_lanes[i] = round(m_lanes[i], word(m_tail + 8 * i));
        m_tailSize = 0;
    }
    for (; n >= 32; p += 32, n -= 32)
        for (int i = 0; i < 4; ++i)
            m_lanes[i] = round(m_lanes[i], word(p + 8 * i));
    std::memcpy(m_tail, p, size_t(n));
    m_tailSize = int(n);
}

quint64 ContentDigest::result() const
{
    quint64 h = m_total >= 32 ? rotl(m_lanes[0], 1) + rotl(m_lanes[1], 7) + rotl(m_lanes[2], 12) + rotl(m_lanes[3], 18)
                              : m_lanes[2] + kP5;
    if (m_total >= 32)
        for (const quint64 lane : m_lanes)
            h = merge(h, lane);
    h += m_total;
    const unsigned char* p = m_tail;
    int n = m_tailSize;
    for (; n >= 8; p += 8, n -= 8)
        h = rotl(h ^ round(0, word(p)), 27) * kP1 + kP4;
    if (n >= 4) {
        quint32 v;
        std::memcpy(&v, p, sizeof v);
        h = rotl(h ^ (quint64(qFromLittleEndian(v)) * kP1), 23) * kP2 + kP3;
        p += 4;
        n -= 4;
    }
    for (; n > 0; ++p, --n)
        h = rotl(h ^ (*p * kP5), 11) * kP1;
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    h ^= h >> 32;
    return h;
}

int digestFile(int fd, qint64 length, ContentDigest& digest)
{
    // Kept for the thread: most files are small, and a large block made
    // anew for each would cost more than reading them.
    thread_local char block[1 << 16];
    for (qint64 pos = 0; pos < length;) {
        const qint64 got = readAt(fd, block, qMin<qint64>(qint64(sizeof block), length - pos), pos);
        if (got < 0)
            return errno;
        if (got == 0)
            break;
        digest.add(QByteArrayView(block, got));
        pos += got;
    }
    return 0;
}

} // namespace fileio
