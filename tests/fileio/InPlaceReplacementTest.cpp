#include "fileio/InPlaceReplacement.h"
#include "fileio/Reasons.h"
#include "fileio/ReplacementFile.h"
#include "fileio/WholeFileWrite.h"

#include "AnotherUser.h"
#include "FileBytes.h"
#include "FileSeams.h"
#include "KilledSave.h"
#include "LockingProgram.h"
#include "ProcessesInStep.h"
#include "QtPrint.h"
#include "WriteFailures.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <tuple>

namespace {

constexpr uid_t kOwner = 4243;

using InPlaceWriteFails = SeamWhile<int(const QString& path, qint64 written), fileio::setInPlaceWriteForTesting>;

const QString kBecauseLinked = QStringLiteral(
    " It was to be written into itself, since a new file in its place could not keep its other hard links.");

struct stat statOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The backup beside the others in `folder`: the copy of the old contents a
// failed write left; empty where there is none or more than one.
QString copyIn(const QString& folder)
{
    const QStringList copies =
        entriesOf(folder).filter(QRegularExpression(QStringLiteral("\\.zonaris-backup(-[2-9])?$")));
    return copies.size() == 1 ? QDir(folder).filePath(copies[0]) : QString();
}

// a.sfz, "old\n", with a second name b.sfz, in `folder`: no new file can
// stand in for it, so even root writes it in place.
QString fileOfTwoNames(const QString& folder)
{
    const QString target = QDir(folder).filePath(QStringLiteral("a.sfz"));
    EXPECT_TRUE(store(target, "old\n"));
    EXPECT_EQ(::link(QFile::encodeName(target).constData(),
                     QFile::encodeName(QDir(folder).filePath(QStringLiteral("b.sfz"))).constData()),
              0);
    return target;
}

// A disk too full for the new contents, but not for the copy of the old
// ones: the room is reserved before anything is written, so the save stops
// there, with the file as it was and no copy left; as root over a file of
// two names, and as another user over a 0666 file of someone else's.
TEST(InPlaceReplacement, AFullDiskStopsTheSaveBeforeTheFileChanges)
{
    struct Case {
        const char* what;
        bool anotherUser;
        QString because;
    };
    const Case cases[] = {
        {"root, a file of two names", false, kBecauseLinked},
        {"another user, a 0666 file", true,
         QStringLiteral(" It was to be written into itself, since a new file in its place could not keep its owner "
                        "(user 4243) and its group (group 4243).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FullDisk disk(1 << 20);
        if (!disk.mounted())
            GTEST_SKIP() << disk.whyNot().toStdString();
        ASSERT_EQ(::chmod(QFile::encodeName(disk.path()).constData(), 0777), 0);
        const QString target = fileOfTwoNames(disk.path());
        if (c.anotherUser) {
            ASSERT_EQ(::unlink(QFile::encodeName(QDir(disk.path()).filePath(QStringLiteral("b.sfz"))).constData()), 0);
            ASSERT_EQ(::chown(QFile::encodeName(target).constData(), kOwner, kOwner), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0666), 0);
        }
        const struct stat was = statOf(target);
        ASSERT_TRUE(disk.fill(64 << 10));
        const QMap<QString, QByteArray> before = snapshot(disk.path());
        const QByteArray text(512 << 10, 'n');
        const auto save = [&] {
            int code = 0;
            const QString reason = fileio::replaceFileWith(target, text, nullptr, &code);
            return std::tuple(reason, code);
        };
        const auto saved = c.anotherUser ? asAnotherUser(save) : std::optional(save());
        ASSERT_TRUE(saved);
        EXPECT_EQ(std::get<1>(*saved), ENOSPC);
        EXPECT_EQ(std::get<0>(*saved), qt_error_string(ENOSPC) + u'.' + c.because);
        EXPECT_EQ(snapshot(disk.path()), before) << "nothing changed, nothing left";
        const struct stat now = statOf(target);
        EXPECT_EQ(now.st_ino, was.st_ino);
        EXPECT_EQ(now.st_ctim.tv_nsec, was.st_ctim.tv_nsec) << "not even its change time";
        EXPECT_EQ(now.st_ctim.tv_sec, was.st_ctim.tv_sec);
    }
}

// A failure once the new contents are going into the file: the sync after
// the write, or the second of two writes (a copy written piece by piece).
// The old contents are put back from the copy, which is then removed; where
// the put back fails as well, or another program changed the file while it
// was written, the copy stays and is named. The other name shows what the
// file holds.
TEST(InPlaceReplacement, AFailureMidWritePutsTheOldContentsBack)
{
    enum Failure { Sync, SecondWrite, SyncAndPutBack, AnotherProgramBetweenWrites };
    struct Case {
        const char* what;
        Failure failure;
        const char* contents; // what the file holds afterwards
        bool copyStays;
    };
    const Case cases[] = {
        {"the sync fails", Sync, "old\n", false},
        {"the second write fails", SecondWrite, "old\n", false},
        {"the sync fails, and the put back's too", SyncAndPutBack, nullptr, true},
        {"another program appends between the writes", AnotherProgramBetweenWrites, "new their line\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString target = fileOfTwoNames(dir.path());
        const ino_t inode = statOf(target).st_ino;
        std::optional<FailingSync> failingSync;
        if (c.failure == Sync || c.failure == SyncAndPutBack) {
            failingSync.emplace([&](const QString& path) { return path == target; },
                                c.failure == Sync ? FailingSync::FirstOfEachPath : FailingSync::Every);
        }
        const InPlaceWriteFails writeFails([&](const QString&, qint64 written) {
            if (written == 0)
                return 0;
            if (c.failure == AnotherProgramBetweenWrites) {
                EXPECT_TRUE(appendBytes(target, "their line\n"));
            }
            return c.failure == SecondWrite ? EIO : 0;
        });
        QString reason, left;
        int error = 0;
        {
            fileio::WholeFileWrite file;
            error = file.createOver(target, 9);
            ASSERT_EQ(error, 0) << file.reason(error).toStdString();
            error = file.append("new ");
            if (!error)
                error = file.append("text\n");
            if (!error)
                error = file.commit(target);
            reason = file.reason(error);
            left = file.leftBehind();
        }
        const QString copy = copyIn(dir.path());
        switch (c.failure) {
        case Sync:
        case SecondWrite:
            EXPECT_EQ(error, EIO);
            EXPECT_EQ(reason, qt_error_string(EIO));
            break;
        case SyncAndPutBack:
            EXPECT_EQ(error, EIO);
            EXPECT_EQ(left, QStringLiteral("its old contents could not be put back (%1) and stay as %2")
                                .arg(qt_error_string(EIO), copy));
            break;
        case AnotherProgramBetweenWrites:
            EXPECT_EQ(error, fileio::kChangedMeanwhile);
            EXPECT_EQ(left, QStringLiteral("another program changed the file while it was written, so its old "
                                           "contents were not put back: they stay as %1")
                                .arg(copy));
            break;
        }
        EXPECT_EQ(reason.endsWith(left), true) << "the reason names what stays";
        if (c.contents) {
            EXPECT_EQ(bytesOf(target), QByteArray(c.contents));
        }
        EXPECT_EQ(bytesOf(QDir(dir.path()).filePath(QStringLiteral("b.sfz"))), bytesOf(target));
        EXPECT_EQ(statOf(target).st_ino, inode);
        EXPECT_EQ(!copy.isEmpty(), c.copyStays) << entriesOf(dir.path()).join(u' ').toStdString();
        if (c.copyStays) {
            EXPECT_EQ(bytesOf(copy), QByteArray("old\n"));
        }
        EXPECT_EQ(entriesOf(dir.path()).size(), c.copyStays ? 3 : 2);
    }
}

// Another program appends a line at each check the write in place makes
// that the file is as planned or as its last write left it: before the
// copy, after it, before the write, before the cut, after the read back.
// Up to the write, nothing is written and its line stays; once this run
// wrote, its old contents are not put back over the other program's work,
// and the copy stays, named; after the read back, the save is written and
// the other program's line stays, said so.
TEST(InPlaceReplacement, AnotherProgramsChangeAtEachStepIsKept)
{
    struct Case {
        int check;
        int code;
        const char* contents;
        bool copyStays;
    };
    const Case cases[] = {
        {0, fileio::kChangedMeanwhile, "old\ntheir line\n", false},
        {1, fileio::kChangedMeanwhile, "old\ntheir line\n", false},
        {2, fileio::kChangedMeanwhile, "old\ntheir line\n", false},
        {3, fileio::kChangedMeanwhile, "new text\ntheir line\n", true},
        {4, fileio::kChangedAfterSave, "new text\ntheir line\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        QTemporaryDir dir;
        const QString target = fileOfTwoNames(dir.path());
        int code = 0;
        QString left;
        {
            const ActBeforeWrite act([&](int check) {
                if (check == c.check) {
                    EXPECT_TRUE(appendBytes(target, "their line\n"));
                }
            });
            fileio::replaceFileWith(target, "new text\n", &left, &code);
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(bytesOf(target), QByteArray(c.contents));
        const QString copy = copyIn(dir.path());
        EXPECT_EQ(!copy.isEmpty(), c.copyStays) << entriesOf(dir.path()).join(u' ').toStdString();
        EXPECT_EQ(left.contains(copy), true);
        if (c.copyStays) {
            EXPECT_EQ(bytesOf(copy), QByteArray("old\n"));
        }
    }
}

const QByteArray kOld = "old line one\nold line two\n";
const QList<QByteArray> kNewPieces = {"new 1\n", "new 2\n"};

// What a write of `pieces` into the file `target` by fileio's whole-file
// writer left.
struct Written {
    int error = 0;
    QString reason, left;
};

Written writeInPieces(const QString& target, const QList<QByteArray>& pieces)
{
    Written w;
    fileio::WholeFileWrite file;
    qint64 size = 0;
    for (const QByteArray& piece : pieces)
        size += piece.size();
    w.error = file.createOver(target, size);
    for (const QByteArray& piece : pieces)
        if (!w.error)
            w.error = file.append(piece);
    if (!w.error)
        w.error = file.commit(target);
    w.reason = file.reason(w.error);
    w.left = file.leftBehind();
    return w;
}

// a.sfz of two names in `folder`, holding kOld.
QString oldTextOfTwoNames(const QString& folder)
{
    const QString target = fileOfTwoNames(folder);
    EXPECT_TRUE(store(target, kOld));
    return target;
}

// Whether the system grants leases on files in `folder` (not every file
// system does); a test that needs them skips without.
bool leasesIn(const QString& folder)
{
    const QString probe = QDir(folder).filePath(QStringLiteral("lease-probe"));
    if (!store(probe, "probe"))
        return false;
    const fileio::UniqueFd fd(::open(QFile::encodeName(probe).constData(), O_RDONLY | O_CLOEXEC));
    const bool granted = ::fcntl(fd.get(), F_SETLEASE, F_RDLCK) == 0;
    if (granted)
        ::fcntl(fd.get(), F_SETLEASE, F_UNLCK);
    QFile::remove(probe);
    return granted;
}

const QString kHoldsTheirBytes = QStringLiteral("; the file holds the new text whole but for %1 bytes that another "
                                                "program wrote over it while it was saved; its old contents stay as %2");
const QString kTheirsStays = QStringLiteral("; another program changed the file while it was written, so its old "
                                            "contents were not put back: they stay as %1");

// A save killed at each step of its write into the file itself, a child
// process stopped there and killed, as root over a file of two names and
// as another user over someone's 0666 file. The old contents stay beside
// the file as a.sfz.zonaris-backup, readable by the saver alone, whatever
// the file holds: the old text, or past the first piece the new text over
// the old. The next save names a copy that differs from the file, writes
// the file whole and leaves the copy as it was, removing only its own; a
// copy that holds just what the file holds goes with it, unnamed.
TEST(InPlaceReplacement, ASaveKilledAtEachStepLeavesTheOldContentsNamedBesideTheFile)
{
    struct Step {
        fileio::InPlaceStep step;
        const char* what;
        QByteArray contents;
    };
    const Step steps[] = {
        {fileio::InPlaceStep::Copied, "copied", kOld},
        {fileio::InPlaceStep::Reserved, "reserved", kOld},
        {fileio::InPlaceStep::Piece, "after the first piece", "new 1\n" + kOld.mid(6)},
        {fileio::InPlaceStep::Cut, "cut", "new 1\nnew 2\n"},
        {fileio::InPlaceStep::ReadBack, "read back", "new 1\nnew 2\n"},
    };
    for (const bool anotherUser : {false, true}) {
        if (anotherUser && ::geteuid() != 0)
            continue;
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(step.what) + (anotherUser ? ", another user" : ", root"));
            QTemporaryDir dir;
            const QString target = fileOfTwoNames(dir.path());
            ASSERT_TRUE(store(target, kOld));
            const uid_t saver = anotherUser ? kAnotherUser : ::geteuid();
            if (anotherUser) {
                ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
                ASSERT_EQ(::unlink(QFile::encodeName(QDir(dir.path()).filePath(QStringLiteral("b.sfz"))).constData()),
                          0);
                ASSERT_EQ(::chown(QFile::encodeName(target).constData(), kOwner, kOwner), 0);
                ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0666), 0);
            }
            ASSERT_TRUE(killSaveAt(target, kNewPieces, step.step, saver, saver));
            const QString copy = QDir(dir.path()).filePath(QStringLiteral("a.sfz.zonaris-backup"));
            EXPECT_EQ(copyIn(dir.path()), copy) << entriesOf(dir.path()).join(u' ').toStdString();
            EXPECT_EQ(bytesOf(copy), kOld);
            const struct stat st = statOf(copy);
            EXPECT_EQ(st.st_mode & 07777, mode_t(0600)) << "readable by the saver alone";
            EXPECT_EQ(st.st_uid, saver);
            EXPECT_EQ(bytesOf(target), step.contents);
            const QStringList left = entriesOf(dir.path());

            const auto save = [&] {
                int code = 0;
                QString leftBehind;
                fileio::replaceFileWith(target, "next\n", &leftBehind, &code);
                return std::tuple(code, leftBehind);
            };
            const auto saved = anotherUser ? asAnotherUser(save) : std::optional(save());
            ASSERT_TRUE(saved);
            EXPECT_EQ(std::get<0>(*saved), 0);
            EXPECT_EQ(bytesOf(target), QByteArray("next\n"));
            if (step.contents == kOld) {
                EXPECT_EQ(std::get<1>(*saved), QString());
                EXPECT_EQ(copyIn(dir.path()), QString()) << "the file was whole: the copy goes";
                continue;
            }
            EXPECT_EQ(std::get<1>(*saved),
                      QStringLiteral("a copy of its old contents from a save into it that did not finish, which "
                                     "may have left the file torn, stays as %1")
                          .arg(copy));
            EXPECT_EQ(entriesOf(dir.path()), left) << "the copy stays, the save's own is gone";
            EXPECT_EQ(bytesOf(copy), kOld);
        }
    }
}

// A save of a private file (0600) killed while it fills the copy of the
// old contents, the first MiB of them already in it: the copy is the
// saver's and no one else may read it, as root and as the file's owner.
TEST(InPlaceReplacement, ASaveKilledWhileItFillsTheCopyLeavesItReadableByTheSaverAlone)
{
    const QByteArray big = "private\n" + QByteArray(1536 << 10, 'x') + "\n";
    for (const bool anotherUser : {false, true}) {
        if (anotherUser && ::geteuid() != 0)
            continue;
        SCOPED_TRACE(anotherUser ? "another user" : "root");
        QTemporaryDir dir;
        const QString target = fileOfTwoNames(dir.path());
        ASSERT_TRUE(store(target, big));
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
        if (anotherUser)
            giveToAnotherUser(dir.path());
        const uid_t saver = anotherUser ? kAnotherUser : ::geteuid();
        ASSERT_TRUE(killSaveAt(target, {"new\n"}, fileio::InPlaceStep::CopyPiece, saver, saver, 2));
        const QString copy = QDir(dir.path()).filePath(QStringLiteral("a.sfz.zonaris-backup"));
        ASSERT_EQ(bytesOf(copy), big.left(1 << 20));
        const struct stat st = statOf(copy);
        EXPECT_EQ(st.st_uid, saver);
        EXPECT_EQ(st.st_mode & 0077, mode_t(0)) << "mode " << std::oct << (st.st_mode & 07777);
    }
}

// Another program puts a file of its own at the copy's name while the save
// goes on (renamed over it right after the copy, after the first piece,
// after the read back): the save removes only the copy it made, so that
// program's file stays there as it left it.
TEST(InPlaceReplacement, AFileAnotherProgramPutsAtTheCopysNameStays)
{
    for (const fileio::InPlaceStep at :
         {fileio::InPlaceStep::Copied, fileio::InPlaceStep::Piece, fileio::InPlaceStep::ReadBack}) {
        SCOPED_TRACE(int(at));
        QTemporaryDir dir;
        const QString target = fileOfTwoNames(dir.path());
        ASSERT_TRUE(store(target, kOld));
        const QString theirs = QDir(dir.path()).filePath(QStringLiteral("theirs"));
        ASSERT_TRUE(store(theirs, "their file\n"));
        const QString copy = QDir(dir.path()).filePath(QStringLiteral("a.sfz.zonaris-backup"));
        bool acted = false;
        const SeamWhile<void(fileio::InPlaceStep, const QString&), fileio::setInPlaceStepsForTesting> act(
            [&](fileio::InPlaceStep step, const QString&) {
                if (step != at || acted)
                    return;
                acted = true;
                EXPECT_EQ(::rename(QFile::encodeName(theirs).constData(), QFile::encodeName(copy).constData()), 0);
            });
        int code = -1;
        QString left;
        fileio::replaceFileWith(target, kNewPieces.join(), &left, &code);
        EXPECT_TRUE(acted);
        EXPECT_EQ(code, 0) << left.toStdString();
        EXPECT_EQ(bytesOf(target), kNewPieces.join());
        EXPECT_EQ(bytesOf(copy), QByteArray("their file\n")) << "their file stays";
    }
}

// Another program, a process of its own, writes six bytes of the same size
// into the file and puts its modification time back, right at a step whose
// change time this save takes as its own: after the room is reserved, after
// the first of two pieces (into what that piece wrote, what the next one
// will write, what the cut will take off), after the cut. Its write is
// never lost nor undone: the save stops, says another program changed the
// file, and leaves the file as that program left it; the copy of the old
// contents stays where this save had written into the file, and is named.
TEST(InPlaceReplacement, AnotherProgramsWriteInAStepsOwnChangeTimeIsKept)
{
    struct Case {
        const char* what;
        fileio::InPlaceStep step;
        qint64 at;
        QByteArray contents;
        bool copyStays;
        int code = fileio::kChangedMeanwhile; // kChangedInSavedText: over this save's own text
    };
    const Case cases[] = {
        {"reserved", fileio::InPlaceStep::Reserved, 0, "THEIRS" + kOld.mid(6), false},
        {"first piece, into it", fileio::InPlaceStep::Piece, 0, "THEIRSnew 2\n", true, fileio::kChangedInSavedText},
        {"first piece, into the next", fileio::InPlaceStep::Piece, 6, "new 1\nTHEIRS" + kOld.mid(12), true},
        {"first piece, into what the cut takes off", fileio::InPlaceStep::Piece, 20,
         "new 1\nnew 2\n" + kOld.mid(12, 8) + "THEIRS", true},
        {"cut", fileio::InPlaceStep::Cut, 0, "THEIRSnew 2\n", true, fileio::kChangedInSavedText},
    };
    // As for another owner's file: nothing fences the steps off.
    fileio::setInPlaceLeaseRefusedForTesting(EACCES);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString target = fileOfTwoNames(dir.path());
        ASSERT_TRUE(store(target, kOld));
        const QByteArray native = QFile::encodeName(target);
        ProcessesInStep other({[&native, &c](int) {
            const int fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC);
            struct stat st {};
            const bool written = fd >= 0 && ::fstat(fd, &st) == 0 && ::pwrite(fd, "THEIRS", 6, c.at) == 6;
            const struct timespec times[2] = {st.st_atim, st.st_mtim};
            const bool putBack = written && ::futimens(fd, times) == 0;
            if (fd >= 0)
                ::close(fd);
            return QByteArray(putBack ? "written" : "failed");
        }});
        bool acted = false;
        const SeamWhile<void(fileio::InPlaceStep, const QString&), fileio::setInPlaceStepsForTesting> act(
            [&](fileio::InPlaceStep step, const QString&) {
                if (step != c.step || acted)
                    return;
                acted = true;
                const auto done = other.round();
                EXPECT_TRUE(done && done->at(0) == "written");
            });
        QString reason, left;
        int error = 0;
        {
            fileio::WholeFileWrite file;
            error = file.createOver(target, 12);
            for (const QByteArray& piece : kNewPieces)
                if (!error)
                    error = file.append(piece);
            if (!error)
                error = file.commit(target);
            reason = file.reason(error);
            left = file.leftBehind();
        }
        EXPECT_TRUE(acted);
        EXPECT_EQ(error, c.code);
        EXPECT_EQ(bytesOf(target), c.contents);
        const QString copy = copyIn(dir.path());
        EXPECT_EQ(!copy.isEmpty(), c.copyStays) << entriesOf(dir.path()).join(u' ').toStdString();
        if (c.code == fileio::kChangedInSavedText) {
            EXPECT_EQ(bytesOf(copy), kOld);
            EXPECT_EQ(reason, fileio::reasonText(c.code) + kHoldsTheirBytes.arg(6).arg(copy));
            EXPECT_EQ(left, kHoldsTheirBytes.arg(6).arg(copy).mid(2));
        } else if (c.copyStays) {
            EXPECT_EQ(bytesOf(copy), kOld);
            EXPECT_EQ(reason, fileio::reasonText(fileio::kChangedMeanwhile)
                                  + QStringLiteral("; another program changed the file while it was written, so its "
                                                   "old contents were not put back: they stay as %1")
                                        .arg(copy));
        } else {
            EXPECT_EQ(reason, fileio::reasonText(fileio::kChangedMeanwhile) + kBecauseLinked);
        }
    }
    fileio::setInPlaceLeaseRefusedForTesting(0);
}

// Where the system grants the file's write lease, another program's open
// for a write waits while a step of the save holds it (here the first of
// two pieces, held a fifth of a second): its write comes after the step,
// where the next one finds it, and it stays.
TEST(InPlaceReplacement, AnotherProgramsOpenWaitsForAStepToEnd)
{
    QTemporaryDir dir;
    const QString target = fileOfTwoNames(dir.path());
    ASSERT_TRUE(store(target, kOld));
    const QByteArray native = QFile::encodeName(target);
    {
        const fileio::UniqueFd fd(::open(native.constData(), O_RDONLY | O_CLOEXEC));
        if (::fcntl(fd.get(), F_SETLEASE, F_RDLCK) != 0)
            GTEST_SKIP() << "no leases here: " << std::strerror(errno);
        ::fcntl(fd.get(), F_SETLEASE, F_UNLCK);
    }
    int go[2];
    ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        char start = 0;
        const bool told = ::read(go[0], &start, 1) == 1;
        const int fd = told ? ::open(native.constData(), O_WRONLY | O_CLOEXEC) : -1;
        ::_exit(fd >= 0 && ::pwrite(fd, "THEIRS", 6, 0) == 6 ? 0 : 1);
    }
    ::close(go[0]);
    bool acted = false, wroteDuringTheStep = true;
    {
        const SeamWhile<void(fileio::InPlaceStep, const QString&), fileio::setInPlaceStepsForTesting> act(
            [&](fileio::InPlaceStep step, const QString&) {
                if (step != fileio::InPlaceStep::Piece || acted)
                    return;
                acted = true;
                EXPECT_EQ(::write(go[1], "g", 1), 1);
                ::usleep(200000);
                int status = 0;
                wroteDuringTheStep = ::waitpid(other, &status, WNOHANG) == other;
            });
        fileio::WholeFileWrite file;
        int error = file.createOver(target, 12);
        for (const QByteArray& piece : kNewPieces)
            if (!error)
                error = file.append(piece);
        if (!error)
            error = file.commit(target);
        EXPECT_EQ(error, fileio::kChangedMeanwhile);
    }
    ::close(go[1]);
    int status = 0;
    if (wroteDuringTheStep || ::waitpid(other, &status, 0) != other)
        status = -1;
    EXPECT_TRUE(acted);
    EXPECT_FALSE(wroteDuringTheStep);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "its write done after the step";
    EXPECT_EQ(bytesOf(target), "THEIRS" + kOld.mid(6));
}

// Another program holds a lock on the file: a lock of fcntl's of another
// open file, as a WAV edit of this program's would, one of another process,
// or one of flock(2)'s, as the flock command takes it, exclusive or shared.
// Nothing is written, and the reason says so; once the lock is let go, the
// save goes in.
TEST(InPlaceReplacement, AFileAnotherProgramHoldsLockedIsLeftAsItIs)
{
    struct Case {
        const char* what;
        std::optional<LockingProgram::Kind> program; // none: an open file of this process's
        bool exclusive;
    };
    const Case cases[] = {
        {"a write lock of another process", LockingProgram::Kind::Fcntl, true},
        {"flock -x", LockingProgram::Kind::Flock, true},
        {"flock -s", LockingProgram::Kind::Flock, false},
        {"a read lock of another open file", std::nullopt, false}, // last: a system without it skips
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString target = fileOfTwoNames(dir.path());
        fileio::UniqueFd held;
        std::optional<LockingProgram> program;
        if (c.program) {
            program.emplace(target, *c.program, c.exclusive);
            ASSERT_TRUE(program->locked());
        } else {
            held.reset(::open(QFile::encodeName(target).constData(), O_RDWR | O_CLOEXEC));
            ASSERT_TRUE(held.valid());
            struct flock lock {};
            lock.l_type = F_RDLCK;
            lock.l_whence = SEEK_SET;
            if (::fcntl(held.get(), F_OFD_SETLK, &lock) != 0)
                GTEST_SKIP() << "no locks of open files here";
        }
        EXPECT_EQ(fileio::replaceFileWith(target, "new text\n"),
                  fileio::reasonText(fileio::kLockedByAnother) + kBecauseLinked);
        EXPECT_EQ(bytesOf(target), QByteArray("old\n"));
        EXPECT_EQ(entriesOf(dir.path()), (QStringList{QStringLiteral("a.sfz"), QStringLiteral("b.sfz")}));
        held.reset();
        program.reset();
        EXPECT_EQ(fileio::replaceFileWith(target, "new text\n"), QString());
        EXPECT_EQ(bytesOf(target), QByteArray("new text\n"));
    }
}

// Another program writes through a shared mapping of the file, whose page
// it made dirty before the save began, so that its write moves no change
// time, while a step of the save waits the tenth of a second for the lease
// that the mapping keeps it from: into what the first piece, the second or
// the cut would write over, or over the first piece once written. Its write
// stays as it made it, the save stops and says so (or, where it wrote over
// the new text alone, says what the file holds), and where this save had
// written, its copy stays and is named.
TEST(InPlaceReplacement, AMappedWriteWhileAStepWaitsForTheLeaseIsKept)
{
    struct Case {
        const char* what;
        fileio::InPlaceStep after; // the step whose end starts the other program's wait
        int nth;
        qint64 at;
        QByteArray contents;
        bool copyStays;
        int code = fileio::kChangedMeanwhile; // kChangedInSavedText: over this save's own text
    };
    const Case cases[] = {
        {"into the first piece", fileio::InPlaceStep::Reserved, 0, 0, "THEIRS" + kOld.mid(6), false},
        {"into the second piece", fileio::InPlaceStep::Piece, 0, 6, "new 1\nTHEIRS" + kOld.mid(12), true},
        {"into what the cut takes off", fileio::InPlaceStep::Piece, 1, 20, "new 1\nnew 2\n" + kOld.mid(12, 8) + "THEIRS",
         true},
        {"over the first piece, written", fileio::InPlaceStep::Piece, 0, 0, "THEIRSnew 2\n", true,
         fileio::kChangedInSavedText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        if (!leasesIn(dir.path()))
            GTEST_SKIP() << "no leases here";
        const QString target = oldTextOfTwoNames(dir.path());
        ProcessesInStep other({mappedWriteRound(QFile::encodeName(target), c.at, "THEIRS", std::chrono::milliseconds(30))});
        const auto mapped = other.round();
        ASSERT_TRUE(mapped && mapped->at(0) == "mapped");
        int seen = 0;
        bool started = false;
        Written w;
        {
            const SeamWhile<void(fileio::InPlaceStep, const QString&), fileio::setInPlaceStepsForTesting> act(
                [&](fileio::InPlaceStep step, const QString&) {
                    if (step == c.after && seen++ == c.nth)
                        started = other.start();
                });
            w = writeInPieces(target, kNewPieces);
        }
        ASSERT_TRUE(started);
        const auto done = other.finish();
        EXPECT_TRUE(done && done->at(0) == "written");
        EXPECT_EQ(w.error, c.code) << w.reason.toStdString();
        EXPECT_EQ(bytesOf(target), c.contents);
        const QString copy = copyIn(dir.path());
        EXPECT_EQ(!copy.isEmpty(), c.copyStays) << entriesOf(dir.path()).join(u' ').toStdString();
        EXPECT_EQ(w.reason, fileio::reasonText(c.code)
                                + (c.code == fileio::kChangedInSavedText ? kHoldsTheirBytes.arg(6).arg(copy)
                                   : c.copyStays                         ? kTheirsStays.arg(copy)
                                                                         : QString()));
    }
}

// Without a lease (another owner's file), another program cuts the file
// short right after the save's last look before its own cut: the save's
// cut never grows the file with zeros, and the file stays as the other
// program left it. Where the new text is longer than the old, there is
// nothing to cut: the file held all of it before the other program's cut,
// which counts as one right after the save. Where it is shorter, the other
// program's cut came before the save's: the copy stays, named.
TEST(InPlaceReplacement, WithoutALeaseACutRightBeforeTheSavesOwnIsNotGrownWithZeros)
{
    struct Case {
        const char* what;
        QList<QByteArray> pieces;
        int code;
    };
    const Case cases[] = {
        {"longer than the old text", {"new line one, longer\n", "new line two, longer\n"}, fileio::kChangedAfterSave},
        {"shorter than the old text", kNewPieces, fileio::kChangedMeanwhile},
    };
    fileio::setInPlaceLeaseRefusedForTesting(EACCES);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString target = oldTextOfTwoNames(dir.path());
        const QByteArray native = QFile::encodeName(target);
        ProcessesInStep other({[native](int) { return QByteArray(::truncate(native.constData(), 10) == 0 ? "cut" : "failed"); }});
        int looks = 0;
        Written w;
        {
            const SeamWhile<void(fileio::InPlaceStep, const QString&), fileio::setInPlaceStepsForTesting> act(
                [&](fileio::InPlaceStep step, const QString&) {
                    if (step == fileio::InPlaceStep::Looked && looks++ == c.pieces.size()) {
                        const auto done = other.round();
                        EXPECT_TRUE(done && done->at(0) == "cut");
                    }
                });
            w = writeInPieces(target, c.pieces);
        }
        EXPECT_EQ(looks, c.pieces.size() + 1) << "the cut's last look";
        EXPECT_EQ(w.error, c.code);
        EXPECT_EQ(bytesOf(target), c.pieces.join().left(10)) << "no zeros";
        const QString copy = copyIn(dir.path());
        if (c.code == fileio::kChangedMeanwhile) {
            EXPECT_EQ(bytesOf(copy), kOld);
            EXPECT_EQ(w.reason, fileio::reasonText(fileio::kChangedMeanwhile) + kTheirsStays.arg(copy));
        } else {
            EXPECT_EQ(copy, QString()) << "the save's own copy goes";
            EXPECT_EQ(w.reason, fileio::reasonText(c.code));
        }
    }
    fileio::setInPlaceLeaseRefusedForTesting(0);
}

// Another program's change before the cut that leaves the new text whole
// (here a touch, which moves the change time): the save counts as written,
// names that change as one made during the save, and the copy goes.
TEST(InPlaceReplacement, AChangeBeforeTheCutThatLeavesTheNewTextWholeIsWritten)
{
    QTemporaryDir dir;
    const QString target = fileOfTwoNames(dir.path());
    const QByteArray native = QFile::encodeName(target);
    ProcessesInStep other({[native](int) { return QByteArray(::utimensat(AT_FDCWD, native.constData(), nullptr, 0) == 0 ? "touched" : "failed"); }});
    int code = 0;
    QString left;
    {
        // The checks: two in the copy's making, one before the write, one before the cut.
        const ActBeforeWrite act([&](int check) {
            if (check == 3) {
                const auto done = other.round();
                EXPECT_TRUE(done && done->at(0) == "touched");
            }
        });
        fileio::replaceFileWith(target, "new text\n", &left, &code);
    }
    EXPECT_EQ(code, fileio::kChangedDuringSave);
    EXPECT_EQ(bytesOf(target), QByteArray("new text\n"));
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{QStringLiteral("a.sfz"), QStringLiteral("b.sfz")})) << "the copy goes";
    EXPECT_EQ(left, QString());
}

// Another program holds a lease on the file (a file server, say), which
// keeps others from opening it to write: the save says so, and leaves it as
// it is.
TEST(InPlaceReplacement, AFileAnotherProgramHoldsALeaseOnIsNamedAsSuch)
{
    QTemporaryDir dir;
    if (!leasesIn(dir.path()))
        GTEST_SKIP() << "no leases here";
    const QString target = fileOfTwoNames(dir.path());
    ProcessesInStep other({leasingRound(QFile::encodeName(target), F_RDLCK)});
    const auto leased = other.round();
    ASSERT_TRUE(leased && leased->at(0) == "leased") << (leased ? leased->at(0).constData() : "");
    EXPECT_EQ(fileio::replaceFileWith(target, "new text\n"),
              fileio::reasonText(fileio::kLeasedByAnother) + kBecauseLinked);
    EXPECT_EQ(bytesOf(target), QByteArray("old\n"));
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{QStringLiteral("a.sfz"), QStringLiteral("b.sfz")}));
}

} // namespace
