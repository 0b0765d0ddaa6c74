// An in-place write while another program acts on the same file: right
// before one of the write's own writes or right after it returns, a second
// run of this program, two runs in two processes at once. A run reports
// Done only for a file that holds its whole write, and never writes over
// what another program left.
#include "FileBytes.h"
#include "WavBuilder.h"
#include "WavTestSupport.h"

#include "LockingProgram.h"
#include "ProcessesInStep.h"
#include "formats/wav/EditLock.h"
#include "formats/wav/PendingSyncs.h"
#include "formats/wav/WavEdit.h"
#include "formats/wav/WavWriter.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace {

// What another program, which takes no lock, does to the file.
using Other = std::function<void(const QString& path)>;

// `bytes` written at `pos`.
Other writes(qint64 pos, QByteArray bytes)
{
    return [=](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.seek(pos) && f.write(bytes) == bytes.size());
    };
}

Other cutsTo(qint64 length)
{
    return [=](const QString& path) { ASSERT_TRUE(QFile::resize(path, length)); };
}

Other appends(QByteArray bytes)
{
    return [=](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append) && f.write(bytes) == bytes.size());
    };
}

Other both(Other a, Other b)
{
    return [=](const QString& path) {
        a(path);
        b(path);
    };
}

QByteArray with(QByteArray bytes, qint64 pos, const QByteArray& part)
{
    return bytes.replace(pos, part.size(), part);
}

WavWriteOutcome writeKey(const QString& path, qint64 key, bool addSmpl = false)
{
    wav::WavEditRequest request;
    request.key = key;
    if (addSmpl)
        request.smpl = wav::WavEditRequest::Smpl::AppendIfMissing;
    return wav::editWavFile(path, request);
}

WavWriteOutcome addSmpl(const QString& path)
{
    wav::WavEditRequest request;
    request.smpl = wav::WavEditRequest::Smpl::Append;
    return wav::editWavFile(path, request);
}

// 1104 bytes, RIFF size 1096: fmt, data, smpl and inst, key 40 in both.
const QByteArray kKeyed = WavBuilder().fmt(1, 44100, 16).data(1000).smpl(40).inst(40).bytes();
const qint64 kSmplKey = kKeyed.indexOf("smpl") + 8 + 12;
const qint64 kInstKey = kKeyed.indexOf("inst") + 8;
// 1044 bytes, RIFF size 1036: fmt and data; a smpl chunk added goes at 1044.
const QByteArray kPlain = WavBuilder().fmt(1, 44100, 16).data(1000).bytes();
const QByteArray kMore = WavBuilder().chunk("LIST", "INFOmore").bytes().mid(12); // 16 bytes

struct MeanwhileCase {
    const char* what;
    QByteArray wav;
    std::function<WavWriteOutcome(const QString& path)> run;
    Other other;
    // When the other program acts: right after the run's write `write`
    // returns (right before it is made with `before`), or right before the
    // run's check `check`, past the tick of its last write.
    int write = -1;
    bool before = false;
    int check = -1;
    WavWriteResult result = WavWriteResult::Done;
    QString reason;  // of the outcome
    QByteArray left; // what the file holds afterwards
    int appendRefused = 0; // the system knows no append flag for one write: it refuses it with this errno
};

void runMeanwhile(const MeanwhileCase& c)
{
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F.wav"));
    ASSERT_TRUE(store(path, c.wav));
    FailingWrite atWrite([&](int write) {
        wav::WriteFault fault;
        fault.appendRefused = c.appendRefused;
        if (write == c.write)
            (c.before ? fault.before : fault.then) = [&] { c.other(path); };
        return fault;
    });
    ActBeforeWrite atCheck([&](int check) {
        if (check == c.check) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            c.other(path);
        }
    });
    const WavWriteOutcome outcome = c.run(path);
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.reason.toStdString(), c.reason.toStdString());
    EXPECT_TRUE(bytesOf(path) == c.left) << "byte for byte what the other program and this write left";
}

const auto kKey70 = [](const QString& p) { return writeKey(p, 70); };
const auto kAddSmpl = [](const QString& p) { return addSmpl(p); };
// kPlain with the default smpl chunk added, as a whole RIFF file.
const QByteArray kPlainWithSmpl = WavBuilder().fmt(1, 44100, 16).data(1000).smpl(60).bytes();
const QByteArray kAddedSmpl = kPlainWithSmpl.mid(kPlain.size());

QString holds(qint64 length, qint64 riff, const QString& keys, const QString& mine)
{
    return QStringLiteral("it is now %1 bytes long with a RIFF size of %2 and holds %3; ")
               .arg(length)
               .arg(riff)
               .arg(keys)
        + (mine.isEmpty() ? QStringLiteral("nothing of this write is left in it")
                          : QStringLiteral("this write left in it ") + mine);
}

// The change time a run reads after its own write may hold another
// program's write just then: what the run wrote is read back before it
// writes more, and before it reports Done.
TEST(WavWriteMeanwhile, AChangeRightAfterAWriteOfThisRunIsNeverTakenForItsOwn)
{
    const QByteArray key70 = with(with(kKeyed, kSmplKey, le32(70)), kInstKey, "\x46");
    const MeanwhileCase cases[] = {
        {"key 50 into both chunks as the smpl patch returns", kKeyed, kKey70,
         both(writes(kSmplKey, le32(50)), writes(kInstKey, "\x32")), 0, false, -1, WavWriteResult::ChangedMeanwhile,
         holds(1104, 1096, QStringLiteral("root key 50 in its smpl chunk, root key 50 in its inst chunk"), {}),
         with(with(kKeyed, kSmplKey, le32(50)), kInstKey, "\x32")},
        {"key 50 into the inst chunk as the smpl patch returns", kKeyed, kKey70, writes(kInstKey, "\x32"), 0, false,
         -1, WavWriteResult::ChangedMeanwhile,
         holds(1104, 1096, QStringLiteral("root key 70 in its smpl chunk, root key 50 in its inst chunk"),
               QStringLiteral("the smpl chunk's root key 70 (byte %1)").arg(kSmplKey)),
         with(with(kKeyed, kSmplKey, le32(70)), kInstKey, "\x32")},
        {"the smpl key back to 40 as the inst patch returns", kKeyed, kKey70, writes(kSmplKey, le32(40)), 1, false, -1,
         WavWriteResult::ChangedMeanwhile,
         holds(1104, 1096, QStringLiteral("root key 40 in its smpl chunk, root key 70 in its inst chunk"),
               QStringLiteral("the inst chunk's root key 70 (byte %1)").arg(kInstKey)),
         with(kKeyed, kInstKey, "\x46")},
        {"a data byte as the inst patch returns: no field of this write", kKeyed, kKey70, writes(500, "\x5a"), 1,
         false, -1, WavWriteResult::Done, {}, with(key70, 500, "\x5a")},
        {"the smpl chunk it added, overwritten in part as it returns", kPlain, kAddSmpl, writes(1044 + 24, "ab"), 0,
         false, -1, WavWriteResult::ChangedMeanwhile,
         holds(1088, 1036, QStringLiteral("root key 60 in its smpl chunk, no inst key"),
               QStringLiteral("the first 24 bytes of the smpl chunk it added (from byte 1044)")),
         with(kPlain + kAddedSmpl, 1044 + 24, "ab")},
        {"the RIFF size as the size patch returns", kPlain, kAddSmpl, writes(4, le32(5000)), 1, false, -1,
         WavWriteResult::ChangedMeanwhile,
         holds(1088, 5000, QStringLiteral("root key 60 in its smpl chunk, no inst key"),
               QStringLiteral("the smpl chunk it added (bytes 1044 to 1087)")),
         with(kPlain + kAddedSmpl, 4, le32(5000))},
    };
    for (const MeanwhileCase& c : cases)
        runMeanwhile(c);
}

// Another program cuts the file, or changes a chunk size or the RIFF size,
// right before the run's last patch, past every check: the patch goes in,
// and the last read finds the file not as this write left it.
TEST(WavWriteMeanwhile, AFileChangedRightBeforeTheLastPatchIsNotReportedDone)
{
    const qint64 inst = kKeyed.indexOf("inst");
    const qint64 dataSize = kKeyed.indexOf("data") + 4;
    const QByteArray key70 = with(with(kKeyed, kSmplKey, le32(70)), kInstKey, "\x46");
    const QString smplKey = QStringLiteral("the smpl chunk's root key 70 (byte %1)").arg(kSmplKey);
    const QString bothKeys = smplKey + QStringLiteral(", the inst chunk's root key 70 (byte %1)").arg(kInstKey);
    // The patch lands behind the new end: the file grows by 9 bytes, 8 of them zeros.
    QByteArray grown = with(kKeyed, kSmplKey, le32(70)).left(inst) + QByteArray(8, '\0') + "\x46";
    const MeanwhileCase cases[] = {
        {"the inst chunk cut off", kKeyed, kKey70, cutsTo(inst), 1, true, -1, WavWriteResult::ChangedMeanwhile,
         holds(1097, 1096,
               QStringLiteral("root key 70 in its smpl chunk, no inst key, chunks that do not walk to its end"),
               bothKeys),
         grown},
        {"the data chunk's size", kKeyed, kKey70, writes(dataSize, le32(998)), 1, true, -1,
         WavWriteResult::ChangedMeanwhile,
         holds(1104, 1096, QStringLiteral("no smpl key, no inst key, chunks that do not walk to its end"), bothKeys),
         with(key70, dataSize, le32(998))},
        {"the RIFF size", kKeyed, kKey70, writes(4, le32(2000)), 1, true, -1, WavWriteResult::ChangedMeanwhile,
         holds(1104, 2000, QStringLiteral("root key 70 in its smpl chunk, root key 70 in its inst chunk"), bothKeys),
         with(key70, 4, le32(2000))},
    };
    for (const MeanwhileCase& c : cases)
        runMeanwhile(c);
}

// Another program appends a chunk right before the run's append, past its
// check, or right after it: its bytes are never written over, and the
// run's chunk is cut off again only where nothing follows it.
TEST(WavWriteMeanwhile, AnAppendNeverWritesOverWhatAnotherProgramAppended)
{
    const MeanwhileCase cases[] = {
        {"16 bytes before the append", kPlain, kAddSmpl, appends(kMore), 0, true, -1, WavWriteResult::WriteFailed,
         QStringLiteral("another program changed the file meanwhile"), kPlain + kMore},
        {"16 bytes after the append", kPlain, kAddSmpl, appends(kMore), 0, false, -1,
         WavWriteResult::ChangedMeanwhile,
         holds(1104, 1036, QStringLiteral("root key 60 in its smpl chunk, no inst key"),
               QStringLiteral("the smpl chunk it added (bytes 1044 to 1087)")),
         kPlain + kAddedSmpl + kMore},
        {"16 bytes before the size patch", kPlain, kAddSmpl, appends(kMore), -1, false, 1,
         WavWriteResult::ChangedMeanwhile,
         holds(1104, 1036, QStringLiteral("root key 60 in its smpl chunk, no inst key"),
               QStringLiteral("the smpl chunk it added (bytes 1044 to 1087)")),
         kPlain + kAddedSmpl + kMore},
    };
    for (const MeanwhileCase& c : cases) {
        runMeanwhile(c);
        // Where the system knows no append flag for one write, the
        // descriptor appends for that write alone: the same holds.
        for (const int error : {EOPNOTSUPP, EINVAL}) {
            SCOPED_TRACE(error);
            MeanwhileCase refused = c;
            refused.appendRefused = error;
            runMeanwhile(refused);
        }
    }
}

// Another process appends a chunk right before the run's chunk is written,
// with the append flag of one write and without it: its bytes stay, and
// the run's chunk, which went in behind them, is cut off again.
TEST(WavWriteMeanwhile, AnotherProcessAppendingRightBeforeTheChunksWriteKeepsItsBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F.wav"));
    ProcessesInStep other({appendingRound(QFile::encodeName(path), kMore)});
    for (const int refused : {0, EOPNOTSUPP}) {
        SCOPED_TRACE(refused);
        ASSERT_TRUE(store(path, kPlain));
        std::optional<std::vector<QByteArray>> handedBack;
        FailingWrite atWrite([&](int write) {
            wav::WriteFault fault;
            fault.appendRefused = refused;
            if (write == 0)
                fault.before = [&] { handedBack = other.round(); };
            return fault;
        });
        const WavWriteOutcome outcome = addSmpl(path);
        ASSERT_TRUE(handedBack);
        EXPECT_EQ((*handedBack)[0], "appended");
        EXPECT_EQ(outcome.result, WavWriteResult::WriteFailed);
        EXPECT_EQ(outcome.reason.toStdString(), "another program changed the file meanwhile");
        EXPECT_TRUE(bytesOf(path) == kPlain + kMore) << "the other process's chunk, and nothing of this run";
    }
}

// Where another program changed the file, what this write did so far is
// put back, or its chunk cut off, only while the file holds this write's
// bytes and nothing else at the length this write left.
TEST(WavWriteMeanwhile, WhatAnotherProgramChangedIsNeverPutBackNorCutOff)
{
    QByteArray theirs = "LIST" + le32(36) + QByteArray(36, 'o');
    const MeanwhileCase cases[] = {
        {"the chunk it added overwritten, same length", kPlain, kAddSmpl, writes(1044, theirs), -1, false, 1,
         WavWriteResult::ChangedMeanwhile,
         holds(1088, 1036, QStringLiteral("no smpl key, no inst key"), {}), kPlain + theirs},
        {"the file cut to 500 bytes", kPlain, kAddSmpl, cutsTo(500), -1, false, 1, WavWriteResult::ChangedMeanwhile,
         holds(500, 1036, QStringLiteral("no smpl key, no inst key, chunks that do not walk to its end"), {}),
         kPlain.left(500)},
        {"this write's key put into the inst chunk before it", kKeyed, kKey70, writes(kInstKey, "\x46"), -1, false, 1,
         WavWriteResult::ChangedMeanwhile,
         holds(1104, 1096, QStringLiteral("root key 70 in its smpl chunk, root key 70 in its inst chunk"),
               QStringLiteral("the smpl chunk's root key 70 (byte %1)").arg(kSmplKey)),
         with(with(kKeyed, kSmplKey, le32(70)), kInstKey, "\x46")},
        {"a data byte before the inst patch: put back", kKeyed, kKey70, writes(500, "\x5a"), -1, false, 1,
         WavWriteResult::WriteFailed, QStringLiteral("another program changed the file meanwhile"),
         with(kKeyed, 500, "\x5a")},
    };
    for (const MeanwhileCase& c : cases)
        runMeanwhile(c);
}

// Another program renames the file away right after the run's last write,
// and may put a copy of the old file at its path: the last read finds the
// whole write in the file it holds open, but that is no longer the file at
// the path. Not Done: the write is put back (its chunk cut off) in the file
// renamed away, and the path keeps what the other program put there.
TEST(WavWriteMeanwhile, AFileRenamedAwayBeforeTheLastReadIsNotReportedDone)
{
    struct Case {
        const char* what;
        QByteArray wav;
        std::function<WavWriteOutcome(const QString& path)> run;
        int lastWrite;
        bool copyPut; // a copy of the old file put at the path
    };
    const Case cases[] = {
        {"the keys, a copy put in its place", kKeyed, kKey70, 1, true},
        {"the keys, nothing put in its place", kKeyed, kKey70, 1, false},
        {"an added smpl chunk, a copy put in its place", kPlain, kAddSmpl, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("F.wav"));
        const QString away = dir.filePath(QStringLiteral("F.wav.bak"));
        ASSERT_TRUE(store(path, c.wav));
        FailingWrite atWrite([&](int write) {
            wav::WriteFault fault;
            if (write == c.lastWrite)
                fault.then = [&] {
                    ASSERT_TRUE(QFile::rename(path, away));
                    if (c.copyPut) {
                        ASSERT_TRUE(store(path, c.wav));
                    }
                };
            return fault;
        });
        const WavWriteOutcome outcome = c.run(path);
        EXPECT_EQ(outcome.result, WavWriteResult::WriteFailed);
        EXPECT_EQ(outcome.reason.toStdString(), "another program replaced the file meanwhile");
        EXPECT_TRUE(bytesOf(away) == c.wav) << "the write put back in the file renamed away";
        EXPECT_TRUE(bytesOf(path) == (c.copyPut ? c.wav : QByteArray("<unreadable>")));
    }
}

// A lock on the whole file, held by another open file of it: a write lock,
// or with F_RDLCK a read lock.
class LockedElsewhere {
public:
    explicit LockedElsewhere(const QString& path, short type = F_WRLCK)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC))
    {
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        m_locked = m_fd >= 0 && ::fcntl(m_fd, F_OFD_SETLK, &lock) == 0;
    }
    ~LockedElsewhere()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LockedElsewhere(const LockedElsewhere&) = delete;
    LockedElsewhere& operator=(const LockedElsewhere&) = delete;
    bool locked() const { return m_locked; }

private:
    int m_fd;
    bool m_locked = false;
};

const QString kWriteLocked = QStringLiteral("another program holds a write lock on the file");

// An edit of each kind that locks its file: the key patched in place, a
// smpl chunk added in place, and the chunks reordered into a new file.
struct Edit {
    const char* what;
    QByteArray wav;
    std::function<WavWriteOutcome(const QString&)> run;
    QByteArray done; // the file once the edit is made
};

std::vector<Edit> editsOfEachKind()
{
    const auto reorder = [](const QString& p) {
        wav::WavEditRequest request;
        request.reorderSmplBeforeData = true;
        return wav::editWavFile(p, request);
    };
    return {
        {"root key", kKeyed, kKey70, with(with(kKeyed, kSmplKey, le32(70)), kInstKey, "\x46")},
        {"smpl chunk added", kPlain, kAddSmpl, kPlainWithSmpl},
        {"reorder", WavBuilder().fmt(1, 44100, 16).data(300).smpl(40).bytes(), reorder,
         WavBuilder().fmt(1, 44100, 16).smpl(40).data(300).bytes()},
    };
}

// A run holds its file locked from before its plan reads it until its last
// step (the sync and the last read, or the rename of a new order) is
// complete: another run names that and leaves the file as it is.
TEST(WavWriteMeanwhile, AFileAnotherRunIsWritingIsNamedAndLeftAsItIs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F.wav"));
    const QByteArray key70 = with(with(kKeyed, kSmplKey, le32(70)), kInstKey, "\x46");
    for (const Edit& e : editsOfEachKind()) {
        SCOPED_TRACE(e.what);
        ASSERT_TRUE(store(path, e.wav));
        // The reason names the lock the other program holds.
        const std::pair<short, QString> locks[] = {
            {F_WRLCK, kWriteLocked}, {F_RDLCK, QStringLiteral("another program holds a read lock on the file")}};
        for (const auto& [type, reason] : locks) {
            SCOPED_TRACE(reason.toStdString());
            const LockedElsewhere other(path, type);
            ASSERT_TRUE(other.locked());
            const WavWriteOutcome outcome = e.run(path);
            EXPECT_EQ(outcome.result, WavWriteResult::WriteFailed);
            EXPECT_EQ(outcome.reason, reason);
            EXPECT_TRUE(bytesOf(path) == e.wav) << "left as it is";
        }
        {
            const LockedElsewhere other(path);
            ASSERT_TRUE(other.locked());
            // A file system that takes no lock: the edit goes on with its checks alone.
            const RefusedLocks noLocks([] { return ENOLCK; });
            EXPECT_EQ(e.run(path).result, WavWriteResult::Done);
            EXPECT_TRUE(bytesOf(path) == e.done);
        }

        // Another run of the same edit on the file, right before each check of this one.
        ASSERT_TRUE(store(path, e.wav));
        std::vector<WavWriteOutcome> others;
        bool inOther = false;
        ActBeforeWrite atCheck([&](int) {
            if (std::exchange(inOther, true))
                return;
            others.push_back(writeKey(path, 50, true));
            inOther = false;
        });
        EXPECT_EQ(e.run(path).result, WavWriteResult::Done);
        EXPECT_TRUE(bytesOf(path) == e.done) << "the edit of the run that held the file";
        EXPECT_FALSE(others.empty());
        for (const WavWriteOutcome& o : others) {
            EXPECT_EQ(o.result, WavWriteResult::WriteFailed);
            EXPECT_EQ(o.reason, kWriteLocked);
        }
    }

    // In a walk, the lock is held until the pool has taken the last step.
    ASSERT_TRUE(store(path, kKeyed));
    wav::PendingSyncs syncs(1);
    wav::WavEditRequest request;
    request.key = 70;
    ASSERT_EQ(wav::editWavFile(path, request, &syncs, 0).result, WavWriteResult::Done);
    const WavWriteOutcome meanwhile = writeKey(path, 50);
    EXPECT_EQ(meanwhile.result, WavWriteResult::WriteFailed);
    EXPECT_EQ(meanwhile.reason, kWriteLocked);
    EXPECT_EQ(syncs.finish()[0].result, WavWriteResult::Done);
    EXPECT_TRUE(bytesOf(path) == key70);
}

// Another process holds a lock on the file: one of fcntl's (of the process,
// not of the open file), or one of flock(2)'s as the flock command takes
// it; a read lock or a write lock. Each edit names the lock and leaves the
// file as it is; once it is let go, the edit goes in.
TEST(WavWriteMeanwhile, ALockAnotherProcessHoldsIsNamedByItsKind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F.wav"));
    const QString readLocked = QStringLiteral("another program holds a read lock on the file");
    for (const Edit& e : editsOfEachKind()) {
        SCOPED_TRACE(e.what);
        for (const auto kind : {LockingProgram::Kind::Fcntl, LockingProgram::Kind::Flock}) {
            SCOPED_TRACE(kind == LockingProgram::Kind::Flock ? "flock" : "fcntl");
            for (const bool exclusive : {false, true}) {
                const QString reason = exclusive ? kWriteLocked : readLocked;
                SCOPED_TRACE(reason.toStdString());
                ASSERT_TRUE(store(path, e.wav));
                LockingProgram other(path, kind, exclusive);
                ASSERT_TRUE(other.locked());
                const WavWriteOutcome outcome = e.run(path);
                EXPECT_EQ(outcome.result, WavWriteResult::WriteFailed);
                EXPECT_EQ(outcome.reason, reason);
                EXPECT_TRUE(bytesOf(path) == e.wav) << "left as it is";
                EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"F.wav"});
                other.letGo();
                EXPECT_EQ(e.run(path).result, WavWriteResult::Done);
                EXPECT_TRUE(bytesOf(path) == e.done);
            }
        }
    }
}

// A new order's file is locked before it takes the old one's place: a run
// that meets it at the path right after the exchange, while this run still
// checks the old file and reads the new one back (and may yet undo the
// exchange), names that and leaves it. The new file stands in here for the
// path it is about to take.
TEST(WavWriteMeanwhile, ANewOrdersFileIsLockedBeforeItTakesThePath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F.wav"));
    const QByteArray unordered = WavBuilder().fmt(1, 44100, 16).data(300).smpl(40).bytes();
    const QByteArray ordered = WavBuilder().fmt(1, 44100, 16).smpl(40).data(300).bytes();
    ASSERT_TRUE(store(path, unordered));
    std::optional<WavWriteOutcome> other;
    ActBeforeRename atRename([&](const QString&) {
        const QStringList hidden =
            QDir(dir.path()).entryList({QStringLiteral(".F.wav.*")}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(hidden.size(), 1);
        other = writeKey(dir.filePath(hidden[0]), 50);
    });
    wav::WavEditRequest request;
    request.reorderSmplBeforeData = true;
    const WavWriteOutcome outcome = wav::editWavFile(path, request);
    EXPECT_EQ(outcome.result, WavWriteResult::Done) << outcome.reason.toStdString();
    ASSERT_TRUE(other);
    EXPECT_EQ(other->result, WavWriteResult::WriteFailed);
    EXPECT_EQ(other->reason, kWriteLocked);
    EXPECT_TRUE(bytesOf(path) == ordered) << "the new order, and no key of the other run";
}

// What one run of a walk hands back: each file's result and reason.
QByteArray outcomesOf(const std::vector<WavWriteOutcome>& outcomes)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    for (const WavWriteOutcome& o : outcomes)
        stream << int(o.result) << o.reason;
    return out;
}

std::vector<WavWriteOutcome> outcomesFrom(const QByteArray& bytes)
{
    std::vector<WavWriteOutcome> out;
    QDataStream stream(bytes);
    while (!stream.atEnd()) {
        int result = 0;
        QString reason;
        stream >> result >> reason;
        out.emplace_back(WavWriteResult(result), reason);
    }
    return out;
}

// The root-key write over many files as the tool walks them: a smpl chunk
// added where none is, each file's last step in the pool.
std::vector<WavWriteOutcome> walk(const QStringList& paths, qint64 key)
{
    wav::PendingSyncs syncs(size_t(paths.size()));
    wav::WavEditRequest request;
    request.key = key;
    request.smpl = wav::WavEditRequest::Smpl::AppendIfMissing;
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (WavWriteOutcome o = wav::editWavFile(paths[i], request, &syncs, size_t(i));
            o.result != WavWriteResult::Done)
            syncs.setOutcome(size_t(i), std::move(o));
    return syncs.finish();
}

// Two runs of the root-key write (keys 70 and 50) over the same 400 files
// at once, in two processes, three rounds. A run that finds a file the other
// is writing names it and leaves it; the other's write is then the only one
// in that round, and the file holds its key in every field. Where both
// write a file in a round, one after the other, it holds one key whole.
TEST(WavWriteMeanwhile, TwoRunsInTwoProcessesAtOnceNeverInterleave)
{
    QTemporaryDir dir;
    QStringList paths;
    const QByteArray wav = WavBuilder().fmt(1, 44100, 16).data(2000).inst(40).bytes();
    for (int i = 0; i < 400; ++i) {
        paths << dir.filePath(QStringLiteral("s%1.wav").arg(i));
        ASSERT_TRUE(store(paths.back(), wav));
    }
    const qint64 keys[] = {70, 50};
    ProcessesInStep runs({[&](int) { return outcomesOf(walk(paths, keys[0])); },
                          [&](int) { return outcomesOf(walk(paths, keys[1])); }});
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const auto handedBack = runs.round();
        ASSERT_TRUE(handedBack);
        const std::vector<WavWriteOutcome> outcomes[] = {outcomesFrom((*handedBack)[0]), outcomesFrom((*handedBack)[1])};
        ASSERT_EQ(outcomes[0].size(), size_t(paths.size()));
        ASSERT_EQ(outcomes[1].size(), size_t(paths.size()));
        for (qsizetype i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(paths[i].toStdString());
            std::vector<qint64> done;
            for (int run = 0; run < 2; ++run) {
                const WavWriteOutcome& o = outcomes[run][size_t(i)];
                if (o.result == WavWriteResult::Done) {
                    done.push_back(keys[run]);
                } else {
                    EXPECT_EQ(o.result, WavWriteResult::WriteFailed) << o.reason.toStdString();
                    // The other run may let its lock go between the refusal
                    // and the question which lock it was.
                    EXPECT_TRUE(o.reason == kWriteLocked ||
                                o.reason == QLatin1String("another program holds a lock on the file"))
                        << o.reason.toStdString();
                }
            }
            EXPECT_FALSE(done.empty()) << "the run that held the file wrote it";
            const QByteArray after = bytesOf(paths[i]);
            EXPECT_EQ(qFromLittleEndian<quint32>(after.constData() + 4), quint32(after.size() - 8));
            EXPECT_EQ(after.size(), wav.size() + 44) << "fmt, data, inst and one smpl chunk";
            const qint64 key = headerOf(after).unityNote;
            EXPECT_EQ(instOf(after).unshiftedNote, key) << "one key in every field";
            EXPECT_NE(std::find(done.begin(), done.end(), key), done.end()) << "the key of a run that reported Done";
        }
    }
}

} // namespace
