#include "fileio/FileIo.h"

#include "FileBytes.h"
#include "LockingProgram.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// The exit code of `flock -n` taking a lock of flock(2)'s on `path` at once
// and letting it go: 0 where it got it, 1 where another open file holds one.
int flockCommand(const QString& path, bool exclusive)
{
    QProcess flock;
    flock.start(QStringLiteral("flock"),
                {exclusive ? QStringLiteral("-x") : QStringLiteral("-s"), QStringLiteral("-n"), path,
                 QStringLiteral("true")});
    if (!flock.waitForFinished(10000) || flock.exitStatus() != QProcess::NormalExit)
        return -1;
    return flock.exitCode();
}

// Both kinds of lock are held: the flock command is refused either lock,
// another open file of this program's is refused too and told it is a
// write lock. Taken again on the same open file, both stay (where flock is
// made of fcntl's locks, both are that one file's). Once the file is
// closed, both are free.
TEST(FileLock, BothKindsAreTakenAndTakenAgainOnTheSameOpenFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.sfz"));
    ASSERT_TRUE(store(path, "old\n"));
    const QByteArray native = QFile::encodeName(path);
    fileio::UniqueFd mine(::open(native.constData(), O_RDWR | O_CLOEXEC));
    fileio::UniqueFd other(::open(native.constData(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(mine.valid() && other.valid());
    ASSERT_EQ(fileio::lockWholeFile(mine.get()), 0);
    EXPECT_EQ(fileio::lockWholeFile(mine.get()), 0) << "taken again";
    EXPECT_EQ(flockCommand(path, true), 1);
    EXPECT_EQ(flockCommand(path, false), 1);
    EXPECT_EQ(fileio::lockWholeFile(other.get()), EAGAIN);
    EXPECT_EQ(fileio::heldLockType(other.get()), F_WRLCK);
    mine.reset();
    EXPECT_EQ(flockCommand(path, true), 0);
    EXPECT_EQ(fileio::lockWholeFile(other.get()), 0);
}

// Whether another open file of `path` gets a lock of fcntl's on the whole
// file at once; let go again where it did.
bool fcntlLockFree(const QByteArray& path)
{
    const fileio::UniqueFd another(::open(path.constData(), O_RDWR | O_CLOEXEC));
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return another.valid() && ::fcntl(another.get(), F_OFD_SETLK, &lock) == 0;
}

// Another program holds the file locked, by the flock command, exclusive or
// shared, or by a lock of fcntl's: the lock is refused and named by its
// kind, and the lock of the other kind taken before the refusal, if any,
// is let go again. Once that program ends, both are taken.
TEST(FileLock, ALockElsewhereIsRefusedAndNamedByItsKindAndLeavesNoneBehind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.sfz"));
    ASSERT_TRUE(store(path, "old\n"));
    const QByteArray native = QFile::encodeName(path);
    struct Case {
        const char* what;
        LockingProgram::Kind kind;
        bool exclusive;
    };
    for (const Case& c : {Case{"flock, exclusive", LockingProgram::Kind::Flock, true},
                          Case{"flock, shared", LockingProgram::Kind::Flock, false},
                          Case{"fcntl, exclusive", LockingProgram::Kind::Fcntl, true}}) {
        SCOPED_TRACE(c.what);
        LockingProgram other(path, c.kind, c.exclusive);
        ASSERT_TRUE(other.locked());
        const fileio::UniqueFd fd(::open(native.constData(), O_RDWR | O_CLOEXEC));
        ASSERT_TRUE(fd.valid());
        const int refused = fileio::lockWholeFile(fd.get());
        EXPECT_TRUE(refused == EAGAIN || refused == EACCES) << refused;
        EXPECT_EQ(fileio::heldLockType(fd.get()), c.exclusive ? F_WRLCK : F_RDLCK);
        if (c.kind == LockingProgram::Kind::Flock)
            EXPECT_TRUE(fcntlLockFree(native)) << "no lock of fcntl's left behind";
        else
            EXPECT_EQ(flockCommand(path, true), 0) << "no lock of flock(2)'s left behind";
        other.letGo();
        EXPECT_EQ(fileio::lockWholeFile(fd.get()), 0);
    }
}

// One kind asked: the lock of flock(2)'s alone, which the flock command is
// refused and another open file's lock of fcntl's is not; a lock of
// fcntl's elsewhere does not refuse it, one of flock(2)'s does.
TEST(FileLock, OneKindAskedIsFlocksLockAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.sfz"));
    ASSERT_TRUE(store(path, "old\n"));
    const QByteArray native = QFile::encodeName(path);
    fileio::UniqueFd mine(::open(native.constData(), O_RDWR | O_CLOEXEC));
    const fileio::UniqueFd other(::open(native.constData(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(mine.valid() && other.valid());
    bool fcntlAlone = true;
    ASSERT_EQ(fileio::lockWholeFile(mine.get(), fileio::LockKinds::One, &fcntlAlone), 0);
    EXPECT_FALSE(fcntlAlone);
    EXPECT_EQ(flockCommand(path, false), 1);
    EXPECT_TRUE(fcntlLockFree(native)) << "no lock of fcntl's taken";
    EXPECT_EQ(fileio::heldLockType(other.get()), F_WRLCK) << "seen by the look for either kind";
    mine.reset();
    LockingProgram fcntlLock(path, LockingProgram::Kind::Fcntl, true);
    ASSERT_TRUE(fcntlLock.locked());
    mine.reset(::open(native.constData(), O_RDWR | O_CLOEXEC));
    EXPECT_EQ(fileio::lockWholeFile(mine.get(), fileio::LockKinds::One), 0) << "beside another's lock of fcntl's";
    EXPECT_EQ(fileio::lockWholeFile(other.get(), fileio::LockKinds::One), EAGAIN);
}

} // namespace
