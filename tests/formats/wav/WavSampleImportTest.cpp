#include "formats/wav/WavSampleImport.h"

#include "formats/wav/WavFiles.h"

#include "RefusedThreads.h"
#include "WavBuilder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include <sys/stat.h>

namespace {

qint64 firstNoteOf(QByteArray bytes)
{
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    return wav::smplUnityNote(buf);
}

} // namespace

TEST(WavSampleImport, RootKeyFromTheSmplChunkThatCounts)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        qint64 key;
    };
    const Case cases[] = {
        {"unity 60", WavBuilder().fmt(1, 44100, 16).data(10).smpl(60).bytes(), 60},
        {"unity 0", WavBuilder().smpl(0).bytes(), 0},
        {"unity 127", WavBuilder().smpl(127).bytes(), 127},
        {"out of range", WavBuilder().smpl(300).bytes(), -1},
        {"negative", WavBuilder().smpl(-5).bytes(), -1},
        {"last of two", WavBuilder().smpl(40).smpl(70).bytes(), 70},
        {"a short one behind", WavBuilder().smpl(40).chunk("smpl", QByteArray(8, '\x46')).bytes(), 40},
        {"behind an odd chunk", WavBuilder().chunk("LIST", "abc").smpl(61, 0, {}, "SMPL").bytes(), 61},
        {"lower-case ids", WavBuilder("riff", "Wave").smpl(62).bytes(), 62},
        {"inst only", WavBuilder().inst(64).bytes(), -1},
        {"smpl too short", WavBuilder().chunk("smpl", QByteArray(12, 0)).bytes(), -1},
        {"smpl past the end", WavBuilder().smpl(60).size(4000).bytes(), -1},
        {"not RIFF", QByteArray("fLaC\0\0\0\0", 8), -1},
        {"empty", QByteArray(), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstNoteOf(c.bytes), c.key) << c.what;

    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.wav"));
    EXPECT_EQ(wav::importRootKeyFromFile(dir.filePath("folder.wav")), -1);
    EXPECT_EQ(wav::importRootKeyFromFile(dir.filePath("missing.wav")), -1);
}

namespace {

// The key as it was read before: a QFile opened after a QFileInfo, walked
// through the same chunk reader.
qint64 referenceRootKey(const QString& path)
{
    QFile file;
    return wav::openExistingFile(path, file, QIODevice::ReadOnly) ? wav::smplUnityNote(file) : -1;
}

} // namespace

// Files on disk read as their bytes read, one by one and together, in one
// folder and spread over two: smpl chunks behind long data chunks (reads far
// from the first block), broken headers, and entries that are no file.
TEST(WavSampleImport, RootKeysOfFilesOnDiskReadAsBefore)
{
    QTemporaryDir dir;
    QTemporaryDir second;
    QStringList paths;
    QRandomGenerator rng(99);
    for (int i = 0; i < 60; ++i) {
        WavBuilder wav;
        wav.fmt(1, 44100, 16).data(quint32(rng.bounded(3) == 0 ? 4000 + rng.bounded(20000) : rng.bounded(300)));
        switch (rng.bounded(6)) {
        case 0:
            wav.smpl(qint32(rng.bounded(200)) - 20).size(quint32(rng.bounded(2) ? 36 : 99999));
            break;
        case 1:
            wav.chunk("LIST", QByteArray(int(rng.bounded(9000)), 'x')).smpl(qint32(rng.bounded(128)));
            break;
        case 2:
            wav.inst(64);
            break;
        default:
            wav.smpl(qint32(rng.bounded(128))).smpl(5);
            break;
        }
        QByteArray bytes = wav.bytes();
        if (rng.bounded(8) == 0)
            bytes.truncate(rng.bounded(int(bytes.size())));
        const QString path = (rng.bounded(4) == 0 ? second.path() : dir.path()) + QStringLiteral("/%1.wav").arg(i);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        paths << path;
    }
    // The smpl header right where the first block read ends, and about it.
    for (quint32 dataBytes : {4062u, 4063u, 4064u, 4065u}) {
        paths << dir.filePath(QStringLiteral("edge%1.wav").arg(dataBytes));
        ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(dataBytes).smpl(70).writeTo(paths.back()));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.wav"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.wav")).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(paths.first(), dir.filePath("link.wav")));
    ASSERT_TRUE(QFile::link(dir.filePath("gone.wav"), dir.filePath("dangling.wav")));
    for (const char* name : {"folder.wav", "pipe.wav", "link.wav", "dangling.wav", "missing.wav"})
        paths << dir.filePath(name);
    paths << QString();

    std::vector<qint64> expected;
    for (const QString& path : paths) {
        expected.push_back(referenceRootKey(path));
        EXPECT_EQ(wav::importRootKeyFromFile(path), expected.back()) << qPrintable(path);
    }
    EXPECT_EQ(wav::importRootKeysFromFiles(paths), expected);
    wav::RootKeyReads reads(paths);
    EXPECT_EQ(reads.keys(), expected);
    EXPECT_EQ(reads.paths(), paths);
    // All in one folder, the case of a listing.
    QStringList oneFolder;
    std::vector<qint64> oneFolderKeys;
    for (qsizetype k = 0; k < paths.size(); ++k) {
        if (paths[k].startsWith(dir.path() + u'/')) {
            oneFolder << paths[k];
            oneFolderKeys.push_back(expected[size_t(k)]);
        }
    }
    EXPECT_EQ(wav::importRootKeysFromFiles(oneFolder), oneFolderKeys);
}

// The background read of a long listing gets the same keys when the system
// grants it no thread at all, only its own, or one helper more.
TEST(WavSampleImport, RootKeysReadInTheBackgroundWhateverThreadsTheSystemGrants)
{
    QTemporaryDir dir;
    QStringList paths;
    std::vector<qint64> expected;
    for (int i = 0; i < 600; ++i) {
        paths << dir.filePath(QStringLiteral("%1.wav").arg(i));
        expected.push_back(i % 3 == 0 ? -1 : i % 128);
        WavBuilder wav;
        wav.fmt(1, 44100, 16).data(4);
        if (i % 3 != 0)
            wav.smpl(i % 128);
        ASSERT_TRUE(wav.writeTo(paths.back()));
    }
    for (int refuseFrom : {1, 2, 3}) {
        const RefusedThreads refused(refuseFrom);
        wav::RootKeyReads reads(paths);
        EXPECT_EQ(reads.keys(), expected) << refuseFrom;
    }
}
