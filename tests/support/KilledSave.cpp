#include "KilledSave.h"

#include "AnotherUser.h"

#include "fileio/BackupCopies.h"
#include "fileio/ReplacementFile.h"
#include "fileio/WholeFileWrite.h"

#include <QDir>
#include <QFile>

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

int saveInPieces(const QString& target, const QList<QByteArray>& pieces)
{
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
    return error;
}

bool killSaveAt(const QString& target, const QList<QByteArray>& pieces, fileio::InPlaceStep step, uid_t uid,
                gid_t gid, int nth)
{
    return killWorkWhereItStops(
        [&](const std::function<void()>& stop) {
            fileio::setInPlaceStepsForTesting(
                [step, stop, nth, seen = 0](fileio::InPlaceStep now, const QString&) mutable {
                    if (now == step && ++seen == nth)
                        stop();
                });
            saveInPieces(target, pieces);
        },
        uid, gid);
}

bool killReplacementBeforeReadBack(const QString& target, const QList<QByteArray>& pieces)
{
    return killWorkWhereItStops([&](const std::function<void()>& stop) {
        fileio::setRenameStepsForTesting([stop](const QString&) {
            fileio::RenameSteps steps;
            steps.beforeReadBack = stop;
            return steps;
        });
        saveInPieces(target, pieces);
    });
}

bool killWorkWhereItStops(const std::function<void(const std::function<void()>& stop)>& work, uid_t uid, gid_t gid)
{
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "no child";
        return false;
    }
    if (child == 0) {
        if (uid != 0 && ::geteuid() == 0 && !becomeUser(uid, gid))
            ::_exit(kCouldNotChangeUser);
        work([] { ::raise(SIGSTOP); });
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
        ADD_FAILURE() << "the work did not stop at its step: status " << status;
    else if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        ADD_FAILURE() << "the work did not die of the kill: status " << status;
    return stopped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

QString twoNames(const QString& folder, const QByteArray& text)
{
    const QString target = QDir(folder).filePath(QStringLiteral("a.sfz"));
    QFile file(target);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    file.close();
    EXPECT_EQ(::link(QFile::encodeName(target).constData(),
                     QFile::encodeName(QDir(folder).filePath(QStringLiteral("b.sfz"))).constData()),
              0);
    return target;
}

std::tuple<int, int, QString> lookAndSave(const QString& target)
{
    const std::vector<fileio::LeftBehind> left = fileio::leftBeside(target);
    QString leftBehind;
    int code = -1;
    fileio::replaceFileWith(target, "next\n", &leftBehind, &code);
    return {left.size() == 1 ? int(left[0].kind) : -1, code, leftBehind};
}
