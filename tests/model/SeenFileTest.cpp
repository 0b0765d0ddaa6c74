#include "model/SeenFile.h"

#include "fileio/ContentDigest.h"
#include "fileio/FileIo.h"

#include "FileBytes.h"
#include "ProcessesInStep.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Another program maps the file shared and writes through the mapping: its
// first write dirties the page before the editor opens the file, its
// second, after the open, moves no time (the kernel dates only the write
// that dirties a clean page). The change is found all the same; the file
// as it was seen shows none.
TEST(SeenFile, AWriteThroughASharedMappingThatMovesNoTimeIsFound)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Piano.sfz"));
    const QByteArray native = QFile::encodeName(path);
    // The page may be cleaned between the two writes (a sync of the whole
    // system), and the second then dated: such a try is made again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        ASSERT_TRUE(store(path, "<region> sample=a.wav lokey=20\n"));
        char* mapped = nullptr;
        ProcessesInStep mapper({[&native, &mapped](int round) {
            if (round == 0) {
                const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
                void* at = fd < 0 ? MAP_FAILED : ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
                if (at == MAP_FAILED)
                    return QByteArray("failed");
                mapped = static_cast<char*>(at);
                mapped[0] = '<'; // the same byte: the page dirty, the contents as they were
                return QByteArray("mapped");
            }
            mapped[29] = '1'; // lokey=20 becomes lokey=21
            return QByteArray("written");
        }});
        const auto mappedRound = mapper.round();
        ASSERT_TRUE(mappedRound);
        ASSERT_EQ(mappedRound->at(0), QByteArray("mapped"));

        const SeenFile seen = SeenFile::holding(path, "<region> sample=a.wav lokey=20\n");
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const fileio::UniqueFd held(fd);
        EXPECT_FALSE(changedSince(seen, fd));
        const auto written = mapper.round();
        ASSERT_TRUE(written);
        ASSERT_EQ(written->at(0), QByteArray("written"));
        ASSERT_EQ(bytesOf(path), QByteArray("<region> sample=a.wav lokey=21\n"));
        struct stat now {};
        ASSERT_EQ(::fstat(fd, &now), 0);
        if (now.st_ctim.tv_sec != seen.ctimeSec || now.st_ctim.tv_nsec != seen.ctimeNsec)
            continue;
        EXPECT_TRUE(changedSince(seen, fd));
        return;
    }
    GTEST_SKIP() << "every second write through the mapping moved the change time here";
}

} // namespace
