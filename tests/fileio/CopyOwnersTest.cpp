#include "fileio/BackupCopies.h"
#include "fileio/ContentDigest.h"
#include "fileio/ReplacementFile.h"
#include "fileio/WholeFileWrite.h"

#include "AnotherUser.h"
#include "FileBytes.h"
#include "KilledSave.h"
#include "ProcessesInStep.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = fileio::LeftBehind::Kind;

bool linked(const QString& from, const QString& to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A file of a 244-byte name has its copies' names cut; a file named just as
// that cut name has the same copy names. Each passes over the other's copy:
// the namesake's open names nothing and its save leaves the long-named
// file's only old contents, whatever the namesake holds, and each file's
// open names its own copy alone once both were torn by killed saves.
TEST(CopyOwners, ACopyBelongsToTheOneFileItCopies)
{
    const QByteArray longName = QByteArray(240, 'l') + ".sfz";
    const QByteArray copyName = fileio::backupName(longName, 0);
    const QByteArray namesake = copyName.chopped(int(std::strlen(".zonaris-backup")));
    ASSERT_EQ(fileio::backupName(namesake, 0), copyName);
    for (const QByteArray& namesakeHolds : {QByteArray("old\n"), QByteArray("other\n")}) {
        SCOPED_TRACE(namesakeHolds.toStdString());
        QTemporaryDir dir;
        const QString target = dir.filePath(QFile::decodeName(longName));
        ASSERT_TRUE(store(target, "old\n"));
        ASSERT_TRUE(linked(target, dir.filePath(QStringLiteral("second.sfz"))));
        ASSERT_TRUE(killSaveAt(target, {"new\n", "more\n"}, fileio::InPlaceStep::Piece));
        const QString copy = dir.filePath(QFile::decodeName(copyName));
        ASSERT_EQ(bytesOf(copy), QByteArray("old\n"));

        const QString other = dir.filePath(QFile::decodeName(namesake));
        ASSERT_TRUE(store(other, namesakeHolds));
        EXPECT_TRUE(fileio::leftBeside(other).empty());
        QString leftBehind;
        int code = -1;
        fileio::replaceFileWith(other, "next\n", &leftBehind, &code);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(leftBehind, QString());
        EXPECT_EQ(bytesOf(copy), QByteArray("old\n")) << "the long-named file's copy stays";

        // The namesake torn too: its copy takes the next name.
        ASSERT_TRUE(linked(other, dir.filePath(QStringLiteral("namesake-too.sfz"))));
        ASSERT_TRUE(killSaveAt(other, {"torn\n", "more\n"}, fileio::InPlaceStep::Piece));
        const std::vector<fileio::LeftBehind> ofLong = fileio::leftBeside(target);
        ASSERT_EQ(ofLong.size(), 1u);
        EXPECT_EQ(ofLong[0].kind, Kind::Differs);
        EXPECT_EQ(ofLong[0].name, copyName);
        const std::vector<fileio::LeftBehind> ofNamesake = fileio::leftBeside(other);
        ASSERT_EQ(ofNamesake.size(), 1u);
        EXPECT_EQ(ofNamesake[0].kind, Kind::Differs);
        EXPECT_EQ(ofNamesake[0].name, fileio::backupName(namesake, 1));
        EXPECT_TRUE(fileio::leftBehindNotice(QFile::decodeName(longName), ofLong).title.contains(
            QStringLiteral("may be torn")));
    }
}

// The same of hidden files: a file of a 250-byte name has its hidden names
// cut, and a file named just as that cut name has its own whole. Each file's open
// and save name only the hidden files of its own killed saves, also before
// the file is there.
TEST(CopyOwners, AHiddenFileIsNamedOnlyToTheFileItWasFor)
{
    const QByteArray longName = QByteArray(246, 'l') + ".sfz";
    const QByteArray namesake = fileio::hiddenStem(longName).mid(1).chopped(1);
    ASSERT_LT(namesake.size(), longName.size());
    const auto hiddenIn = [](const QString& folder) {
        return QDir(folder).entryList({QStringLiteral(".l*")}, QDir::Files | QDir::Hidden);
    };
    const auto hiddenOf = [](const std::vector<fileio::LeftBehind>& left) {
        QStringList names;
        for (const fileio::LeftBehind& each : left) {
            EXPECT_EQ(each.kind, Kind::Temporary);
            names << QFile::decodeName(each.name);
        }
        return names;
    };
    QTemporaryDir dir;
    const QString target = dir.filePath(QFile::decodeName(longName));
    const QString other = dir.filePath(QFile::decodeName(namesake));
    ASSERT_TRUE(store(target, "old\n"));
    ASSERT_TRUE(killReplacementBeforeReadBack(target, {"killed\n"}));
    const QStringList ofLong = hiddenIn(dir.path());
    ASSERT_EQ(ofLong.size(), 1);
    EXPECT_EQ(hiddenOf(fileio::leftBeside(target)), ofLong);

    EXPECT_EQ(hiddenOf(fileio::leftBeside(other)), QStringList()) << "before the namesake is there";
    ASSERT_TRUE(store(other, "other\n"));
    EXPECT_EQ(hiddenOf(fileio::leftBeside(other)), QStringList());
    QString leftBehind;
    int code = -1;
    fileio::replaceFileWith(other, "next\n", &leftBehind, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(leftBehind, QString());

    // The namesake's own killed save: each names its own hidden file alone.
    ASSERT_TRUE(killReplacementBeforeReadBack(other, {"torn\n"}));
    QStringList both = hiddenIn(dir.path());
    ASSERT_EQ(both.size(), 2);
    both.removeAll(ofLong[0]);
    EXPECT_EQ(hiddenOf(fileio::leftBeside(other)), both);
    EXPECT_EQ(hiddenOf(fileio::leftBeside(target)), ofLong);
    fileio::replaceFileWith(target, "new\n", &leftBehind, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(leftBehind, QStringLiteral("a hidden file of a save of it that did not finish stays as %1")
                              .arg(dir.filePath(ofLong[0])));
}

// A copy that cannot be opened is named with why: a torn file's copy that
// another program holds under a write lease keeps the open from reading it,
// and the open and the save say so, and that the file may be torn.
TEST(CopyOwners, ACopyThatCannotBeOpenedIsNamedWithWhy)
{
    QTemporaryDir dir;
    const QString target = twoNames(dir.path(), "old text\n");
    ASSERT_TRUE(killSaveAt(target, {"new\n", "more\n"}, fileio::InPlaceStep::Piece));
    const QString copy = dir.filePath(QStringLiteral("a.sfz.zonaris-backup"));
    ProcessesInStep lessee({leasingRound(QFile::encodeName(copy), F_WRLCK)});
    const auto leased = lessee.round();
    ASSERT_TRUE(leased);
    ASSERT_EQ(leased->at(0), QByteArray("leased"));

    const std::vector<fileio::LeftBehind> left = fileio::leftBeside(target);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].kind, Kind::Unreadable);
    const fileio::LeftNotice notice = fileio::leftBehindNotice(QStringLiteral("a.sfz"), left);
    EXPECT_EQ(notice.title, QStringLiteral("The file \"a.sfz\" may be torn: a save into it did not finish."));
    EXPECT_EQ(notice.explanation,
              QStringLiteral("%1 (9 bytes; the file holds 9 bytes) could not be read (another program holds a lease "
                             "on it), so it cannot be compared here: it may be the copy of a save into the file that "
                             "did not finish, which may have left the file torn. It is left as it is, and no save "
                             "removes it while it cannot be read.")
                  .arg(copy));
    const auto [kind, code, named] = lookAndSave(target);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(named.startsWith(QStringLiteral("a file that could not be read stays as %1 (9 bytes; the file holds ")
                                     .arg(copy)))
        << named.toStdString();
    EXPECT_TRUE(named.contains(QStringLiteral("; another program holds a lease on it): it may be the copy of a save")))
        << named.toStdString();
    EXPECT_TRUE(QFileInfo::exists(copy));
}

// A save to a name no file has yet, killed before it read its new file
// back, leaves that hidden file: the save that then makes the file names
// it and leaves it, as a replacement save and as save with samples' copy
// of a sample, which looks in the folder as read once for all its copies.
TEST(CopyOwners, AHiddenFileOfAKilledSaveToANewNameIsNamedByTheSaveThatMakesTheFile)
{
    for (const bool forEntry : {false, true}) {
        SCOPED_TRACE(forEntry ? "a sample's copy" : "a save");
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("n.sfz"));
        ASSERT_TRUE(killReplacementBeforeReadBack(target, {"killed\n"}));
        ASSERT_FALSE(QFileInfo::exists(target));
        const QStringList hidden =
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".n.sfz."));
        ASSERT_EQ(hidden.size(), 1);
        const QString left = dir.filePath(hidden[0]);

        fileio::WholeFileWrite file;
        if (forEntry)
            file.useListing(fileio::LeftInFolder::read(dir.path()));
        int error = forEntry ? file.createForEntry(target, 5) : file.createOver(target, 5);
        if (!error)
            error = file.append("next\n");
        if (!error)
            error = file.commit(target);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(file.leftBehind(),
                  QStringLiteral("a hidden file of a save of it that did not finish stays as %1").arg(left));
        EXPECT_EQ(bytesOf(target), QByteArray("next\n"));
        EXPECT_EQ(bytesOf(left), QByteArray("killed\n"));
    }
}

// What a save says of a file at a copy's name after it is written speaks
// of the file as that save left it: the user's own copy of the file, which
// held just what the file held, beside a save of a longer text, whether the
// save replaces the file or writes into it.
TEST(CopyOwners, WhatASaveSaysOfACopyAfterItIsWrittenSpeaksOfTheFileItLeft)
{
    for (const bool intoItself : {false, true}) {
        SCOPED_TRACE(intoItself ? "into itself" : "replaced");
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("a.sfz"));
        if (intoItself)
            twoNames(dir.path(), "old text\n");
        else
            ASSERT_TRUE(store(target, "old text\n"));
        const QString copy = dir.filePath(QStringLiteral("a.sfz.zonaris-backup"));
        ASSERT_TRUE(store(copy, "old text\n"));
        QString leftBehind;
        int code = -1;
        fileio::replaceFileWith(target, "a longer text than before\n", &leftBehind, &code);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(leftBehind, QStringLiteral("a file that bears no mark of a copy made by a save of this program stays "
                                             "as %1 (9 bytes; the file holds 26 bytes), holding just what the file "
                                             "held before this save")
                                  .arg(copy));
    }
}

// Any user who may write the folder may mark a file of its own as the copy
// of a save: another user's full copy of root's file, marked by that user,
// is told by what its mark says, and its removal by that user's next save
// is promised only where that user may write the file.
TEST(CopyOwners, AnotherUsersMarkIsToldForWhatItSays)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs users of their own";
    for (const mode_t mode : {mode_t(0644), mode_t(0666)}) {
        SCOPED_TRACE(mode);
        QTemporaryDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        const QString target = twoNames(dir.path(), "old\n");
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), mode), 0);
        const QString copy = dir.filePath(QStringLiteral("a.sfz.zonaris-backup"));
        const auto marked = asAnotherUser([&] {
            const int fd = ::open(QFile::encodeName(copy).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            fileio::ContentDigest digest;
            digest.add(QByteArrayView("old\n"));
            const bool done = fd >= 0 && ::write(fd, "old\n", 4) == 4
                && fileio::markCopyWhole(fd, "a.sfz", 4, digest) == 0;
            if (fd >= 0)
                ::close(fd);
            return done;
        });
        ASSERT_TRUE(marked && *marked);

        const std::vector<fileio::LeftBehind> left = fileio::leftBeside(target);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].kind, Kind::Same);
        const QString promise = mode == 0666
            ? QStringLiteral("so the next save of the file by that user removes it, and none of this user's.")
            : QStringLiteral("but that user may not write the file, and no save of this user's removes it.");
        EXPECT_EQ(fileio::leftBehindNotice(QStringLiteral("a.sfz"), left).explanation,
                  QStringLiteral("%1 holds just what the file holds (4 bytes), so the file is whole; its mark says a "
                                 "save of user nobody's made it, %2")
                      .arg(copy, promise));
        const auto [kind, code, named] = lookAndSave(target);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(named, QStringLiteral("a file of user nobody's whose mark says it is a copy of its old contents from "
                                        "a save of that user's into it that did not finish, which held just what the "
                                        "file held, stays as %1")
                             .arg(copy));
        EXPECT_TRUE(QFileInfo::exists(copy));
    }
}

// A save killed before its copy held a byte, as another user in a folder
// of that user's, leaves an empty copy only its owner could write: made
// (0200, no mark yet), or marked. The file is whole, and every open says
// so, the saver's and root's; the saver's next save removes the copy its
// mark names, and leaves an unmarked one as it was, naming it.
TEST(CopyOwners, AnEmptyCopyOfASaveKilledBeforeItsFirstByteTellsOfNoTornFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs users of their own";
    for (const fileio::InPlaceStep step : {fileio::InPlaceStep::CopyMade, fileio::InPlaceStep::CopyMarked}) {
        const bool marked = step == fileio::InPlaceStep::CopyMarked;
        SCOPED_TRACE(marked ? "marked" : "not marked yet");
        QTemporaryDir dir;
        const QString target = twoNames(dir.path(), "text\n");
        giveToAnotherUser(dir.path());
        ASSERT_TRUE(killSaveAt(target, {"new\n"}, step, kAnotherUser, kAnotherUser));
        const QString copy = dir.filePath(QStringLiteral("a.sfz.zonaris-backup"));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &st), 0);
        ASSERT_EQ(st.st_mode & 07777, 0200u);
        ASSERT_EQ(st.st_size, 0);

        const fileio::LeftNotice asRoot = fileio::leftBehindNotice(QStringLiteral("a.sfz"), fileio::leftBeside(target));
        EXPECT_FALSE(asRoot.title.contains(QStringLiteral("may be torn"))) << asRoot.title.toStdString();
        EXPECT_TRUE(asRoot.explanation.contains(
            marked ? QStringLiteral("so the file is whole; its mark says a save of user nobody's made it, so the next "
                                    "save of the file by that user removes it")
                   : QStringLiteral("is empty: a save's copy is empty only before that save writes into the file, so "
                                    "it is no sign of a torn file.")))
            << asRoot.explanation.toStdString();

        const auto bySaver = asAnotherUser([&] {
            const fileio::LeftNotice notice =
                fileio::leftBehindNotice(QStringLiteral("a.sfz"), fileio::leftBeside(target));
            const auto [kind, code, named] = lookAndSave(target);
            return std::tuple(notice.title, notice.explanation, code, named);
        });
        ASSERT_TRUE(bySaver);
        const auto& [title, explanation, code, named] = *bySaver;
        EXPECT_EQ(title, QStringLiteral("A save into the file \"a.sfz\" did not finish, but left it whole."));
        EXPECT_EQ(explanation,
                  QStringLiteral("%1 (0 bytes; the file holds 5 bytes) is an empty file of this user's, which this "
                                 "user may not read: a save's copy is empty only before that save writes into the "
                                 "file, so the file is not torn. The next save of the file by this user removes it "
                                 "where its mark says a save of this user's made it.")
                      .arg(copy));
        EXPECT_EQ(code, 0);
        EXPECT_EQ(bytesOf(target), QByteArray("next\n"));
        EXPECT_EQ(QFileInfo::exists(copy), !marked);
        if (marked) {
            EXPECT_EQ(named, QString());
            continue;
        }
        EXPECT_EQ(named, QStringLiteral("a file that bears no mark of a copy made by a save of this program stays as "
                                        "%1 (0 bytes; the file holds 5 bytes)")
                             .arg(copy));
        ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0200u) << "its mode back";
    }
}

} // namespace
