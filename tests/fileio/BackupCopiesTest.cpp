#include "fileio/BackupCopies.h"
#include "fileio/ReplacementFile.h"

#include "AnotherUser.h"
#include "FileBytes.h"
#include "FileSeams.h"
#include "KilledSave.h"
#include "LockingProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <tuple>

namespace {

bool validUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

QByteArray repeated(const char* piece, int times)
{
    QByteArray bytes;
    for (int i = 0; i < times; ++i)
        bytes += piece;
    return bytes;
}

// Every name gets copy names and hidden names of its own, within the
// system's limit and cut only at a character's edge: two long names that
// share their first 240 bytes, a name of 83 "中" (249 bytes), the longest
// name of "é" and of "中", beside a short name, which stays as it is.
TEST(BackupCopies, EachNameHasCopyNamesOfItsOwnThatFitCutAtACharactersEdge)
{
    const QByteArray shared(240, 'a');
    const QList<QByteArray> names = {
        "Piano.sfz",         shared + "1.sfz",        shared + "2.sfz", repeated("中", 83),
        repeated("中", 85), repeated("é", 127) + "x", repeated("中", 84) + "ab",
    };
    QSet<QByteArray> taken;
    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.toStdString());
        for (int n = 0; n < fileio::kBackupNames; ++n) {
            const QByteArray copy = fileio::backupName(name, n);
            EXPECT_LE(copy.size(), NAME_MAX);
            EXPECT_TRUE(validUtf8(copy)) << copy.toStdString();
            EXPECT_TRUE(copy.contains(".zonaris-backup")) << copy.toStdString();
            EXPECT_FALSE(taken.contains(copy)) << "shared: " << copy.toStdString();
            taken.insert(copy);
        }
        const QByteArray hidden = fileio::hiddenStem(name) + "zzzzzzz";
        EXPECT_LE(hidden.size(), NAME_MAX);
        EXPECT_TRUE(validUtf8(hidden)) << hidden.toStdString();
        EXPECT_FALSE(taken.contains(fileio::hiddenStem(name))) << "shared: " << hidden.toStdString();
        taken.insert(fileio::hiddenStem(name));
    }
    EXPECT_EQ(fileio::backupName("Piano.sfz", 0), QByteArray("Piano.sfz.zonaris-backup"));
    EXPECT_EQ(fileio::backupName("Piano.sfz", 8), QByteArray("Piano.sfz.zonaris-backup-9"));
    EXPECT_EQ(fileio::hiddenStem("Piano.sfz"), QByteArray(".Piano.sfz."));
}

// A save killed right before its new file is read back leaves that hidden
// file beside the old one: the next save names it, and leaves it.
TEST(BackupCopies, AHiddenFileOfAKilledSaveIsNamedByTheNextSave)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a.sfz"));
    ASSERT_TRUE(store(target, "old\n"));
    ASSERT_TRUE(killReplacementBeforeReadBack(target, {"killed\n"}));
    QStringList hidden = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".a.sfz."));
    ASSERT_EQ(hidden.size(), 1);
    const QString left = dir.filePath(hidden[0]);
    EXPECT_EQ(bytesOf(left), QByteArray("killed\n"));

    QString leftBehind;
    int code = -1;
    fileio::replaceFileWith(target, "next\n", &leftBehind, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(leftBehind, QStringLiteral("a hidden file of a save of it that did not finish stays as %1").arg(left));
    EXPECT_EQ(bytesOf(target), QByteArray("next\n"));
    EXPECT_EQ(bytesOf(left), QByteArray("killed\n"));
}

// What the open names as a killed save's hidden file is just what a save
// makes: the hidden names of the smallest and largest random tails, and of
// those at the edge of four characters, are named; hidden files of three
// characters after the stem (another editor's swap file) or of eight are not.
TEST(BackupCopies, TheHiddenNamesASaveMakesAreTheOnesNamed)
{
    struct Case {
        QByteArray name;
        bool named;
    };
    const Case cases[] = {
        {fileio::hiddenName("a.sfz", 0), true},
        {fileio::hiddenName("a.sfz", 35), true},
        {fileio::hiddenName("a.sfz", 36 * 36 * 36 - 1), true}, // "zzz": three digits of its own
        {fileio::hiddenName("a.sfz", 36 * 36 * 36), true},
        {fileio::hiddenName("a.sfz", 0xFFFFFFFFu), true},
        {".a.sfz.swp", false},
        {".a.sfz.zzz", false},
        {".a.sfz.zzzzzzzz", false},
    };
    EXPECT_EQ(fileio::hiddenName("a.sfz", 0), QByteArray(".a.sfz.0000"));
    EXPECT_EQ(fileio::hiddenName("a.sfz", 0xFFFFFFFFu), QByteArray(".a.sfz.1z141z3"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("a.sfz"));
        ASSERT_TRUE(store(target, "old\n"));
        ASSERT_TRUE(store(dir.filePath(QFile::decodeName(c.name)), "killed\n"));
        const std::vector<fileio::LeftBehind> left = fileio::leftBeside(target);
        ASSERT_EQ(left.size(), c.named ? 1u : 0u);
        if (c.named) {
            EXPECT_EQ(left[0].kind, fileio::LeftBehind::Kind::Temporary);
            EXPECT_EQ(left[0].name, c.name);
        }
    }
}

// A save still under way is none that did not finish: its hidden file, held
// locked by another program (flock, or a lock of fcntl's), or made empty just
// now, in the instant before the save locks it, is not named; the same file
// once let go is.
TEST(BackupCopies, AHiddenFileOfASaveUnderWayIsNotNamed)
{
    struct Case {
        const char* what;
        std::optional<LockingProgram::Kind> lock; // none: empty and made just now
    };
    const Case cases[] = {
        {"locked by flock", LockingProgram::Kind::Flock},
        {"locked by fcntl", LockingProgram::Kind::Fcntl},
        {"empty, made just now", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("a.sfz"));
        ASSERT_TRUE(store(target, "old\n"));
        const QString hidden = dir.filePath(QFile::decodeName(fileio::hiddenName("a.sfz", 123456)));
        ASSERT_TRUE(store(hidden, c.lock ? "new\n" : ""));
        std::optional<LockingProgram> program;
        if (c.lock) {
            program.emplace(hidden, *c.lock, true);
            ASSERT_TRUE(program->locked());
        }
        EXPECT_TRUE(fileio::leftBeside(target).empty());
        if (!program)
            continue;
        program.reset();
        const std::vector<fileio::LeftBehind> left = fileio::leftBeside(target);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].path, hidden);
    }
}

// A second name of a sample at a name the rename moves names aside to is
// named as a rename's that did not finish, where the process whose number
// it holds is gone; while that process runs, its rename may be under way,
// and nothing is said. Names of that form that another program gave a file
// of no second name, or that stray from the form, are none.
TEST(BackupCopies, ASecondNameOfARenameThatDidNotFinishIsNamed)
{
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(gone, &status, 0), gone);
    const QByteArray goneName = ".zonaris-rename-" + QByteArray::number(gone) + "-1z141z3";
    struct Case {
        QByteArray name;
        bool named;
    };
    const Case cases[] = {
        {goneName, true},
        {".zonaris-rename-" + QByteArray::number(::getpid()) + "-k3", false},
        {".zonaris-rename-" + QByteArray::number(gone) + "-", false},
        {".zonaris-rename-x" + QByteArray::number(gone) + "-k3", false},
        {goneName + "zz", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("b.wav"));
        ASSERT_TRUE(store(target, "sound"));
        const QString second = dir.filePath(QFile::decodeName(c.name));
        ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(second).constData()), 0);
        const std::vector<fileio::LeftBehind> left = fileio::leftBeside(target);
        ASSERT_EQ(left.size(), c.named ? 1u : 0u);
        if (c.named) {
            EXPECT_EQ(left[0].kind, fileio::LeftBehind::Kind::RenameLink);
            EXPECT_EQ(left[0].path, second);
        }
    }
    // Without a second name of it, a file of that name is nothing a rename left beside the sample.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("b.wav"));
    ASSERT_TRUE(store(target, "sound"));
    ASSERT_TRUE(store(dir.filePath(QFile::decodeName(goneName)), "sound"));
    EXPECT_TRUE(fileio::leftBeside(target).empty());
}

// Nine saves into a file of two names killed after their first piece take
// every name for a copy; one killed before that, while the file had one
// name, left a hidden file. The tenth save is refused, saying that the
// names are taken, and names each copy and the hidden file.
TEST(BackupCopies, TheSaveAfterNineKilledOnesSaysWhyAndNamesWhatTheyLeft)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a.sfz"));
    ASSERT_TRUE(store(target, "old line one\nold line two\n"));
    ASSERT_TRUE(killReplacementBeforeReadBack(target, {"killed\n"}));
    const QStringList hidden =
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".a.sfz."));
    ASSERT_EQ(hidden.size(), 1);
    ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(dir.filePath("b.sfz")).constData()), 0);
    for (int kill = 1; kill <= fileio::kBackupNames; ++kill) {
        SCOPED_TRACE(kill);
        const QByteArray piece = "new " + QByteArray::number(kill) + "\n";
        ASSERT_TRUE(killSaveAt(target, {piece, "rest\n"}, fileio::InPlaceStep::Piece));
    }

    int code = 0;
    const QString reason = fileio::replaceFileWith(target, "next\n", nullptr, &code);
    EXPECT_EQ(code, EEXIST);
    QStringList copies;
    for (int n = 0; n < fileio::kBackupNames; ++n)
        copies << QStringLiteral("a copy of its old contents from a save into it that did not finish, which may have "
                                 "left the file torn, stays as %1")
                      .arg(dir.filePath(QString::fromUtf8(fileio::backupName("a.sfz", n))));
    EXPECT_EQ(reason,
              QStringLiteral("The names %1 to a.sfz.zonaris-backup-9, where a copy of its old contents is kept while "
                             "the file is written, are all taken. It was to be written into itself, since a new file "
                             "in its place could not keep its other hard links.; ")
                      .arg(dir.filePath(QStringLiteral("a.sfz.zonaris-backup")))
                  + copies.join(QStringLiteral("; "))
                  + QStringLiteral("; a hidden file of a save of it that did not finish stays as %1")
                        .arg(dir.filePath(hidden[0])));
    EXPECT_EQ(bytesOf(target), QByteArray("new 9\nne one\nold line two\n")) << "as the last kill left it";
}

// Only a regular file at a copy's name can be a copy: a folder, a link (to
// a file, or to nothing) and a pipe are none, and nothing is said of them;
// each stays as it is.
TEST(BackupCopies, ANonRegularFileAtACopysNameIsNoCopy)
{
    enum What { AFolder, ALinkToAFile, ADanglingLink, APipe };
    for (const What what : {AFolder, ALinkToAFile, ADanglingLink, APipe}) {
        SCOPED_TRACE(what);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("a.sfz"));
        ASSERT_TRUE(store(target, "old\n"));
        const QString other = dir.filePath(QStringLiteral("other"));
        ASSERT_TRUE(store(other, "older\n"));
        giveToAnotherUser(dir.path());
        const QString copy = dir.filePath(QStringLiteral("a.sfz.zonaris-backup"));
        const QByteArray copyName = QFile::encodeName(copy);
        switch (what) {
        case AFolder:
            ASSERT_TRUE(QDir().mkdir(copy));
            break;
        case ALinkToAFile:
            ASSERT_EQ(::symlink(QFile::encodeName(other).constData(), copyName.constData()), 0);
            break;
        case ADanglingLink:
            ASSERT_EQ(::symlink("nothing", copyName.constData()), 0);
            break;
        case APipe:
            ASSERT_EQ(::mkfifo(copyName.constData(), 0600), 0);
            break;
        }
        const auto saved = asAnotherUser([&] {
            const bool nothing = fileio::leftBeside(target).empty();
            QString leftBehind;
            int code = -1;
            fileio::replaceFileWith(target, "next\n", &leftBehind, &code);
            return std::tuple(nothing, code, leftBehind);
        });
        ASSERT_TRUE(saved);
        EXPECT_TRUE(std::get<0>(*saved)) << "nothing left beside it";
        EXPECT_EQ(std::get<1>(*saved), 0);
        EXPECT_EQ(std::get<2>(*saved), QString());
        EXPECT_EQ(bytesOf(target), QByteArray("next\n"));
        EXPECT_TRUE(QFileInfo(copy).isSymLink() || QFileInfo::exists(copy)) << "left as it is";
    }
}

// Many samples at once: folders that are gone, and folders below them, are
// passed over, and a copy beside a sample past them is still found, also in
// a folder beside one that is gone and behind zones of its own folder.
TEST(BackupCopies, CopiesBesideManySamplesAreFoundPastFoldersThatAreGone)
{
    const struct {
        QStringList samples;
        QString copied; // the sample with a copy beside it
    } cases[] = {
        {{"Samples/Layer0/a.wav", "Samples/Layer0/b.wav", "Samples/Layer1/kick.wav"}, "Samples/Layer1/kick.wav"},
        {{"gone/Layer0/a.wav", "gone/Layer1/a.wav", "gone/a.wav", "lib/kick.wav"}, "lib/kick.wav"},
        {{"lib/a.wav", "lib/b.wav", "lib/kick.wav", "gone/x/a.wav"}, "lib/kick.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copied.toStdString());
        QTemporaryDir dir;
        const QString sample = dir.filePath(c.copied);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(sample).path()));
        ASSERT_TRUE(store(sample, "RIFF-old"));
        // Two names: the save goes into the file itself, and is killed there.
        ASSERT_EQ(::link(QFile::encodeName(sample).constData(), QFile::encodeName(sample + "-too").constData()), 0);
        ASSERT_TRUE(killSaveAt(sample, {"RIFF-new"}, fileio::InPlaceStep::Piece));
        QStringList paths;
        for (const QString& s : c.samples)
            paths << dir.filePath(s);
        const auto pathAt = [&](qsizetype i) { return paths[i]; };
        const auto sameFolder = [&](qsizetype i) {
            return QFileInfo(paths[i]).path() == QFileInfo(paths[i - 1]).path();
        };
        const auto found = fileio::leftBesideEach(paths.size(), pathAt, sameFolder);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].first, sample);
        ASSERT_EQ(found[0].second.size(), 1u);
        EXPECT_EQ(found[0].second[0].kind, fileio::LeftBehind::Kind::Differs);
    }
}

using Kind = fileio::LeftBehind::Kind;

// The file at `path` made again as a new file with the same bytes, mode and
// attribute user.zonaris.copy, as `cp -a` copies it.
void copiedWithItsAttributes(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    char mark[256];
    const ssize_t size = ::getxattr(name.constData(), "user.zonaris.copy", mark, sizeof mark);
    ASSERT_GT(size, 0);
    const QByteArray bytes = bytesOf(path);
    struct stat st {};
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    ASSERT_EQ(::unlink(name.constData()), 0);
    ASSERT_TRUE(store(path, bytes));
    ASSERT_EQ(::setxattr(name.constData(), "user.zonaris.copy", mark, size_t(size), 0), 0);
    ASSERT_EQ(::chown(name.constData(), st.st_uid, st.st_gid), 0);
    ASSERT_EQ(::chmod(name.constData(), st.st_mode & 07777), 0);
}

// What lies at a copy's name is told by whether a save of this program made
// it, not by what it holds or its mode: the user's own `cp` of the file
// (0644, 0755), a mode-0 file of other text, an empty file, the file's first
// 300 bytes, a killed save's copy copied with its mark to a new file, and a
// torn file's copy since made to hold what the file holds all stay through
// the next save, which names each; only the
// copies killed saves of this very user made, empty or holding just what
// the file holds, go with it. As root, and as another user in a folder of
// that user's.
TEST(BackupCopies, OnlyWhatASaveOfThisUserMadeGoesWithTheNextSave)
{
    QByteArray text;
    for (int i = 0; text.size() < 729; ++i)
        text += "<region> sample=" + QByteArray::number(i) + ".wav\n";
    text.truncate(729);
    enum Made { Cp0644, Cp0755, ModeZero, Empty, First300, MarkCopied, ChangedSince, KilledEmpty, KilledSame };
    const struct {
        Made made;
        const char* what;
        Kind kind;        // as root
        Kind kindAsOwner; // as the other user, who owns the folder and all in it
    } cases[] = {
        {Cp0644, "cp, 0644", Kind::Foreign, Kind::Foreign},
        {Cp0755, "cp, 0755", Kind::Foreign, Kind::Foreign},
        {ModeZero, "mode 0, other text", Kind::Foreign, Kind::Unreadable},
        {Empty, "empty, 0644", Kind::Foreign, Kind::Foreign},
        {First300, "the first 300 bytes, 0400", Kind::Foreign, Kind::Foreign},
        {MarkCopied, "a killed save's copy, copied with its mark", Kind::Foreign, Kind::Foreign},
        {ChangedSince, "a torn file's copy, since holding what the file holds", Kind::Changed, Kind::Changed},
        {KilledEmpty, "killed before the copy's first byte", Kind::Incomplete, Kind::Incomplete},
        {KilledSame, "killed once the room was reserved", Kind::Same, Kind::Same},
    };
    for (const bool asOwner : {false, true}) {
        if (asOwner && ::geteuid() != 0)
            continue;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (asOwner ? ", another user" : ", root"));
            QTemporaryDir dir;
            const QString target = twoNames(dir.path(), text);
            const QString copy = dir.filePath(QStringLiteral("a.sfz.zonaris-backup"));
            const QByteArray copyName = QFile::encodeName(copy);
            const uid_t saver = asOwner ? kAnotherUser : 0;
            const auto plant = [&](const QByteArray& bytes, mode_t mode) {
                ASSERT_TRUE(store(copy, bytes));
                ASSERT_EQ(::chmod(copyName.constData(), mode), 0);
            };
            if (asOwner)
                giveToAnotherUser(dir.path());
            switch (c.made) {
            case Cp0644: plant(text, 0644); break;
            case Cp0755: plant(text, 0755); break;
            case ModeZero: plant("other text\n", 0); break;
            case Empty: plant({}, 0644); break;
            case First300: plant(text.left(300), 0400); break;
            case MarkCopied:
                ASSERT_TRUE(killSaveAt(target, {"new\n"}, fileio::InPlaceStep::Reserved, saver, saver));
                copiedWithItsAttributes(copy);
                break;
            case ChangedSince:
                ASSERT_TRUE(killSaveAt(target, {"new\n"}, fileio::InPlaceStep::Piece, saver, saver));
                ASSERT_TRUE(store(copy, bytesOf(target)));
                break;
            case KilledEmpty:
                ASSERT_TRUE(killSaveAt(target, {"new\n"}, fileio::InPlaceStep::CopyPiece, saver, saver));
                break;
            case KilledSame:
                ASSERT_TRUE(killSaveAt(target, {"new\n"}, fileio::InPlaceStep::Reserved, saver, saver));
                break;
            }
            if (asOwner && c.made < MarkCopied)
                giveToAnotherUser(dir.path());
            const QByteArray planted = bytesOf(copy);
            ASSERT_TRUE(QFileInfo::exists(copy));
            const auto saved = asOwner ? asAnotherUser([&] { return lookAndSave(target); })
                                       : std::optional(lookAndSave(target));
            ASSERT_TRUE(saved);
            const auto [kind, code, named] = *saved;
            EXPECT_EQ(kind, int(asOwner ? c.kindAsOwner : c.kind));
            EXPECT_EQ(code, 0) << named.toStdString();
            EXPECT_EQ(bytesOf(target), QByteArray("next\n"));
            const bool goes = c.made >= KilledEmpty;
            EXPECT_EQ(QFileInfo::exists(copy), !goes);
            if (goes) {
                EXPECT_EQ(named, QString());
                continue;
            }
            EXPECT_EQ(bytesOf(copy), planted) << "left as it was";
            EXPECT_TRUE(named.contains(copy)) << named.toStdString();
            EXPECT_FALSE(named.contains(QStringLiteral("a copy of its old contents"))) << named.toStdString();
        }
    }
}

// A save killed part way through its copy of a large file leaves the
// file's first bytes: the next save removes that copy, but not once another
// program changed the file's first line since, which it names.
TEST(BackupCopies, AnIncompleteCopyGoesOnlyWhileItHoldsTheFilesFirstBytes)
{
    const QByteArray big = "<region> sample=a.wav\n// " + QByteArray(1536 << 10, 'x') + "\n";
    for (const bool changedSince : {false, true}) {
        SCOPED_TRACE(changedSince);
        QTemporaryDir dir;
        const QString target = twoNames(dir.path(), big);
        ASSERT_TRUE(killSaveAt(target, {"new\n"}, fileio::InPlaceStep::CopyPiece, 0, 0, 2));
        const QString copy = dir.filePath(QStringLiteral("a.sfz.zonaris-backup"));
        ASSERT_EQ(QFileInfo(copy).size(), 1 << 20);
        if (changedSince) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_EQ(file.write("<region> sample=b.wav\n"), 22);
        }
        const auto [kind, code, named] = lookAndSave(target);
        EXPECT_EQ(kind, int(changedSince ? Kind::Changed : Kind::Incomplete));
        EXPECT_EQ(code, 0);
        EXPECT_EQ(QFileInfo::exists(copy), changedSince);
        EXPECT_EQ(named.contains(QStringLiteral("it does not hold the file's first bytes")), changedSince)
            << named.toStdString();
    }
}

// Nine files of other programs at every name for a copy: the save into
// the file itself is refused, and names each for what it is, not as a copy
// of its old contents.
TEST(BackupCopies, TheRefusalAtNinePlantedFilesNamesThemForWhatTheyAre)
{
    QTemporaryDir dir;
    const QString target = twoNames(dir.path(), "old text\n");
    QStringList named;
    for (int n = 0; n < fileio::kBackupNames; ++n) {
        const QString planted = dir.filePath(QString::fromUtf8(fileio::backupName("a.sfz", n)));
        ASSERT_TRUE(store(planted, "planted"));
        named << QStringLiteral("a file that bears no mark of a copy made by a save of this program stays as %1 "
                                "(7 bytes; the file holds 9 bytes)")
                     .arg(planted);
    }
    int code = 0;
    const QString reason = fileio::replaceFileWith(target, "next\n", nullptr, &code);
    EXPECT_EQ(code, EEXIST);
    EXPECT_TRUE(reason.endsWith(QStringLiteral(" hard links.; ") + named.join(QStringLiteral("; "))))
        << reason.toStdString();
    EXPECT_EQ(bytesOf(target), QByteArray("old text\n"));
}

// Another user's save into a file both may write, killed once its copy
// holds just what the file holds, leaves that user's copy: root's save and
// a third user's leave it and name it, saying whose it is; that user's own
// next save removes it.
TEST(BackupCopies, AnotherUsersCopyGoesOnlyWithThatUsersSave)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs users of their own";
    constexpr uid_t kOwner = 4243, kThird = 4244;
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString target = dir.filePath(QStringLiteral("a.sfz"));
    ASSERT_TRUE(store(target, "old\n"));
    ASSERT_EQ(::chown(QFile::encodeName(target).constData(), kOwner, kOwner), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0666), 0);
    ASSERT_TRUE(killSaveAt(target, {"new\n"}, fileio::InPlaceStep::Reserved, kAnotherUser, kAnotherUser));
    const QString copy = dir.filePath(QStringLiteral("a.sfz.zonaris-backup"));
    ASSERT_EQ(bytesOf(copy), QByteArray("old\n"));

    const auto asRoot = lookAndSave(target);
    EXPECT_EQ(std::get<0>(asRoot), int(Kind::Same));
    EXPECT_EQ(std::get<2>(asRoot),
              QStringLiteral("a file of user nobody's whose mark says it is a copy of its old contents from a save "
                             "of that user's into it that did not finish, which held just what the file held, stays "
                             "as %1")
                  .arg(copy));
    ASSERT_TRUE(store(target, "old\n")) << "as the copy holds it";
    const auto asThird = asUser(kThird, kThird, [&] { return lookAndSave(target); });
    ASSERT_TRUE(asThird);
    EXPECT_EQ(std::get<0>(*asThird), int(Kind::Unreadable));
    EXPECT_EQ(std::get<1>(*asThird), 0);
    EXPECT_TRUE(std::get<2>(*asThird).startsWith(
        QStringLiteral("a file of user nobody's that this user may not read stays as %1").arg(copy)))
        << std::get<2>(*asThird).toStdString();
    EXPECT_EQ(bytesOf(copy), QByteArray("old\n"));

    ASSERT_TRUE(store(target, "old\n"));
    const auto asMaker = asAnotherUser([&] { return lookAndSave(target); });
    ASSERT_TRUE(asMaker);
    EXPECT_EQ(std::get<0>(*asMaker), int(Kind::Same));
    EXPECT_EQ(std::get<2>(*asMaker), QString());
    EXPECT_FALSE(QFileInfo::exists(copy)) << "its maker's save removes it";
}

// Where the file system keeps no marks, no copy can be told for a save's:
// a killed save's copy, whole or torn beside, stays through the next save,
// which says why, and a differing one may mean a torn file.
TEST(BackupCopies, WithoutMarksNoCopyIsRemoved)
{
    const struct {
        fileio::InPlaceStep step;
        bool same;
    } cases[] = {{fileio::InPlaceStep::Reserved, true}, {fileio::InPlaceStep::Piece, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.step));
        fileio::setCopyMarksUnkeptForTesting(true);
        QTemporaryDir dir;
        const QString target = twoNames(dir.path(), "old text\n");
        ASSERT_TRUE(killSaveAt(target, {"new\n", "more\n"}, c.step));
        const QString copy = dir.filePath(QStringLiteral("a.sfz.zonaris-backup"));
        const std::vector<fileio::LeftBehind> left = fileio::leftBeside(target);
        const fileio::LeftNotice notice = fileio::leftBehindNotice(QStringLiteral("a.sfz"), left);
        const auto [kind, code, named] = lookAndSave(target);
        fileio::setCopyMarksUnkeptForTesting(false);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_FALSE(left[0].marksKept);
        EXPECT_EQ(kind, int(Kind::Foreign));
        EXPECT_EQ(code, 0);
        EXPECT_EQ(bytesOf(copy), QByteArray("old text\n"));
        EXPECT_EQ(notice.title.contains(QStringLiteral("may be torn")), !c.same) << notice.title.toStdString();
        EXPECT_TRUE(notice.explanation.contains(QStringLiteral("the file system keeps no mark")));
        EXPECT_TRUE(named.contains(QStringLiteral("the file system keeps no mark"))) << named.toStdString();
    }
}

} // namespace
