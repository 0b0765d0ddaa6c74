// Saving with samples: the checks, the samples folder and its question, the
// copies, the repointed zones and the written file, on a temporary folder.
#include "formats/sfz/SaveWithSamples.h"

#include "fileio/FileIo.h"
#include "fileio/Reasons.h"
#include "formats/sfz/SfzReader.h"
#include "formats/wav/WavWriter.h"

#include "AnotherUser.h"
#include "FileSeams.h"
#include "KilledSave.h"
#include "QtPrint.h"
#include "RemovableAtEnd.h"
#include "ScriptedHost.h"
#include "WriteFailures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

mp_Zones zone(const QString& folder, const QString& name, qint64 key)
{
    mp_Zones z;
    z.pathtosample = folder;
    z.Samplename = name;
    z.RootKey = z.KeyLow = z.KeyHigh = key;
    z.VeloHigh = 127;
    z.loopstart = z.loopend = z.Samplestart = z.Sampleend = -1;
    return z;
}

// Records the suggested file name, and whether the panel was held off
// whenever the user was shown something.
class RecordingHost : public ScriptedHost {
public:
    const Instrument* ins = nullptr;
    QStringList suggestedNames;
    QList<QStringList> saveTypes;
    QList<bool> heldAtMessage;

    QString chooseSaveFile(const QString& title, const QString& suggestedName,
                           const QStringList& fileTypes) override
    {
        suggestedNames << suggestedName;
        saveTypes << fileTypes;
        return ScriptedHost::chooseSaveFile(title, suggestedName, fileTypes);
    }
    void showMessage(const QString& text, const QString& explanation = {}) override
    {
        heldAtMessage << (ins && ins->updateInProgress());
        ScriptedHost::showMessage(text, explanation);
    }
};

using ZonePaths = std::vector<std::pair<QString, QString>>;

// Samples in nested folders below <root>/lib/, reached through the offset
// path "set"; kick.wav is used by two zones.
struct Fixture {
    QTemporaryDir dir;
    QString root = dir.path();
    QString out = root + "/out";
    RecordingHost host;
    Instrument in{&host};
    Preferences prefs;

    Fixture()
    {
        host.ins = &in;
        writeFile(root + "/lib/set/drums/kick.wav", "RIFF-kick-bytes");
        writeFile(root + "/lib/set/keys/soft/c4.wav", "RIFF-c4");
        QDir().mkpath(out);
        in.mapGroups = {Instrument::defaultGroup()};
        in.setInstrumentName(" Piano ");
        in.setOffsetPath("set");
        in.ZoneSamples = {zone(root + "/lib/", "drums/kick.wav", 36), zone(root + "/lib", "keys/soft/c4.wav", 60),
                          zone(root + "/lib/", "drums/kick.wav", 38)};
    }

    SaveWithSamplesResult run() { return SaveSFZWithSamplesCommand(in, prefs, host); }

    ZonePaths paths() const
    {
        ZonePaths p;
        for (const mp_Zones& z : in.ZoneSamples)
            p.push_back({z.pathtosample, z.Samplename});
        return p;
    }

    static QStringList samples(const QString& text)
    {
        QStringList found;
        for (const QString& line : text.split(u'\n'))
            if (line.startsWith(QLatin1String("<region> sample=")))
                found << line.mid(16).section(u' ', 0, 0);
        return found;
    }
    static QString defaultPath(const QString& text)
    {
        for (const QString& line : text.split(u'\n'))
            if (line.startsWith(QLatin1String("default_path=")))
                return line.mid(13);
        return {};
    }
};

} // namespace

TEST(SaveWithSamples, CopiesRepointsAndWritesTheFile)
{
    Fixture f;
    f.host.saveAnswers = {f.out + "/Piano"};
    ASSERT_EQ(f.run(), SaveWithSamplesResult::Saved) << f.host.messages.join("|").toStdString();

    EXPECT_EQ(f.host.suggestedNames, QStringList{"Piano.sfz"});
    EXPECT_EQ(f.host.saveTypes, QList<QStringList>{{"SFZMultisample"}});
    EXPECT_TRUE(f.host.messages.isEmpty()) << f.host.messages.join("|").toStdString();
    EXPECT_TRUE(f.host.questions.isEmpty());

    const QString folder = f.out + "/Piano Samples/";
    EXPECT_EQ(readFile(folder + "kick.wav"), "RIFF-kick-bytes");
    EXPECT_EQ(readFile(folder + "c4.wav"), "RIFF-c4");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 2);
    // The originals stay where they were.
    EXPECT_TRUE(QFileInfo::exists(f.root + "/lib/set/drums/kick.wav"));

    // Sub-folders dropped; the one copy of kick.wav serves both of its zones.
    EXPECT_EQ(f.paths(), (ZonePaths{{folder, "kick.wav"}, {folder, "c4.wav"}, {folder, "kick.wav"}}));
    EXPECT_EQ(f.in.offsetPath(), "");
    EXPECT_TRUE(f.in.CheckIfFilesExistFast());
    EXPECT_EQ(f.in.instrumentName(), " Piano ");

    const QString sfz = f.out + "/Piano.sfz";
    EXPECT_EQ(f.in.OriginalOpenSFZFile, sfz);
    EXPECT_EQ(f.host.titles, QStringList{"Zonaris 1.0 - Piano.sfz"});
    const QString text = QString::fromUtf8(readFile(sfz));
    EXPECT_EQ(Fixture::defaultPath(text), "Piano Samples/");
    EXPECT_EQ(Fixture::samples(text), QStringList({"kick.wav", "c4.wav", "kick.wav"}));

    // The flag is back as it was, and the panel and zone list were redrawn.
    EXPECT_FALSE(f.in.updateInProgress());
    EXPECT_GE(f.host.groupRebuilds, 1);
    EXPECT_GE(f.host.zoneListRefills, 1);
}

// A save with samples killed inside its write into an existing copy (one
// of two names, so written into itself) leaves that copy perhaps torn and
// its old contents beside it: opening the instrument that plays the copy
// names them.
TEST(SaveWithSamples, ACopyKilledWhileWrittenIntoIsNamedByTheOpen)
{
    Fixture f;
    const QString folder = f.out + "/Piano Samples/";
    writeFile(folder + "kick.wav", "RIFF-kick-old");
    writeFile(folder + "c4.wav", "RIFF-c4");
    ASSERT_EQ(::link(QFile::encodeName(folder + "kick.wav").constData(),
                     QFile::encodeName(f.out + "/kick-too.wav").constData()),
              0);
    const QString sfz = f.out + "/Piano.sfz";
    writeFile(sfz, "<control> default_path=Piano Samples/\n<region> sample=kick.wav key=36\n"
                   "<region> sample=c4.wav key=60\n");
    f.host.saveAnswers = {f.out + "/Piano"};
    f.host.askAnswers = {1}; // Overwrite
    ASSERT_TRUE(killWorkWhereItStops([&](const std::function<void()>& stop) {
        fileio::setInPlaceStepsForTesting([stop](fileio::InPlaceStep step, const QString&) {
            if (step == fileio::InPlaceStep::Piece)
                stop();
        });
        f.run();
    }));
    ASSERT_EQ(readFile(folder + "kick.wav.zonaris-backup"), "RIFF-kick-old");

    ScriptedHost host;
    Instrument opened(&host);
    ASSERT_TRUE(OpenSFZFile(opened, sfz, Preferences{}));
    ASSERT_EQ(host.messages, QStringList{"Samples of this instrument may be torn: saves into them did not finish."});
    EXPECT_EQ(host.messageExplanations[0], folder + "kick.wav:\nWhat it held before that save stays as:\n" + folder
                                               + "kick.wav.zonaris-backup (13 bytes; the file holds 15 bytes)\nThe "
                                                 "copy is left as it is, and no save removes it.");
}

TEST(SaveWithSamples, RefusedBeforeTheSaveDialog)
{
    const QString kNotFound =
        "Sorry, not all audio files could be found!\n\n"
        "This function creates a folder 'Piano Samples' in the destination directory and copies all audio files "
        "into "
        "this folder.\n\n"
        "Afterwards, the instrument's zones play the copies in this new folder. But if not all files are "
        "available, this function makes no sense...";
    const QString kSameName =
        "Sorry, the same file name kick.wav is used for different files!\n\n"
        "This function copies all samples into a common folder and would therefore overwrite the two files with "
        "a single file in the new folder. Please rename one of the sample files and change the mapping so that "
        "they can be copied into a common folder!";

    struct Case {
        const char* what;
        void (*change)(Fixture&);
        QString message; // empty: only its start is checked below
        const char* messageStart;
    };
    const Case cases[] = {
        {"missing sample", [](Fixture& f) { f.in.ZoneSamples[1].Samplename = "keys/soft/gone.wav"; }, kNotFound, ""},
        {"same name, other letter case, other folder",
         [](Fixture& f) {
             writeFile(f.root + "/lib/set/keys/kick.WAV", "other");
             f.in.ZoneSamples[1].Samplename = "keys/kick.WAV";
         },
         kSameName, ""},
        {"a zone without sample name names its folder",
         [](Fixture& f) { f.in.ZoneSamples[2].Samplename.clear(); }, {},
         "Sorry, the sample of zone 2 is not an audio file!"},
        {"a folder named like a sample", [](Fixture& f) {
             QDir().mkpath(f.root + "/lib/set/keys/dir.wav");
             f.in.ZoneSamples[0].Samplename = "keys/dir.wav";
         }, {}, "Sorry, the sample of zone 0 is not an audio file!"},
    };
    for (const Case& c : cases) {
        Fixture f;
        c.change(f);
        f.host.saveAnswers = {f.out + "/Piano.sfz"};
        const ZonePaths before = f.paths();
        EXPECT_EQ(f.run(), SaveWithSamplesResult::Refused) << c.what;
        ASSERT_EQ(f.host.messages.size(), 1) << c.what;
        if (!c.message.isEmpty())
            EXPECT_EQ(f.host.messages[0], c.message) << c.what;
        else
            EXPECT_TRUE(f.host.messages[0].startsWith(c.messageStart)) << c.what << f.host.messages[0].toStdString();
        EXPECT_TRUE(f.host.suggestedNames.isEmpty()) << c.what;
        EXPECT_EQ(f.paths(), before) << c.what;
        EXPECT_EQ(f.in.offsetPath(), "set") << c.what;
        EXPECT_FALSE(QFileInfo::exists(f.out + "/Piano Samples")) << c.what;
        EXPECT_FALSE(QFileInfo::exists(f.out + "/Piano.sfz")) << c.what;
    }
}

// The refusal names the folder the save makes and each missing file once.
TEST(SaveWithSamples, MissingFilesAreNamedWithTheFolderThatIsMade)
{
    Fixture f;
    f.in.ZoneSamples[0].Samplename = "drums/gone.wav";
    f.in.ZoneSamples[2].Samplename = "drums/gone.wav";
    f.in.ZoneSamples[1].Samplename = "keys/lost.wav";
    const QString missing = "Missing files:\n" + f.root + "/lib/set/drums/gone.wav\n" + f.root +
                            "/lib/set/keys/lost.wav";

    EXPECT_EQ(f.run(), SaveWithSamplesResult::Refused);
    ASSERT_EQ(f.host.messages.size(), 1);
    EXPECT_TRUE(f.host.messages[0].contains("a folder 'Piano Samples' in")) << f.host.messages[0].toStdString();
    EXPECT_EQ(f.host.messageExplanations[0], missing);

    EXPECT_EQ(SaveSFZWithSamples(f.in, f.prefs, f.host, f.out + "/Drum kit"), SaveWithSamplesResult::Refused);
    ASSERT_EQ(f.host.messages.size(), 2);
    EXPECT_TRUE(f.host.messages[1].contains("a folder 'Drum kit Samples' in")) << f.host.messages[1].toStdString();
    EXPECT_EQ(f.host.messageExplanations[1], missing);
    EXPECT_FALSE(QFileInfo::exists(f.out + "/Drum kit Samples"));
}

TEST(SaveWithSamples, OneFileReachedTwiceIsNoClash)
{
    Fixture f;
    // The same file through a link, and two zones naming one file.
    ASSERT_TRUE(QFile::link(f.root + "/lib/set/drums", f.root + "/lib/set/linked"));
    f.in.ZoneSamples[2].Samplename = "linked/kick.wav";
    EXPECT_TRUE(CheckSamplesForCollecting(f.in, f.host));
    EXPECT_TRUE(f.host.messages.isEmpty());
    // A hard link of the same name in another folder is the same file too.
    ASSERT_EQ(::link(QFile::encodeName(f.root + "/lib/set/drums/kick.wav").constData(),
                     QFile::encodeName(f.root + "/lib/set/keys/kick.wav").constData()), 0);
    f.in.ZoneSamples[1].Samplename = "keys/kick.wav";
    EXPECT_TRUE(CheckSamplesForCollecting(f.in, f.host));
    EXPECT_TRUE(f.host.messages.isEmpty());
}

TEST(SaveWithSamples, NoZonesIsRefusedAndACancelledDialogChangesNothing)
{
    Fixture f;
    f.in.ZoneSamples.clear();
    f.host.saveAnswers = {f.out + "/Piano.sfz"};
    EXPECT_EQ(f.run(), SaveWithSamplesResult::Refused);
    EXPECT_TRUE(f.host.suggestedNames.isEmpty());
    EXPECT_EQ(f.host.messages, QStringList{"The instrument has no zones, so nothing was written."});
    EXPECT_FALSE(QFileInfo::exists(f.out + "/Piano.sfz"));

    Fixture g;
    g.in.setInstrumentName("");
    const ZonePaths before = g.paths();
    EXPECT_EQ(g.run(), SaveWithSamplesResult::Cancelled); // the dialog gives no file
    EXPECT_EQ(g.host.suggestedNames, QStringList{".sfz"});
    EXPECT_EQ(g.paths(), before);
    EXPECT_TRUE(g.host.messages.isEmpty());
    EXPECT_TRUE(g.host.titles.isEmpty());
}

TEST(SaveWithSamples, ExistingFolderGoesAheadOnlyOnOverwrite)
{
    const struct {
        const char* what;
        QList<int> answers;
        bool goesAhead;
    } cases[] = {
        {"box closed", {}, false},
        {"Cancel", {0}, false},
        {"Overwrite", {1}, true},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.prefs.prefs_alwayssortzones = true;
        std::swap(f.in.ZoneSamples[0], f.in.ZoneSamples[1]); // key 60 before 36
        const QString folder = f.out + "/Piano Samples/";
        writeFile(folder + "kick.wav", "stale");
        writeFile(folder + "keep.txt", "mine");
        f.host.saveAnswers = {f.out + "/Piano.SFZ"};
        f.host.askAnswers = c.answers;
        const ZonePaths sortedBefore = {f.paths()[1], f.paths()[2], f.paths()[0]};

        EXPECT_EQ(f.run(), c.goesAhead ? SaveWithSamplesResult::Saved : SaveWithSamplesResult::Cancelled) << c.what;
        ASSERT_EQ(f.host.questions, QStringList{"The folder Piano Samples already exists!"}) << c.what;
        EXPECT_EQ(f.host.questionButtons[0], QStringList({"Cancel", "Overwrite"}));
        EXPECT_EQ(f.host.questionExplanations[0],
                  "Should the samples be copied into this already existing folder? The files with the same file "
                  "name will be overwritten without further queries!");
        EXPECT_EQ(readFile(folder + "keep.txt"), "mine") << c.what;
        EXPECT_EQ(readFile(folder + "kick.wav"), c.goesAhead ? "RIFF-kick-bytes" : "stale") << c.what;
        EXPECT_EQ(QFileInfo::exists(folder + "c4.wav"), c.goesAhead) << c.what;
        EXPECT_EQ(QFileInfo::exists(f.out + "/Piano.SFZ"), c.goesAhead) << c.what;
        // Sorted either way, as the setting asks before the folder is looked at.
        EXPECT_EQ(f.in.ZoneSamples[0].KeyLow, 36) << c.what;
        if (!c.goesAhead) {
            EXPECT_EQ(f.paths(), sortedBefore) << c.what;
            EXPECT_TRUE(f.host.titles.isEmpty()) << c.what;
            EXPECT_TRUE(f.in.OriginalOpenSFZFile.isEmpty()) << c.what;
        }
    }
}

// "Overwrite" promises to replace files of the folder: a link there is
// replaced as an entry, and what it points to is never written.
TEST(SaveWithSamples, ALinkInTheFolderIsReplacedNeverWrittenThrough)
{
    const struct {
        const char* what;
        const char* linkTo; // in <root>/elsewhere; null: the sample itself
    } cases[] = {
        {"a link to an unrelated file", "other.wav"},
        {"a dangling link", "gone.wav"},
        {"a link to the sample itself", nullptr},
    };
    // The copy gets the mode a new file gets.
    const mode_t umaskBefore = ::umask(027);
    auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
    for (const auto& c : cases) {
        Fixture f;
        const QString elsewhere = f.root + "/elsewhere";
        writeFile(elsewhere + "/other.wav", "unrelated bytes");
        const QString folder = f.out + "/Piano Samples";
        QDir().mkpath(folder);
        const QString target = c.linkTo ? elsewhere + "/" + c.linkTo : f.root + "/lib/set/drums/kick.wav";
        ASSERT_TRUE(QFile::link(target, folder + "/kick.wav"));
        const auto outside = snapshot(elsewhere);
        const auto library = snapshot(f.root + "/lib");
        f.host.saveAnswers = {f.out + "/Piano.sfz"};
        f.host.askAnswers = {1}; // "Overwrite"

        ASSERT_EQ(f.run(), SaveWithSamplesResult::Saved) << c.what << f.host.messages.join("|").toStdString();
        const QFileInfo copy(folder + "/kick.wav");
        EXPECT_FALSE(copy.isSymLink()) << c.what;
        EXPECT_TRUE(copy.isFile()) << c.what;
        EXPECT_EQ(readFile(copy.filePath()), "RIFF-kick-bytes") << c.what;
        struct stat st;
        ASSERT_EQ(::lstat(QFile::encodeName(copy.filePath()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << c.what;
        EXPECT_EQ(snapshot(elsewhere), outside) << c.what << ": nothing written outside the folder";
        EXPECT_EQ(snapshot(f.root + "/lib"), library) << c.what;
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList({"c4.wav", "kick.wav"}))
            << c.what;
    }
}

namespace {

// A copy that fails at its end (a flush made to fail, or a full disk that
// takes only part of a large sample) says why and leaves the folder entry it
// would replace, a file or a link, as it was, with no temporary file beside it.
void expectFailedCopyKeepsTheEntry(Fixture& f, const QString& out, const std::function<void()>& arm,
                                   const char* reason)
{
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link" : "an older copy");
        const QString folder = out + "/Piano Samples";
        QDir(folder).removeRecursively();
        writeFile(f.root + "/lib/set/drums/kick.wav", "RIFF" + QByteArray(64 * 1024, 'k'));
        writeFile(f.root + "/elsewhere/other.wav", "unrelated bytes");
        if (link) {
            QDir().mkpath(folder);
            ASSERT_TRUE(QFile::link(f.root + "/elsewhere/other.wav", folder + "/kick.wav"));
        } else {
            writeFile(folder + "/kick.wav", "an older copy");
        }
        const auto before = snapshot(out);
        const ZonePaths paths = f.paths();
        f.host.messages.clear();
        f.host.messageExplanations.clear();
        f.host.saveAnswers = {out + "/Piano.sfz"};
        f.host.askAnswers = {1};
        arm();

        EXPECT_EQ(f.run(), SaveWithSamplesResult::Refused);
        ASSERT_EQ(f.host.messages.size(), 1);
        EXPECT_TRUE(f.host.messages[0].contains("The file kick.wav could not be copied"));
        EXPECT_TRUE(f.host.messageExplanations[0].contains(reason)) << f.host.messageExplanations[0].toStdString();
        EXPECT_EQ(snapshot(out), before);
        EXPECT_EQ(readFile(f.root + "/elsewhere/other.wav"), "unrelated bytes");
        EXPECT_EQ(f.paths(), paths);
    }
}

} // namespace

TEST(SaveWithSamples, AFailedCopyLeavesTheFolderEntryAsItWas)
{
    Fixture f;
    FailingSync failing([](const QString& path) { return path.endsWith("/kick.wav"); }, FailingSync::Every, EDQUOT);
    expectFailedCopyKeepsTheEntry(f, f.out, [] {}, FailingSync::kQuotaReason);
}

TEST(SaveWithSamples, OnAFullDiskAFailedCopySaysWhyAndLeavesTheFolderEntry)
{
    Fixture f;
    FullDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNot().toStdString();
    // Room for a part of the sample only.
    expectFailedCopyKeepsTheEntry(f, disk.path(), [&] { ASSERT_TRUE(disk.fill(16 * 1024)); },
                                  "No space left on device");
}

// The copy that replaces a link is synced before its rename: a failed sync
// leaves the link as it was.
TEST(SaveWithSamples, AFailedSyncOfTheCopyOverALinkKeepsTheLink)
{
    Fixture f;
    writeFile(f.root + "/elsewhere/other.wav", "unrelated bytes");
    const QString folder = f.out + "/Piano Samples";
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::link(f.root + "/elsewhere/other.wav", folder + "/kick.wav"));
    fileio::setSyncFailureForTesting([](const QString& path) { return path.endsWith("/kick.wav") ? EIO : 0; });
    auto stopFailing = qScopeGuard([] { fileio::setSyncFailureForTesting({}); });
    const ZonePaths before = f.paths();
    f.host.saveAnswers = {f.out + "/Piano.sfz"};
    f.host.askAnswers = {1}; // "Overwrite"

    EXPECT_EQ(f.run(), SaveWithSamplesResult::Refused);
    ASSERT_EQ(f.host.messages.size(), 1);
    EXPECT_TRUE(f.host.messages[0].contains("The file kick.wav could not be copied"));
    EXPECT_TRUE(f.host.messageExplanations[0].endsWith(qt_error_string(EIO)))
        << f.host.messageExplanations[0].toStdString();
    EXPECT_TRUE(QFileInfo(folder + "/kick.wav").isSymLink());
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList({"kick.wav"}));
    EXPECT_EQ(f.paths(), before);
}

// A copy that fails, whatever stands in its way, leaves the zones, the offset
// path and the file name as they were, and writes no SFZ file. Run by
// another user, as root may write into any folder.
TEST(SaveWithSamples, AFailedCopyLeavesTheModelAsItWas)
{
    const struct {
        const char* what;
        void (*block)(const QString& folder);
        const char* sample; // the copy that fails
        QStringList left; // in the samples folder
    } cases[] = {
        {"something that cannot be replaced by a file",
         [](const QString& folder) { QDir().mkpath(folder + "/c4.wav"); }, "c4.wav", {"c4.wav", "kick.wav"}},
        {"a samples folder that may not be written",
         [](const QString& folder) {
             QDir().mkpath(folder);
             QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
         },
         "kick.wav", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        const RemovableAtEnd removable(f.root);
        const QString folder = f.out + "/Piano Samples";
        c.block(folder);
        f.host.saveAnswers = {f.out + "/Piano.sfz"};
        f.host.askAnswers = {1};
        const ZonePaths before = f.paths();
        giveToAnotherUser(f.root);

        const auto seen = asAnotherUser([&] {
            const SaveWithSamplesResult result = f.run();
            const ZonePaths after = f.paths();
            return std::tuple(result, f.host.messages, f.host.messageExplanations,
                              QList<std::pair<QString, QString>>(after.begin(), after.end()), f.in.offsetPath(),
                              f.in.OriginalOpenSFZFile, f.host.titles);
        });
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(seen);
        const auto& [result, messages, explanations, after, offsetPath, openFile, titles] = *seen;
        EXPECT_EQ(result, SaveWithSamplesResult::Refused);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0], QStringLiteral("Sorry, something went wrong here!!\n\n"
                                              "The file %1 could not be copied to the destination folder! The copy "
                                              "process is aborted!")
                                   .arg(QLatin1String(c.sample)));
        // The reason is the copy's: it names the copy.
        EXPECT_TRUE(explanations[0].startsWith(folder + u'/' + QLatin1String(c.sample) + u'\n'))
            << explanations[0].toStdString();
        EXPECT_EQ(ZonePaths(after.begin(), after.end()), before);
        EXPECT_EQ(offsetPath, "set");
        EXPECT_TRUE(openFile.isEmpty());
        EXPECT_TRUE(titles.isEmpty());
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), c.left);
        EXPECT_FALSE(QFileInfo::exists(f.out + "/Piano.sfz"));
    }
}

TEST(SaveWithSamples, AFailedWritePointsTheZonesBack)
{
    Fixture f;
    f.in.OriginalOpenSFZFile = f.root + "/before.sfz";
    QDir().mkpath(f.out + "/Piano.sfz"); // a folder where the file should go
    f.host.saveAnswers = {f.out + "/Piano.sfz"};
    const ZonePaths before = f.paths();

    EXPECT_EQ(f.run(), SaveWithSamplesResult::Refused);
    ASSERT_EQ(f.host.messages.size(), 1);
    EXPECT_EQ(f.host.messages[0], "The SFZ file could not be written.");
    // The panel could not commit while that message was up.
    EXPECT_EQ(f.host.heldAtMessage, QList<bool>{true});
    EXPECT_EQ(f.paths(), before);
    EXPECT_EQ(f.in.offsetPath(), "set");
    EXPECT_EQ(f.in.OriginalOpenSFZFile, f.root + "/before.sfz");
    EXPECT_TRUE(f.host.titles.isEmpty());
    EXPECT_FALSE(f.in.updateInProgress());
    EXPECT_GE(f.host.groupRebuilds, 1);
    // The copies stay.
    EXPECT_TRUE(QFileInfo::exists(f.out + "/Piano Samples/kick.wav"));

    // A text that would not open again is not written either.
    Fixture g;
    g.in.ZoneSamples[0].ExtendedParameters = QStringLiteral(" x=") + QChar(u'\0');
    g.host.saveAnswers = {g.out + "/Piano.sfz"};
    const ZonePaths paths = g.paths();
    EXPECT_EQ(g.run(), SaveWithSamplesResult::Refused);
    ASSERT_EQ(g.host.messages.size(), 1);
    EXPECT_TRUE(g.host.messages[0].startsWith("The SFZ file was not written")) << g.host.messages[0].toStdString();
    EXPECT_EQ(g.paths(), paths);
    EXPECT_FALSE(QFileInfo::exists(g.out + "/Piano.sfz"));
}

TEST(SaveWithSamples, DestinationFolderProblems)
{
    const QString kFolderProblem =
        "Sorry, something went wrong here!!\n\n"
        "The folder where the samples have to be created has a problem. Please check the location of the "
        "destination file!";
    // A plain file with the samples folder's name: no question, no folder.
    Fixture f;
    writeFile(f.out + "/Piano Samples", "a file");
    f.host.saveAnswers = {f.out + "/Piano.sfz"};
    EXPECT_EQ(f.run(), SaveWithSamplesResult::Refused);
    EXPECT_TRUE(f.host.questions.isEmpty());
    EXPECT_EQ(f.host.messages, QStringList{kFolderProblem});
    EXPECT_EQ(readFile(f.out + "/Piano Samples"), "a file");

    EXPECT_EQ(f.host.messageExplanations, QStringList{f.out + "/Piano Samples\nIt is not a folder."});

    // A destination inside a folder that does not exist.
    Fixture g;
    g.host.saveAnswers = {g.out + "/nowhere/Piano.sfz"};
    EXPECT_EQ(g.run(), SaveWithSamplesResult::Refused);
    EXPECT_EQ(g.host.messages, QStringList{kFolderProblem});
    EXPECT_EQ(g.in.offsetPath(), "set");

    // A folder the system will not make: its reason.
    Fixture h;
    const QString stem(250, u'p'); // the file's name fits, the folder's does not
    h.host.saveAnswers = {h.out + "/" + stem + ".sfz"};
    EXPECT_EQ(h.run(), SaveWithSamplesResult::Refused);
    EXPECT_EQ(h.host.messages, QStringList{kFolderProblem});
    EXPECT_EQ(h.host.messageExplanations,
              QStringList{h.out + "/" + stem + " Samples\n" + qt_error_string(ENAMETOOLONG)});
    EXPECT_EQ(QDir(h.out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST(SaveWithSamples, AFileNameWhoseFolderSfzCannotNameIsRefused)
{
    Fixture f;
    const ZonePaths before = f.paths();
    f.host.saveAnswers = {f.out + "/Piano key=5.sfz"};
    EXPECT_EQ(f.run(), SaveWithSamplesResult::Refused);
    EXPECT_EQ(f.host.messages, QStringList{"The samples folder \"Piano key=5 Samples\" cannot be named in an SFZ "
                                           "file: its name would read back from an SFZ file as \"Piano\"."});
    EXPECT_EQ(QDir(f.out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList()) << "nothing copied";
    EXPECT_EQ(f.paths(), before);

    // A name that reads back is saved, and opens as it was saved.
    f.host.messages.clear();
    f.host.saveAnswers = {f.out + "/Piano C#4 (soft).sfz"};
    ASSERT_EQ(f.run(), SaveWithSamplesResult::Saved) << f.host.messages.join("|").toStdString();
    EXPECT_TRUE(f.host.messages.isEmpty());
    EXPECT_EQ(Fixture::defaultPath(readFile(f.out + "/Piano C#4 (soft).sfz")), "Piano C#4 (soft) Samples/");
}

TEST(SaveWithSamples, FileAndFolderNames)
{
    const struct {
        const char* chosen;
        const char* sfz;
        const char* folder;
    } cases[] = {
        {"/x/Piano", "/x/Piano.sfz", "Piano Samples"},
        {"/x/Piano.sfz", "/x/Piano.sfz", "Piano Samples"},
        {"/x/Piano .SFZ", "/x/Piano .SFZ", "Piano Samples"},
        {"/x/Piano.txt", "/x/Piano.txt.sfz", "Piano.txt Samples"},
        {"/x/.sfz", "/x/.sfz", "Samples"},
        {"/x/sfz", "/x/sfz.sfz", "sfz Samples"},
    };
    for (const auto& c : cases) {
        const QString sfz = CompleteSFZFilePath(c.chosen);
        EXPECT_EQ(sfz, c.sfz) << c.chosen;
        EXPECT_EQ(SamplesFolderName(QFileInfo(sfz).fileName()), c.folder) << c.chosen;
    }
    EXPECT_EQ(SamplesFolderName("abc"), "Samples");
}

// Another program acts on a copy's path right before the copy takes it: it
// makes a file where there was none, and the copy gives way: its file
// stays, the save says why, and the zones, the offset path and the file
// name stay as they were. Or it renames its own file over an old copy after
// the last check: the exchange takes that file to the copy's temporary
// name, where it stays and is named, and the copy, in place, is kept.
TEST(SaveWithSamples, AnotherProgramsFileAtACopysPathMeanwhileIsKept)
{
    for (const bool oldCopy : {true, false}) {
        SCOPED_TRACE(oldCopy ? "over an old copy" : "where there was none");
        Fixture f;
        const QString folder = f.out + "/Piano Samples/";
        if (oldCopy)
            writeFile(folder + "kick.wav", "old copy");
        else
            QDir().mkpath(folder);
        const ZonePaths before = f.paths();
        QString temp;
        ActBeforeRename theirs([&](const QString& path) {
            if (!path.endsWith("/kick.wav"))
                return;
            const QStringList hidden = QDir(folder).entryList({".kick.wav.*"}, QDir::Files | QDir::Hidden);
            ASSERT_EQ(hidden.size(), 1);
            temp = folder + hidden[0];
            writeFile(f.root + "/their.wav", "their bytes");
            ::rename(QFile::encodeName(f.root + "/their.wav").constData(), QFile::encodeName(path).constData());
        });
        f.host.saveAnswers = {f.out + "/Piano.sfz"};
        f.host.askAnswers = {1}; // "Overwrite"

        if (oldCopy) {
            EXPECT_EQ(f.run(), SaveWithSamplesResult::Saved);
            ASSERT_EQ(f.host.messages, QStringList{"The file was written, but a file was left beside it."});
            EXPECT_EQ(f.host.messageExplanations[0],
                      QDir::toNativeSeparators(folder + "kick.wav") + "\nAnother program's file stays as " + temp + ".");
            EXPECT_EQ(readFile(temp), "their bytes");
            EXPECT_EQ(readFile(folder + "kick.wav"), readFile(f.root + "/lib/set/drums/kick.wav"));
            continue;
        }
        EXPECT_EQ(f.run(), SaveWithSamplesResult::Refused);
        ASSERT_EQ(f.host.messages.size(), 1);
        EXPECT_TRUE(f.host.messages[0].contains("The file kick.wav could not be copied"));
        EXPECT_TRUE(f.host.messageExplanations[0].endsWith(fileio::reasonText(fileio::kMadeMeanwhile)))
            << f.host.messageExplanations[0].toStdString();
        EXPECT_EQ(readFile(folder + "kick.wav"), "their bytes");
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList({"kick.wav"}));
        EXPECT_FALSE(QFileInfo::exists(f.out + "/Piano.sfz"));
        EXPECT_EQ(f.paths(), before);
    }
}

// A sample put in place as a pipe between the save's look at it and the
// copy's open is never opened: the save says so and does not wait on it.
TEST(SaveWithSamples, ASampleSwappedForAPipeBeforeItsCopyIsOpenedIsRefused)
{
    Fixture f;
    const QByteArray kick = QFile::encodeName(f.root + "/lib/set/drums/kick.wav");
    ActBeforeOpen pipe([&](const QByteArray& name) {
        if (name == kick && ::unlink(kick.constData()) == 0)
            ::mkfifo(kick.constData(), 0644);
    });
    f.host.saveAnswers = {f.out + "/Piano.sfz"};
    const ZonePaths before = f.paths();

    EXPECT_EQ(f.run(), SaveWithSamplesResult::Refused);
    ASSERT_EQ(f.host.messages.size(), 1);
    EXPECT_TRUE(f.host.messages[0].contains("The file kick.wav could not be copied"));
    EXPECT_TRUE(f.host.messageExplanations[0].endsWith(fileio::reasonText(fileio::kNotARegularFile)))
        << f.host.messageExplanations[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(f.out + "/Piano Samples/kick.wav"));
    EXPECT_FALSE(QFileInfo::exists(f.out + "/Piano.sfz"));
    EXPECT_EQ(f.paths(), before);
}

// A copy that cannot be made names the file its reason is about: the copy
// where the copy's own write failed, the source where the source could not
// be read.
TEST(SaveWithSamples, AFailedCopyNamesTheFileItsReasonIsAbout)
{
    for (const bool aboutTheCopy : {true, false}) {
        SCOPED_TRACE(aboutTheCopy ? "the copy's sync fails" : "the source is swapped for a pipe");
        Fixture f;
        const QString source = f.root + "/lib/set/drums/kick.wav";
        const QString copy = f.out + "/Piano Samples/kick.wav";
        std::optional<FailingSync> failing;
        std::optional<ActBeforeOpen> pipe;
        if (aboutTheCopy) {
            failing.emplace([](const QString& path) { return path.endsWith("/Piano Samples/kick.wav"); },
                            FailingSync::Every, EIO);
        } else {
            pipe.emplace([&](const QByteArray& name) {
                if (name == QFile::encodeName(source) && ::unlink(name.constData()) == 0)
                    ::mkfifo(name.constData(), 0644);
            });
        }
        f.host.saveAnswers = {f.out + "/Piano.sfz"};

        EXPECT_EQ(f.run(), SaveWithSamplesResult::Refused);
        ASSERT_EQ(f.host.messages.size(), 1);
        EXPECT_TRUE(f.host.messages[0].contains("The file kick.wav could not be copied"));
        EXPECT_EQ(f.host.messageExplanations[0],
                  aboutTheCopy ? QDir::toNativeSeparators(copy) + '\n' + qt_error_string(EIO)
                               : QDir::toNativeSeparators(source) + '\n' + fileio::reasonText(fileio::kNotARegularFile));
    }
}

// Another program changes a copy right after it took its path: the copy is
// in place, and the save says it was written and changed, once. A change
// that keeps its size lets the save go on to the copies; one that does not
// is a copy the check of every copy refuses, naming it as changed by
// another program, not as missing.
TEST(SaveWithSamples, ACopyChangedRightAfterItTookItsPathIsSaidToBeWrittenAndChanged)
{
    struct Case {
        const char* what;
        std::function<bool(const QString& copy)> act;
        SaveWithSamplesResult result;
    };
    const Case cases[] = {
        {"a byte written over",
         [](const QString& copy) {
             // Past the clock tick of the copy's own write.
             std::this_thread::sleep_for(std::chrono::milliseconds(20));
             QFile c(copy);
             return c.open(QIODevice::ReadWrite) && c.write("r", 1) == 1;
         },
         SaveWithSamplesResult::Saved},
        {"a line appended",
         [](const QString& copy) {
             QFile c(copy);
             return c.open(QIODevice::Append) && c.write("their line\n") == 11;
         },
         SaveWithSamplesResult::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        const QString copy = f.out + "/Piano Samples/kick.wav";
        const ZonePaths before = f.paths();
        const RenameStepsWhile steps([&](const QString& path) {
            fileio::RenameSteps s;
            if (path == copy)
                s.afterRename = [&] { EXPECT_TRUE(c.act(copy)); };
            return s;
        });
        f.host.saveAnswers = {f.out + "/Piano.sfz"};

        EXPECT_EQ(f.run(), c.result);
        ASSERT_GE(f.host.messages.size(), 1);
        EXPECT_EQ(f.host.messages[0], "The file was written, but another program changed it right after.");
        EXPECT_EQ(f.host.messageExplanations[0], QDir::toNativeSeparators(copy));
        if (c.result == SaveWithSamplesResult::Saved) {
            EXPECT_EQ(f.host.messages.size(), 1);
            const QString folder = f.out + "/Piano Samples/";
            EXPECT_EQ(f.paths(), (ZonePaths{{folder, "kick.wav"}, {folder, "c4.wav"}, {folder, "kick.wav"}}));
            EXPECT_EQ(readFile(copy), "rIFF-kick-bytes");
        } else {
            EXPECT_EQ(f.host.messages.size(), 2);
            EXPECT_EQ(f.host.messages.value(1),
                      "Sorry, something went wrong here!!\n\nThe copy of the file kick.wav in the destination "
                      "folder was changed by another program right after it was written! The copy process is "
                      "aborted!");
            EXPECT_EQ(f.paths(), before);
        }
    }
}

// Another program changes the SFZ file right after it was written: the
// copies are in place, so the zones keep pointing at them and the file is
// the opened one, but the save is not taken as a plain save; the message
// says it once.
TEST(SaveWithSamples, AnSfzFileChangedRightAfterItWasWrittenKeepsTheZonesAtTheCopies)
{
    Fixture f;
    const QString sfz = f.out + "/Piano.sfz";
    const RenameStepsWhile steps([&](const QString& path) {
        fileio::RenameSteps s;
        if (path == sfz)
            s.afterRename = [&] {
                QFile file(sfz);
                EXPECT_TRUE(file.open(QIODevice::Append) && file.write("// theirs\n") == 10);
            };
        return s;
    });
    f.host.saveAnswers = {sfz};

    EXPECT_EQ(f.run(), SaveWithSamplesResult::SavedButChanged);
    EXPECT_EQ(f.host.messages, QStringList{"The file was written, but another program changed it right after."});
    EXPECT_EQ(f.host.messageExplanations, QStringList{QDir::toNativeSeparators(sfz)});
    const QString folder = f.out + "/Piano Samples/";
    EXPECT_EQ(f.paths(), (ZonePaths{{folder, "kick.wav"}, {folder, "c4.wav"}, {folder, "kick.wav"}}));
    EXPECT_EQ(f.in.offsetPath(), "");
    EXPECT_EQ(f.in.OriginalOpenSFZFile, sfz);
    EXPECT_TRUE(readFile(sfz).endsWith("// theirs\n"));
}
