#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// What a file holds, as one 64-bit number: enough to tell whether another
// program changed the bytes between two looks, at little more than the cost
// of reading them. Not a defence against anyone who crafts a collision.
namespace fileio {

class ContentDigest {
public:
    void add(QByteArrayView bytes);
    quint64 result() const;
    friend bool operator==(const ContentDigest& a, const ContentDigest& b) { return a.result() == b.result(); }

private:
    quint64 m_lanes[4] = {0x9E3779B185EBCA87ull + 0xC2B2AE3D27D4EB4Full, 0xC2B2AE3D27D4EB4Full, 0,
                          0ull - 0x9E3779B185EBCA87ull};
    unsigned char m_tail[32] = {};
    int m_tailSize = 0;
    quint64 m_total = 0;
};

// The digest of the first `length` bytes of the open file `fd` (fewer where
// it ends before), read in large blocks: 0, or the errno of the failure
// (EBADF for a descriptor that opens nothing). A file that has grown past
// `length` is told by its size, not here.
int digestFile(int fd, qint64 length, ContentDigest& digest);

} // namespace fileio
