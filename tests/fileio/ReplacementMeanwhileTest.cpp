#include "fileio/ReplacementFile.h"

#include "FileSeams.h"
#include "ProcessesInStep.h"
#include "QtPrint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

bool store(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool append(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::Append) && f.write(bytes) == bytes.size();
}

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

// Another program at the file a save replaces, after the save's new file is
// written and synced: right at the save's last check, or between that
// check and the rename. Its work stays, the save reports it, and no new
// file is left beside it.
TEST(ReplacementMeanwhile, AnotherProgramsWorkAtTheRenameIsKeptAndTheSaveRefused)
{
    struct Case {
        const char* what;
        bool oldFile; // a file is there when the save begins
        std::function<void(const QString& target)> act;
        QByteArray after; // what the path holds then; "<none>": nothing
        int reason;
    };
    const Case cases[] = {
        {"a line appended", true, [](const QString& t) { append(t, "their line\n"); }, "old\ntheir line\n",
         fileio::kChangedMeanwhile},
        {"a byte written over", true,
         [](const QString& t) {
             QFile f(t);
             if (f.open(QIODevice::ReadWrite))
                 f.write("O");
         },
         "Old\n", fileio::kChangedMeanwhile},
        {"cut", true, [](const QString& t) { QFile::resize(t, 2); }, "ol", fileio::kChangedMeanwhile},
        {"another file renamed over it", true,
         [](const QString& t) {
             store(t + ".theirs", "theirs\n");
             ::rename(QFile::encodeName(t + ".theirs").constData(), QFile::encodeName(t).constData());
         },
         "theirs\n", fileio::kReplacedMeanwhile},
        {"removed", true, [](const QString& t) { QFile::remove(t); }, "<none>", fileio::kReplacedMeanwhile},
        {"a file made where there was none", false, [](const QString& t) { store(t, "theirs\n"); }, "theirs\n",
         fileio::kMadeMeanwhile},
        {"the new file written into", true, [](const QString& t) { append(newFileBeside(t), "X"); }, "old\n",
         fileio::kNewFileChanged},
        {"the new file written into, where there was none", false,
         [](const QString& t) { append(newFileBeside(t), "X"); }, "<none>", fileio::kNewFileChanged},
    };
    for (const Case& c : cases) {
        for (const bool atCheck : {true, false}) {
            if (atCheck && !c.oldFile)
                continue; // no file to check: the rename itself never goes over one
            SCOPED_TRACE(std::string(c.what) + (atCheck ? ", at the last check" : ", right before the rename"));
            QTemporaryDir dir;
            const QString target = dir.filePath("a.sfz");
            if (c.oldFile) {
                ASSERT_TRUE(store(target, "old\n"));
            }
            QString reason;
            {
                bool done = false;
                const auto act = [&](const QString&) {
                    if (!std::exchange(done, true))
                        c.act(target);
                };
                std::optional<ActBeforeWrite> beforeCheck;
                std::optional<ActBeforeRename> beforeRename;
                if (atCheck)
                    beforeCheck.emplace([&](int) { act(target); });
                else
                    beforeRename.emplace(act);
                reason = fileio::replaceFileWith(target, "new text\n");
            }
            EXPECT_EQ(reason, fileio::reasonText(c.reason));
            EXPECT_EQ(readAll(target), c.after);
            for (const QString& name : entriesOf(dir.path()))
                EXPECT_FALSE(name.startsWith(u'.')) << "left beside it: " << name.toStdString();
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
    EXPECT_EQ(readAll(target), QByteArray("whole save\n"));
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"a.sfz"});
}

} // namespace
