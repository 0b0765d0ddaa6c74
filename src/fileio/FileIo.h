#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <sys/stat.h>

#include <functional>

// Reads and writes on an open file descriptor, at absolute positions: an
// interrupted call is made again and a short count goes on where it stopped,
// here and nowhere else.
namespace fileio {

// Up to n bytes at pos into out, fewer only at the end of the file: how many,
// or -1 when the system refused (errno holds why).
qint64 readAt(int fd, char* out, qint64 n, qint64 pos);
// All n bytes at pos: 0, or the errno of the failure (EIO for a write that
// makes no progress).
int writeAt(int fd, const char* bytes, qint64 n, qint64 pos);
// The file's data on the disk: 0, or the errno of the failure.
int syncData(int fd);
// The file cut to `length` bytes: 0, or the errno of the failure.
int truncateTo(int fd, qint64 length);
// The data sync that completes a write of the file at `path` (a patch, an
// appended chunk, a new file before its rename), through the test seam of
// setSyncFailureForTesting: 0, or the errno of the failure.
int syncWrittenFile(int fd, const QString& path);

// Which locks lockWholeFile takes: both kinds Linux keeps apart, or one of
// them, flock(2)'s where the file system keeps those, else fcntl's.
enum class LockKinds { Both, One };

// An exclusive lock of the open file `fd`'s own on the whole file, however
// long it grows, of both kinds Linux keeps apart: flock(2)'s and fcntl's
// (F_OFD_SETLK), in that order, taken without waiting; they last until the
// last descriptor of that open file is closed (a lock of flock(2)'s may be
// let go before). 0 where both are held, or where the file system keeps only
// one kind (then that one); with LockKinds::One, where one is held.
// Otherwise the errno of the refusal, neither then held: EAGAIN or EACCES
// where another open file holds a lock of either kind, or the errno of a
// file system without locks of fcntl's (ENOLCK, ENOTSUP, EINVAL, ENOSYS)
// that takes no flock(2) lock either. `fcntlAlone`: whether the lock held
// is fcntl's alone. heldLockType sees either kind.
int lockWholeFile(int fd, LockKinds kinds = LockKinds::Both, bool* fcntlAlone = nullptr);
// The type of a lock another open file holds that keeps `fd`, which holds
// none, from that lock (F_RDLCK or F_WRLCK: shared or exclusive, for
// flock(2)), or F_UNLCK where none is found or the system does not say.
short heldLockType(int fd);
// Whether a lock's refusal says that there are no locks of fcntl's to be
// had here: a file system without them (ENOLCK, ENOTSUP), or a kernel
// without those of open files (EINVAL, ENOSYS).
bool noLocksHere(int error);

// Tests only: makes syncWrittenFile fail with the errno that `failure` gives
// for the path (0: no failure). An empty function ends it.
void setSyncFailureForTesting(std::function<int(const QString& path)> failure);

class UniqueFd;
// Opens the regular file `name`, relative to the open folder `folderFd`
// (AT_FDCWD: as it stands), with `flags` (O_RDONLY or O_RDWR, and O_NOFOLLOW
// where a link must not be followed), and describes it in `st`. Nothing
// else is ever opened: what the name reaches is told from a descriptor that
// opens nothing, and only a regular file is then opened through it (by
// /proc), so a pipe or device put at the name meanwhile is never opened.
// Without /proc nothing is opened.
// An invalid descriptor with `error` set when refused: the system's errno,
// kNotARegularFile, kNoSafeOpen or kLeasedByAnother (Reasons.h), or ELOOP
// for a link under O_NOFOLLOW.
UniqueFd openFile(int folderFd, const char* name, int flags, struct stat& st, int& error);

// Why an open of a regular file without waiting (O_NONBLOCK) was refused:
// `error`, the errno, or kLeasedByAnother for EWOULDBLOCK, which says that
// another program holds a lease on the file.
int openRefusal(int error);

// The path through /proc that reaches the file `fd` holds (also one opened
// with O_PATH), whatever its name reaches by now; one that reaches nothing
// without /proc.
QByteArray heldPath(int fd);

// Tests only: `act` runs at the start of every openFile, with the name, as
// another program acting between a writer's look at an entry and its open.
// An empty function ends it.
void setBeforeOpenForTesting(std::function<void(const QByteArray& name)> act);

// Tests only: `act` runs at the end of every openFile that opened a file,
// with the name, as another program acting between the open and the
// reader's read: a reader that opened the name again would meet what it
// put there. An empty function ends it.
void setAfterOpenForTesting(std::function<void(const QByteArray& name)> act);

// Tests only: /proc is out of reach as if it were not mounted (heldPath
// reaches nothing), and `act` runs in openFile with the name right after
// the look at the entry, where the file looked at would be opened, as
// another program acting between the look and the open. An empty function
// ends it.
void setWithoutProcForTesting(std::function<void(const QByteArray& name)> act);

// An open descriptor, closed when it goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

} // namespace fileio
