// The digest that tells whether another program changed a file's bytes.
#include "fileio/ContentDigest.h"

#include "FileBytes.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// xxHash64's published values (seed 0), so that a slip in a round shows.
TEST(ContentDigest, IsXxHash64)
{
    const struct {
        const char* text;
        quint64 digest;
    } cases[] = {
        {"", 0xEF46DB3751D8E999ull},
        {"a", 0xD24EC4F1A98C6E5Bull},
        {"abc", 0x44BC2CF5AD770999ull},
        {"Nobody inspects the spammish repetition", 0xFBCEA83C8A378BF1ull},
    };
    for (const auto& c : cases) {
        fileio::ContentDigest d;
        d.add(QByteArrayView(c.text));
        EXPECT_EQ(d.result(), c.digest) << c.text;
    }
}

// A file read in blocks of any size gives what its bytes give at once, and
// a byte changed anywhere, or one fewer, gives another.
TEST(ContentDigest, AFileReadInBlocksIsItsBytes)
{
    QByteArray bytes(200003, '\0'); // past the reader's block, not a multiple of it
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + i / 13);
    fileio::ContentDigest whole, pieces;
    whole.add(bytes);
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype n = qMin<qsizetype>(1 + (at * 31) % 47, bytes.size() - at);
        pieces.add(QByteArrayView(bytes.constData() + at, n));
        at += n;
    }
    EXPECT_EQ(pieces.result(), whole.result());

    QTemporaryDir dir;
    const QString path = dir.filePath("a.wav");
    const auto digestOf = [&](const QByteArray& content) {
        EXPECT_TRUE(store(path, content));
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        fileio::ContentDigest d;
        EXPECT_EQ(fileio::digestFile(fd, bytes.size(), d), 0);
        ::close(fd);
        return d.result();
    };
    EXPECT_EQ(digestOf(bytes), whole.result());
    for (const qsizetype at : {qsizetype(0), qsizetype(65536), bytes.size() - 1}) {
        QByteArray changed = bytes;
        changed[at] = char(changed[at] ^ 1);
        EXPECT_NE(digestOf(changed), whole.result()) << at;
    }
    // Read as far as the length asked: a file cut short gives another.
    EXPECT_NE(digestOf(bytes.chopped(1)), whole.result());
}

} // namespace
