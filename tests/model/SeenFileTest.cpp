#include "model/SeenFile.h"

#include "fileio/ContentDigest.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

// The digest of a file's contents is the same however its reads cut them
// into pieces, and another for a change of one byte or of the length.
TEST(SeenFile, TheDigestIsOfTheContentsWhateverThePieces)
{
    QByteArray contents(200000, 'a');
    for (qsizetype i = 0; i < contents.size(); ++i)
        contents[i] = char('a' + i % 23);
    const quint64 whole = SeenFile::digestOf(contents);
    for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(1 << 16), qsizetype((1 << 16) + 1),
                                  qsizetype(1 << 18)}) {
        SCOPED_TRACE(piece);
        fileio::ContentDigest digest;
        for (qsizetype at = 0; at < contents.size(); at += piece)
            digest.add(contents.mid(at, piece));
        EXPECT_EQ(digest.result(), whole);
    }
    QByteArray oneByte = contents;
    oneByte[150000] = 'Z';
    EXPECT_NE(SeenFile::digestOf(oneByte), whole);
    EXPECT_NE(SeenFile::digestOf(QByteArray(contents).append('\0')), whole);
    EXPECT_NE(SeenFile::digestOf(QByteArray()), SeenFile::digestOf(QByteArray(1, '\0')));
}

} // namespace
