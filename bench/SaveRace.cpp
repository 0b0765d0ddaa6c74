// Saves racing another program, counted: not a test, run by hand.
//
//   build/bench/SaveRace inplace 60    the file has a second name, so each
//                                       save writes into the file itself
//   build/bench/SaveRace replace 60    each save replaces the file
//
// With SAVE_RACE_NO_LEASE set, the system refuses the write into the file
// itself its lease, as for another owner's file.
//
// One process saves a file again and again, as the editor does: it reads
// the file (the open), then writes a new text over it by fileio's
// whole-file writer, asking first, as the question before the save does,
// whether the contents still are the ones it read. Another process writes
// once into the file during each save, at a random moment of it: eleven
// bytes of its own at the start, the size kept and the modification time
// put back. After each save the first process looks for that write in the
// file and in every file left beside it. A write that is found nowhere is
// undone where the file holds the old contents again (put back over it),
// and lost otherwise: said apart where the save said written and where it
// was refused.
#include "fileio/FileIo.h"
#include "fileio/InPlaceReplacement.h"
#include "fileio/Reasons.h"
#include "fileio/ReplacementFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

qint64 now()
{
    struct timespec t {};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Between the two processes, in memory they share.
struct Shared {
    std::atomic<int> round{0};     // the saver's round under way
    std::atomic<qint64> start{0};  // when its save began
    std::atomic<qint64> delay{0};  // when into the save the other program writes
    std::atomic<int> done{0};      // the last round the other program is done with
    std::atomic<qint64> wroteFrom{0}, wroteTo{0};
    std::atomic<bool> wrote{false};
    std::atomic<bool> stop{false};
};

QByteArray tokenOf(int round)
{
    char text[16];
    std::snprintf(text, sizeof text, "P%09d\n", round);
    return QByteArray(text, 11);
}

// The other program: one write in each round, at the moment it is given.
[[noreturn]] void otherProgram(Shared& shared, const QByteArray& path)
{
    int seen = 0;
    while (!shared.stop.load()) {
        const int round = shared.round.load();
        if (round == seen) {
            ::usleep(5);
            continue;
        }
        seen = round;
        const qint64 at = shared.start.load() + shared.delay.load();
        while (now() < at)
            ;
        const QByteArray token = tokenOf(round);
        const qint64 from = now();
        const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
        struct stat st {};
        bool wrote = false;
        if (fd >= 0 && ::fstat(fd, &st) == 0
            && ::pwrite(fd, token.constData(), size_t(token.size()), 0) == token.size()) {
            const struct timespec times[2] = {st.st_atim, st.st_mtim};
            ::futimens(fd, times);
            wrote = true;
        }
        if (fd >= 0)
            ::close(fd);
        shared.wroteFrom = from;
        shared.wroteTo = now();
        shared.wrote = wrote;
        shared.done = round;
    }
    ::_exit(0);
}

QByteArray contentsOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    const bool inPlace = argc > 1 && std::strcmp(argv[1], "inplace") == 0;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
    if (std::getenv("SAVE_RACE_NO_LEASE"))
        fileio::setInPlaceLeaseRefusedForTesting(EACCES);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Piano.sfz"));
    const QByteArray native = QFile::encodeName(target);
    {
        QFile f(target);
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(400, 'o')) != 400)
            return 1;
    }
    const QByteArray link = QFile::encodeName(dir.filePath(QStringLiteral("Link.sfz")));
    if (inPlace && ::link(native.constData(), link.constData()) != 0)
        return 1;
    auto* shared = new (::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0))
        Shared;
    const pid_t other = ::fork();
    if (other == 0)
        otherProgram(*shared, native);

    std::mt19937_64 random(12345);
    qint64 saveTime = 5000000; // a first guess, then the mean of the saves so far
    long writes = 0, inSave = 0, asked = 0, refused = 0, written = 0, lost = 0, lostRefused = 0, undone = 0, saves = 0;
    const qint64 end = now() + qint64(seconds) * 1000000000;
    for (int round = 1; now() < end; ++round) {
        const QByteArray seen = contentsOf(target);
        QByteArray text = "S" + QByteArray::number(round) + "\n";
        text += QByteArray(int(100 + random() % 700), 'n');
        shared->delay = qint64(random() % quint64(saveTime + 1));
        shared->start = now();
        const qint64 began = now();
        shared->round = round;
        int code = 0;
        QString left;
        fileio::replaceFileWith(target, text, &left, &code, nullptr, [&seen](int fd) {
            // The question: asked, and answered No, where the contents are not the ones read.
            struct stat st {};
            int error = 0;
            const fileio::UniqueFd read =
                fileio::openFile(AT_FDCWD, fileio::heldPath(fd).constData(), O_RDONLY, st, error);
            QByteArray now(seen.size() + 1, Qt::Uninitialized);
            return read.valid() && fileio::readAt(read.get(), now.data(), now.size(), 0) == seen.size()
                && now.left(seen.size()) == seen;
        });
        const qint64 ended = now();
        ++saves;
        saveTime = (saveTime * 15 + (ended - began)) / 16;
        while (shared->done.load() != round)
            ;
        // What the file and everything beside it hold, then only the file left.
        bool found = false;
        const bool putBack = contentsOf(target) == seen;
        QByteArray heads;
        const QStringList entries = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            const QString path = dir.filePath(entry);
            found = found || contentsOf(path).contains(tokenOf(round));
            heads += entry.toUtf8() + ": " + contentsOf(path).left(12).replace('\n', '|') + "; ";
            if (entry != QLatin1String("Piano.sfz") && entry != QLatin1String("Link.sfz"))
                QFile::remove(path);
        }
        if (!shared->wrote.load())
            continue;
        ++writes;
        if (shared->wroteFrom.load() < began || shared->wroteTo.load() > ended)
            continue; // not during the save
        ++inSave;
        const bool saidWritten = code == 0 || fileio::isAfterSave(code);
        if (code == ECANCELED)
            ++asked;
        else if (saidWritten)
            ++written;
        else
            ++refused;
        if (!found && code != ECANCELED) {
            ++(saidWritten ? lost : putBack ? undone : lostRefused);
            if (std::getenv("SAVE_RACE_TELL"))
                std::printf("round %d: code %d, wrote %lld..%lld us of %lld; %s\n", round, code,
                            (shared->wroteFrom.load() - began) / 1000, (shared->wroteTo.load() - began) / 1000,
                            (ended - began) / 1000, qPrintable(left));
            if (std::getenv("SAVE_RACE_TELL"))
                std::printf("  token %s, %s\n", tokenOf(round).constData(), heads.constData());
        }
    }
    shared->stop = true;
    int status = 0;
    ::waitpid(other, &status, 0);
    std::printf("%s%s, %d s: %ld saves; the other program's writes: %ld, %ld during a save (%ld asked about, %ld "
                "refused, %ld in a save said written); lost %ld (and %ld more where the save was refused), "
                "undone %ld\n",
                inPlace ? "write into the file itself" : "replacement",
                std::getenv("SAVE_RACE_NO_LEASE") ? " without the lease" : "", seconds, saves, writes, inSave, asked,
                refused, written, lost, lostRefused, undone);
    return 0;
}
