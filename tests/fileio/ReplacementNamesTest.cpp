// A replacement's two names, the path and the new file's temporary name,
// while another program acts on either: each is asked what it holds before
// anything is done to it, another program's file stays where it is and is
// named, and each save says what became of its own text.
#include "fileio/BackupCopies.h"
#include "fileio/FileMetadata.h"
#include "fileio/ReplacementFile.h"

#include "AnotherUser.h"
#include "FileAttributes.h"
#include "FileBytes.h"
#include "FileSeams.h"
#include "ProcUnmounted.h"
#include "ProcessesInStep.h"
#include "QtPrint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Another program's save as most editors make it: written beside, renamed over.
bool renameSave(const QString& path, const QByteArray& bytes)
{
    const QString beside = path + QStringLiteral(".saving");
    return store(beside, bytes)
        && ::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path).constData()) == 0;
}

// Each entry of the folder with what it holds.
QMap<QString, QByteArray> filesIn(const QString& folder)
{
    QMap<QString, QByteArray> out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        out[name] = bytesOrNone(QDir(folder).filePath(name));
    return out;
}

// The one hidden file beside `target`: the replacement's temporary name.
QString hiddenBeside(const QString& target)
{
    const QDir folder = QFileInfo(target).dir();
    const QStringList hidden = folder.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
    return hidden.size() == 1 ? folder.filePath(hidden[0]) : QString();
}

struct Outcome {
    int code = 0;
    QString reason;
    QString left;
};

Outcome save(const QString& target, const QByteArray& bytes = "new text\n")
{
    Outcome o;
    o.reason = fileio::replaceFileWith(target, bytes, &o.left, &o.code);
    return o;
}

// Where another program acts, from the exchange on.
enum class Step { BeforeExchange, AfterExchange };

// replaceFileWith over `target` with `act` run once at `step`; with
// `changeOld`, the old file gains a line first, right before the exchange,
// so that the save finds it changed and leaves it beside the new one.
Outcome saveActingAt(const QString& target, Step step, bool changeOld, const std::function<void()>& act)
{
    bool done = false;
    const auto once = [&] {
        if (!std::exchange(done, true))
            act();
    };
    const ActBeforeRename beforeExchange([&](const QString&) {
        if (changeOld) {
            EXPECT_TRUE(appendBytes(target, "their line\n"));
        }
        if (step == Step::BeforeExchange)
            once();
    });
    const RenameStepsWhile steps([&](const QString&) {
        fileio::RenameSteps s;
        if (step == Step::AfterExchange)
            s.afterRename = once;
        return s;
    });
    const Outcome o = save(target);
    EXPECT_TRUE(done) << "the step was never reached";
    return o;
}

// Another program at either name from the exchange on, the old file changed
// right before it or not: the save never exchanges the two back, removes a
// file only where it is its own as it left it, and names every file it
// leaves beside the path.
TEST(ReplacementNames, WhatAnotherProgramPutsAtEitherNameAfterTheExchangeStaysThere)
{
    struct Case {
        const char* what;
        bool changeOld;
        Step step;
        std::function<void(const QString& target, const QString& temp)> act;
        int code;
        QByteArray atPath; // "<none>": nothing
        QByteArray atTemp; // "<none>": the temporary name is gone
        const char* note;  // what the save says stays at the temporary name ("%1"); empty: nothing
    };
    const QByteArray changed = "old\ntheir line\n";
    const char* changedOldStays =
        "the old file, which another program changed while the new one took its place, stays with that change as %1";
    const Case cases[] = {
        {"their save renamed over the path right after the exchange, the old file changed", true,
         Step::AfterExchange, [](const QString& t, const QString&) { EXPECT_TRUE(renameSave(t, "theirs\n")); },
         fileio::kReplacedAfterSave, "theirs\n", changed,
         "the old file, changed by another program meanwhile, stays as %1"},
        {"the path removed right after the exchange, the old file changed", true, Step::AfterExchange,
         [](const QString& t, const QString&) { EXPECT_TRUE(QFile::remove(t)); }, fileio::kReplacedAfterSave,
         "<none>", changed, "the old file, changed by another program meanwhile, stays as %1"},
        {"the old file changed, nothing more", true, Step::AfterExchange, [](const QString&, const QString&) {}, 0,
         "new text\n", changed, changedOldStays},
        {"the old file changed, their file renamed over the temporary name right after the exchange", true,
         Step::AfterExchange, [](const QString&, const QString& temp) { EXPECT_TRUE(renameSave(temp, "theirs\n")); },
         0, "new text\n", "theirs\n", "another program's file stays as %1"},
        // Nothing is named where another program took the old file away.
        {"the old file changed, then removed from the temporary name right after the exchange", true,
         Step::AfterExchange, [](const QString&, const QString& temp) { EXPECT_TRUE(QFile::remove(temp)); }, 0,
         "new text\n", "<none>", ""},
        {"the old file changed, the new file written into right after the exchange", true, Step::AfterExchange,
         [](const QString& t, const QString&) { EXPECT_TRUE(appendBytes(t, "X")); }, fileio::kChangedAfterSave,
         "new text\nX", changed, changedOldStays},
        {"their save renamed over the path between the last check and the exchange", false, Step::BeforeExchange,
         [](const QString& t, const QString&) { EXPECT_TRUE(renameSave(t, "theirs\n")); }, 0, "new text\n",
         "theirs\n", "another program's file stays as %1"},
        {"their file renamed over the temporary name right after the exchange", false, Step::AfterExchange,
         [](const QString&, const QString& temp) { EXPECT_TRUE(renameSave(temp, "theirs\n")); }, 0, "new text\n",
         "theirs\n", "another program's file stays as %1"},
        // The path no longer holds the new file: the old one is all that is
        // left of the instrument, and stays.
        {"their save renamed over the path right after the exchange, the old file as checked", false,
         Step::AfterExchange, [](const QString& t, const QString&) { EXPECT_TRUE(renameSave(t, "theirs\n")); },
         fileio::kReplacedAfterSave, "theirs\n", "old\n", "the old file stays as %1"},
        {"their file renamed over the temporary name right before the exchange", false, Step::BeforeExchange,
         [](const QString&, const QString& temp) { EXPECT_TRUE(renameSave(temp, "theirs\n")); },
         fileio::kReplacedAfterSave, "theirs\n", "old\n", "the old file stays as %1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString target = dir.filePath("a.sfz");
        ASSERT_TRUE(store(target, "old\n"));
        QString temp;
        const Outcome o = saveActingAt(target, c.step, c.changeOld, [&] {
            temp = hiddenBeside(target);
            ASSERT_FALSE(temp.isEmpty());
            c.act(target, temp);
        });
        EXPECT_EQ(o.code, c.code);
        const QString note = *c.note ? QString::fromUtf8(c.note).arg(temp) : QString();
        EXPECT_EQ(o.left, note);
        EXPECT_EQ(o.reason, c.code ? fileio::reasonText(c.code) + (note.isEmpty() ? QString() : "; " + note) : QString());
        QMap<QString, QByteArray> expected;
        if (c.atPath != "<none>")
            expected["a.sfz"] = c.atPath;
        if (c.atTemp != "<none>")
            expected[QFileInfo(temp).fileName()] = c.atTemp;
        EXPECT_EQ(filesIn(dir.path()), expected);
    }
}

// Between the check and the exchange (or right after the exchange, on the
// old file then under the temporary name), another program changes what a
// rename hides from the change time: the mode, the owner, an attribute or
// the ACL. The change stays with the old file, under the temporary name
// beside the new file, which the save names.
TEST(ReplacementNames, AChangeOfModeOwnerOrAttributesAtTheExchangeStaysWithTheOldFile)
{
    struct Case {
        const char* what;
        bool rootOnly;
        std::function<bool(const QByteArray& path)> act;
        std::function<void(const QString& target)> check;
    };
    const auto statOf = [](const QString& path) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        return st;
    };
    const QByteArray acl = someAcl();
    const Case cases[] = {
        {"chmod 600", false, [](const QByteArray& p) { return ::chmod(p.constData(), 0600) == 0; },
         [&](const QString& t) { EXPECT_EQ(statOf(t).st_mode & 07777, mode_t(0600)); }},
        {"another owner", true, [](const QByteArray& p) { return ::chown(p.constData(), 4243, -1) == 0; },
         [&](const QString& t) { EXPECT_EQ(statOf(t).st_uid, uid_t(4243)); }},
        {"another group", true, [](const QByteArray& p) { return ::chown(p.constData(), -1, 4243) == 0; },
         [&](const QString& t) { EXPECT_EQ(statOf(t).st_gid, gid_t(4243)); }},
        {"an attribute set", false,
         [](const QByteArray& p) { return ::setxattr(p.constData(), "user.zonaris", "x", 1, 0) == 0; },
         [](const QString& t) { EXPECT_EQ(attribute(t, "user.zonaris"), QByteArray("x")); }},
        {"an attribute's value changed", false,
         [](const QByteArray& p) { return ::setxattr(p.constData(), "user.origin", "other", 5, 0) == 0; },
         [](const QString& t) { EXPECT_EQ(attribute(t, "user.origin"), QByteArray("other")); }},
        {"an attribute removed", false, [](const QByteArray& p) { return ::removexattr(p.constData(), "user.origin") == 0; },
         [](const QString& t) { EXPECT_FALSE(attribute(t, "user.origin")); }},
        {"an ACL set", false,
         [&](const QByteArray& p) {
             return ::setxattr(p.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) == 0;
         },
         [&](const QString& t) { EXPECT_EQ(attribute(t, "system.posix_acl_access"), acl); }},
    };
    for (const Case& c : cases) {
        if (c.rootOnly && ::geteuid() != 0)
            continue;
        for (const Step step : {Step::BeforeExchange, Step::AfterExchange}) {
            SCOPED_TRACE(std::string(c.what) + (step == Step::BeforeExchange ? ", before the exchange" : ", after it"));
            QTemporaryDir dir;
            const QString target = dir.filePath("a.sfz");
            ASSERT_TRUE(store(target, "old\n"));
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);
            if (::setxattr(QFile::encodeName(target).constData(), "user.origin", "field", 5, 0) != 0)
                GTEST_SKIP() << "the file system keeps no extended attributes here";
            QString temp;
            const Outcome o = saveActingAt(target, step, false, [&] {
                // After the exchange, the old file is under the temporary name.
                temp = hiddenBeside(target);
                const QString old = step == Step::BeforeExchange ? target : temp;
                EXPECT_TRUE(c.act(QFile::encodeName(old))) << "the change could not be made";
            });
            EXPECT_EQ(o.code, 0);
            EXPECT_EQ(o.left, QStringLiteral("the old file, which another program changed while the new one took its "
                                             "place, stays with that change as %1, and the new file has the owner, "
                                             "permissions and attributes the old one had before that change")
                                  .arg(temp));
            EXPECT_EQ(filesIn(dir.path()),
                      (QMap<QString, QByteArray>{{"a.sfz", "new text\n"}, {QFileInfo(temp).fileName(), "old\n"}}));
            c.check(temp);
        }
    }
}

// Another program's change of either file that a look at the size and the
// modification time cannot see: a byte written over with the modification
// time put back (as a tagger does, or touch -r), a chmod, an attribute set.
// Between the last check and the exchange, which sets the change time of
// both, only the contents show a write; after it, the change time too. A
// changed old file stays under the temporary name, named; a changed new
// file stays at the path, and the save says it was changed right after.
TEST(ReplacementNames, AChangeThatKeepsTheModificationTimeIsFound)
{
    const auto writeKeepingTime = [](const QString& path) {
        struct stat st {};
        const QByteArray native = QFile::encodeName(path);
        QFile f(path);
        EXPECT_TRUE(::stat(native.constData(), &st) == 0 && f.open(QIODevice::ReadWrite) && f.write("X") == 1);
        f.close();
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        EXPECT_EQ(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
    };
    const auto chmod600 = [](const QString& path) { EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0); };
    const auto tag = [](const QString& path) {
        EXPECT_EQ(::setxattr(QFile::encodeName(path).constData(), "user.tagged", "1", 1, 0), 0);
    };
    struct Case {
        const char* what;
        bool changeOld;
        Step step;
        std::function<void(const QString& target, const QString& temp)> act;
        int code;
        QByteArray atPath;
        QByteArray atTemp; // "<none>": the temporary name is gone
        const char* note;
    };
    const QByteArray changed = "old\ntheir line\n";
    // The same by a real process, as a tagger keeps the time: dd, touch -r.
    QTemporaryDir elsewhere;
    const auto taggerKeepingTime = [&](const QString& path) {
        const QString script = QStringLiteral("touch -r \"$1\" \"$2\" && printf X | dd of=\"$1\" conv=notrunc "
                                              "status=none && touch -r \"$2\" \"$1\"");
        EXPECT_EQ(QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), script, QStringLiteral("sh"), path,
                                                           elsewhere.filePath(QStringLiteral("time"))}),
                  0);
    };
    const char* oldStays =
        "the old file, which another program changed while the new one took its place, stays with that change as %1";
    const Case cases[] = {
        {"a tagger's process writes into the old file right before the exchange", false, Step::BeforeExchange,
         [&](const QString& t, const QString&) { taggerKeepingTime(t); }, 0, "new text\n", "Xld\n", oldStays},
        {"the old file written into right before the exchange, its modification time put back", false,
         Step::BeforeExchange, [&](const QString& t, const QString&) { writeKeepingTime(t); }, 0, "new text\n",
         "Xld\n", oldStays},
        {"the new file written into right before the exchange, its modification time put back", false,
         Step::BeforeExchange, [&](const QString&, const QString& temp) { writeKeepingTime(temp); },
         fileio::kChangedAfterSave, "Xew text\n", "<none>", ""},
        {"the old file written into right after the exchange, its modification time put back", false,
         Step::AfterExchange, [&](const QString&, const QString& temp) { writeKeepingTime(temp); }, 0, "new text\n",
         "Xld\n", oldStays},
        {"the old file changed, the new one written into at the path, its modification time put back", true,
         Step::AfterExchange, [&](const QString& t, const QString&) { writeKeepingTime(t); },
         fileio::kChangedAfterSave, "Xew text\n", changed, oldStays},
        {"the old file changed, the new one's mode changed at the path", true, Step::AfterExchange,
         [&](const QString& t, const QString&) { chmod600(t); }, fileio::kChangedAfterSave, "new text\n", changed,
         oldStays},
        {"the old file changed, an attribute set on the new one at the path", true, Step::AfterExchange,
         [&](const QString& t, const QString&) { tag(t); }, fileio::kChangedAfterSave, "new text\n", changed,
         oldStays},
        {"the new file's mode changed right after the exchange", false, Step::AfterExchange,
         [&](const QString& t, const QString&) { chmod600(t); }, fileio::kChangedAfterSave, "new text\n", "<none>",
         ""},
        {"the new file written into right after the exchange, its modification time put back", false,
         Step::AfterExchange, [&](const QString& t, const QString&) { writeKeepingTime(t); },
         fileio::kChangedAfterSave, "Xew text\n", "<none>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString target = dir.filePath("a.sfz");
        ASSERT_TRUE(store(target, "old\n"));
        if (::setxattr(QFile::encodeName(target).constData(), "user.origin", "field", 5, 0) != 0)
            GTEST_SKIP() << "the file system keeps no extended attributes here";
        QString temp;
        const Outcome o = saveActingAt(target, c.step, c.changeOld, [&] {
            temp = hiddenBeside(target);
            ASSERT_FALSE(temp.isEmpty());
            c.act(target, temp);
        });
        EXPECT_EQ(o.code, c.code);
        const QString note = *c.note ? QString::fromUtf8(c.note).arg(temp) : QString();
        EXPECT_EQ(o.left, note);
        QMap<QString, QByteArray> expected{{"a.sfz", c.atPath}};
        if (c.atTemp != "<none>")
            expected[QFileInfo(temp).fileName()] = c.atTemp;
        EXPECT_EQ(filesIn(dir.path()), expected);
    }
}

// Another program that opened the file before the save writes through that
// descriptor after the save's last look at the old file, right before the
// old file is removed (without an exchange, right before the rename that
// removes it): its write, in the old file alone by then, is kept in a file
// of the saver's beside the path, under a name a user sees, and named; the
// save is written. A name another file holds is left to it
// (where all are, the save says the write is lost), and a long name is cut
// at a character's edge. So by a process of its own.
TEST(ReplacementNames, AWriteThroughAnEarlierDescriptorAsTheOldFileGoesIsKeptBeside)
{
    const auto overwriteKeepingTime = [](int fd) {
        struct stat st {};
        EXPECT_TRUE(::fstat(fd, &st) == 0 && ::pwrite(fd, "X", 1, 0) == 1);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        EXPECT_EQ(::futimens(fd, times), 0);
    };
    QStringList allNine = {QStringLiteral("a.sfz.zonaris-changed")};
    for (int n = 2; n <= 9; ++n)
        allNine << QStringLiteral("a.sfz.zonaris-changed-%1").arg(n);
    const QString longName = QStringLiteral("a") + QString(80, QChar(0x4E2D)) + QStringLiteral(".sfz");
    // Two names that share their first 240 bytes: each its own name, never the other's with "-2".
    const QString shared(240, u'b');
    const QString neighboursKept = QFile::decodeName(
        fileio::fittedName(QFile::encodeName(shared + QStringLiteral("2.sfz")), 18) + ".zonaris-changed");
    struct Case {
        const char* what;
        QString name;
        std::function<void(int fd)> write; // empty: the other process writes
        QByteArray kept;                   // "<none>": nothing is kept; "<lost>": nowhere to keep it
        const char* keptAs;                // beside the name; empty: the name fitted as the copies' names are
        QStringList taken = {};            // names beside it that other files hold
    };
    const Case cases[] = {
        {"a byte written over, the modification time put back", "a.sfz", overwriteKeepingTime, "Xld\n",
         ".zonaris-changed"},
        {"a line appended", "a.sfz", [](int fd) { EXPECT_EQ(::pwrite(fd, "their line\n", 11, 4), 11); },
         "old\ntheir line\n", ".zonaris-changed"},
        {"cut", "a.sfz", [](int fd) { EXPECT_EQ(::ftruncate(fd, 2), 0); }, "ol", ".zonaris-changed"},
        {"nothing written", "a.sfz", [](int) {}, "<none>", ""},
        {"a byte written over by another process", "a.sfz", {}, "Pld\n", ".zonaris-changed"},
        {"a byte written over, the first two names taken", "a.sfz", overwriteKeepingTime, "Xld\n",
         ".zonaris-changed-3", {"a.sfz.zonaris-changed", "a.sfz.zonaris-changed-2"}},
        {"a byte written over, a long name", longName, overwriteKeepingTime, "Xld\n", ""},
        {"a byte written over, a long name whose neighbour's change is kept", shared + QStringLiteral("1.sfz"),
         overwriteKeepingTime, "Xld\n", "", {neighboursKept}},
        {"a byte written over, every name taken", "a.sfz", overwriteKeepingTime, "<lost>", "", allNine},
    };
    for (const Case& c : cases) {
        for (const bool noExchange : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (noExchange ? ", no exchange" : ""));
            QTemporaryDir dir;
            const QString target = dir.filePath(c.name);
            ASSERT_TRUE(store(target, "old\n"));
            QMap<QString, QByteArray> expected{{c.name, "new text\n"}};
            for (const QString& name : c.taken) {
                ASSERT_TRUE(store(dir.filePath(name), "mine\n"));
                expected[name] = "mine\n";
            }
            // Opened before the save, so that it reaches the old file throughout.
            const fileio::UniqueFd theirs(::open(QFile::encodeName(target).constData(), O_RDWR | O_CLOEXEC));
            ASSERT_TRUE(theirs.valid());
            // The other process opens it in its first round, before the save,
            // and writes a byte over through it in the second.
            std::optional<ProcessesInStep> other;
            if (!c.write) {
                other.emplace(std::vector<std::function<QByteArray(int)>>{
                    [path = QFile::encodeName(target), fd = -1](int round) mutable -> QByteArray {
                        if (round == 0)
                            fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
                        else if (fd >= 0 && ::pwrite(fd, "P", 1, 0) == 1)
                            return "wrote";
                        return fd >= 0 && round == 0 ? "opened" : "failed";
                    }});
                const auto opened = other->round();
                ASSERT_TRUE(opened && opened->at(0) == "opened");
            }
            bool reached = false;
            const auto write = [&] {
                reached = true;
                if (c.write) {
                    c.write(theirs.get());
                } else {
                    const auto wrote = other->round();
                    EXPECT_TRUE(wrote && wrote->at(0) == "wrote");
                }
            };
            const ActBeforeRename beforeRename([&](const QString&) {
                if (noExchange)
                    write();
            });
            const RenameStepsWhile steps([&](const QString&) {
                fileio::RenameSteps s;
                s.noExchange = noExchange;
                s.beforeRemoval = write;
                return s;
            });
            const Outcome o = save(target);
            ASSERT_TRUE(reached);
            EXPECT_EQ(o.code, 0);
            EXPECT_TRUE(o.reason.isEmpty()) << o.reason.toStdString();
            QString keptAs;
            if (c.kept != "<none>" && c.kept != "<lost>") {
                const QStringList beside =
                    QDir(dir.path()).entryList({QStringLiteral("*.zonaris-changed*")}, QDir::Files);
                for (const QString& name : beside)
                    if (!c.taken.contains(name))
                        keptAs = name;
                if (*c.keptAs) {
                    EXPECT_EQ(keptAs, QString(c.name + QString::fromUtf8(c.keptAs)));
                } else {
                    // Cut at a character's edge, within the limit of a name,
                    // and ended with the whole name's digest.
                    const QByteArray native = QFile::encodeName(keptAs);
                    EXPECT_LE(native.size(), NAME_MAX);
                    EXPECT_EQ(QFile::decodeName(native).toUtf8(), native);
                    EXPECT_EQ(native, fileio::fittedName(QFile::encodeName(c.name), 18) + ".zonaris-changed");
                    EXPECT_TRUE(native.contains('~')) << keptAs.toStdString();
                }
                if (keptAs.isEmpty()) {
                    ADD_FAILURE() << "nothing kept beside it";
                    continue;
                }
                expected[keptAs] = c.kept;
                struct stat st {};
                EXPECT_EQ(::stat(QFile::encodeName(dir.filePath(keptAs)).constData(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
            }
            const QString changed =
                QStringLiteral("the old file, which another program changed while the new one took its place, ");
            if (c.kept == "<lost>") {
                EXPECT_EQ(o.left, changed
                                      + QStringLiteral("could not be kept with that change, which is lost (other "
                                                       "files hold %1 and the names after it up to -9)")
                                            .arg(dir.filePath(c.taken[0])));
            } else {
                EXPECT_EQ(o.left, keptAs.isEmpty() ? QString()
                                                   : changed + QStringLiteral("stays with that change as ")
                                                         + dir.filePath(keptAs));
            }
            EXPECT_EQ(filesIn(dir.path()), expected);
        }
    }
}

// Without /proc, the old file's ACL is read by its name in the folder: a
// user's entry removed between the last check and the exchange (setfacl -x)
// stays removed, the old file back at its path, and that user still cannot
// read it; so with /proc unmounted for real. Where the system reads no
// attributes by name either, no new file can be known to keep them, nor can
// the file be opened to be written into itself: the save is refused before
// the exchange, and the file stays as it was.
TEST(ReplacementNames, WithoutProcAnAclEntryRemovedAtTheExchangeStaysRemoved)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can open the file as the user the entry names";
    using NoReadsByName = SeamWhile<int(const QByteArray& attribute), fileio::setAttributeReadAtFailureForTesting>;
    constexpr uid_t kNamed = 4242; // the user the ACL names
    enum How { Seam, SeamNoReadsByName, Unmounted };
    for (const How how : {Seam, SeamNoReadsByName, Unmounted}) {
        const bool readsByName = how != SeamNoReadsByName;
        SCOPED_TRACE(how == Seam                    ? "the seam, reads by name"
                         : how == SeamNoReadsByName ? "the seam, no reads by name"
                                                    : "/proc unmounted");
        QTemporaryDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString target = dir.filePath("a.sfz");
        ASSERT_TRUE(store(target, "old\n"));
        const QByteArray native = QFile::encodeName(target);
        // The group's entry keeps the mask, and so the mode, as it was once
        // the user's entry goes: only the ACL itself shows the change.
        QString whyNot;
        if (!setAclWithTool(target, QStringLiteral("u::rw-,u:4242:r--,g::rw-,m::rw-,o::---"), &whyNot))
            GTEST_SKIP() << whyNot.toStdString();
        const auto namedMayRead = [&] {
            return asUser(kNamed, kNamed, [&] {
                const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
                return fd >= 0;
            });
        };
        ASSERT_EQ(namedMayRead(), std::optional(true));
        QString temp;
        Outcome o;
        const auto saveRemovingTheEntry = [&] {
            return saveActingAt(target, Step::BeforeExchange, false, [&] {
                temp = hiddenBeside(target);
                const QStringList removeEntry = {QStringLiteral("-x"), QStringLiteral("u:4242"), target};
                EXPECT_EQ(QProcess::execute(QStringLiteral("setfacl"), removeEntry), 0);
            });
        };
        const QString changedNote = QStringLiteral(
            "the old file, which another program changed while the new one took its place, stays with that change as "
            "%1, and the new file has the owner, permissions and attributes the old one had before that change");
        if (how == Unmounted) {
            EXPECT_HOLDS_WITH_PROC_UNMOUNTED("the entry's removal is found", [&] {
                const Outcome there = saveRemovingTheEntry();
                return there.code == 0 && there.left == changedNote.arg(temp);
            });
            temp = hiddenBeside(target);
            o.code = 0;
            o.left = changedNote.arg(temp);
        } else {
            const WithoutProc noProc([](const QByteArray&) {});
            std::optional<NoReadsByName> noReads;
            if (!readsByName)
                noReads.emplace([](const QByteArray&) { return ENOSYS; });
            o = readsByName ? saveRemovingTheEntry() : save(target);
        }
        if (readsByName) {
            // The old file, with the change, stays beside the new one, which
            // has the ACL the old one had before it; the message says so.
            EXPECT_EQ(o.code, 0);
            EXPECT_EQ(o.left, changedNote.arg(temp));
            EXPECT_EQ(filesIn(dir.path()),
                      (QMap<QString, QByteArray>{{"a.sfz", "new text\n"}, {QFileInfo(temp).fileName(), "old\n"}}));
            const QByteArray old = QFile::encodeName(temp);
            EXPECT_EQ(asUser(kNamed, kNamed,
                             [&] {
                                 const int fd = ::open(old.constData(), O_RDONLY | O_CLOEXEC);
                                 if (fd >= 0)
                                     ::close(fd);
                                 return fd >= 0;
                             }),
                      std::optional(false))
                << "the removed user may not read the old file";
        } else {
            EXPECT_EQ(o.code, fileio::kNoSafeOpen);
            EXPECT_EQ(o.left, QString());
            EXPECT_EQ(filesIn(dir.path()), (QMap<QString, QByteArray>{{"a.sfz", "old\n"}}));
        }
        EXPECT_EQ(namedMayRead(), std::optional(true));
    }
}

// A file renamed over the new file's temporary name, or that name removed,
// after the new file is read back and before the exchange: nothing takes
// the path, the old file (or the empty path) stays as it was, and the other
// program's file stays at that name and is named.
TEST(ReplacementNames, AFileAnotherProgramPutsAtTheNewFilesNameIsNeitherPutAtThePathNorRemoved)
{
    struct Case {
        const char* what;
        bool renamed; // else removed
    };
    const Case cases[] = {{"another file renamed over it", true}, {"removed", false}};
    for (const Case& c : cases) {
        for (const bool oldFile : {true, false}) {
            for (const bool atCheck : {false, true}) {
                if (atCheck && !oldFile)
                    continue; // a save where no file was makes no check of an old one
                for (const bool noExchange : {false, true}) {
                    SCOPED_TRACE(::testing::Message()
                                 << c.what << (oldFile ? ", over a file" : ", where there was none")
                                 << (atCheck ? ", at the last check" : ", right after the read back")
                                 << (noExchange ? ", no exchange" : ""));
                    QTemporaryDir dir;
                    const QString target = dir.filePath("a.sfz");
                    if (oldFile) {
                        ASSERT_TRUE(store(target, "old\n"));
                    }
                    QString temp;
                    const auto act = [&] {
                        temp = hiddenBeside(target);
                        ASSERT_FALSE(temp.isEmpty());
                        if (c.renamed) {
                            EXPECT_TRUE(renameSave(temp, "theirs\n"));
                        } else {
                            EXPECT_TRUE(QFile::remove(temp));
                        }
                    };
                    bool done = false;
                    std::optional<ActBeforeWrite> check;
                    if (atCheck)
                        check.emplace([&](int) {
                            if (!std::exchange(done, true))
                                act();
                        });
                    const RenameStepsWhile steps([&](const QString&) {
                        fileio::RenameSteps s;
                        s.noExchange = noExchange;
                        if (!atCheck)
                            s.afterReadBack = [&] {
                                if (!std::exchange(done, true))
                                    act();
                            };
                        return s;
                    });
                    const Outcome o = save(target);
                    ASSERT_TRUE(done);
                    EXPECT_EQ(o.code, fileio::kNewFileReplaced);
                    const QString note =
                        c.renamed ? QStringLiteral("another program's file stays as ") + temp : QString();
                    EXPECT_EQ(o.left, note);
                    QMap<QString, QByteArray> expected;
                    if (oldFile)
                        expected["a.sfz"] = "old\n";
                    if (c.renamed)
                        expected[QFileInfo(temp).fileName()] = "theirs\n";
                    EXPECT_EQ(filesIn(dir.path()), expected);
                }
            }
        }
    }
}

// Where the system knows neither the exchange nor the rename that never
// replaces, a save where no file was puts its file at the path by a hard
// link: a file another program makes there right before is kept and the
// save refused; otherwise the new file is at the path alone, its temporary
// name gone, unless another program put its own file at that name right
// after the link: that file stays there, and is named.
TEST(ReplacementNames, WithoutTheRenameThatNeverReplacesAFileMadeAtTheEmptyPathIsKept)
{
    enum Theirs { Nothing, AtThePath, AtTheTemporaryName };
    for (const Theirs theirs : {AtThePath, Nothing, AtTheTemporaryName}) {
        SCOPED_TRACE(theirs == AtThePath            ? "a file made at the path right before"
                         : theirs == AtTheTemporaryName ? "a file renamed over the temporary name right after"
                                                        : "nothing there");
        QTemporaryDir dir;
        const QString target = dir.filePath("a.sfz");
        bool reached = false;
        QString temp;
        const RenameStepsWhile steps([&](const QString&) {
            fileio::RenameSteps s;
            s.noExchange = true;
            s.beforeLink = [&] {
                reached = true;
                temp = hiddenBeside(target);
                if (theirs == AtThePath) {
                    EXPECT_TRUE(store(target, "theirs\n"));
                }
            };
            s.afterLink = [&] {
                if (theirs == AtTheTemporaryName) {
                    EXPECT_TRUE(renameSave(temp, "theirs\n"));
                }
            };
            return s;
        });
        const Outcome o = save(target);
        EXPECT_TRUE(reached);
        EXPECT_EQ(o.code, theirs == AtThePath ? fileio::kMadeMeanwhile : 0);
        EXPECT_EQ(o.left, theirs == AtTheTemporaryName ? QStringLiteral("another program's file stays as ") + temp
                                                       : QString());
        QMap<QString, QByteArray> expected{{"a.sfz", theirs == AtThePath ? "theirs\n" : "new text\n"}};
        if (theirs == AtTheTemporaryName)
            expected[QFileInfo(temp).fileName()] = "theirs\n";
        EXPECT_EQ(filesIn(dir.path()), expected);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_nlink, nlink_t(1)) << "the temporary name is gone";
    }
}

// Three processes at one file: saves, each past its last check before any
// exchanges, then exchanging in one order and settling in another, for
// every pair of orders; with `editor`, the last process is another program
// that saves as most editors do (a rename over the path) in its turn of the
// exchanges. Each save says what became of its own text: written (at the
// path), or where it stays, or neither (gone); every file left beside the
// path is named by one of them, as what it is; the editor's text is never
// gone.
void threeAtOnce(bool editor)
{
    constexpr int kProcesses = 3;
    const int saves = editor ? kProcesses - 1 : kProcesses;
    QTemporaryDir dir;
    QTemporaryDir marks; // the processes' signs to each other, apart from the saved folder
    const QString target = dir.filePath("a.sfz");
    std::vector<std::vector<int>> orders;
    std::vector<int> order = {0, 1, 2};
    do
        orders.push_back(order);
    while (std::next_permutation(order.begin(), order.end()));
    const auto roundOrders = [&](int round) {
        return std::pair(orders[size_t(round) / orders.size()], orders[size_t(round) % orders.size()]);
    };
    const auto mark = [&](int round, const char* what, int process) {
        return marks.filePath(QStringLiteral("%1-%2-%3").arg(round).arg(QLatin1String(what)).arg(process));
    };
    const auto textOf = [](int process) { return QByteArray("save ") + QByteArray::number(process) + '\n'; };
    std::vector<std::function<QByteArray(int)>> runs;
    for (int me = 0; me < kProcesses; ++me) {
        runs.push_back([&, me](int round) -> QByteArray {
            // Plain names: clang's lambdas cannot capture a structured binding.
            const auto orders = roundOrders(round);
            const auto& exchanges = orders.first;
            const auto& settles = orders.second;
            const auto all = [&](const char* what, int count) {
                return cameTrue([&] {
                    for (int p = 0; p < count; ++p)
                        if (!QFile::exists(mark(round, what, p)))
                            return false;
                    return true;
                });
            };
            // The process before this one in `in`, which this one waits for.
            const auto before = [&](const std::vector<int>& in, const char* what) {
                const auto at = std::find(in.begin(), in.end(), me);
                return at == in.begin() || cameTrue([&] { return QFile::exists(mark(round, what, *(at - 1))); });
            };
            if (me >= saves) {
                all("checked", saves);
                before(exchanges, "exchanged");
                const bool saved = renameSave(target, textOf(me));
                store(mark(round, "exchanged", me), {});
                store(mark(round, "settled", me), {});
                return saved ? QByteArray("0\n") : QByteArray("-1\n");
            }
            const ActBeforeRename checked([&](const QString&) {
                store(mark(round, "checked", me), {});
                all("checked", saves);
                before(exchanges, "exchanged");
            });
            const RenameStepsWhile steps([&](const QString&) {
                fileio::RenameSteps s;
                s.afterRename = [&] {
                    store(mark(round, "exchanged", me), {});
                    all("exchanged", kProcesses);
                    before(settles, "settled");
                };
                return s;
            });
            const Outcome o = save(target, textOf(me));
            store(mark(round, "settled", me), {});
            return QByteArray::number(o.code) + '\n' + o.left.toUtf8();
        });
    }
    ProcessesInStep processes(runs);
    for (int round = 0; round < int(orders.size() * orders.size()); ++round) {
        const auto [exchanges, settles] = roundOrders(round);
        SCOPED_TRACE(::testing::Message() << "exchanged " << exchanges[0] << exchanges[1] << exchanges[2]
                                          << ", settled " << settles[0] << settles[1] << settles[2]);
        ASSERT_TRUE(QDir(dir.path()).removeRecursively() && QDir().mkpath(dir.path()));
        ASSERT_TRUE(store(target, "old\n"));
        const auto handedBack = processes.round();
        ASSERT_TRUE(handedBack);
        const QMap<QString, QByteArray> files = filesIn(dir.path());
        QStringList named; // the files the saves name, by name in the folder
        for (int p = 0; p < kProcesses; ++p) {
            SCOPED_TRACE(::testing::Message() << "process " << p);
            const QByteArray& back = (*handedBack)[size_t(p)];
            const int code = back.left(back.indexOf('\n')).toInt();
            if (p >= saves) {
                EXPECT_EQ(code, 0) << "the editor's save failed";
                EXPECT_FALSE(files.keys(textOf(p)).isEmpty()) << "the editor's text is gone";
                continue;
            }
            const QStringList notes = QString::fromUtf8(back.mid(back.indexOf('\n') + 1)).split(
                QStringLiteral("; "), Qt::SkipEmptyParts);
            QString mine;
            for (const QString& n : notes) {
                const QString where = QFileInfo(n.section(QStringLiteral(" stays as "), 1)).fileName();
                ASSERT_FALSE(where.isEmpty()) << n.toStdString();
                named << where;
                if (n.startsWith(QStringLiteral("the new file stays as ")))
                    mine = where;
                else if (n.startsWith(QStringLiteral("the old file stays as "))) {
                    EXPECT_EQ(files.value(where), QByteArray("old\n")) << n.toStdString();
                } else if (n.startsWith(QStringLiteral("another program's file stays as "))) {
                    EXPECT_TRUE(files.value(where).startsWith("save ")) << n.toStdString();
                    EXPECT_NE(files.value(where), textOf(p)) << n.toStdString();
                } else {
                    ADD_FAILURE() << "unlooked-for: " << n.toStdString();
                }
            }
            if (code == 0) {
                EXPECT_EQ(files.value("a.sfz"), textOf(p)) << "told written";
                EXPECT_TRUE(mine.isEmpty());
            } else {
                EXPECT_TRUE(code == fileio::kReplacedAfterSave || code == fileio::kReplacedMeanwhile) << code;
                EXPECT_NE(files.value("a.sfz"), textOf(p)) << "told not at the path";
                if (!mine.isEmpty()) {
                    EXPECT_EQ(files.value(mine), textOf(p)) << "told it stays as " << mine.toStdString();
                } else {
                    EXPECT_EQ(files.keys(textOf(p)), QStringList()) << "told gone";
                }
            }
        }
        for (const QString& name : files.keys())
            if (name != QStringLiteral("a.sfz")) {
                EXPECT_TRUE(named.contains(name)) << "left unnamed: " << name.toStdString();
            }
    }
}

TEST(ReplacementNames, ThreeSavesAtOnceEachSayWhatBecameOfItsText)
{
    threeAtOnce(false);
}

// So for two saves and another program's rename over the path: its save is
// never taken back or removed.
TEST(ReplacementNames, TwoSavesAndAnEditorsRenameAtOnceLoseNoText)
{
    threeAtOnce(true);
}

} // namespace
