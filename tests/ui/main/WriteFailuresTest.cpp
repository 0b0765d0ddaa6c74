// Every command that writes a file, when the end of its write fails (a full
// disk, or a flush made to fail): the failure is shown with the system's
// reason, every file on disk stays as it was, and the instrument, the
// document and the title are kept.
#include "ScriptedWindowFixture.h"

#include "FileSeams.h"
#include "QtPrint.h"
#include "WriteFailures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

const char kSfzFailed[] = "The SFZ file could not be written.";
const char kPresetFailed[] = "The DecentSampler preset could not be written.";
const char kCopyFailed[] =
    "Sorry, something went wrong here!!\n\n"
    "The file soft.wav could not be copied to the destination folder! The copy process is aborted!";

// A folder made append-only (or no longer), so that not even root may
// remove a file from it, while the file itself stays as it was: whether
// the system did it.
bool setAppendOnly(const QString& path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

class WriteFailures : public ScriptedWindowFixture {
protected:
    QString base; // the folder every file of a case lies in
    bool written = false; // whether a command is to report its file written

    Instrument& ins() { return win->instrument; }
    QString path(const QString& name) const { return base + u'/' + name; }
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Two zones on samples in "Samples" that track no velocity (whose curve
    // an export would name), the old files the commands would replace, and
    // a title.
    void prepare(const QString& folder)
    {
        base = folder;
        writeFile(QStringLiteral("Samples/soft.wav"), "RIFF soft sample");
        writeFile(QStringLiteral("Samples/hard.wav"), "RIFF hard sample");
        writeFile(QStringLiteral("Piano.sfz"), "<region> sample=old.wav\n// the old file, 55 bytes long...\n");
        writeFile(QStringLiteral("Piano.dspreset"), "<DecentSampler><groups/></DecentSampler>\r\n");
        writeFile(QStringLiteral("Piano Samples/soft.wav"), "RIFF an older soft sample");
        ins().setInstrumentName(QStringLiteral("Piano"));
        for (const char* name : {"soft.wav", "hard.wav"}) {
            mp_Zones z;
            z.pathtosample = path(QStringLiteral("Samples"));
            z.Samplename = QLatin1String(name);
            z.RootKey = z.KeyLow = z.KeyHigh = ins().ZoneSamples.empty() ? 60 : 64;
            z.VeloHigh = 127;
            z.loopstart = z.loopend = z.Samplestart = z.Sampleend = -1;
            z.ExtendedParameters = QStringLiteral("amp_veltrack=0");
            ins().ZoneSamples.push_back(z);
        }
        win->setWindowTitle(QStringLiteral("before"));
    }

    struct Command {
        const char* name;
        const char* message;
        // What the writer's failing target ends in (for the flush made to fail).
        const char* failingTarget;
        std::function<void(WriteFailures&)> run;
        bool samplesInTheirFolder = false;
        const char* document = "Opened.sfz"; // the instrument's file when the command runs
    };
    static std::vector<Command> commands()
    {
        return {
            {"save (Ctrl+S)", kSfzFailed, "/Piano.sfz",
             [](WriteFailures& t) {
                 t.win->show();
                 QApplication::setActiveWindow(t.win.get());
                 ASSERT_TRUE(QTest::qWaitForWindowActive(t.win.get()));
                 t.win->Canvas1->setFocus();
                 QTest::keyClick(t.win->Canvas1, Qt::Key_S, Qt::ControlModifier);
             },
             false, "Piano.sfz"},
            {"save as", kSfzFailed, "/Piano.sfz",
             [](WriteFailures& t) {
                 t.win->saveAnswers = {t.path(QStringLiteral("Piano.sfz"))};
                 t.win->_FileSaveas_Action();
             }},
            {"group export", kSfzFailed, "/Piano.sfz",
             [](WriteFailures& t) {
                 t.win->saveAnswers = {t.path(QStringLiteral("Piano.sfz"))};
                 t.win->_FileExportGroupasSFZinstrument_Action();
             }},
            {"DecentSampler export", kPresetFailed, "/Piano.dspreset",
             [](WriteFailures& t) {
                 t.win->saveAnswers = {t.path(QStringLiteral("Piano.dspreset"))};
                 t.win->_FileExportdspresetfile_Action();
             }},
            // The samples already lie in the samples folder, reached through
            // the offset path: no copy is made, the zones are repointed and
            // the SFZ file fails.
            {"save with samples, the SFZ file", kSfzFailed, "/Piano.sfz",
             [](WriteFailures& t) {
                 t.win->saveAnswers = {t.path(QStringLiteral("Piano.sfz"))};
                 t.win->askAnswers = {1}; // "Overwrite"
                 EXPECT_EQ(t.win->_FileSaveSFZinstrumentwithsamples_Action(), t.written);
             },
             true},
            {"save with samples, a sample copy", kCopyFailed, "/Piano Samples/soft.wav",
             [](WriteFailures& t) {
                 t.win->saveAnswers = {t.path(QStringLiteral("Piano.sfz"))};
                 t.win->askAnswers = {1};
                 EXPECT_EQ(t.win->_FileSaveSFZinstrumentwithsamples_Action(), t.written);
             }},
        };
    }

    void samplesIntoTheirFolder()
    {
        writeFile(QStringLiteral("Piano Samples/soft.wav"), "RIFF soft sample");
        writeFile(QStringLiteral("Piano Samples/hard.wav"), "RIFF hard sample");
        for (mp_Zones& z : ins().ZoneSamples)
            z.pathtosample = base;
        ins().setOffsetPath(QStringLiteral("Piano Samples"));
    }

    // Runs one command with `act` run right after its file's new one took
    // the path, with that path, as another program acting just then.
    void runWithActRightAfterTheRename(const Command& c, const std::function<void(const QString& path)>& act)
    {
        if (c.samplesInTheirFolder)
            samplesIntoTheirFolder();
        ins().OriginalOpenSFZFile = path(QString::fromUtf8(c.document));
        const QString target = QString::fromUtf8(c.failingTarget);
        const RenameStepsWhile other([&](const QString& p) {
            fileio::RenameSteps steps;
            if (p.endsWith(target))
                steps.afterRename = [&act, p] { act(p); };
            return steps;
        });
        c.run(*this);
    }

    // Runs one command with act called right before the exchange of its
    // failing target, given the path and the hidden name the old file is to
    // take there: that name (empty where the exchange was never reached),
    // the target and its old bytes.
    struct AtExchange {
        QString target;
        QByteArray oldBytes;
        QString temp;
    };
    void runWithActBeforeTheExchange(const Command& c,
                                     const std::function<void(const QString& path, const QString& temp)>& act,
                                     AtExchange& at)
    {
        if (c.samplesInTheirFolder)
            samplesIntoTheirFolder();
        ins().OriginalOpenSFZFile = path(QString::fromUtf8(c.document));
        at.target = QString::fromUtf8(c.failingTarget);
        at.oldBytes = snapshot(base).value(at.target.mid(1));
        ASSERT_FALSE(at.oldBytes.isEmpty());
        const ActBeforeRename other([&](const QString& p) {
            if (!p.endsWith(at.target) || !at.temp.isEmpty())
                return;
            const QFileInfo file(p);
            const QStringList hidden = file.dir().entryList(
                {QStringLiteral(".") + file.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
            ASSERT_EQ(hidden.size(), 1);
            at.temp = file.dir().filePath(hidden[0]);
            act(p, at.temp);
        });
        c.run(*this);
    }

    // Runs one command after `arm` has made its write fail and checks all
    // that must hold; `others` makes of the files before what another
    // program leaves of them.
    void expectReportedAndKept(const Command& c, const QString& reason, const std::function<void()>& arm,
                               const std::function<void(QMap<QString, QByteArray>&)>& others = {})
    {
        SCOPED_TRACE(c.name);
        const auto zones = [this] {
            std::vector<std::pair<QString, QString>> out;
            for (const mp_Zones& z : ins().ZoneSamples)
                out.emplace_back(z.pathtosample, z.Samplename);
            return out;
        };
        if (c.samplesInTheirFolder)
            samplesIntoTheirFolder();
        const QString document = path(QString::fromUtf8(c.document));
        ins().OriginalOpenSFZFile = document;
        const auto zonesBefore = zones();
        const QString offsetBefore = ins().offsetPath();
        arm();
        auto filesBefore = snapshot(base);
        if (others)
            others(filesBefore);
        c.run(*this);
        EXPECT_EQ(snapshot(base), filesBefore) << "every file as it was, no temporary file left";
        ASSERT_EQ(win->messages, QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(win->messageExplanations.value(0).contains(reason))
            << win->messageExplanations.value(0).toStdString();
        EXPECT_EQ(zones(), zonesBefore);
        EXPECT_EQ(ins().offsetPath(), offsetBefore);
        EXPECT_EQ(ins().OriginalOpenSFZFile, document);
        EXPECT_EQ(win->windowTitle(), QStringLiteral("before[*]"));
    }
};

TEST_F(WriteFailures, AFailedFlushIsReportedWithItsReasonAndReplacesNoFile)
{
    for (const Command& c : commands()) {
        SetUp();
        QTemporaryDir dir;
        prepare(dir.path());
        std::optional<FailingSync> failing;
        const QString target = QString::fromUtf8(c.failingTarget);
        expectReportedAndKept(c, QString::fromLatin1(FailingSync::kQuotaReason),
                              [&] { failing.emplace([target](const QString& p) { return p.endsWith(target); }, FailingSync::Every, EDQUOT); });
    }
}

TEST_F(WriteFailures, OnAFullDiskTheFailureIsReportedAndNoFileIsReplaced)
{
    for (const Command& c : commands()) {
        SetUp();
        FullDisk disk(1 << 20);
        if (!disk.mounted())
            GTEST_SKIP() << disk.whyNot().toStdString();
        prepare(disk.path());
        expectReportedAndKept(c, QStringLiteral("No space left on device"), [&] { ASSERT_TRUE(disk.fill(0)); });
    }
}

// Another program appends to a command's file right before the new file
// takes its place, after the last look: nothing is exchanged back, so the
// command's file holds the path, and the old file with the other program's
// line stays under the new file's temporary name, which the command names.
TEST_F(WriteFailures, AFileAnotherProgramChangesAtTheRenameStaysBesideTheWrittenOne)
{
    const QByteArray theirs = "their line\n";
    for (const Command& c : commands()) {
        SetUp();
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        prepare(dir.path());
        written = true;
        AtExchange exchange;
        runWithActBeforeTheExchange(
            c,
            [&](const QString& p, const QString&) {
                QFile f(p);
                ASSERT_TRUE(f.open(QIODevice::Append) && f.write(theirs) == theirs.size());
            },
            exchange);
        const QString &target = exchange.target, &temp = exchange.temp;
        const QByteArray& oldBytes = exchange.oldBytes;
        ASSERT_FALSE(temp.isEmpty()) << "the rename was never reached";
        const QMap<QString, QByteArray> files = snapshot(base);
        EXPECT_FALSE(files.value(target.mid(1)).endsWith(theirs)) << "the command's file holds the path";
        EXPECT_TRUE(files.value(temp.mid(base.size() + 1)) == oldBytes + theirs)
            << "the old file stays, with the other program's line";
        const qsizetype at = win->messages.indexOf(QStringLiteral("The file was written, but a file was left beside it."));
        ASSERT_GE(at, 0) << win->messages.join(u'|').toStdString();
        EXPECT_TRUE(win->messageExplanations.value(at).contains(
            QStringLiteral("The old file, which another program changed while the new one took its place, stays "
                           "with that change as ")
            + temp))
            << win->messageExplanations.value(at).toStdString();
    }
}

// Another program appends to a command's file right after the new file took
// its place: the bytes stay, and the command says the file was changed
// right after it was saved instead of passing over it.
TEST_F(WriteFailures, AChangeRightAfterTheFileTookItsPathStaysAndIsReported)
{
    const QByteArray theirs = "their line\n";
    for (const Command& c : commands()) {
        SetUp();
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        prepare(dir.path());
        runWithActRightAfterTheRename(c, [&](const QString& p) {
            QFile f(p);
            ASSERT_TRUE(f.open(QIODevice::Append) && f.write(theirs) == theirs.size());
        });
        // Each file, a copy too, is said to be written and changed, once; a
        // copy that no longer has its sample's size is then refused.
        QStringList said{QStringLiteral("The file was written, but another program changed it right after.")};
        if (c.message == kCopyFailed)
            said << QStringLiteral("Sorry, something went wrong here!!\n\nThe copy of the file soft.wav in the "
                                   "destination folder was changed by another program right after it was written! "
                                   "The copy process is aborted!");
        ASSERT_EQ(win->messages, said);
        EXPECT_EQ(win->messageExplanations.value(0), QDir::toNativeSeparators(path(QString::fromUtf8(c.failingTarget).mid(1))));
        const QMap<QString, QByteArray> files = snapshot(base);
        EXPECT_TRUE(files.value(QString::fromUtf8(c.failingTarget).mid(1)).endsWith(theirs))
            << "the other program's line stays";
        for (const QString& name : files.keys())
            EXPECT_FALSE(QFileInfo(name).fileName().startsWith(u'.')) << "left beside it: " << name.toStdString();
        // A save's file is the document, save as's too, but what it holds
        // is the other program's: the instrument is not taken as saved.
        const bool save = QByteArray(c.name).startsWith("save") && c.message == kSfzFailed;
        EXPECT_EQ(ins().OriginalOpenSFZFile, path(QString::fromUtf8(save ? "Piano.sfz" : c.document)));
        if (save) {
            EXPECT_TRUE(win->windowTitle().contains(QStringLiteral("Piano.sfz"))) << win->windowTitle().toStdString();
            win->showModifiedMark();
            EXPECT_TRUE(win->instrumentMarkedModified());
        }
    }
}

// Another program renames its file over a command's new file right before
// the exchange, which then puts that file at the path: the old file is not
// removed but stays under the name the exchange gave it, and each command
// says so, and that the path holds another file.
TEST_F(WriteFailures, AnOldFileIsKeptWhereAnotherProgramsFileTookThePathAtTheExchange)
{
    for (const Command& c : commands()) {
        SetUp();
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        prepare(dir.path());
        AtExchange exchange;
        runWithActBeforeTheExchange(
            c,
            [&](const QString& p, const QString& temp) {
                const QString theirs = p + QStringLiteral(".theirs");
                writeFile(QFileInfo(theirs).filePath().mid(base.size() + 1), "their file\n");
                ASSERT_TRUE(QFile::rename(theirs, temp) || (QFile::remove(temp) && QFile::rename(theirs, temp)));
            },
            exchange);
        const QString &target = exchange.target, &temp = exchange.temp;
        const QByteArray& oldBytes = exchange.oldBytes;
        ASSERT_FALSE(temp.isEmpty()) << "the rename was never reached";
        const QMap<QString, QByteArray> files = snapshot(base);
        EXPECT_EQ(files.value(target.mid(1)), QByteArray("their file\n"));
        EXPECT_TRUE(files.value(temp.mid(base.size() + 1)) == oldBytes) << "the old file stays";
        const qsizetype at = win->messages.indexOf(
            QStringLiteral("The file was written, but another program removed it or put another file at its path right after."));
        ASSERT_GE(at, 0) << win->messages.join(u'|').toStdString();
        EXPECT_TRUE(win->messageExplanations.value(at).contains(QStringLiteral("The old file stays as ") + temp))
            << win->messageExplanations.value(at).toStdString();
    }
}

// The old file, once the new one took its place, cannot be removed (its
// folder made append-only right then): each command that wrote its file
// names the old one that stays.
TEST_F(WriteFailures, AnOldFileThatCannotBeRemovedAfterTheWriteIsNamed)
{
    for (const Command& c : commands()) {
        SetUp();
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        prepare(dir.path());
        QString old;
        bool appendOnly = false;
        written = true;
        // The next file the command writes goes in as before.
        const ActBeforeRename next([&](const QString&) {
            if (!old.isEmpty())
                setAppendOnly(QFileInfo(old).path(), false);
        });
        runWithActRightAfterTheRename(c, [&](const QString& p) {
            const QFileInfo at(p);
            const QStringList hidden = at.dir().entryList(
                {QStringLiteral(".") + at.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
            ASSERT_EQ(hidden.size(), 1);
            old = at.dir().filePath(hidden[0]);
            appendOnly = setAppendOnly(at.path(), true);
        });
        if (!old.isEmpty())
            setAppendOnly(QFileInfo(old).path(), false);
        if (!appendOnly)
            GTEST_SKIP() << "this user or file system cannot make a folder append-only";
        const qsizetype at = win->messages.indexOf(QStringLiteral("The file was written, but a file was left beside it."));
        ASSERT_GE(at, 0) << win->messages.join(u'|').toStdString();
        EXPECT_TRUE(win->messageExplanations.value(at).contains(
            QStringLiteral("The old file could not be removed and stays as ") + old))
            << win->messageExplanations.value(at).toStdString();
    }
}

} // namespace
