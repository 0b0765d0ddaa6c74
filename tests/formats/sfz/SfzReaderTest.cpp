#include "formats/sfz/SfzReader.h"

#include "fileio/ReplacementFile.h"
#include "model/Instrument.h"
#include "model/TextFileWrite.h"
#include "notenames/RootkeyNameConv.h"
#include "settings/Preferences.h"

#include "AnotherUser.h"
#include "FileBytes.h"
#include "KilledSave.h"
#include "QtPrint.h"
#include "ScriptedHost.h"
#include "WavBuilder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

namespace {

struct Opened {
    ScriptedHost host;
    Instrument ins{&host};
    bool ok = false;
    const mp_Zones& zone(size_t i) const { return ins.ZoneSamples.at(i); }
    const mp_Groups& group(size_t i) const { return ins.mapGroups.at(i); }
};

std::unique_ptr<Opened> open(const char* text, const char* path = "/data/inst/Piano.sfz")
{
    RootkeyNameConv::FillNoteListAtStart(true);
    auto o = std::make_unique<Opened>();
    o->ok = OpenSFZText(o->ins, QString::fromUtf8(path), QString::fromUtf8(text), Preferences{});
    return o;
}

QString crlf(const char* s)
{
    return QString::fromUtf8(s).replace(QLatin1String("\n"), QLatin1String("\r\n"));
}

// ---- the open: bookkeeping, sections, control and global ----

TEST(SfzOpen, NamesTitleAndBookkeeping)
{
    auto o = open("<region> sample=a.wav\n", "/data/inst/Piano.SFZ");
    ASSERT_TRUE(o->ok);
    EXPECT_EQ(o->ins.instrumentName(), "Piano");
    EXPECT_EQ(o->host.titles.last(), "Zonaris 1.0 - Piano.SFZ");
    EXPECT_EQ(o->ins.OriginalOpenSFZFile, "/data/inst/Piano.SFZ");
    EXPECT_EQ(o->ins.OriginalSFZPath, "/data/inst/");
    EXPECT_EQ(o->ins.OriginalSFZFileText, "<region> sample=a.wav\r\n");
    EXPECT_EQ(o->zone(0).pathtosample, "/data/inst/");
    EXPECT_FALSE(o->ins.GeraedeLaeuftUpdate);
    EXPECT_EQ(o->host.groupRebuilds, 1);
    EXPECT_FALSE(o->ins.KeinSpeichernDaUnsupportedParams);
    EXPECT_TRUE(o->host.originalSfzShown.isEmpty());

    EXPECT_EQ(open("<region> sample=a.wav", "/data/Piano.txt")->ins.instrumentName(), "Piano.txt");
}

// A save into a file of two names killed after its first piece leaves the
// file torn, the new first line over the old ones, and the old contents
// beside it: the open says the file may be torn and names the copy, and so
// does the next save, which writes the file whole and leaves the copy.
TEST(SfzOpen, ACopyOfASaveThatDidNotFinishIsNamedByTheOpenAndTheSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Piano.sfz"));
    ASSERT_TRUE(store(path, "<region> sample=a.wav key=60\n<region> sample=b.wav key=62\n"));
    const QByteArray link = QFile::encodeName(dir.filePath(QStringLiteral("Link.sfz")));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), link.constData()), 0);
    ASSERT_TRUE(killSaveAt(path, {"<region> sample=c.wav key=64\n", "<region> sample=d.wav key=66\n"},
                           fileio::InPlaceStep::Piece));
    const QString copy = dir.filePath(QStringLiteral("Piano.sfz.zonaris-backup"));
    ASSERT_TRUE(QFile::exists(copy));

    RootkeyNameConv::FillNoteListAtStart(true);
    ScriptedHost host;
    Instrument ins(&host);
    ASSERT_TRUE(OpenSFZFile(ins, path, Preferences{}));
    ASSERT_EQ(ins.ZoneSamples.size(), 2u);
    EXPECT_EQ(ins.ZoneSamples[0].RootKey, 64) << "torn: the new first line";
    EXPECT_EQ(ins.ZoneSamples[1].RootKey, 62);
    ASSERT_EQ(host.messages,
              QStringList{QStringLiteral("The file \"Piano.sfz\" may be torn: a save into it did not finish.")});
    EXPECT_EQ(host.messageExplanations.value(0),
              QStringLiteral("What it held before that save stays as:\n%1 (58 bytes; the file holds 58 bytes)\nThe "
                             "copy is left as it is, and no save removes it.")
                  .arg(copy));

    EXPECT_EQ(WriteTextFileSafely(path, QStringLiteral("<region> sample=e.wav key=68\n"), host,
                                  QStringLiteral("Not saved.")),
              TextFileWrite::Written);
    EXPECT_EQ(host.messages.value(1), QStringLiteral("The file was written, but a file was left beside it."));
    EXPECT_EQ(host.messageExplanations.value(1),
              path + QStringLiteral("\nA copy of its old contents from a save into it that did not finish, which may "
                                    "have left the file torn, stays as %1.")
                         .arg(copy));
    EXPECT_EQ(bytesOf(path), QByteArray("<region> sample=e.wav key=68\n"));
    EXPECT_EQ(bytesOf(copy), QByteArray("<region> sample=a.wav key=60\n<region> sample=b.wav key=62\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// What the open of `path` shows, each message with its explanation.
QStringList openShows(const QString& path)
{
    RootkeyNameConv::FillNoteListAtStart(true);
    ScriptedHost host;
    Instrument ins(&host);
    EXPECT_TRUE(OpenSFZFile(ins, path, Preferences{})) << path.toStdString();
    QStringList shown;
    for (int i = 0; i < host.messages.size(); ++i)
        shown << host.messages[i] + u'|' + host.messageExplanations.value(i);
    return shown;
}

const QByteArray kRegions = "<region> sample=a.wav key=60\n<region> sample=b.wav key=62\n";
const QList<QByteArray> kNewRegions = {"<region> sample=c.wav key=64\n", "<region> sample=d.wav key=66\n"};

// A name beside `path` that makes it a file of two names, which a save
// writes into itself.
void linkBeside(const QString& path, const char* name = "link.sfz")
{
    ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                     QFile::encodeName(QFileInfo(path).dir().filePath(QString::fromUtf8(name))).constData()),
              0);
}

// Long names: a killed save of one of two names that share their first 240
// bytes leaves its copy under a name the other's open does not take for its
// own, and a name of 83 "中" gets a copy whose path the open shows as it is.
TEST(SfzOpen, ACopyIsNamedByTheOpenOfItsOwnFileAlone)
{
    const QString shared(240, u'a');
    struct Case {
        QString killed, other;
    };
    const Case cases[] = {{shared + "1.sfz", shared + "2.sfz"}, {QString(83, QChar(0x4E2D)), {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.killed.toStdString());
        QTemporaryDir dir;
        const QString killed = dir.filePath(c.killed);
        ASSERT_TRUE(store(killed, kRegions));
        linkBeside(killed);
        if (!c.other.isEmpty()) {
            ASSERT_TRUE(store(dir.filePath(c.other), kRegions));
        }
        ASSERT_TRUE(killSaveAt(killed, kNewRegions, fileio::InPlaceStep::Piece));
        if (!c.other.isEmpty()) {
            EXPECT_EQ(openShows(dir.filePath(c.other)), QStringList()) << "never saved, whole";
        }
        const QStringList shown = openShows(killed);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith(QStringLiteral("The file \"%1\" may be torn").arg(c.killed)));
        const QStringList lines = shown[0].split(u'\n');
        ASSERT_EQ(lines.size(), 3);
        const QString shownPath = lines[1].left(lines[1].lastIndexOf(QStringLiteral(" (")));
        EXPECT_EQ(bytesOf(shownPath), kRegions) << "the copy at the path shown: " << lines[1].toStdString();
    }
}

// A save killed through one name of a file leaves the copy beside that
// name; the open by another name beside it names that copy, with whose it
// is, and so does a save by that name.
TEST(SfzOpen, ACopyBesideAnotherNameOfTheFileIsNamed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Piano.sfz"));
    ASSERT_TRUE(store(path, kRegions));
    linkBeside(path, "Link.sfz");
    ASSERT_TRUE(killSaveAt(path, kNewRegions, fileio::InPlaceStep::Piece));
    const QString copy = dir.filePath(QStringLiteral("Piano.sfz.zonaris-backup"));
    const QString link = dir.filePath(QStringLiteral("Link.sfz"));
    EXPECT_EQ(openShows(link),
              QStringList{QStringLiteral("The file \"Link.sfz\" may be torn: a save into it did not finish.|What it "
                                         "held before that save stays as:\n%1, beside its other name %2 (58 "
                                         "bytes; the file holds 58 bytes)\nThe copy is left as it is, and no save "
                                         "removes it.")
                              .arg(copy, path)});
    QString left;
    int code = -1;
    fileio::replaceFileWith(link, "<region> sample=e.wav\n", &left, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(left, QStringLiteral("a copy of its old contents from a save into it that did not finish, which may "
                                   "have left the file torn, stays as %1, beside its other name %2")
                        .arg(copy, path));
    EXPECT_EQ(bytesOf(copy), kRegions);
}

// What a killed save left is said for what it is: a copy the kill stopped
// before its first byte or part way, or one that holds just what the file
// holds, leaves the file whole, and goes with the next save, unnamed; a
// copy of what the file held before a piece went in stays, as the file may
// be torn; a hidden file of a save that was to take the file's place is
// named, and stays. Files that bear no save's mark (the user's `cp` of
// the file, an empty one, the first 300 of its 729 bytes) are named with
// their sizes, never as what the file held, and stay; so does another
// user's copy, which that user's save alone removes.
TEST(SfzOpen, WhatAKilledSaveLeftIsSaidForWhatItIs)
{
    const QByteArray big = kRegions + "// " + QByteArray(1536 << 10, 'x') + "\n";
    const QByteArray text729 = kRegions + "// " + QByteArray(729 - 62, 'y') + "\n";
    enum Left { Empty, Incomplete, Same, Torn, Hidden, Cp, PlantedEmpty, First300, OthersSame };
    struct Case {
        Left left;
        fileio::InPlaceStep step;
        int nth;
        QByteArray old;
        const char* title;
        const char* explanation;
    };
    const char* const kBesideIt = "A file beside \"Piano.sfz\" has the name of a backup copy.";
    const Case cases[] = {
        {Empty, fileio::InPlaceStep::CopyPiece, 1, kRegions,
         "A save into the file \"Piano.sfz\" did not finish, but left it whole.",
         "%1 is empty: the save stopped before it copied anything, before it wrote into it, so the file is whole; the "
         "copy may be removed, and the next save of the file removes it."},
        {Incomplete, fileio::InPlaceStep::CopyPiece, 2, big,
         "A save into the file \"Piano.sfz\" did not finish, but left it whole.",
         "%1 is incomplete, the file's first 1048576 of 1572926 bytes: the save stopped while it copied the file, "
         "before it wrote into it, so the file is whole; the copy may be removed, and the next save of the file "
         "removes it."},
        {Same, fileio::InPlaceStep::Reserved, 1, kRegions,
         "A save into the file \"Piano.sfz\" did not finish, but left it whole.",
         "%1 holds just what the file holds (58 bytes), so the file is whole; the copy may be removed, and the next "
         "save of the file removes it."},
        {Torn, fileio::InPlaceStep::Piece, 1, kRegions,
         "The file \"Piano.sfz\" may be torn: a save into it did not finish.",
         "What it held before that save stays as:\n%1 (58 bytes; the file holds 58 bytes)\nThe copy is left as it "
         "is, and no save removes it."},
        {Hidden, fileio::InPlaceStep::Piece, 1, kRegions, "A save of the file \"Piano.sfz\" did not finish.",
         "%1 is a hidden file of a save of it that did not finish: it holds the save's new text, perhaps incomplete, "
         "or the file's old contents; compare the two, keep what you need, and remove the hidden file yourself."},
        {Cp, {}, 0, kRegions, kBesideIt,
         "%1 (58 bytes; the file holds 58 bytes) holds just what the file holds, but it bears no mark of a copy made "
         "by a save of this program: it is left as it is, and no save removes it."},
        {PlantedEmpty, {}, 0, kRegions, kBesideIt,
         "%1 (0 bytes; the file holds 58 bytes) is empty: a save's copy is empty only before that save writes into "
         "the file, so it is no sign of a torn file. It bears no mark of a copy made by a save of this program: it is "
         "left as it is, and no save removes it."},
        {First300, {}, 0, text729, kBesideIt,
         "%1 (300 bytes; the file holds 729 bytes) holds other contents than the file, but it bears no mark of a "
         "copy made by a save of this program: it is left as it is, and no save removes it."},
        {OthersSame, fileio::InPlaceStep::Reserved, 1, kRegions,
         "A save into the file \"Piano.sfz\" did not finish, but left it whole.",
         "%1 holds just what the file holds (58 bytes), so the file is whole; its mark says a save of user nobody's "
         "made it, so the next save of the file by that user removes it, and none of this user's."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.left));
        if (c.left == OthersSame && ::geteuid() != 0)
            continue;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Piano.sfz"));
        ASSERT_TRUE(store(path, c.old));
        QString left = dir.filePath(QStringLiteral("Piano.sfz.zonaris-backup"));
        const QByteArray leftName = QFile::encodeName(left);
        if (c.left == Hidden) {
            // One name: a new file was to take its place.
            ASSERT_TRUE(killReplacementBeforeReadBack(path, kNewRegions));
            const QStringList hidden =
                QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".Piano.sfz."));
            ASSERT_EQ(hidden.size(), 1);
            left = dir.filePath(hidden[0]);
        } else if (c.left == Cp || c.left == PlantedEmpty || c.left == First300) {
            linkBeside(path);
            ASSERT_TRUE(store(left, c.left == Cp ? c.old : c.old.left(c.left == First300 ? 300 : 0)));
            ASSERT_EQ(::chmod(leftName.constData(), c.left == First300 ? 0400 : 0644), 0);
        } else if (c.left == OthersSame) {
            // Another user's save into a file everyone may write.
            ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 4243, 4243), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
            ASSERT_TRUE(killSaveAt(path, kNewRegions, c.step, kAnotherUser, kAnotherUser, c.nth));
        } else {
            linkBeside(path);
            ASSERT_TRUE(killSaveAt(path, kNewRegions, c.step, 0, 0, c.nth));
        }
        ASSERT_TRUE(QFileInfo::exists(left));
        EXPECT_EQ(openShows(path),
                  QStringList{QString::fromUtf8(c.title) + u'|' + QString::fromUtf8(c.explanation).arg(left)});

        QString named;
        int code = -1;
        fileio::replaceFileWith(path, "<region> sample=e.wav\n", &named, &code);
        EXPECT_EQ(code, 0);
        const bool stays = c.left != Empty && c.left != Incomplete && c.left != Same;
        EXPECT_EQ(QFileInfo::exists(left), stays);
        EXPECT_EQ(named.isEmpty(), !stays) << named.toStdString();
        EXPECT_EQ(openShows(path).size(), stays ? 1 : 0);
    }
}

// A sample whose save into it was killed is named by the open of an
// instrument that plays it, also through a link to it in another folder;
// its neighbour, never saved, is not.
TEST(SfzOpen, ASampleWhoseSaveDidNotFinishIsNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("lib")));
    const QString sample = dir.filePath(QStringLiteral("lib/kick.wav"));
    ASSERT_TRUE(store(sample, "RIFF-old-kick"));
    ASSERT_TRUE(store(dir.filePath(QStringLiteral("lib/snare.wav")), "RIFF-snare"));
    linkBeside(sample, "kick-too.wav");
    ASSERT_TRUE(killSaveAt(sample, {"RIFF-new", "-kick"}, fileio::InPlaceStep::Piece));
    ASSERT_EQ(::symlink("lib/kick.wav", QFile::encodeName(dir.filePath(QStringLiteral("kick.wav"))).constData()), 0);
    const QString explained =
        QStringLiteral(":\nWhat it held before that save stays as:\n%1 (13 bytes; the file holds 13 bytes)\nThe copy is "
                       "left as it is, and no save removes it.")
            .arg(dir.filePath(QStringLiteral("lib/kick.wav.zonaris-backup")));
    for (const char* played : {"lib/kick.wav", "kick.wav"}) {
        SCOPED_TRACE(played);
        const QString path = dir.filePath(QStringLiteral("Drums.sfz"));
        ASSERT_TRUE(store(path, QByteArray("<region> sample=lib/snare.wav key=38\n<region> sample=") + played
                                    + " key=36\n"));
        EXPECT_EQ(openShows(path),
                  QStringList{QStringLiteral("Samples of this instrument may be torn: saves into them did not "
                                             "finish.|")
                              + dir.filePath(QString::fromUtf8(played)) + explained});
    }
}

// Another user's save into a file everyone may write, killed after its
// first piece, leaves the file torn and that user's 0600 copy beside it:
// the open and the save of the file's owner, and of a third user, say that
// the file may be torn, whose the copy is and that it cannot be compared
// here, and leave it.
TEST(SfzOpen, ATornFileWhoseCopyThisUserMayNotReadIsNamedToEveryUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs users of their own";
    constexpr uid_t kOwner = 4243, kThird = 4244;
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString path = dir.filePath(QStringLiteral("Piano.sfz"));
    ASSERT_TRUE(store(path, kRegions));
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kOwner, kOwner), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    ASSERT_TRUE(killSaveAt(path, kNewRegions, fileio::InPlaceStep::Piece, kAnotherUser, kAnotherUser));
    const QByteArray torn = bytesOf(path);
    ASSERT_EQ(torn, kNewRegions[0] + kRegions.mid(kNewRegions[0].size()));
    const QString copy = dir.filePath(QStringLiteral("Piano.sfz.zonaris-backup"));
    for (const uid_t user : {kOwner, kThird}) {
        SCOPED_TRACE(user);
        ASSERT_TRUE(store(path, torn));
        const auto shown = asUser(user, user, [&] {
            RootkeyNameConv::FillNoteListAtStart(true);
            ScriptedHost host;
            Instrument ins(&host);
            const bool opened = OpenSFZFile(ins, path, Preferences{});
            QString left;
            int code = -1;
            fileio::replaceFileWith(path, "<region> sample=e.wav\n", &left, &code);
            return std::tuple(opened, host.messages.join(u'|'), host.messageExplanations.join(u'|'), code, left);
        });
        ASSERT_TRUE(shown);
        const auto& [opened, titles, explanations, code, left] = *shown;
        EXPECT_TRUE(opened);
        EXPECT_EQ(titles, QStringLiteral("The file \"Piano.sfz\" may be torn: a save into it did not finish."));
        EXPECT_EQ(explanations,
                  QStringLiteral("%1 (58 bytes; the file holds 58 bytes) is a file of user nobody's, which this user "
                                 "may not read, so it cannot be compared here: it may be the copy of a save of that "
                                 "user's into the file that did not finish, which may have left the file torn. No "
                                 "save of this user's removes it.")
                      .arg(copy));
        EXPECT_EQ(code, 0);
        // Of the file as the save left it.
        EXPECT_EQ(left, QStringLiteral("a file of user nobody's that this user may not read stays as %1 (58 bytes; the "
                                       "file holds 22 bytes): it may be the copy of a save of that user's into it "
                                       "that did not finish, which may have left the file torn, and it cannot be "
                                       "compared here")
                            .arg(copy));
        EXPECT_EQ(bytesOf(path), QByteArray("<region> sample=e.wav\n"));
        EXPECT_EQ(bytesOf(copy), kRegions) << "left as it is";
    }
}

// A sample's save killed once its copy held just what the sample holds:
// the open of an instrument that plays it says the sample is whole, and not
// that a save of the instrument removes the copy, which none does.
TEST(SfzOpen, ASamplesCopyIsNotSaidToGoWithTheInstrumentsSave)
{
    QTemporaryDir dir;
    const QString sample = dir.filePath(QStringLiteral("kick.wav"));
    ASSERT_TRUE(store(sample, "RIFF-old-kick"));
    linkBeside(sample, "kick-too.wav");
    ASSERT_TRUE(killSaveAt(sample, {"RIFF-new-kick"}, fileio::InPlaceStep::Reserved));
    const QString copy = dir.filePath(QStringLiteral("kick.wav.zonaris-backup"));
    const QString path = dir.filePath(QStringLiteral("Drums.sfz"));
    ASSERT_TRUE(store(path, "<region> sample=kick.wav key=36\n"));
    EXPECT_EQ(openShows(path),
              QStringList{QStringLiteral("Saves into samples of this instrument did not finish, but left them whole.|"
                                         "%1:\n%2 holds just what the file holds (13 bytes), so the file is whole; "
                                         "the copy may be removed, but no save of the instrument removes it, since "
                                         "none writes its samples, nor does a WAV edit.")
                              .arg(sample, copy)});
    ScriptedHost host;
    EXPECT_EQ(WriteTextFileSafely(path, QStringLiteral("<region> sample=kick.wav key=38\n"), host,
                                  QStringLiteral("Not saved.")),
              TextFileWrite::Written);
    EXPECT_EQ(bytesOf(copy), QByteArray("RIFF-old-kick")) << "as the open said";
}

TEST(SfzOpen, TextWithoutEqualsChangesNothing)
{
    ScriptedHost host;
    Instrument ins(&host);
    ins.InitClearMultisample();
    ins.mapGroups[0].Name = QStringLiteral("Mine");
    ins.ZoneSamples.push_back(mp_Zones{});
    ins.OriginalOpenSFZFile = QStringLiteral("/old/Old.sfz");
    ins.OriginalSFZFileText = QStringLiteral("old text");
    ins.GlobalAdditionals = QStringLiteral(" x=1\r\n");
    ins.FrageMerkDirDieAntwort = QStringLiteral("keep");
    ins.setInstrumentName(QStringLiteral("Old"));
    host.titles.clear();

    for (const char* text : {"", "// only a comment\n<region>\n", "// a=b\n"}) {
        EXPECT_FALSE(OpenSFZText(ins, QStringLiteral("/new/New.sfz"), QString::fromUtf8(text), Preferences{}));
        EXPECT_EQ(ins.mapGroups.size(), 1u);
        EXPECT_EQ(ins.mapGroups[0].Name, "Mine");
        EXPECT_EQ(ins.ZoneSamples.size(), 1u);
        EXPECT_EQ(ins.OriginalOpenSFZFile, "/old/Old.sfz");
        EXPECT_EQ(ins.OriginalSFZFileText, "old text");
        EXPECT_EQ(ins.GlobalAdditionals, " x=1\r\n");
        EXPECT_EQ(ins.FrageMerkDirDieAntwort, "keep");
        EXPECT_EQ(ins.instrumentName(), "Old");
        EXPECT_TRUE(host.titles.isEmpty());
    }
    EXPECT_EQ(host.messages.size(), 3);
    EXPECT_TRUE(host.messages.first().contains(QLatin1String("New.sfz")));
}

// A binary file, or a text that yields no zone, is refused like one without
// "=": the instrument and its bookkeeping stay, the user is told why, and
// what the reader could not take is shown with it.
TEST(SfzOpen, BinaryOrRegionlessTextIsRefusedWithItsReason)
{
    const QString notText = QStringLiteral("The file \"New.sfz\" is not an SFZ text file. Nothing was loaded.");
    const QString noRegions = QStringLiteral("The file \"New.sfz\" holds no regions. Nothing was loaded.");
    struct Case {
        QString text;
        QString message;
        QString explanation;
    } cases[] = {
        {QString::fromLatin1("RIFF\x24\0\0\0WAVEfmt <region> sample=a.wav", 37), notText, QString()},
        // A single NUL anywhere, early, late or in a comment, is enough.
        {QStringLiteral("<region> sample=a.wav") + QChar(0), notText, QString()},
        {QStringLiteral("<region> sample=a.wav // x") + QChar(0) + QStringLiteral("y\n"), notText, QString()},
        {QChar(0) + QStringLiteral("<region> sample=abcdefgh.wav pitch_keycenter=60"), notText, QString()},
        {QStringLiteral("<region> sample=abcdefgh.wav pitch") + QChar(0) + QStringLiteral("_keycenter=60"), notText, QString()},
        {QStringLiteral("<group> volume=-3\n<global> pan=4\n"), noRegions, QString()},
        // A control opcode without a field is kept as text: nothing to name.
        {QStringLiteral("<control> set_cc7=2\n<group> volume=1\n"), noRegions, QString()},
    };
    for (const Case& c : cases) {
        ScriptedHost host;
        Instrument ins(&host);
        ins.InitClearMultisample();
        ins.ZoneSamples.push_back(mp_Zones{});
        ins.OriginalOpenSFZFile = QStringLiteral("/old/Old.sfz");
        ins.OriginalSFZFileText = QStringLiteral("old text");
        host.titles.clear();
        EXPECT_FALSE(OpenSFZText(ins, QStringLiteral("/new/New.sfz"), c.text, Preferences{})) << c.message.toStdString();
        EXPECT_EQ(ins.ZoneSamples.size(), 1u);
        EXPECT_EQ(ins.OriginalOpenSFZFile, "/old/Old.sfz");
        EXPECT_EQ(ins.OriginalSFZFileText, "old text");
        EXPECT_FALSE(ins.KeinSpeichernDaUnsupportedParams);
        EXPECT_TRUE(host.titles.isEmpty());
        EXPECT_TRUE(host.originalSfzShown.isEmpty());
        EXPECT_EQ(host.messages, QStringList{c.message});
        EXPECT_EQ(host.messageExplanations, QStringList{c.explanation});
    }

    // The same from a file on disk: a sample file opened as an instrument.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("New.sfz"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0 data=1", 30));
    f.close();
    ScriptedHost host;
    Instrument ins(&host);
    EXPECT_FALSE(OpenSFZFile(ins, path, Preferences{}));
    EXPECT_EQ(host.messages, QStringList{notText});

    // Large files are read a piece at a time: a NUL far in, at a piece's
    // edge or behind a byte that makes the file Windows-1252, is found too.
    QByteArray region("<region> sample=a.wav\r\n");
    QByteArray body;
    while (body.size() < 600000)
        body += region;
    for (qsizetype at : {qsizetype(262143), qsizetype(262144), qsizetype(500000), body.size() - 1}) {
        for (const QByteArray& before : {QByteArray(), QByteArray("// \xfc\r\n")}) {
            QByteArray bytes = before + body;
            bytes[before.size() + at] = '\0';
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            f.close();
            ScriptedHost large;
            Instrument other(&large);
            EXPECT_FALSE(OpenSFZFile(other, path, Preferences{})) << at;
            EXPECT_EQ(large.messages, QStringList{notText});
        }
    }
}

TEST(SfzOpen, UnreadableFileChangesNothing)
{
    ScriptedHost host;
    Instrument ins(&host);
    ins.OriginalOpenSFZFile = QStringLiteral("/old/Old.sfz");
    QTemporaryDir dir;
    EXPECT_FALSE(OpenSFZFile(ins, dir.filePath(QStringLiteral("missing.sfz")), Preferences{}));
    EXPECT_FALSE(OpenSFZFile(ins, dir.path(), Preferences{}));
    EXPECT_FALSE(OpenSFZFile(ins, QString(), Preferences{}));
    EXPECT_EQ(ins.OriginalOpenSFZFile, "/old/Old.sfz");
    EXPECT_EQ(host.messages.size(), 2);
}

TEST(SfzOpen, ControlSection)
{
    // default_path with backslashes; the offset path takes the common folder.
    auto o = open("<control> default_path=..\\Samples\\\n<region> sample=Piano\\a.wav\n<region> sample=b.wav");
    EXPECT_EQ(o->ins.offsetPath(), "../Samples/");
    EXPECT_EQ(o->zone(0).Samplename, "Piano/a.wav");
    EXPECT_EQ(o->zone(1).Samplename, "b.wav");

    // A second <control> empties the prefix; the octave offset holds, as
    // players keep it until a <control> sets it again.
    o = open("<control> default_path=x/ octave_offset=1 <control> <region> sample=a.wav");
    EXPECT_EQ(o->zone(0).Samplename, "a.wav");
    EXPECT_EQ(o->zone(0).RootKey, 72);
    EXPECT_EQ(o->ins.offsetPath(), "");

    struct Oct {
        const char* text;
        qint64 root;
    };
    for (const Oct& c : {Oct{"<control> octave_offset=-1 <region> sample=a.wav", 48},
                         Oct{"<control> octave_offset=abc <region> sample=a.wav", 60},
                         Oct{"<control> OCTAVE_OFFSET=2 <region> sample=a.wav", 84},
                         Oct{"<control> octave_offset=0.05 <region> sample=a.wav", 60},
                         Oct{"<control> octave_offset=1 <region> sample=a.wav key=60", 72},
                         Oct{"<control> octave_offset=1 <region> sample=a.wav key=120", 127},
                         // The root key a region gets by the offset alone stays a MIDI note.
                         Oct{"<control> octave_offset=6 <region> sample=a.wav", 127},
                         Oct{"<control> octave_offset=-6 <region> sample=a.wav", 0}}) {
        o = open(c.text);
        EXPECT_EQ(o->zone(0).RootKey, c.root) << c.text;
    }
}

TEST(SfzOpen, ReportOfWhatCannotBeTakenAndSaveRefusal)
{
    // Control opcodes and a region that ends before it starts are kept as
    // text: nothing is reported, and the plain save stays allowed.
    auto o = open("<control>\nset_cc1=64\nlabel_cc1=Mod\n<region> sample=a.wav end=-1\n");
    EXPECT_FALSE(o->ins.KeinSpeichernDaUnsupportedParams);
    EXPECT_TRUE(o->host.originalSfzShown.isEmpty()) << o->host.originalSfzShown.join(u'\n').toStdString();
    EXPECT_EQ(o->zone(0).Sampleend, -1);
    EXPECT_EQ(o->zone(0).ExtendedParameters, " end=-1") << "players play nothing of it, kept so";

    // An #include it does not expand refuses the plain save.
    o = open("#include \"more.sfz\"\n<region> sample=a.wav\n");
    EXPECT_TRUE(o->ins.KeinSpeichernDaUnsupportedParams);
    ASSERT_EQ(o->host.originalSfzShown.size(), 1);
    EXPECT_TRUE(o->ins.OriginalSFZFileText.endsWith(crlf("#include \"more.sfz\"\n<region> sample=a.wav\n")));

    // A clean file after a reported one allows saving again.
    Opened& again = *o;
    EXPECT_TRUE(OpenSFZText(again.ins, QStringLiteral("/x/B.sfz"), QStringLiteral("<region> sample=a.wav"),
                            Preferences{}));
    EXPECT_FALSE(again.ins.KeinSpeichernDaUnsupportedParams);
    EXPECT_EQ(again.ins.OriginalSFZFileText, "<region> sample=a.wav");
}

// Names a #define makes are not expanded: each value that uses one is kept
// as text where it stood, and named with its section; the fields hold what
// they would without it. A control line that cannot be taken is reported.
TEST(SfzOpen, DefinedNamesExpandWhereTheFileIsRead)
{
    auto o = open("<region> sample=Cash$Money.wav\n"
                  "#define $VOL -6\n"
                  "#define $DIR s\n"
                  "<control> default_path=$DIR/ label_cc1=$L\n"
                  "<global> cutoff=$CUT\n"
                  "<group> volume=$VOL\n"
                  "<region> sample=a.wav volume=$VOL pan=10 tune=5$ hikey=$_HI\n"
                  "<curve> v000=$CUT\n");
    ASSERT_TRUE(o->ok);
    EXPECT_FALSE(o->ins.KeinSpeichernDaUnsupportedParams); // label_cc1 stays as text
    const QString report = o->ins.OriginalSFZFileText.section(QString(45, u'/'), 0, 0);
    EXPECT_TRUE(report.startsWith("This file uses $ names that no #define before them defines: players read each as "
                                  "nothing, and so do the fields:\r\n\r\n"
                                  "Control: label_cc1=$L\r\nGlobal: cutoff=$CUT\r\n"
                                  "Region: tune=5$\r\nRegion: hikey=$_HI\r\n"))
        << report.toStdString();
    EXPECT_EQ(o->group(1).Volume, -6);
    EXPECT_EQ(o->zone(1).Volume, -6);
    EXPECT_EQ(o->zone(1).pan, 10);
    EXPECT_EQ(o->zone(1).TuneOffset, 5);
    EXPECT_TRUE(o->ins.playsOnNoNote(o->zone(1))) << "hikey= is no key";
    EXPECT_EQ(o->ins.GetCompleteSamplePath(1), "/data/inst/s/a.wav");
    EXPECT_EQ(o->zone(0).Samplename, "Cash$Money.wav") << "no #define before it";

    // Only #define, every name known: nothing to say, the zone on its key.
    o = open("<control>\n#define $KICK 36\n<region> key=$KICK sample=kick.wav\n");
    EXPECT_FALSE(o->ins.KeinSpeichernDaUnsupportedParams);
    EXPECT_EQ(o->host.originalSfzShown.size(), 0);
    EXPECT_EQ(o->zone(0).KeyLow, 36);
    ASSERT_EQ(o->ins.keptSfzSections.size(), 1u);
    EXPECT_EQ(o->ins.keptSfzSections[0].text, "#define $KICK 36\r\n");

    // A name in a key offset, in an opcode name, a later #define of the name.
    o = open("<control> note_offset=2\n#define $N 5\n#define $CC 64\n<control> note_offset=$N\n"
             "<group> locc$CC=10\n<region> key=60 sample=a.wav\n#define $N 7\n<region> key=$N sample=b.wav");
    EXPECT_EQ(o->zone(0).RootKey, 65);
    EXPECT_EQ(o->zone(1).RootKey, 12);
    EXPECT_EQ(o->group(0).sw_controllernr, 64);
    EXPECT_EQ(o->group(0).sw_controllerlow, 10);
    EXPECT_FALSE(o->ins.KeinSpeichernDaUnsupportedParams);
}

TEST(SfzOpen, TextOutsideKnownSections)
{
    auto o = open("volume=1 pan=2\n<group> <curve> pan=10 <region> sample=a.wav");
    EXPECT_EQ(o->ins.GlobalAdditionals, " volume=1\r\n pan=2\r\n");
    ASSERT_EQ(o->ins.keptSfzSections.size(), 1u);
    EXPECT_EQ(o->ins.keptSfzSections[0].text, "<curve> pan=10");
    EXPECT_EQ(o->group(0).Pan, 0);
    EXPECT_EQ(o->zone(0).GroupNumber, 0);
}

TEST(SfzOpen, OtherHeadersStartSectionsOfTheirOwn)
{
    struct Case {
        const char* text;
        std::vector<SfzKeptSection> kept;
    };
    const Case cases[] = {
        // As libraries write it: never taken for control opcodes.
        {"<control> default_path=S/\n<curve> curve_index=11\nv000=0\nv127=1\n<region> sample=a.wav",
         {{"<curve> curve_index=11\r\nv000=0\r\nv127=1", -1, 0, false}}},
        {"<control> <curve> volume=-3 <region> sample=a.wav", {{"<curve> volume=-3", -1, 0, false}}},
        // The place: the group and how many of its regions came before, or
        // in front of every group and maybe of the <control>.
        {"<Effect> type=fverb <control> <group> <region> sample=a.wav <midi> x=1 <group> <region> sample=b.wav "
         "<foo_bar>bus=2 <region> sample=c.wav",
         {{"<Effect> type=fverb", -1, 0, true}, {"<midi> x=1", 0, 1, false}, {"<foo_bar>bus=2", 1, 1, false}}},
        // Each section as it stands, embedded data with its comment marks,
        // "=", lines and the blanks that begin them.
        {"<region> sample=s.wav\n<sample> name=s.wav base64data=\nUklG//8A\n  QUJD+/==\n<group>",
         {{"<sample> name=s.wav base64data=\r\nUklG//8A\r\n  QUJD+/==", 0, 1, true}}},
        // A base64data elsewhere is an opcode like any other; the comment stays too.
        {"<region> sample=s.wav <curve> base64data=a //b\nc=1", {{"<curve> base64data=a //b\r\nc=1", 0, 1, true}}},
    };
    for (const Case& c : cases) {
        auto o = open(c.text);
        ASSERT_TRUE(o->ok) << c.text;
        EXPECT_TRUE(o->ins.GlobalAdditionals.isEmpty()) << c.text;
        EXPECT_FALSE(o->ins.KeinSpeichernDaUnsupportedParams) << c.text;
        // Unkeyed regions are named as placed; nothing is reported unsupported.
        EXPECT_FALSE(o->host.originalSfzShown.join(u'\n').contains(QLatin1String("Unsupported"))) << c.text;
        ASSERT_EQ(o->ins.keptSfzSections.size(), c.kept.size()) << c.text;
        for (size_t k = 0; k < c.kept.size(); ++k) {
            const SfzKeptSection& got = o->ins.keptSfzSections[k];
            EXPECT_EQ(got.text, c.kept[k].text) << c.text;
            EXPECT_EQ(got.group, c.kept[k].group) << c.text;
            EXPECT_EQ(got.regionsBefore, c.kept[k].regionsBefore) << c.text;
            EXPECT_EQ(got.beforeControl, c.kept[k].beforeControl) << c.text;
            EXPECT_TRUE(got.asWritten) << c.text;
        }
    }
    // The control section before it still sets the folder.
    EXPECT_EQ(open(cases[0].text)->ins.offsetPath(), "S/");
}

TEST(SfzOpen, GlobalOpcodesInheritedByLaterGroups)
{
    auto o = open("<group> <global> Volume=-6 <group> <global> pan=10 <group> <group> volume=-3 <region>");
    ASSERT_EQ(o->ins.mapGroups.size(), 4u);
    EXPECT_EQ(o->group(0).Volume, 0);
    EXPECT_EQ(o->group(1).Volume, -6);
    EXPECT_EQ(o->group(2).Volume, 0);
    EXPECT_EQ(o->group(2).Pan, 10);
    EXPECT_EQ(o->group(3).Pan, 10);
    EXPECT_EQ(o->group(3).Volume, -3);
    for (size_t g = 0; g < 4; ++g)
        EXPECT_EQ(o->group(g).ExtendedParameters, "") << g;

    o = open("<global> volume=-6 <group> volume=-3 <group> lovel=1 <region>");
    EXPECT_EQ(o->group(0).Volume, -3);
    EXPECT_EQ(o->group(1).Volume, -6);
    EXPECT_EQ(o->group(1).VeloLow, 1);

    // An inherited lokey is a default of the regions, which a group key
    // line replaces.
    o = open("<global> lokey=36 <group> key=60 <region> sample=a.wav");
    EXPECT_EQ(o->group(0).ExtendedParameters, "");
    EXPECT_EQ(o->ins.ZoneSamples.at(0).KeyLow, 60);

    // Without any group the global opcodes still reach the one group made.
    o = open("<global> ampeg_release=1 <region>");
    ASSERT_EQ(o->ins.mapGroups.size(), 1u);
    EXPECT_EQ(o->group(0).ExtendedParameters, "\r\n ampeg_release=1\r\n");
}

TEST(SfzOpen, BlanksAroundEqualsAndLineEnds)
{
    auto o = open("<region>\r\nsample= Piano C4.wav\rlokey=60\nhikey=62\r\n\tpitch_keycenter\t=\t61");
    ASSERT_EQ(o->ins.ZoneSamples.size(), 1u);
    EXPECT_EQ(o->zone(0).Samplename, "Piano C4.wav");
    EXPECT_EQ(o->zone(0).KeyLow, 60);
    EXPECT_EQ(o->zone(0).KeyHigh, 62);
    // A blank or tab before "=" makes no opcode: players pass the line over,
    // and the root key stays at 60.
    EXPECT_EQ(o->zone(0).RootKey, 60);
    o = open("<region> sample=a.wav\nsample = Piano C4.wav");
    EXPECT_EQ(o->zone(0).Samplename, "a.wav");
}

TEST(SfzOpen, EveryZoneNamesAnExistingGroup)
{
    auto o = open("<region> <region> sample=a.wav <group> <region>");
    ASSERT_EQ(o->ins.mapGroups.size(), 2u);
    ASSERT_EQ(o->ins.ZoneSamples.size(), 3u);
    EXPECT_EQ(o->zone(0).GroupNumber, 0);
    EXPECT_EQ(o->zone(1).GroupNumber, 0);
    EXPECT_EQ(o->zone(2).GroupNumber, 1);
    EXPECT_EQ(o->zone(0).Samplename, "");

    o = open("<control> default_path=x/ <region>");
    ASSERT_EQ(o->ins.mapGroups.size(), 1u);
    EXPECT_EQ(o->group(0).Name, "Group 1 LoVel: 0 HiVel: 127");
}

// ---- group opcodes ----

TEST(SfzGroup, FieldsAndDefaults)
{
    auto o = open("<group>\n<region> sample=a.wav");
    const mp_Groups& g = o->group(0);
    EXPECT_EQ(g.VeloLow, 0);
    EXPECT_EQ(g.VeloHigh, 127);
    EXPECT_EQ(g.KeyLow, 0);
    EXPECT_EQ(g.KeyHi, 127);
    EXPECT_EQ(g.sw_last_notenr, -1);
    EXPECT_EQ(g.sw_controllernr, -1);
    EXPECT_EQ(g.sw_controllerlow, -1);
    EXPECT_EQ(g.sw_controllerhigh, -1);

    o = open("<group> lovel=c4 hivel=200 volume=-200 pan=150 polyphony=200 lorand=0.5 hirand=x "
             "Amp_VelTrack=50 <group> volume=60 polyphony=-4 volume=-3,5 <region>");
    EXPECT_EQ(o->group(0).VeloLow, 0) << "a note name is no number";
    EXPECT_EQ(o->group(0).VeloHigh, 127);
    EXPECT_EQ(o->group(0).Volume, -144);
    EXPECT_EQ(o->group(0).Pan, 100);
    EXPECT_EQ(o->group(0).Voices, 100);
    EXPECT_EQ(o->group(0).lorand, "0.5");
    EXPECT_EQ(o->group(0).hirand, "x");
    EXPECT_EQ(o->group(0).ExtendedParameters, " amp_veltrack=50");
    EXPECT_EQ(o->group(1).Volume, -3) << "a comma ends the number";
    EXPECT_EQ(o->group(1).Voices, 0);

    EXPECT_EQ(open("<group> hivel=0 name=Soft <region>")->group(0).VeloHigh, 0) << "a name sets no velocity";
    EXPECT_EQ(open("<group> name=Soft hivel=0 <region>")->group(0).VeloHigh, 0);
    EXPECT_EQ(open("<group> name=Soft <region>")->group(0).Name, "Soft");
}

TEST(SfzGroup, KeyDefaultsReachTheZones)
{
    struct Case {
        const char* text;
        qint64 root, lo, hi;
    };
    const Case cases[] = {
        {"<group> key=c4 <region> volume=1", 60, 60, 60},
        {"<group> lokey=48 key=60 <region> volume=1", 60, 60, 60},
        {"<group> key=60 key=62 <region> volume=1", 62, 62, 62},
        // The whole keyboard is a range players do not shift.
        {"<control> octave_offset=1 <group> pitch_keycenter=120 lokey=0 hikey=127 <region> volume=1", 127, 0, 127},
        {"<control> octave_offset=1 <group> pitch_keycenter=120 lokey=1 hikey=127 <region> volume=1", 127, 13, 127},
        {"<group> sample=x\\y.wav lokey=36 hikey=48 key=40 <region> volume=-6", 40, 40, 40},
    };
    for (const Case& c : cases) {
        auto o = open(c.text);
        EXPECT_EQ(o->zone(0).RootKey, c.root) << c.text;
        EXPECT_EQ(o->zone(0).KeyLow, c.lo) << c.text;
        EXPECT_EQ(o->zone(0).KeyHigh, c.hi) << c.text;
    }
    // Read as the region's own sample line: the file a save writes for it.
    EXPECT_EQ(open(cases[5].text)->ins.GetCompleteSamplePath(0), "/data/inst/x/y.wav");
}

TEST(SfzGroup, LoopModeAndTrigger)
{
    auto o = open("<group> loop_mode=one_shot <region> sample=a.wav loop_mode=loop_continuous <region>"
                  "<group> <region> sample=b.wav");
    EXPECT_FALSE(o->zone(0).OneShot) << "the region's own loop mode wins";
    EXPECT_EQ(o->zone(0).ExtendedParameters, " loop_mode=loop_continuous");
    EXPECT_TRUE(o->zone(1).OneShot) << "a region of no line plays as its group";
    EXPECT_FALSE(o->zone(2).OneShot);

    o = open("<group> loop_mode=one_shot loopmode=loop_continuous <region> sample=a.wav");
    EXPECT_FALSE(o->zone(0).OneShot);
    o = open("<group> loop_mode=no_loop <group> loop_mode=sustain <group> trigger=release "
             "<group> trigger=Legato <group> trigger=first trigger=first <region>");
    EXPECT_EQ(o->group(0).ExtendedParameters, " loop_mode=no_loop");
    // A word players do not know stays: it plays as the sample's own loop.
    EXPECT_EQ(o->group(1).ExtendedParameters, " loop_mode=sustain");
    EXPECT_TRUE(o->group(2).TriggerOnRelease);
    EXPECT_EQ(o->group(2).Name, "Group 3 LoVel: 0 HiVel: 127 - Release");
    EXPECT_FALSE(o->group(3).TriggerOnRelease);
    EXPECT_EQ(o->group(3).ExtendedParameters, " trigger=Legato");
    // The second line replaces the first item; the blank before it stays.
    EXPECT_EQ(o->group(4).ExtendedParameters, "  trigger=first");
}

TEST(SfzGroup, NoteAndControllerTriggers)
{
    struct Case {
        const char* lines;
        qint64 note, cc, low, high;
        const char* ext;
    };
    const Case cases[] = {
        {"sw_last=36", 36, -1, -1, -1, ""},
        // The later line replaces the earlier; one that names no key leaves
        // none, and the controller range it left to the text is the group's.
        {"sw_last=36 sw_last=40", 40, -1, -1, -1, ""},
        {"sw_last=36 sw_last=abc", -1, -1, -1, -1, " sw_last=abc"},
        {"sw_last=36 locc64=0 sw_last=abc", -1, 64, 0, 127, "  sw_last=abc"}, // the bound's blank stays
        {"sw_last=36 sw_last=abc locc64=0", -1, 64, 0, 127, " sw_last=abc"},
        {"locc64=0 hicc64=63 sw_last=36 sw_last=40", 40, 64, 0, 63, ""},
        {"sw_last=c2", 36, -1, -1, -1, ""}, // a note name, like every key opcode
        {"locc64=0", -1, 64, 0, 127, ""},
        {"hicc64=63", -1, 64, 0, 63, ""},
        // One controller's range; another's stays as text, the last line of a bound wins.
        {"locc64=0 hicc64=63 locc1=10 hicc1=20", -1, 64, 0, 63, " locc1=10 hicc1=20"},
        {"locc1=0 hicc1=63 locc64=64 hicc64=127", -1, 1, 0, 63, " locc64=64 hicc64=127"},
        {"hicc1=63 locc64=64 locc1=10", -1, 1, 10, 63, " locc64=64"},
        {"locc64=0 hicc64=63 locc64=10", -1, 64, 10, 63, ""},
        {"sw_last=36 locc64=0", 36, -1, -1, -1, " locc64=0"},
        {"locc64=0 hicc64=127 sw_last=36", 36, 64, 0, 127, ""},
        // No number in the name: no opcode players know, kept as text.
        {"locc=5", -1, -1, -1, -1, " locc=5"},
    };
    for (const Case& c : cases) {
        auto o = open((QByteArray("<group> ") + c.lines + " <region>").constData());
        const mp_Groups& g = o->group(0);
        EXPECT_EQ(g.sw_last_notenr, c.note) << c.lines;
        EXPECT_EQ(g.sw_controllernr, c.cc) << c.lines;
        EXPECT_EQ(g.sw_controllerlow, c.low) << c.lines;
        EXPECT_EQ(g.sw_controllerhigh, c.high) << c.lines;
        EXPECT_EQ(g.ExtendedParameters, QString::fromUtf8(c.ext)) << c.lines;
    }
}

// ---- region opcodes ----

TEST(SfzRegion, KeysAndSample)
{
    struct Case {
        const char* lines;
        qint64 root, lo, hi;
    };
    // hikey=127/lokey=0 where needed keep the widening out of the way.
    const Case cases[] = {
        {"sample=a.wav key=62", 62, 62, 62},
        {"lokey=40 hikey=50 pitch_keycenter=45", 45, 40, 50},
        {"lokey=40 key=60 key=62", 62, 62, 62},
        {"lokey=0 key=60", 60, 60, 60},
        {"hikey=0 sample=a.wav lokey=60", 60, 60, 0}, // the file's hikey stays
        {"key=c4", 60, 60, 60},
        // No note plays these: the zone keeps the keys it had without them.
        {"key=", 60, 60, 60},
        {"key=200", 60, 60, 60},
        {"key=-5", 60, 60, 60},
        {"key=61.9", 61, 61, 61},
        {"LoKey=40 hikey=41", 60, 40, 41},
    };
    for (const Case& c : cases) {
        auto o = open((QByteArray("<region> ") + c.lines).constData());
        EXPECT_EQ(o->zone(0).RootKey, c.root) << c.lines;
        EXPECT_EQ(o->zone(0).KeyLow, c.lo) << c.lines;
        EXPECT_EQ(o->zone(0).KeyHigh, c.hi) << c.lines;
    }
    auto o = open("<region> lokey2=40 locc64=0 trigger=release");
    EXPECT_EQ(o->zone(0).ExtendedParameters, " lokey2=40 locc64=0 trigger=release");
    EXPECT_FALSE(o->group(0).TriggerOnRelease);
}

TEST(SfzRegion, PointsVelocityTuning)
{
    auto o = open("<region> loopstart=\noffset=abc loop_start=100 loopstart=200 loopend=-3.7 end=441 "
                  "lovel=0.5 hivel=64.9 tune=150 transpose=-200"
                  "<region> loopstart=200 loop_start=100 offset=12.9 end=100 end=-5 lovel=-5 hivel=300 tune=-0.5 "
                  "transpose=12 <region> hivel=\nlovel=100 <region> hivel=0 sample=a.wav <region> sample=a.wav hivel=0"
                  "<region> loopstart=99999999999999999999999 hivel=c4 tune=-150");
    EXPECT_EQ(o->zone(0).loopstart, 200);
    EXPECT_EQ(o->zone(0).Samplestart, 0);
    EXPECT_EQ(o->zone(0).loopend, -1) << "below 0: players loop to the sample's end, as with none";
    EXPECT_EQ(o->zone(0).Sampleend, 441);
    // A fractional bound plays from (up to) the next whole number.
    EXPECT_EQ(o->zone(0).VeloLow, 1);
    EXPECT_EQ(o->zone(0).VeloHigh, 65);
    EXPECT_EQ(o->zone(0).TuneOffset, 100);
    EXPECT_EQ(o->zone(0).SemitoneOffset, -127);
    EXPECT_EQ(o->zone(1).loopstart, 100);
    EXPECT_EQ(o->zone(1).Samplestart, 12);
    EXPECT_EQ(o->zone(1).Sampleend, -1) << "the later end, at or below 0, leaves it silent";
    EXPECT_TRUE(o->zone(1).ExtendedParameters.contains(QLatin1String(" end=-5")));
    EXPECT_EQ(o->zone(1).VeloLow, 0);
    EXPECT_EQ(o->zone(1).VeloHigh, 127);
    EXPECT_EQ(o->zone(1).TuneOffset, 0);
    EXPECT_EQ(o->zone(1).SemitoneOffset, 12);
    EXPECT_EQ(o->zone(2).VeloLow, 100);
    EXPECT_EQ(o->zone(2).VeloHigh, 127) << "no number: the default";
    EXPECT_EQ(o->zone(3).VeloHigh, 0) << "a sample line sets no velocity";
    EXPECT_EQ(o->zone(4).VeloHigh, 0);
    EXPECT_EQ(o->zone(5).loopstart, -1) << "beyond 64 bits: no number, none";
    EXPECT_EQ(o->zone(5).VeloHigh, 127) << "a note name is no velocity";
    EXPECT_EQ(o->zone(5).TuneOffset, -100);
    EXPECT_EQ(o->zone(2).loopstart, -1);
    EXPECT_FALSE(o->ins.OriginalSFZFileText.contains(QLatin1String("Region: end=")));

    // Kept as text, the later line replacing the earlier; one of no number
    // plays the whole sample.
    o = open("<region> END=-2 <region> end=-0.5 end=0 <region> end=-1 end=500 <region> end=500 end=abc");
    EXPECT_FALSE(o->ins.OriginalSFZFileText.contains(QLatin1String("Region: end=")));
    EXPECT_EQ(o->zone(0).ExtendedParameters.toLower(), " end=-2");
    EXPECT_EQ(o->zone(1).ExtendedParameters.simplified(), "end=0");
    EXPECT_EQ(o->zone(1).Sampleend, -1);
    EXPECT_EQ(o->zone(2).ExtendedParameters.trimmed(), "");
    EXPECT_EQ(o->zone(2).Sampleend, 500);
    EXPECT_EQ(o->zone(3).ExtendedParameters.trimmed(), "");
    EXPECT_EQ(o->zone(3).Sampleend, -1);
}

TEST(SfzRegion, LevelPanLoopModeKeyTrackAndExtraText)
{
    auto o = open("<region> volume=-200 pan=1,5 Loop_Mode=ONE_SHOT pitch_keytrack=0 AmpEG_Release=0.5 cutoff=1000"
                  "<region> volume=60 pan=-150 LOOP_MODE=No_Loop pitch_keytrack=0.0\n=5\nx=\nx="
                  "<region> volume=-6.5dB loopmode=loop_sustain <region> volume=c5 loop_mode=release volume=");
    EXPECT_EQ(o->zone(0).Volume, -144);
    EXPECT_EQ(o->zone(0).pan, 1) << "a comma ends the number";
    // Only the exact word is one: ONE_SHOT stays, as the sample's own loop.
    EXPECT_FALSE(o->zone(0).OneShot);
    EXPECT_TRUE(o->zone(0).ConstantPitch);
    EXPECT_EQ(o->zone(0).ExtendedParameters, " loop_mode=ONE_SHOT ampeg_release=0.5 cutoff=1000");
    EXPECT_EQ(o->zone(1).Volume, 50);
    EXPECT_EQ(o->zone(1).pan, -100);
    EXPECT_FALSE(o->zone(1).OneShot);
    EXPECT_TRUE(o->zone(1).ConstantPitch) << "0.0 is no tracking";
    // A line that begins with "=" players pass over.
    EXPECT_EQ(o->zone(1).ExtendedParameters, " loop_mode=No_Loop x= x=");
    EXPECT_EQ(o->zone(2).Volume, -6.5);
    EXPECT_EQ(o->zone(2).ExtendedParameters, " loopmode=loop_sustain");
    EXPECT_EQ(o->zone(3).Volume, 0);
    EXPECT_EQ(o->zone(3).ExtendedParameters, " loop_mode=release");
}

// ---- after the parse ----

std::vector<std::pair<qint64, qint64>> ranges(const Opened& o)
{
    std::vector<std::pair<qint64, qint64>> r;
    for (const mp_Zones& z : o.ins.ZoneSamples)
        r.emplace_back(z.KeyLow, z.KeyHigh);
    return r;
}

using R = std::vector<std::pair<qint64, qint64>>;

TEST(SfzAfterParse, WideningOfOpenKeyRanges)
{
    EXPECT_EQ(ranges(*open("<region> sample=a.wav pitch_keycenter=60 <region> sample=b.wav pitch_keycenter=64")),
              (R{{0, 63}, {64, 127}}));
    EXPECT_EQ(ranges(*open("<group> <region> sample=a.wav pitch_keycenter=60 "
                           "<group> <region> sample=b.wav pitch_keycenter=64")),
              (R{{0, 127}, {0, 127}}));
    EXPECT_EQ(ranges(*open("<region> sample=a.wav pitch_keycenter=60 hivel=63 "
                           "<region> sample=b.wav pitch_keycenter=64 lovel=64")),
              (R{{0, 127}, {0, 127}}));
    EXPECT_EQ(ranges(*open("<region> sample=a.wav <region> sample=b.wav")), (R{{0, 127}, {60, 60}}));
    EXPECT_EQ(ranges(*open("<region> sample=a.wav key=60")), (R{{60, 60}}));
    EXPECT_EQ(ranges(*open("<region> sample=a.wav lokey=48")), (R{{48, 127}}));
}

TEST(SfzAfterParse, CommonSampleFolder)
{
    auto o = open("<region> sample=Samples/Piano/C4.wav");
    EXPECT_EQ(o->ins.offsetPath(), "Samples/Piano/");
    EXPECT_EQ(o->zone(0).Samplename, "C4.wav");

    o = open("<control> default_path=Samples/Piano/ <region> sample=C4.wav <region> sample=Soft/C5.wav");
    EXPECT_EQ(o->ins.offsetPath(), "Samples/Piano/");
    EXPECT_EQ(o->zone(0).Samplename, "C4.wav");
    EXPECT_EQ(o->zone(1).Samplename, "Soft/C5.wav");
    EXPECT_EQ(o->ins.GetCompleteSamplePath(0), "/data/inst/Samples/Piano/C4.wav");

    o = open("<region> sample=Piano/C4.wav <region> sample=PianoSoft/C4.wav");
    EXPECT_EQ(o->ins.offsetPath(), "");
    EXPECT_EQ(o->zone(0).Samplename, "Piano/C4.wav");

    // A zone without a sample: no common folder, yet the prefix is not doubled.
    o = open("<control> default_path=Samples/ <group> sample=g.wav <region> volume=1 <region> sample=a.wav <region>");
    EXPECT_EQ(o->ins.offsetPath(), "Samples/");
    EXPECT_EQ(o->zone(0).Samplename, "g.wav");
    EXPECT_EQ(o->zone(1).Samplename, "a.wav");
    EXPECT_EQ(o->ins.GetCompleteSamplePath(1), "/data/inst/Samples/a.wav");

    // Two control sections with their own prefixes: every name keeps its folder.
    o = open("<control> default_path=A/ <region> sample=a.wav <control> default_path=B/ <region> sample=b.wav "
             "<region>");
    EXPECT_EQ(o->ins.offsetPath(), "");
    EXPECT_EQ(o->zone(0).Samplename, "A/a.wav");
    EXPECT_EQ(o->zone(1).Samplename, "B/b.wav");

    // Absolute sample folders do not hang below the instrument's folder.
    o = open("<region> sample=/home/me/Piano/a.wav <region> sample=/home/me/Piano/b.wav");
    EXPECT_EQ(o->ins.offsetPath(), "/home/me/Piano/");
    EXPECT_EQ(o->ins.GetCompleteSamplePath(0), "/home/me/Piano/a.wav");
    o = open("<control> default_path=C:\\Samples\\ <region> sample=a.wav");
    EXPECT_EQ(o->ins.offsetPath(), "C:/Samples/");
    EXPECT_EQ(o->ins.GetCompleteSamplePath(0), "C:/Samples/a.wav");
}

// A sample value beginning with "*" is a generator; any other names a file,
// whatever the folder in front of it.
TEST(SfzAfterParse, OnlyAValueBeginningWithAStarIsAGenerator)
{
    const struct {
        const char* text;
        size_t zone;
        bool generator;
        const char* complete;
    } cases[] = {
        {"<region> sample=*sine", 0, true, "*sine"},
        {"<group> sample=*noise <region> key=60", 0, true, "*noise"},
        {"<control> default_path=Lib/ <region> sample=*saw", 0, true, "*saw"},
        {"<control> default_path=*Lib/ <region> sample=a.wav", 0, false, "/data/inst/*Lib/a.wav"},
        {"<region> sample=.\\*sine.wav", 0, false, "/data/inst/*sine.wav"},
        {"<region> sample=Synth\\*a.wav <region> sample=Synth\\*b.wav", 1, false, "/data/inst/Synth/*b.wav"},
        {"<region> sample=Synth\\*a.wav <region> sample=*a", 0, false, "/data/inst/Synth/*a.wav"},
    };
    for (const auto& c : cases) {
        auto o = open(c.text);
        ASSERT_TRUE(o->ok) << c.text;
        EXPECT_EQ(o->ins.isGeneratorZone(qint64(c.zone)), c.generator) << c.text;
        EXPECT_EQ(o->ins.GetCompleteSamplePath(qint64(c.zone)), c.complete) << c.text;
    }
}

TEST(SfzAfterParse, GroupNamesFromHeaderComments)
{
    auto o = open("<group>   //  Piano soft  \nlovel=0\n<group>\nname=Opcode\n<group> // Loud\nhivel=100\n"
                  "<group> //\n name=Gone\n<group> // Vel = 64\n<region>\n");
    ASSERT_EQ(o->ins.mapGroups.size(), 5u);
    EXPECT_EQ(o->group(0).Name, "Piano soft");
    EXPECT_EQ(o->group(1).Name, "Opcode");
    EXPECT_EQ(o->group(2).Name, "Loud");
    EXPECT_EQ(o->group(3).Name, "Group 4 LoVel: 0 HiVel: 127");
    EXPECT_EQ(o->group(4).Name, "Vel=64");

    // Regions before the first header: their group has no comment of its own.
    o = open("<region> sample=a.wav\r\n<group> // First\r\n<region> sample=b.wav\r\n<group>\r\n<group> // Third");
    EXPECT_EQ(o->group(0).Name, "Group 1 LoVel: 0 HiVel: 127");
    EXPECT_EQ(o->group(1).Name, "First");
    EXPECT_EQ(o->group(2).Name, "Group 3 LoVel: 0 HiVel: 127");
    EXPECT_EQ(o->group(3).Name, "Third");
}

TEST(SfzAfterParse, WavRefreshOnlyWhenTheSettingAsks)
{
    QTemporaryDir dir;
    const QByteArray wav = WavBuilder().fmt(1, 44100, 16).data(2000).smpl(60, 0, {{100, 900}}).bytes();
    QFile f(dir.filePath(QStringLiteral("a.wav")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(wav);
    f.close();
    QFile sfz(dir.filePath(QStringLiteral("i.sfz")));
    ASSERT_TRUE(sfz.open(QIODevice::WriteOnly));
    sfz.write("<region> sample=a.wav end=5000 loop_start=1 loop_end=2\n");
    sfz.close();

    for (bool refresh : {false, true}) {
        ScriptedHost host;
        Instrument ins(&host);
        Preferences prefs;
        prefs.prefs_alwaysupdateloopinfofromwavfiles = refresh;
        ASSERT_TRUE(OpenSFZFile(ins, sfz.fileName(), prefs));
        EXPECT_EQ(ins.ZoneSamples[0].loopstart, refresh ? 100 : 1);
        EXPECT_EQ(ins.ZoneSamples[0].loopend, refresh ? 900 : 2);
        EXPECT_EQ(ins.ZoneSamples[0].Sampleend, refresh ? 999 : 5000);
        EXPECT_FALSE(ins.GeraedeLaeuftUpdate);
    }
}

// ---- whole files as other tools write them ----

QString dataPath(const char* name)
{
    return QStringLiteral(ZONARIS_SFZ_DATA "/") + QLatin1String(name);
}

TEST(SfzFiles, RegionsOnlyWithNoteNames)
{
    ScriptedHost host;
    Instrument ins(&host);
    RootkeyNameConv::FillNoteListAtStart(true);
    ASSERT_TRUE(OpenSFZFile(ins, dataPath("regions_only.sfz"), Preferences{}));
    ASSERT_EQ(ins.ZoneSamples.size(), 4u);
    ASSERT_EQ(ins.mapGroups.size(), 1u);
    EXPECT_EQ(ins.instrumentName(), "regions_only");
    EXPECT_EQ(ins.offsetPath(), "samples/");
    EXPECT_EQ(ins.ZoneSamples[0].Samplename, "Piano C3.wav");
    EXPECT_EQ(ins.ZoneSamples[0].RootKey, 48);
    EXPECT_EQ(ins.ZoneSamples[0].KeyLow, 0);
    EXPECT_EQ(ins.ZoneSamples[0].KeyHigh, 50);
    EXPECT_EQ(ins.ZoneSamples[1].KeyLow, 51);
    EXPECT_EQ(ins.ZoneSamples[3].KeyHigh, 127);
    EXPECT_EQ(ins.ZoneSamples[3].VeloLow, 64);
    EXPECT_EQ(ins.ZoneSamples[2].loopstart, 1200);
    EXPECT_EQ(ins.ZoneSamples[2].loopend, 88000);
    EXPECT_EQ(ins.mapGroups[0].Name, "Group 1 LoVel: 0 HiVel: 127");
    EXPECT_FALSE(ins.KeinSpeichernDaUnsupportedParams);
}

TEST(SfzFiles, ControlGlobalGroupsWindowsText)
{
    ScriptedHost host;
    Instrument ins(&host);
    RootkeyNameConv::FillNoteListAtStart(true);
    ASSERT_TRUE(OpenSFZFile(ins, dataPath("control_global_group.sfz"), Preferences{}));
    ASSERT_EQ(ins.mapGroups.size(), 2u);
    ASSERT_EQ(ins.ZoneSamples.size(), 4u);
    // The comment names are Windows-1252 text.
    EXPECT_EQ(ins.mapGroups[0].Name, QString::fromUtf8("Sustain \u00e9t\u00e9"));
    EXPECT_EQ(ins.mapGroups[1].Name, "Release");
    EXPECT_TRUE(ins.mapGroups[1].TriggerOnRelease);
    EXPECT_EQ(ins.mapGroups[0].VeloHigh, 100);
    EXPECT_EQ(ins.mapGroups[0].ExtendedParameters, "\r\n ampeg_release=0.4\r\n");
    EXPECT_EQ(ins.mapGroups[1].ExtendedParameters, "\r\n  ampeg_release=2");
    EXPECT_EQ(ins.mapGroups[1].Volume, -12);
    EXPECT_EQ(ins.offsetPath(), "Samples/");
    EXPECT_EQ(ins.ZoneSamples[0].Samplename, "Sus/C4.wav");
    EXPECT_EQ(ins.ZoneSamples[3].Samplename, "Rel/E4.wav");
    EXPECT_EQ(ins.ZoneSamples[0].RootKey, 60);
    EXPECT_EQ(ins.ZoneSamples[0].KeyLow, 60);
    EXPECT_EQ(ins.ZoneSamples[0].KeyHigh, 60);
    EXPECT_EQ(ins.ZoneSamples[3].GroupNumber, 1);
    EXPECT_EQ(ins.ZoneSamples[1].ExtendedParameters, " amp_veltrack=80");
    EXPECT_EQ(ins.GlobalAdditionals, "");
}

// A library's entry file (kept apart from the fixtures that load) takes its
// regions from #include files: whatever is said about it says that first.
TEST(SfzFiles, AnEntryFileOfIncludesIsNamedFirst)
{
    const QString note =
        QStringLiteral("This file uses #include, which is not expanded: regions in included files are not loaded.");
    RootkeyNameConv::FillNoteListAtStart(true);
    QFile entry(dataPath("library/Sax.sfz"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());

    // As it is: refused, with the note; its control opcodes stay as text.
    ScriptedHost host;
    Instrument ins(&host);
    EXPECT_FALSE(OpenSFZFile(ins, dataPath("library/Sax.sfz"), Preferences{}));
    EXPECT_TRUE(ins.ZoneSamples.empty());
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("The file \"Sax.sfz\" holds no regions. Nothing was loaded.")});
    ASSERT_EQ(host.messageExplanations.size(), 1);
    const QStringList lines = host.messageExplanations.first().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines, QStringList{note}) << host.messageExplanations.first().toStdString();

    // With a region of its own it loads, and the report opens with the note.
    ScriptedHost loadedHost;
    Instrument loaded(&loadedHost);
    ASSERT_TRUE(OpenSFZText(loaded, dataPath("library/Sax.sfz"), text + QStringLiteral("<region> sample=C4.wav key=60\n"),
                            Preferences{}));
    ASSERT_EQ(loadedHost.originalSfzShown.size(), 1);
    EXPECT_TRUE(loadedHost.originalSfzShown.first().startsWith(note + QStringLiteral("\r\n\r\n\r\n")))
        << loadedHost.originalSfzShown.first().toStdString();
    EXPECT_TRUE(loaded.KeinSpeichernDaUnsupportedParams);
}

TEST(SfzFiles, HandWritten)
{
    ScriptedHost host;
    Instrument ins(&host);
    RootkeyNameConv::FillNoteListAtStart(true);
    ASSERT_TRUE(OpenSFZFile(ins, dataPath("hand_written.sfz"), Preferences{}));
    ASSERT_EQ(ins.ZoneSamples.size(), 3u);
    EXPECT_EQ(ins.ZoneSamples[0].Samplename, "kick.wav");
    EXPECT_EQ(ins.ZoneSamples[0].KeyLow, 36);
    EXPECT_EQ(ins.ZoneSamples[0].KeyHigh, 36);
    EXPECT_TRUE(ins.ZoneSamples[0].OneShot);
    EXPECT_EQ(ins.ZoneSamples[1].Samplename, "snare soft.wav");
    EXPECT_EQ(ins.ZoneSamples[1].RootKey, 38);
    EXPECT_EQ(ins.ZoneSamples[1].VeloHigh, 90);
    EXPECT_EQ(ins.ZoneSamples[2].Samplename, "snare hard.wav");
    EXPECT_EQ(ins.ZoneSamples[2].VeloLow, 91);
    EXPECT_EQ(ins.mapGroups[0].Name, "Drums");
    EXPECT_EQ(ins.GlobalAdditionals, ""); // lines without "=" are dropped
}

} // namespace

namespace {

// Whatever the text, an open that loads leaves a consistent instrument.
TEST(SfzOpen, GarbageKeepsTheModelConsistent)
{
    const char* const tokens[] = {"<region>", "<group>", "<control>", "<global>", "<curve>", " ", "\n", "\r", "\t",
                                  "=", "sample=", "key=", "lokey=", "hikey=", "pitch_keycenter=", "lovel=", "hivel=",
                                  "octave_offset=", "default_path=", "sw_last=", "locc1=", "hicc", "end=", "-",
                                  "99999999999999999999", "c#4", "x", "//", "/*", "*/", ".", ",", "\\", "1.5", "0"};
    std::uint32_t seed = 99;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    RootkeyNameConv::FillNoteListAtStart(true);
    for (int round = 0; round < 1500; ++round) {
        QString text;
        const int count = 1 + next() % 40;
        for (int k = 0; k < count; ++k)
            text += QString::fromUtf8(tokens[next() % std::size(tokens)]);
        ScriptedHost host;
        Instrument ins(&host);
        if (!OpenSFZText(ins, QStringLiteral("/x/G.sfz"), text, Preferences{}))
            continue;
        ASSERT_FALSE(ins.mapGroups.empty()) << text.toStdString();
        for (const mp_Zones& z : ins.ZoneSamples) {
            ASSERT_GE(z.GroupNumber, 0) << text.toStdString();
            ASSERT_LT(z.GroupNumber, qint64(ins.mapGroups.size())) << text.toStdString();
            for (qint64 v : {z.RootKey, z.KeyLow, z.KeyHigh, z.VeloLow, z.VeloHigh}) {
                ASSERT_GE(v, 0) << text.toStdString();
                ASSERT_LE(v, 127) << text.toStdString();
            }
        }
        for (const mp_Groups& g : ins.mapGroups)
            ASSERT_FALSE(g.Name.trimmed().isEmpty());
        ASSERT_FALSE(ins.GeraedeLaeuftUpdate);
    }
}

} // namespace

namespace {

// A group of very many lines is not searched again for each of them.
// Unoptimised sanitizer builds run this reader several times slower; a
// quadratic walk would still be far beyond the limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kSanitizerSlowdown = 6;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr qint64 kSanitizerSlowdown = 6;
#else
constexpr qint64 kSanitizerSlowdown = 1;
#endif
#else
constexpr qint64 kSanitizerSlowdown = 1;
#endif

TEST(SfzOpen, GroupOfManyLinesOpensInTime)
{
    QString text = QStringLiteral("<global> cutoff=1 <group>\n");
    for (int i = 0; i < 60000; ++i)
        text += QStringLiteral("label_cc%1=x\n").arg(i);
    text += QStringLiteral("cutoff=2 label_cc7=y\n<region> sample=a.wav");
    ScriptedHost host;
    Instrument ins(&host);
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(OpenSFZText(ins, QStringLiteral("/x/Big.sfz"), text, Preferences{}));
    EXPECT_LT(timer.elapsed(), 5000 * kSanitizerSlowdown);
    const QString& ext = ins.mapGroups[0].ExtendedParameters;
    EXPECT_TRUE(ext.startsWith(QLatin1String("\r\n label_cc0=x\r\n label_cc1=x")));
    EXPECT_TRUE(ext.endsWith(QLatin1String("label_cc59999=x\r\n cutoff=2 label_cc7=y")));
    EXPECT_TRUE(ext.contains(QLatin1String(" label_cc6=x\r\n label_cc8=x")));
}

} // namespace
