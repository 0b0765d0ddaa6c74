// A new order's file while another program acts on the path right after the
// file took it: what that program does stays, and the run says so instead
// of Done.
#include "FileBytes.h"
#include "WavBuilder.h"
#include "WavTestSupport.h"

#include "ProcessesInStep.h"
#include "formats/wav/WavEdit.h"
#include "formats/wav/WavWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

const QByteArray kUnordered = WavBuilder().fmt(1, 44100, 16).data(1000).smpl(40).bytes();
const QByteArray kOrdered = WavBuilder().fmt(1, 44100, 16).smpl(40).data(1000).bytes();
const QByteArray kOrderedKey50 = WavBuilder().fmt(1, 44100, 16).smpl(50).data(1000).bytes();
const qint64 kOrderedKey = kOrdered.indexOf("smpl") + 8 + 12;

WavWriteOutcome reorder(const QString& path)
{
    wav::WavEditRequest request;
    request.reorderSmplBeforeData = true;
    return wav::editWavFile(path, request);
}

// Key 50 into the smpl chunk of the file at the path, as another program
// that takes no lock writes it, past the clock tick of the run's last write.
bool writeKey50(const QString& path)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.seek(kOrderedKey) && f.write(le32(50)) == 4;
}

const QString kChangedAfter = QStringLiteral("another program changed the file right after it was saved");
const QString kReplacedAfter =
    QStringLiteral("another program removed the file or put another at its path right after it was saved");

// Right after the new order's rename, with and without an exchange: key 50
// written into it, the file removed, or moved away with a pipe put in its
// place. The other program's work stays, and the run reports the file left
// as it is, and where the new order went. The old file is gone where the
// path still holds the new order; where it does not, the old file, with
// its audio, stays under the name the exchange gave it, and is named.
TEST(WavReorderMeanwhile, AnotherProgramsWorkRightAfterTheRenameStays)
{
    struct Case {
        const char* what;
        std::function<void(const QString& path)> act;
        QString reason;
        QMap<QString, QByteArray> left; // what the folder holds afterwards ("<fifo>": a pipe)
        bool oldStays = false;          // with an exchange
    };
    const Case cases[] = {
        {"key 50 written", [](const QString& p) { ASSERT_TRUE(writeKey50(p)); }, kChangedAfter,
         {{QStringLiteral("F.wav"), kOrderedKey50}}},
        {"removed", [](const QString& p) { ASSERT_TRUE(QFile::remove(p)); }, kReplacedAfter, {}, true},
        {"moved away, a pipe put there",
         [](const QString& p) {
             ASSERT_TRUE(QFile::rename(p, p + QStringLiteral(".moved")));
             ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0644), 0);
         },
         kReplacedAfter + QStringLiteral("%2; the new file stays as %1/F.wav.moved"),
         {{QStringLiteral("F.wav"), "<fifo>"}, {QStringLiteral("F.wav.moved"), kOrdered}}, true},
    };
    for (const Case& c : cases) {
        for (const bool noExchange : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (noExchange ? ", no exchange" : ""));
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("F.wav"));
            ASSERT_TRUE(store(path, kUnordered));
            WavWriteOutcome outcome;
            QString temp; // the old file's name after the exchange
            {
                const RenameStepsWhile steps([&](const QString&) {
                    fileio::RenameSteps s;
                    s.noExchange = noExchange;
                    s.afterRename = [&] {
                        const QStringList hidden = QDir(dir.path()).entryList(
                            {QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
                        temp = hidden.size() == 1 ? hidden[0] : QString();
                        c.act(path);
                    };
                    return s;
                });
                outcome = reorder(path);
            }
            const bool oldStays = c.oldStays && !noExchange;
            const QString oldNote = oldStays ? QStringLiteral("; the old file stays as ") + dir.filePath(temp) : QString();
            EXPECT_EQ(outcome.result, WavWriteResult::ChangedMeanwhile);
            EXPECT_EQ(outcome.reason, c.reason.contains(u'%') ? c.reason.arg(dir.path(), oldNote) : c.reason + oldNote);
            // A pipe is named, not read, and taken away before the rest is read.
            struct stat st {};
            const bool pipe = ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
            if (pipe) {
                ASSERT_TRUE(QFile::remove(path));
            }
            QMap<QString, QByteArray> left = snapshot(dir.path());
            if (pipe)
                left[QStringLiteral("F.wav")] = "<fifo>";
            QMap<QString, QByteArray> expected = c.left;
            if (oldStays)
                expected[temp] = kUnordered;
            EXPECT_EQ(left.keys(), expected.keys()) << "no other old or new file left beside it";
            for (auto it = expected.begin(); it != expected.end(); ++it)
                EXPECT_TRUE(left.value(it.key()) == it.value()) << it.key().toStdString();
        }
    }
}

// Another process writes key 50 into the file right after this run's new
// order took the path, while this run is held there: key 50 stays.
TEST(WavReorderMeanwhile, AKeyAnotherProcessWritesRightAfterTheRenameStays)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F.wav"));
    const QString written = dir.filePath(QStringLiteral("written"));
    ASSERT_TRUE(store(path, kUnordered));
    struct stat old {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &old), 0);
    ProcessesInStep runs({[&](int) {
                              const RenameStepsWhile held([&](const QString&) {
                                  fileio::RenameSteps steps;
                                  steps.afterRename = [&] { cameTrue([&] { return QFile::exists(written); }); };
                                  return steps;
                              });
                              const WavWriteOutcome o = reorder(path);
                              return QByteArray::number(int(o.result)) + ' ' + o.reason.toUtf8();
                          },
                          [&](int) {
                              const bool newFileThere = cameTrue([&] {
                                  struct stat st {};
                                  return ::stat(QFile::encodeName(path).constData(), &st) == 0
                                      && st.st_ino != old.st_ino;
                              });
                              if (!newFileThere)
                                  return QByteArray("the new order never took the path");
                              return writeKey50(path) && store(written, {}) ? QByteArray()
                                                                            : QByteArray("could not write");
                          }});
    const auto handedBack = runs.round();
    ASSERT_TRUE(handedBack);
    EXPECT_EQ((*handedBack)[1], QByteArray());
    EXPECT_EQ((*handedBack)[0],
              QByteArray::number(int(WavWriteResult::ChangedMeanwhile)) + ' ' + kChangedAfter.toUtf8());
    EXPECT_TRUE(bytesOf(path) == kOrderedKey50) << "the new order with the other program's key";
}

} // namespace
