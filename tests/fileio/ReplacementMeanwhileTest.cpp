#include "fileio/ReplacementFile.h"

#include "FileBytes.h"
#include "FileSeams.h"
#include "ProcessesInStep.h"
#include "QtPrint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The hidden new file beside `target`, the one the save is writing.
QString newFileBeside(const QString& target)
{
    const QDir folder = QFileInfo(target).dir();
    for (const QString& name : entriesOf(folder.path()))
        if (name.startsWith(u'.'))
            return folder.filePath(name);
    return {};
}

// When another program acts in a save's last steps.
enum class Moment { BeforeReadBack, AfterReadBack, AtCheck, BeforeRename, AfterRename };

const char* nameOf(Moment m)
{
    switch (m) {
    case Moment::BeforeReadBack:
        return "right before the new file is read back";
    case Moment::AfterReadBack:
        return "right after the new file is read back";
    case Moment::AtCheck:
        return "at the last check";
    case Moment::BeforeRename:
        return "right before the rename";
    case Moment::AfterRename:
        return "right after the rename";
    }
    return "";
}

// replaceFileWith(target, "new text\n") with `act` run once, at `moment`;
// with `noExchange`, on a file system that knows no exchange of two entries.
QString saveWith(const QString& target, Moment moment, bool noExchange, const std::function<void()>& act)
{
    bool done = false;
    const auto once = [&] {
        if (!std::exchange(done, true))
            act();
    };
    std::optional<ActBeforeWrite> atCheck;
    std::optional<ActBeforeRename> beforeRename;
    if (moment == Moment::AtCheck)
        atCheck.emplace([&](int) { once(); });
    if (moment == Moment::BeforeRename)
        beforeRename.emplace([&](const QString&) { once(); });
    const RenameStepsWhile steps([&](const QString&) {
        fileio::RenameSteps s;
        s.noExchange = noExchange;
        if (moment == Moment::BeforeReadBack)
            s.beforeReadBack = once;
        if (moment == Moment::AfterReadBack)
            s.afterReadBack = once;
        if (moment == Moment::AfterRename)
            s.afterRename = once;
        return s;
    });
    return fileio::replaceFileWith(target, "new text\n");
}

// Another program at the file a save replaces, after the save's new file is
// written and synced and before it takes the path: right after the new
// file's read back, at the save's last check, or between that check and the
// rename (which only an exchange can still see). Its work stays, the save
// reports it, and no new file is left beside it. So for a write into the
// new file before it is read back, while only the save should know it.
TEST(ReplacementMeanwhile, AnotherProgramsWorkAtTheRenameIsKeptAndTheSaveRefused)
{
    struct Case {
        const char* what;
        bool oldFile; // a file is there when the save begins
        std::function<void(const QString& target)> act;
        QByteArray after; // what the path holds then; "<none>": nothing
        int reason;
        std::vector<Moment> moments;
    };
    // Once the last check is past, a change of the old file stays with it
    // beside the new one, and a file renamed over the path goes where the
    // exchange takes it (see ReplacementNames).
    const std::vector<Moment> onTheOldFile = {Moment::AfterReadBack, Moment::AtCheck};
    const Case cases[] = {
        {"a line appended", true, [](const QString& t) { appendBytes(t, "their line\n"); }, "old\ntheir line\n",
         fileio::kChangedMeanwhile, onTheOldFile},
        {"a byte written over", true,
         [](const QString& t) {
             QFile f(t);
             if (f.open(QIODevice::ReadWrite))
                 f.write("O");
         },
         "Old\n", fileio::kChangedMeanwhile, onTheOldFile},
        {"cut", true, [](const QString& t) { QFile::resize(t, 2); }, "ol", fileio::kChangedMeanwhile, onTheOldFile},
        {"another file renamed over it", true,
         [](const QString& t) {
             store(t + ".theirs", "theirs\n");
             ::rename(QFile::encodeName(t + ".theirs").constData(), QFile::encodeName(t).constData());
         },
         "theirs\n", fileio::kReplacedMeanwhile, onTheOldFile},
        {"removed", true, [](const QString& t) { QFile::remove(t); }, "<none>", fileio::kReplacedMeanwhile,
         {Moment::AfterReadBack, Moment::AtCheck, Moment::BeforeRename}},
        {"a file made where there was none", false, [](const QString& t) { store(t, "theirs\n"); }, "theirs\n",
         fileio::kMadeMeanwhile, {Moment::AfterReadBack, Moment::BeforeRename}},
        {"the new file written into", true, [](const QString& t) { appendBytes(newFileBeside(t), "X"); }, "old\n",
         fileio::kNewFileChanged, {Moment::BeforeReadBack}},
        {"the new file written into, where there was none", false,
         [](const QString& t) { appendBytes(newFileBeside(t), "X"); }, "<none>", fileio::kNewFileChanged,
         {Moment::BeforeReadBack}},
    };
    for (const Case& c : cases) {
        for (const Moment moment : c.moments) {
            for (const bool noExchange : {false, true}) {
                // Without an exchange, a change of the old file made right
                // before the rename is kept beside the saved file, and the
                // save written (ReplacementNames).
                if (noExchange && c.oldFile && moment == Moment::BeforeRename)
                    continue;
                SCOPED_TRACE(std::string(c.what) + ", " + nameOf(moment) + (noExchange ? ", no exchange" : ""));
                QTemporaryDir dir;
                const QString target = dir.filePath("a.sfz");
                if (c.oldFile) {
                    ASSERT_TRUE(store(target, "old\n"));
                }
                const QString reason = saveWith(target, moment, noExchange, [&] { c.act(target); });
                EXPECT_EQ(reason, fileio::reasonText(c.reason));
                EXPECT_EQ(bytesOrNone(target), c.after);
                for (const QString& name : entriesOf(dir.path()))
                    EXPECT_FALSE(name.startsWith(u'.')) << "left beside it: " << name.toStdString();
            }
        }
    }
}

// Another program at the path right after the save's new file took it: it
// writes into it, cuts it, removes it, or moves it away and puts a pipe in
// its place. What it did stays; the save is not reported as written but
// says what happened, and where the new file went. The old file is gone
// where the path still holds the new file; where it does not, the old file
// is what is left of the instrument, and stays, named, under the
// temporary name the exchange gave it.
TEST(ReplacementMeanwhile, AnotherProgramsWorkRightAfterTheRenameStays)
{
    struct Case {
        const char* what;
        std::function<void(const QString& target)> act;
        QByteArray after; // "<none>": nothing; "<fifo>": a pipe
        int reason;
        const char* moved = nullptr; // where the new file went, beside the target's name
        bool oldStays = false;       // the path no longer holds the new file
    };
    const Case cases[] = {
        {"a line appended", [](const QString& t) { appendBytes(t, "their line\n"); }, "new text\ntheir line\n",
         fileio::kChangedAfterSave},
        {"a byte written over",
         [](const QString& t) {
             // Past the clock tick of the save's own write.
             std::this_thread::sleep_for(std::chrono::milliseconds(20));
             QFile f(t);
             if (f.open(QIODevice::ReadWrite))
                 f.write("N");
         },
         "New text\n", fileio::kChangedAfterSave},
        {"cut", [](const QString& t) { QFile::resize(t, 3); }, "new", fileio::kChangedAfterSave},
        {"removed", [](const QString& t) { QFile::remove(t); }, "<none>", fileio::kReplacedAfterSave, nullptr, true},
        {"moved away, a pipe put there",
         [](const QString& t) {
             QFile::rename(t, t + ".moved");
             ::mkfifo(QFile::encodeName(t).constData(), 0644);
         },
         "<fifo>", fileio::kReplacedAfterSave, ".moved", true},
    };
    for (const Case& c : cases) {
        for (const bool oldFile : {true, false}) {
            for (const bool noExchange : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + (oldFile ? ", over a file" : ", where there was none")
                             + (noExchange ? ", no exchange" : ""));
                QTemporaryDir dir;
                const QString target = dir.filePath("a.sfz");
                if (oldFile) {
                    ASSERT_TRUE(store(target, "old\n"));
                }
                QString temp;
                const QString reason = saveWith(target, Moment::AfterRename, noExchange, [&] {
                    temp = newFileBeside(target);
                    c.act(target);
                });
                // Only the exchange keeps the old file at a name of its own.
                const bool oldStays = c.oldStays && oldFile && !noExchange;
                EXPECT_EQ(reason, fileio::reasonText(c.reason)
                                      + (oldStays ? QStringLiteral("; the old file stays as ") + temp : QString())
                                      + (c.moved ? QStringLiteral("; the new file stays as ") + target + c.moved
                                                 : QString()));
                if (oldStays) {
                    EXPECT_EQ(bytesOrNone(temp), QByteArray("old\n"));
                }
                struct stat st {};
                if (c.after == "<fifo>") {
                    EXPECT_TRUE(::lstat(QFile::encodeName(target).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
                    EXPECT_EQ(bytesOrNone(target + ".moved"), QByteArray("new text\n"));
                } else {
                    EXPECT_EQ(bytesOrNone(target), c.after);
                }
                for (const QString& name : entriesOf(dir.path()))
                    EXPECT_TRUE(!name.startsWith(u'.') || (oldStays && dir.filePath(name) == temp))
                        << "left beside it: " << name.toStdString();
            }
        }
    }
}

// Two programs save the same file in two processes: one is held between its
// sync and its rename while the other saves whole. The held one then finds
// another file at the path and leaves it; the other's save stands.
TEST(ReplacementMeanwhile, ASaveHeldBeforeItsRenameLeavesTheSaveAnotherProcessMadeMeanwhile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("a.sfz");
    ASSERT_TRUE(store(target, "old\n"));
    fileio::ReplacementFile held;
    ProcessesInStep runs({[&](int round) -> QByteArray {
                              if (round == 0) {
                                  const int made = held.createOver(target);
                                  const int written = made ? made : held.append("held save\n");
                                  const int synced = written ? written : held.sync(target);
                                  return QByteArray::number(synced);
                              }
                              return round == 2 ? fileio::reasonText(held.rename()).toUtf8() : QByteArray();
                          },
                          [&](int round) -> QByteArray {
                              return round == 1 ? fileio::replaceFileWith(target, "whole save\n").toUtf8()
                                                : QByteArray();
                          }});
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const auto handedBack = runs.round();
        ASSERT_TRUE(handedBack);
        if (round == 0) {
            EXPECT_EQ((*handedBack)[0], QByteArray("0"));
        } else if (round == 1) {
            EXPECT_EQ((*handedBack)[1], QByteArray()) << "the whole save is written";
        } else {
            EXPECT_EQ(QString::fromUtf8((*handedBack)[0]), fileio::reasonText(fileio::kReplacedMeanwhile));
        }
    }
    EXPECT_EQ(bytesOrNone(target), QByteArray("whole save\n"));
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"a.sfz"});
}

// Another process appends a line to the file right after this save's new
// file took its path, while this save is held there: the line stays, and
// the save says the file was changed right after it was saved.
TEST(ReplacementMeanwhile, ALineAnotherProcessAppendsRightAfterTheRenameStays)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("a.sfz");
    const QString appended = dir.filePath("appended");
    ASSERT_TRUE(store(target, "old\n"));
    struct stat old {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &old), 0);
    const auto newFileThere = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(target).constData(), &st) == 0 && st.st_ino != old.st_ino;
    };
    ProcessesInStep runs({[&](int) {
                              const RenameStepsWhile held([&](const QString&) {
                                  fileio::RenameSteps steps;
                                  steps.afterRename = [&] { cameTrue([&] { return QFile::exists(appended); }); };
                                  return steps;
                              });
                              return fileio::replaceFileWith(target, "new text\n").toUtf8();
                          },
                          [&](int) {
                              if (!cameTrue(newFileThere))
                                  return QByteArray("the new file never took the path");
                              const bool done = appendBytes(target, "their line\n") && store(appended, {});
                              return done ? QByteArray() : QByteArray("could not append");
                          }});
    const auto handedBack = runs.round();
    ASSERT_TRUE(handedBack);
    EXPECT_EQ((*handedBack)[1], QByteArray());
    EXPECT_EQ(QString::fromUtf8((*handedBack)[0]), fileio::reasonText(fileio::kChangedAfterSave));
    EXPECT_EQ(bytesOrNone(target), QByteArray("new text\ntheir line\n"));
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"a.sfz", "appended"}));
}

// Two saves of the same file at once: the other one's whole save, rename
// and removal of the old file included, falls between the two looks of this
// one's last check. This save finds the file replaced, not changed, and
// leaves the other's.
TEST(ReplacementMeanwhile, TheSaveThatLosesToAnotherSaveIsToldTheFileWasReplaced)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("a.sfz");
    ASSERT_TRUE(store(target, "old\n"));
    QString other;
    bool inOther = false;
    QString reason;
    {
        const ActBetweenLooks otherSave([&](const QString&) {
            if (!std::exchange(inOther, true))
                other = fileio::replaceFileWith(target, "other save\n");
        });
        reason = fileio::replaceFileWith(target, "this save\n");
    }
    EXPECT_EQ(other, QString());
    EXPECT_EQ(reason, fileio::reasonText(fileio::kReplacedMeanwhile));
    EXPECT_EQ(bytesOrNone(target), QByteArray("other save\n"));
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"a.sfz"});
}

} // namespace
