// A save over the document's file after another program changed it since
// the open or the last save: asked first, at a person's pace, with the other
// program a real process acting a moment after.
#include "ProcessesInStep.h"
#include "QtPrint.h"
#include "ScriptedWindowFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kQuestion = QStringLiteral(
    "The file was changed by another program since it was opened or last saved. Replace it with this instrument?");
const QString kHeldQuestion = QStringLiteral("The file could not be compared with what was opened or last saved, since "
                                             "another program holds a lease on it. Replace it with this instrument?");

class ChangedSinceOpened : public ScriptedWindowFixture {
protected:
    QTemporaryDir dir;
    QString file;

    void SetUp() override
    {
        ScriptedWindowFixture::SetUp();
        // A case of a table starts from a folder as fresh as a test's.
        for (const QFileInfo& entry : QDir(dir.path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                                       | QDir::Hidden | QDir::System))
            entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                : QFile::remove(entry.filePath());
        QDir().mkpath(dir.filePath(QStringLiteral("Samples")));
        QFile sample(dir.filePath(QStringLiteral("Samples/low.wav")));
        ASSERT_TRUE(sample.open(QIODevice::WriteOnly));
        file = dir.filePath(QStringLiteral("Piano.sfz"));
        write(file, "<region> sample=Samples/low.wav lokey=20 hikey=40 pitch_keycenter=30\n");
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    void open()
    {
        win->openAnswers = {{file}};
        win->_FileOpenMultisample_Action();
        ASSERT_EQ(win->instrument.ZoneSamples.size(), 1u);
    }
    // Another program acting on the file a moment from now, as a shell
    // command; back once it is done.
    void anotherProgram(const QString& command)
    {
        QProcess sh;
        sh.setWorkingDirectory(dir.path());
        sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.3; ") + command});
        ASSERT_TRUE(sh.waitForFinished(10000));
        ASSERT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().constData();
    }
    void editAndSave(qint64 rootKey)
    {
        win->instrument.ZoneSamples[0].RootKey = rootKey;
        win->_FileSaveMultisample_Action();
    }
};

// Each way another program changes the file: a text editor's rename-save, an
// append, a write that keeps the modification time, a change of the mode.
// The save asks; on No (and on Escape) the file keeps what the program left,
// on Yes it holds the instrument.
TEST_F(ChangedSinceOpened, ASaveOverAnotherProgramsChangeAsksFirst)
{
    struct Case {
        const char* what;
        const char* command;
    };
    const Case cases[] = {
        {"rename-save", "printf '<region> sample=Samples/low.wav key=50\\n' > Piano.sfz.new && mv Piano.sfz.new "
                        "Piano.sfz"},
        {"append", "printf '<region> sample=Samples/low.wav key=51\\n' >> Piano.sfz"},
        // lokey=20 becomes lokey=21: the same size and modification time.
        {"write keeping size and mtime", "touch -r Piano.sfz old && printf 21 | dd of=Piano.sfz bs=1 seek=38 "
                                         "conv=notrunc 2>/dev/null && touch -r old Piano.sfz && rm old"},
        {"chmod", "chmod 600 Piano.sfz"},
    };
    for (const Case& c : cases) {
        for (const int answer : {0, -1, 1}) {
            SCOPED_TRACE(std::string(c.what) + ", answer " + std::to_string(answer));
            TearDown();
            SetUp();
            open();
            anotherProgram(QLatin1String(c.command));
            const QByteArray theirs = read(file);
            win->askAnswers = {answer};
            editAndSave(33);
            ASSERT_EQ(win->questions, QStringList{kQuestion});
            EXPECT_EQ(win->questionButtons.value(0), (QStringList{QStringLiteral("&No"), QStringLiteral("&Yes")}));
            if (answer == 1) {
                EXPECT_TRUE(read(file).contains(" key=33 "));
                EXPECT_FALSE(win->isWindowModified());
            } else {
                EXPECT_EQ(read(file), theirs);
                EXPECT_TRUE(win->hasUnsavedChanges());
            }
        }
    }
}

// A change a moment after a save is asked about at the next save, and so is
// one a moment after a save as; the editor's own saves ask nothing.
TEST_F(ChangedSinceOpened, AChangeAfterASaveIsAskedAboutAtTheNext)
{
    open();
    editAndSave(33);
    editAndSave(34);
    EXPECT_TRUE(win->questions.isEmpty());
    EXPECT_TRUE(read(file).contains(" key=34 "));

    anotherProgram(QStringLiteral("printf '// watched\\n' >> Piano.sfz"));
    win->askAnswers = {0};
    editAndSave(35);
    EXPECT_EQ(win->questions, QStringList{kQuestion});
    EXPECT_TRUE(read(file).endsWith("// watched\n"));

    // Save as over the document's own file asks too.
    const QString other = dir.filePath(QStringLiteral("Other.sfz"));
    win->saveAnswers = {other};
    win->_FileSaveas_Action();
    EXPECT_EQ(win->questions.size(), 1);
    anotherProgram(QStringLiteral("printf '// watched\\n' >> Other.sfz"));
    win->saveAnswers = {other};
    win->askAnswers = {0};
    win->_FileSaveas_Action();
    EXPECT_EQ(win->questions.size(), 2);
    EXPECT_TRUE(read(other).endsWith("// watched\n"));
    // Another file chosen asks nothing of the document's.
    win->saveAnswers = {file};
    win->_FileSaveas_Action();
    EXPECT_EQ(win->questions.size(), 2);
    EXPECT_TRUE(read(file).contains(" key=35 "));
    EXPECT_TRUE(win->messages.isEmpty()) << win->messages.join(u'\n').toStdString();
}

// Save with samples makes its new file the document, as this editor wrote
// it: the next save over it asks only once another program changed it.
TEST_F(ChangedSinceOpened, AfterSaveWithSamplesItsFileIsTheOneCompared)
{
    open();
    win->saveAnswers = {dir.filePath(QStringLiteral("Drums"))};
    ASSERT_TRUE(win->_FileSaveSFZinstrumentwithsamples_Action());
    const QString drums = dir.filePath(QStringLiteral("Drums.sfz"));
    ASSERT_EQ(win->instrument.OriginalOpenSFZFile, drums);
    editAndSave(33);
    EXPECT_TRUE(win->questions.isEmpty()) << win->questions.join(u'\n').toStdString();
    EXPECT_TRUE(read(drums).contains(" key=33 "));

    anotherProgram(QStringLiteral("printf '// theirs\\n' >> Drums.sfz"));
    win->askAnswers = {0};
    editAndSave(34);
    EXPECT_EQ(win->questions, QStringList{kQuestion});
    EXPECT_TRUE(read(drums).endsWith("// theirs\n"));
}

// Save with samples over the document's file after another program changed
// it asks before the samples folder or any copy is made: No leaves nothing
// behind, so the next try, answered Yes, meets no folder of its own and
// asks once.
TEST_F(ChangedSinceOpened, SaveWithSamplesAsksBeforeItCopies)
{
    open();
    anotherProgram(QStringLiteral("printf '// theirs\\n' >> Piano.sfz"));
    const QByteArray theirs = read(file);
    const QString folder = dir.filePath(QStringLiteral("Piano Samples"));
    win->saveAnswers = {file};
    win->askAnswers = {0};
    EXPECT_FALSE(win->_FileSaveSFZinstrumentwithsamples_Action());
    EXPECT_EQ(win->questions, QStringList{kQuestion});
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(read(file), theirs);
    EXPECT_EQ(win->instrument.GetCompleteSamplePath(0), dir.filePath(QStringLiteral("Samples/low.wav")));

    win->saveAnswers = {file};
    win->askAnswers = {1};
    EXPECT_TRUE(win->_FileSaveSFZinstrumentwithsamples_Action());
    EXPECT_EQ(win->questions, (QStringList{kQuestion, kQuestion}));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/low.wav")).isFile());
    EXPECT_FALSE(read(file).endsWith("// theirs\n"));
    EXPECT_TRUE(read(file).contains("Piano Samples/")) << read(file).constData();
    EXPECT_TRUE(win->messages.isEmpty()) << win->messages.join(u'\n').toStdString();
}

// The Yes holds for the file as it stood when asked: another change while
// the question is open is asked about again before the write, and No then
// keeps that change.
TEST_F(ChangedSinceOpened, SaveWithSamplesAsksAgainAfterAChangeWhileAsked)
{
    open();
    anotherProgram(QStringLiteral("printf '// theirs\\n' >> Piano.sfz"));
    win->whileAsking = [this] {
        win->whileAsking = nullptr;
        anotherProgram(QStringLiteral("printf '// later\\n' >> Piano.sfz"));
    };
    win->saveAnswers = {file};
    win->askAnswers = {1, 0};
    EXPECT_FALSE(win->_FileSaveSFZinstrumentwithsamples_Action());
    EXPECT_EQ(win->questions, (QStringList{kQuestion, kQuestion}));
    EXPECT_TRUE(read(file).endsWith("// theirs\n// later\n"));
    EXPECT_EQ(win->instrument.GetCompleteSamplePath(0), dir.filePath(QStringLiteral("Samples/low.wav")));
}

// The question before another instrument takes the window's place saves
// through the same check: No there keeps the file and stops the command.
TEST_F(ChangedSinceOpened, SavingFirstAsksToo)
{
    open();
    win->instrument.ZoneSamples[0].RootKey = 33;
    anotherProgram(QStringLiteral("printf '// theirs\\n' >> Piano.sfz"));
    const QByteArray theirs = read(file);
    win->askAnswers = {0, 0}; // Save, then No
    EXPECT_FALSE(win->mayReplaceInstrument());
    EXPECT_EQ(win->questions.value(1), kQuestion);
    EXPECT_EQ(read(file), theirs);
}

// What changes nothing a save would lose asks nothing: a touch, the same
// bytes written again (also by a rename-save), a new hard link.
TEST_F(ChangedSinceOpened, WhatChangesNothingAsksNothing)
{
    struct Case {
        const char* what;
        const char* command;
    };
    const Case cases[] = {
        {"touch", "touch Piano.sfz"},
        {"the same bytes written again", "cat Piano.sfz > copy && cat copy > Piano.sfz && rm copy"},
        {"the same bytes by a rename-save", "cp Piano.sfz Piano.sfz.new && mv Piano.sfz.new Piano.sfz"},
        {"a new hard link", "ln Piano.sfz Link.sfz"},
    };
    for (const Case& c : cases) {
        for (const bool afterSave : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (afterSave ? ", after a save" : ", after the open"));
            TearDown();
            SetUp();
            open();
            if (afterSave)
                editAndSave(32);
            anotherProgram(QLatin1String(c.command));
            editAndSave(33);
            EXPECT_TRUE(win->questions.isEmpty()) << win->questions.join(u'\n').toStdString();
            EXPECT_TRUE(read(file).contains(" key=33 "));
            EXPECT_FALSE(win->isWindowModified());
        }
    }
}

// The question's look is the save's own plan: a change another program
// makes while the question is open is not written over on Yes.
TEST_F(ChangedSinceOpened, AChangeWhileTheQuestionIsOpenIsKept)
{
    open();
    anotherProgram(QStringLiteral("printf '// first\\n' >> Piano.sfz"));
    win->whileAsking = [this] { anotherProgram(QStringLiteral("printf '// second\\n' >> Piano.sfz")); };
    win->askAnswers = {1};
    editAndSave(33);
    win->whileAsking = nullptr;
    EXPECT_EQ(win->questions, QStringList{kQuestion});
    EXPECT_TRUE(read(file).endsWith("// first\n// second\n")) << read(file).constData();
    EXPECT_FALSE(win->messages.isEmpty());
    EXPECT_TRUE(win->hasUnsavedChanges());
}

// Save with samples over the document's own file and the export of a group
// onto it ask as a save does; the export's own write is no other program's
// change at the next save.
TEST_F(ChangedSinceOpened, EveryWriteOfTheDocumentsFileAsks)
{
    const auto withSamples = [this] {
        win->saveAnswers = {dir.filePath(QStringLiteral("Piano"))};
        win->_FileSaveSFZinstrumentwithsamples_Action();
    };
    const auto exportGroup = [this] {
        win->saveAnswers = {file};
        win->_FileExportGroupasSFZinstrument_Action();
    };
    for (const auto& [what, write] :
         {std::pair{"save with samples", std::function<void()>(withSamples)}, std::pair{"export", std::function<void()>(exportGroup)}}) {
        for (const int answer : {0, 1}) {
            SCOPED_TRACE(std::string(what) + ", answer " + std::to_string(answer));
            TearDown();
            SetUp();
            open();
            win->instrument.ZoneSamples[0].RootKey = 33;
            anotherProgram(QStringLiteral("printf '// theirs\\n' >> Piano.sfz"));
            const QByteArray theirs = read(file);
            win->askAnswers = {answer};
            write();
            ASSERT_EQ(win->questions, QStringList{kQuestion});
            if (answer == 0) {
                EXPECT_EQ(read(file), theirs);
                continue;
            }
            EXPECT_TRUE(read(file).contains(" key=33 "));
            EXPECT_FALSE(read(file).contains("// theirs"));
            editAndSave(34);
            EXPECT_EQ(win->questions.size(), 1) << win->questions.join(u'\n').toStdString();
            EXPECT_TRUE(read(file).contains(" key=34 "));
        }
    }
}

// A file of two names is written into itself, not replaced: the question
// comes before that write too, and on Yes both names hold the instrument.
TEST_F(ChangedSinceOpened, AFileWrittenIntoItselfAsksToo)
{
    const QString other = dir.filePath(QStringLiteral("Link.sfz"));
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
    open();
    anotherProgram(QStringLiteral("printf '// theirs\\n' >> Piano.sfz"));
    const QByteArray theirs = read(file);
    win->askAnswers = {0};
    editAndSave(33);
    ASSERT_EQ(win->questions, QStringList{kQuestion});
    EXPECT_EQ(read(file), theirs);
    EXPECT_EQ(read(other), theirs);
    win->askAnswers = {1};
    editAndSave(33);
    EXPECT_EQ(win->questions.size(), 2);
    EXPECT_TRUE(read(other).contains(" key=33 ")) << read(other).constData();
    EXPECT_FALSE(read(other).contains("// theirs"));
}

// Save As onto the document's file by another path (a link to its folder,
// a "." in the path) is a write of the document's file: it asks as a save.
TEST_F(ChangedSinceOpened, SaveAsThroughAnotherPathOfTheFileAsks)
{
    const QString linked = dir.filePath(QStringLiteral("Linked"));
    for (const QString& other : {linked + QStringLiteral("/Piano.sfz"), dir.path() + QStringLiteral("/./Piano.sfz")}) {
        SCOPED_TRACE(other.toStdString());
        TearDown();
        SetUp();
        ASSERT_TRUE(QFile::link(dir.path(), linked));
        open();
        anotherProgram(QStringLiteral("printf '// theirs\\n' >> Piano.sfz"));
        const QByteArray theirs = read(file);
        win->instrument.ZoneSamples[0].RootKey = 33;
        win->askAnswers = {0};
        win->saveAnswers = {other};
        win->_FileSaveas_Action();
        ASSERT_EQ(win->questions, QStringList{kQuestion});
        EXPECT_EQ(read(file), theirs);
    }
}

// Another program writes through a shared mapping whose page it made dirty
// before (so that no change time moves) while the question is open: the
// Yes holds only for what the file held when asked, so that write stays and
// the save says so, whether the file is replaced or, having a second name,
// written into itself.
TEST_F(ChangedSinceOpened, AMappedWriteWhileTheQuestionIsOpenIsKept)
{
    for (const bool twoNames : {false, true}) {
        SCOPED_TRACE(twoNames ? "written into itself" : "replaced");
        TearDown();
        SetUp();
        if (twoNames) {
            ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                             QFile::encodeName(dir.filePath(QStringLiteral("Link.sfz"))).constData()),
                      0);
        }
        open();
        anotherProgram(QStringLiteral("printf '// theirs\\n' >> Piano.sfz"));
        // lokey=20 becomes lokey=25.
        ProcessesInStep other({mappedWriteRound(QFile::encodeName(file), 39, "5")});
        const auto mapped = other.round();
        ASSERT_TRUE(mapped && mapped->at(0) == "mapped");
        win->whileAsking = [&other] {
            const auto done = other.round();
            EXPECT_TRUE(done && done->at(0) == "written");
        };
        win->askAnswers = {1};
        editAndSave(33);
        win->whileAsking = nullptr;
        EXPECT_EQ(win->questions, QStringList{kQuestion});
        EXPECT_TRUE(read(file).contains(" lokey=25 ")) << read(file).constData();
        EXPECT_TRUE(read(file).endsWith("// theirs\n"));
        EXPECT_FALSE(win->messages.isEmpty());
        EXPECT_TRUE(win->hasUnsavedChanges());
    }
}

// Another program holds a lease on the file (a file server, say), so that
// its contents cannot be read to compare them: the question says so, and
// No keeps the file.
TEST_F(ChangedSinceOpened, AFileAnotherProgramHoldsALeaseOnIsAskedAboutAsSuch)
{
    open();
    const QByteArray before = read(file);
    {
        ProcessesInStep other({leasingRound(QFile::encodeName(file), F_WRLCK)});
        const auto leased = other.round();
        ASSERT_TRUE(leased);
        if (leased->at(0) != "leased")
            GTEST_SKIP() << leased->at(0).constData();
        win->askAnswers = {0};
        editAndSave(33);
    } // the lease let go: the file can be read again
    EXPECT_EQ(win->questions, QStringList{kHeldQuestion});
    EXPECT_EQ(read(file), before);
    EXPECT_TRUE(win->hasUnsavedChanges());
}

} // namespace
