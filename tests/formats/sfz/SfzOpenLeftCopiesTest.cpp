// The open's bookkeeping, and what saves that did not finish left beside
// the file and its samples.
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
#include "SfzReaderFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

#include <unistd.h>

using namespace sfzreadertest;

namespace {

// ---- the open: bookkeeping and what killed saves left ----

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

} // namespace
