#include "AnotherUser.h"
#include "PipeIo.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Exit codes of a child that never got to hand its bytes over.
constexpr int kCouldNotChangeUser = 100;
constexpr int kThrew = 101;
constexpr int kCouldNotHandOver = 102;

} // namespace

bool becomeAnotherUser()
{
    return becomeUser(kAnotherUser, kAnotherUser);
}

bool becomeUser(uid_t uid, gid_t gid)
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
}

void giveToAnotherUser(const QString& path)
{
    if (::geteuid() != 0)
        return;
    const auto give = [](const QString& entry) {
        EXPECT_EQ(::lchown(QFile::encodeName(entry).constData(), kAnotherUser, kAnotherUser), 0)
            << entry.toStdString() << ": " << std::strerror(errno);
    };
    give(path);
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        give(it.next());
    for (QString above = QFileInfo(path).absolutePath(); above != QLatin1String("/"); above = QFileInfo(above).path()) {
        struct stat st {};
        if (::stat(QFile::encodeName(above).constData(), &st) == 0 && !(st.st_mode & S_IXOTH))
            ADD_FAILURE() << above.toStdString() << " keeps user " << kAnotherUser << " out";
    }
}

std::optional<QByteArray> bytesFromAnotherUser(const std::function<QByteArray()>& run, uid_t uid, gid_t gid)
{
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe: " << std::strerror(errno);
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (::geteuid() == 0 && !becomeUser(uid, gid))
            ::_exit(kCouldNotChangeUser);
        QByteArray bytes;
        try {
            bytes = run();
        } catch (...) {
            ::_exit(kThrew);
        }
        // Nothing of the parent's is flushed or destroyed on the way out.
        ::_exit(writeAll(channel[1], bytes.constData(), bytes.size()) ? 0 : kCouldNotHandOver);
    }
    ::close(channel[1]);
    if (child < 0) {
        ::close(channel[0]);
        ADD_FAILURE() << "no child: " << std::strerror(errno);
        return std::nullopt;
    }
    const QByteArray bytes = readToEnd(channel[0]);
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return bytes;
    if (WIFSIGNALED(status))
        ADD_FAILURE() << "the child died of signal " << WTERMSIG(status);
    else if (WEXITSTATUS(status) == kCouldNotChangeUser)
        ADD_FAILURE() << "the child could not become user " << uid;
    else if (WEXITSTATUS(status) == kThrew)
        ADD_FAILURE() << "the child threw";
    else
        ADD_FAILURE() << "the child ended with " << WEXITSTATUS(status);
    return std::nullopt;
}
