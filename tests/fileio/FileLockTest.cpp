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

// The flock command holds the file, exclusive or shared: the lock is
// refused and named by its kind, and the lock of fcntl's taken before the
// refusal is let go again. Once the command ends, both are taken.
TEST(FileLock, AFlockLockElsewhereIsRefusedAndNamedByItsKind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.sfz"));
    ASSERT_TRUE(store(path, "old\n"));
    const QByteArray native = QFile::encodeName(path);
    for (const bool exclusive : {true, false}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        LockingProgram flock(path, LockingProgram::Kind::Flock, exclusive);
        ASSERT_TRUE(flock.locked());
        const fileio::UniqueFd fd(::open(native.constData(), O_RDWR | O_CLOEXEC));
        ASSERT_TRUE(fd.valid());
        EXPECT_EQ(fileio::lockWholeFile(fd.get()), EAGAIN);
        EXPECT_EQ(fileio::heldLockType(fd.get()), exclusive ? F_WRLCK : F_RDLCK);
        const fileio::UniqueFd another(::open(native.constData(), O_RDWR | O_CLOEXEC));
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        EXPECT_EQ(::fcntl(another.get(), F_OFD_SETLK, &lock), 0) << "no lock of fcntl's left behind";
        lock.l_type = F_UNLCK;
        ::fcntl(another.get(), F_OFD_SETLK, &lock);
        flock.letGo();
        EXPECT_EQ(fileio::lockWholeFile(fd.get()), 0);
    }
}

// Another program holds a lock of fcntl's on the file: the lock is refused,
// and the lock of flock(2)'s taken before the refusal is let go again, so
// that the flock command gets it.
TEST(FileLock, AFcntlLockElsewhereIsRefusedAndLeavesNoFlockLock)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.sfz"));
    ASSERT_TRUE(store(path, "old\n"));
    LockingProgram other(path, LockingProgram::Kind::Fcntl, true);
    ASSERT_TRUE(other.locked());
    const fileio::UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(fd.valid());
    const int refused = fileio::lockWholeFile(fd.get());
    EXPECT_TRUE(refused == EAGAIN || refused == EACCES) << refused;
    EXPECT_EQ(fileio::heldLockType(fd.get()), F_WRLCK);
    EXPECT_EQ(flockCommand(path, true), 0) << "no lock of flock(2)'s left behind";
    other.letGo();
    EXPECT_EQ(fileio::lockWholeFile(fd.get()), 0);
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
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    EXPECT_EQ(::fcntl(other.get(), F_OFD_SETLK, &lock), 0) << "no lock of fcntl's taken";
    EXPECT_EQ(fileio::heldLockType(other.get()), F_WRLCK) << "seen by the look for either kind";
    mine.reset();
    mine.reset(::open(native.constData(), O_RDWR | O_CLOEXEC));
    EXPECT_EQ(fileio::lockWholeFile(mine.get(), fileio::LockKinds::One), 0) << "beside another's lock of fcntl's";
    EXPECT_EQ(fileio::lockWholeFile(other.get(), fileio::LockKinds::One), EAGAIN);
}

} // namespace
