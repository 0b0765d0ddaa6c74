#include "KilledSave.h"

#include "AnotherUser.h"

#include "fileio/WholeFileWrite.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cerrno>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Exit codes of a child that did not stop where it was to.
constexpr int kCouldNotChangeUser = 100;
constexpr int kFinished = 101;

} // namespace

bool killSaveAt(const QString& target, const QList<QByteArray>& pieces, fileio::InPlaceStep step, uid_t uid,
                gid_t gid)
{
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "no child";
        return false;
    }
    if (child == 0) {
        if (uid != 0 && ::geteuid() == 0 && !becomeUser(uid, gid))
            ::_exit(kCouldNotChangeUser);
        fileio::setInPlaceStepsForTesting([step](fileio::InPlaceStep now, const QString&) {
            if (now == step)
                ::raise(SIGSTOP);
        });
        qint64 size = 0;
        for (const QByteArray& piece : pieces)
            size += piece.size();
        fileio::WholeFileWrite file;
        int error = file.createOver(target, size);
        for (const QByteArray& piece : pieces)
            if (!error)
                error = file.append(piece);
        if (!error)
            error = file.commit(target);
        // Nothing of the parent's is flushed or destroyed on the way out.
        ::_exit(kFinished);
    }
    int status = 0;
    while (::waitpid(child, &status, WUNTRACED) < 0 && errno == EINTR) {
    }
    const bool stopped = WIFSTOPPED(status);
    if (stopped)
        ::kill(child, SIGKILL);
    while (stopped && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!stopped)
        ADD_FAILURE() << "the save did not stop at its step: status " << status;
    else if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        ADD_FAILURE() << "the save did not die of the kill: status " << status;
    return stopped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}
