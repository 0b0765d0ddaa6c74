// Every command that writes an instrument over an existing file, run by root
// over someone else's private file: the new file stays that user's, with the
// mode, ACL and attributes it had.
#include "ScriptedWindowFixture.h"

#include "FileAttributes.h"
#include "QtPrint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr uid_t kSomeoneElse = 65534;

class SavedFilesKeepOwner : public ScriptedWindowFixture {
protected:
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QByteArray readAll(const QString& name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Someone else's 0640 file with an attribute and an ACL; whether the file
    // system keeps attributes.
    bool makePrivate(const QString& name) { return makePrivateTo(path(name), kSomeoneElse); }
    // Two zones on samples in "Samples" that track no velocity (whose curve
    // an export would name), and the old files the commands replace.
    void prepare()
    {
        writeFile(QStringLiteral("Samples/soft.wav"), "RIFF soft sample");
        writeFile(QStringLiteral("Samples/hard.wav"), "RIFF hard sample");
        writeFile(QStringLiteral("Piano.sfz"), "<region> sample=old.wav\n");
        writeFile(QStringLiteral("Piano.dspreset"), "<DecentSampler><groups/></DecentSampler>\r\n");
        writeFile(QStringLiteral("Piano Samples/soft.wav"), "RIFF an older soft sample");
        win->instrument.setInstrumentName(QStringLiteral("Piano"));
        for (const char* name : {"soft.wav", "hard.wav"}) {
            mp_Zones z;
            z.pathtosample = path(QStringLiteral("Samples"));
            z.Samplename = QLatin1String(name);
            z.RootKey = z.KeyLow = z.KeyHigh = win->instrument.ZoneSamples.empty() ? 60 : 64;
            z.VeloHigh = 127;
            z.loopstart = z.loopend = z.Samplestart = z.Sampleend = -1;
            z.ExtendedParameters = QStringLiteral("amp_veltrack=0");
            win->instrument.ZoneSamples.push_back(z);
        }
    }

    struct Command {
        const char* name;
        std::function<void(SavedFilesKeepOwner&)> run;
        std::vector<QString> replaced; // the existing files it writes anew
    };
    static std::vector<Command> commands()
    {
        const QString sfz = QStringLiteral("Piano.sfz");
        return {
            {"save",
             [](SavedFilesKeepOwner& t) {
                 t.win->instrument.OriginalOpenSFZFile = t.path(QStringLiteral("Piano.sfz"));
                 t.win->_FileSaveMultisample_Action();
             },
             {sfz}},
            {"save as",
             [](SavedFilesKeepOwner& t) {
                 t.win->saveAnswers = {t.path(QStringLiteral("Piano.sfz"))};
                 t.win->_FileSaveas_Action();
             },
             {sfz}},
            {"group export",
             [](SavedFilesKeepOwner& t) {
                 t.win->saveAnswers = {t.path(QStringLiteral("Piano.sfz"))};
                 t.win->_FileExportGroupasSFZinstrument_Action();
             },
             {sfz}},
            {"DecentSampler export",
             [](SavedFilesKeepOwner& t) {
                 t.win->saveAnswers = {t.path(QStringLiteral("Piano.dspreset"))};
                 t.win->_FileExportdspresetfile_Action();
             },
             {QStringLiteral("Piano.dspreset")}},
            {"save with samples",
             [](SavedFilesKeepOwner& t) {
                 t.win->saveAnswers = {t.path(QStringLiteral("Piano.sfz"))};
                 t.win->askAnswers = {1}; // "Overwrite"
                 t.win->_FileSaveSFZinstrumentwithsamples_Action();
             },
             {sfz, QStringLiteral("Piano Samples/soft.wav")}},
        };
    }
};

TEST_F(SavedFilesKeepOwner, EveryCommandKeepsTheReplacedFilesOwnerGroupModeAclAndAttributes)
{
    for (const Command& c : commands()) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_TRUE(QDir(dir.path()).removeRecursively() && QDir().mkpath(dir.path()));
        prepare();
        std::vector<KeptAttributes> before;
        std::vector<QByteArray> contents;
        for (const QString& name : c.replaced) {
            if (!makePrivate(name))
                GTEST_SKIP() << "the file system keeps no extended attributes here";
            before.push_back(KeptAttributes::of(path(name)));
            contents.push_back(readAll(name));
        }
        c.run(*this);
        EXPECT_EQ(win->messages, QStringList());
        for (size_t i = 0; i < c.replaced.size(); ++i) {
            SCOPED_TRACE(c.replaced[i].toStdString());
            EXPECT_NE(readAll(c.replaced[i]), contents[i]) << "written anew";
            EXPECT_EQ(KeptAttributes::of(path(c.replaced[i])), before[i]);
        }
    }
}

// Every such command over a file of two names: no new file could keep the
// other name, so the file itself is written, and the other name shows what
// was written.
TEST_F(SavedFilesKeepOwner, EveryCommandWritesAFileOfTwoNamesIntoItself)
{
    for (const Command& c : commands()) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_TRUE(QDir(dir.path()).removeRecursively() && QDir().mkpath(dir.path()));
        prepare();
        std::vector<QByteArray> contents;
        std::vector<ino_t> inodes;
        for (size_t i = 0; i < c.replaced.size(); ++i) {
            const QString other = path(QStringLiteral("other name %1").arg(i));
            ASSERT_EQ(::link(QFile::encodeName(path(c.replaced[i])).constData(), QFile::encodeName(other).constData()),
                      0);
            contents.push_back(readAll(c.replaced[i]));
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(other).constData(), &st), 0);
            inodes.push_back(st.st_ino);
        }
        c.run(*this);
        EXPECT_EQ(win->messages, QStringList());
        for (size_t i = 0; i < c.replaced.size(); ++i) {
            SCOPED_TRACE(c.replaced[i].toStdString());
            EXPECT_NE(readAll(c.replaced[i]), contents[i]) << "written anew";
            EXPECT_EQ(readAll(QStringLiteral("other name %1").arg(i)), readAll(c.replaced[i]));
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(path(c.replaced[i])).constData(), &st), 0);
            EXPECT_EQ(st.st_ino, inodes[i]);
            EXPECT_EQ(st.st_nlink, nlink_t(2));
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot).filter(QRegularExpression(QStringLiteral("^\\."))),
                  QStringList()) << "nothing left beside them";
    }
}

// A save through a link writes the file the link names: the link stays, and
// so does the file's owner; the document is the path the user chose.
TEST_F(SavedFilesKeepOwner, SaveAsThroughALinkWritesItsFileAndKeepsTheLink)
{
    prepare();
    writeFile(QStringLiteral("Piano v2.sfz"), "<region> sample=old.wav\n");
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("Piano.sfz"))));
    ASSERT_EQ(::symlink("Piano v2.sfz", QFile::encodeName(path(QStringLiteral("Piano.sfz"))).constData()), 0);
    if (!makePrivate(QStringLiteral("Piano v2.sfz")))
        GTEST_SKIP() << "the file system keeps no extended attributes here";
    const KeptAttributes before = KeptAttributes::of(path(QStringLiteral("Piano v2.sfz")));
    win->saveAnswers = {path(QStringLiteral("Piano.sfz"))};
    win->_FileSaveas_Action();
    EXPECT_EQ(win->messages, QStringList());
    EXPECT_EQ(QFileInfo(path(QStringLiteral("Piano.sfz"))).symLinkTarget(), path(QStringLiteral("Piano v2.sfz")));
    EXPECT_TRUE(readAll(QStringLiteral("Piano v2.sfz")).contains("soft.wav")) << "the instrument written";
    EXPECT_EQ(KeptAttributes::of(path(QStringLiteral("Piano v2.sfz"))), before);
    EXPECT_EQ(win->instrument.OriginalOpenSFZFile, path(QStringLiteral("Piano.sfz")));
}

} // namespace
