#include "fileio/ReplacementFile.h"

#include "AnotherUser.h"
#include "FileSeams.h"
#include "FileAttributes.h"
#include "QtPrint.h"
#include "RemovableAtEnd.h"
#include "WriteFailures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr uid_t kOwner = 4243; // the file's owner, not the user who saves

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

struct stat statOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

struct ReplacementFileTest : ::testing::Test {
    QTemporaryDir dir;

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    void put(const char* name, const QByteArray& bytes)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

// Someone else's private file, saved over by root: it stays theirs, as
// private as it was, with its ACL and attributes.
TEST_F(ReplacementFileTest, OverAnExistingFileTheNewOneKeepsOwnerGroupModeAclAndAttributes)
{
    put("a.sfz", "old");
    const QString target = path("a.sfz");
    QString whyNot;
    if (!makePrivateTo(target, kOwner, &whyNot))
        GTEST_SKIP() << whyNot.toStdString();
    const struct stat was = statOf(target);
    const KeptAttributes kept = KeptAttributes::of(target);

    EXPECT_EQ(fileio::replaceFileWith(target, "new text"), QString());
    EXPECT_EQ(readAll(target), QByteArray("new text"));
    const struct stat now = statOf(target);
    EXPECT_NE(now.st_ino, was.st_ino) << "a new file";
    EXPECT_EQ(KeptAttributes::of(target), kept);
    EXPECT_EQ(entries(), QStringList{"a.sfz"});
}

// What a path leads to decides what is written: a link's file (the link
// kept), a new file, or nothing at all.
TEST_F(ReplacementFileTest, WhatThePathLeadsToIsWhatIsReplaced)
{
    struct Case {
        const char* name;
        std::function<void(ReplacementFileTest&)> make;
        const char* reason;  // empty: written
        const char* written; // the file that holds the new text
        std::function<void(ReplacementFileTest&)> check;
    };
    const auto isLinkTo = [](const char* link, const char* to) {
        return [=](ReplacementFileTest& t) {
            EXPECT_TRUE(S_ISLNK(statOf(t.path(link)).st_mode)) << "the link is kept";
            EXPECT_EQ(QFile::symLinkTarget(t.path(link)), t.path(to));
        };
    };
    const Case cases[] = {
        {"nothing there yet", [](ReplacementFileTest&) {}, "", "a.sfz",
         [](ReplacementFileTest& t) { EXPECT_EQ(statOf(t.path("a.sfz")).st_mode & 07777, newFileMode()); }},
        {"a link to a file",
         [](ReplacementFileTest& t) {
             t.put("real.sfz", "old");
             ASSERT_EQ(::chmod(QFile::encodeName(t.path("real.sfz")).constData(), 0604), 0);
             ASSERT_EQ(::symlink("real.sfz", QFile::encodeName(t.path("a.sfz")).constData()), 0);
         },
         "", "real.sfz",
         [&](ReplacementFileTest& t) {
             isLinkTo("a.sfz", "real.sfz")(t);
             EXPECT_EQ(statOf(t.path("real.sfz")).st_mode & 07777, mode_t(0604));
         }},
        {"a link to a link to a file in a subfolder",
         [](ReplacementFileTest& t) {
             ASSERT_TRUE(QDir(t.dir.path()).mkdir("sub"));
             t.put("sub/real.sfz", "old");
             ASSERT_EQ(::symlink("real.sfz", QFile::encodeName(t.path("sub/b.sfz")).constData()), 0);
             ASSERT_EQ(::symlink("sub/b.sfz", QFile::encodeName(t.path("a.sfz")).constData()), 0);
         },
         "", "sub/real.sfz",
         [&](ReplacementFileTest& t) {
             isLinkTo("a.sfz", "sub/b.sfz")(t);
             isLinkTo("sub/b.sfz", "sub/real.sfz")(t);
         }},
        {"a link whose file is not there yet",
         [](ReplacementFileTest& t) {
             ASSERT_EQ(::symlink("made.sfz", QFile::encodeName(t.path("a.sfz")).constData()), 0);
         },
         "", "made.sfz", isLinkTo("a.sfz", "made.sfz")},
        {"a file with a second name",
         [](ReplacementFileTest& t) {
             t.put("a.sfz", "old");
             ASSERT_EQ(::link(QFile::encodeName(t.path("a.sfz")).constData(),
                              QFile::encodeName(t.path("other.sfz")).constData()),
                       0);
         },
         "", "a.sfz",
         [](ReplacementFileTest& t) {
             EXPECT_EQ(readAll(t.path("other.sfz")), QByteArray("new text")) << "written into itself, not split";
             EXPECT_EQ(statOf(t.path("other.sfz")).st_nlink, nlink_t(2));
         }},
        {"a pipe",
         [](ReplacementFileTest& t) { ASSERT_EQ(::mkfifo(QFile::encodeName(t.path("a.sfz")).constData(), 0644), 0); },
         "It is not a regular file.", nullptr,
         [](ReplacementFileTest& t) { EXPECT_TRUE(S_ISFIFO(statOf(t.path("a.sfz")).st_mode)); }},
        {"a folder", [](ReplacementFileTest& t) { ASSERT_TRUE(QDir(t.dir.path()).mkdir("a.sfz")); },
         "It is not a regular file.", nullptr,
         [](ReplacementFileTest& t) { EXPECT_TRUE(S_ISDIR(statOf(t.path("a.sfz")).st_mode)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(dir.path()).removeRecursively() && QDir().mkpath(dir.path()));
        c.make(*this);
        EXPECT_EQ(fileio::replaceFileWith(path("a.sfz"), "new text"), QString::fromUtf8(c.reason));
        if (c.written) {
            EXPECT_EQ(readAll(path(c.written)), QByteArray("new text"));
        }
        c.check(*this);
        // Names only: reading the pipe would block.
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo entry = it.nextFileInfo();
            EXPECT_FALSE(entry.fileName().startsWith(u'.')) << "left behind: " << entry.filePath().toStdString();
        }
    }
}

// A user who may write the file and its folder, but may not give a new file
// its owner, nor set one of its attributes: the file itself is written, and
// keeps them.
TEST_F(ReplacementFileTest, WhatTheSystemRefusesANewFileTheFileItselfKeeps)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file owned by someone else";
    put("a.sfz", "old");
    const QString target = path("a.sfz");
    const QByteArray native = QFile::encodeName(target);
    if (::setxattr(native.constData(), "user.origin", "field", 5, 0) != 0)
        GTEST_SKIP() << "the file system keeps no extended attributes here";
    const bool hasSecurity = ::setxattr(native.constData(), "security.zonaris", "x", 1, 0) == 0;
    ASSERT_EQ(::chown(native.constData(), kOwner, kOwner), 0);
    ASSERT_EQ(::chmod(native.constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const ino_t inode = statOf(target).st_ino;

    const std::optional<QString> reason = asAnotherUser([&] { return fileio::replaceFileWith(target, "new text"); });
    ASSERT_TRUE(reason);
    EXPECT_EQ(*reason, QString()) << "written";
    EXPECT_EQ(readAll(target), QByteArray("new text"));
    const struct stat now = statOf(target);
    EXPECT_EQ(now.st_uid, kOwner);
    EXPECT_EQ(now.st_ino, inode);
    EXPECT_EQ(now.st_mode & 07777, mode_t(0666));
    EXPECT_EQ(attribute(target, "user.origin"), QByteArray("field"));
    if (hasSecurity) {
        EXPECT_EQ(attribute(target, "security.zonaris"), QByteArray("x"));
    }
    EXPECT_EQ(entries(), QStringList{"a.sfz"});
}

// A link in a sticky folder that everyone may write is followed as the
// system follows one: only where it is the folder owner's or the saver's,
// a link to the file and a link to a folder on the way alike. Root's
// private file is never replaced, nor a file made in root's private folder,
// through another user's link.
TEST_F(ReplacementFileTest, ALinkInASharedStickyFolderIsFollowedOnlyWhereTheSystemFollowsIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make links of other users";
    struct Case {
        const char* what;
        uid_t linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link", kAnotherUser, false},
        {"the folder owner's link", kOwner, true},
        {"the saver's own link", 0, true},
    };
    for (const bool toFolder : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << (toFolder ? ", to a folder" : ", to a file"));
            ASSERT_TRUE(QDir(dir.path()).removeRecursively() && QDir().mkpath(dir.path()));
            ASSERT_TRUE(QDir(dir.path()).mkdir("st") && QDir(dir.path()).mkdir("private"));
            const QByteArray shared = QFile::encodeName(path("st"));
            ASSERT_EQ(::chown(shared.constData(), kOwner, kOwner), 0);
            ASSERT_EQ(::chmod(shared.constData(), 01777), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(path("private")).constData(), 0700), 0);
            put("private/secret", "root's");
            ASSERT_EQ(::chmod(QFile::encodeName(path("private/secret")).constData(), 0600), 0);
            const QByteArray link = QFile::encodeName(path(toFolder ? "st/dirlink" : "st/inst.sfz"));
            ASSERT_EQ(::symlink(QFile::encodeName(path(toFolder ? "private" : "private/secret")).constData(),
                                link.constData()),
                      0);
            ASSERT_EQ(::lchown(link.constData(), c.linkOwner, c.linkOwner), 0);

            const QString reason = fileio::replaceFileWith(path(toFolder ? "st/dirlink/t.sfz" : "st/inst.sfz"), "new text");
            EXPECT_EQ(reason, c.followed ? QString() : fileio::reasonText(fileio::kLinkNotFollowed));
            const QString written = path(toFolder ? "private/t.sfz" : "private/secret");
            EXPECT_EQ(readAll(path("private/secret")), !toFolder && c.followed ? QByteArray("new text") : QByteArray("root's"));
            EXPECT_EQ(QFile::exists(path("private/t.sfz")), toFolder && c.followed);
            if (c.followed) {
                EXPECT_EQ(readAll(written), QByteArray("new text"));
            }
            EXPECT_TRUE(S_ISLNK(statOf(QFile::decodeName(link)).st_mode)) << "the link is kept";
            EXPECT_EQ(QDir(path("st")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                      QStringList{QFileInfo(QFile::decodeName(link)).fileName()});
        }
    }
}

// As a user, the folder is made read-only right before the rename: the
// system's reason, and the new file, which cannot be removed either, named
// with its path.
TEST_F(ReplacementFileTest, ANewFileThatCannotBeRemovedIsNamed)
{
    const RemovableAtEnd removable(dir.path());
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("mine"));
    put("mine/a.sfz", "old");
    const QString folder = path("mine");
    giveToAnotherUser(folder);
    ActBeforeRename readOnly([&](const QString&) { ::chmod(QFile::encodeName(folder).constData(), 0555); });
    const std::optional<QString> reason =
        asAnotherUser([&] { return fileio::replaceFileWith(path("mine/a.sfz"), "new text"); });
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_TRUE(reason);
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 2) << "the new file stays";
    const QString copy = folder + u'/' + (left[0] == QStringLiteral("a.sfz") ? left[1] : left[0]);
    EXPECT_EQ(*reason, qt_error_string(EACCES) + QStringLiteral("; the new file could not be removed and stays as ")
                           + copy);
    EXPECT_EQ(readAll(path("mine/a.sfz")), QByteArray("old"));
}

// A user who may write the folder, but not the file: the save is refused
// with the system's reason, as an editor refuses to write it in place.
TEST_F(ReplacementFileTest, AReadOnlyFileIsRefusedToAUserWhoMayWriteItsFolder)
{
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("mine"));
    put("mine/a.sfz", "old");
    const QString target = path("mine/a.sfz");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0444), 0);
    giveToAnotherUser(path("mine"));

    const std::optional<QString> reason = asAnotherUser([&] { return fileio::replaceFileWith(target, "new text"); });
    ASSERT_TRUE(reason);
    EXPECT_EQ(*reason, qt_error_string(EACCES));
    EXPECT_EQ(readAll(target), QByteArray("old"));
    EXPECT_EQ(QDir(path("mine")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"a.sfz"});
}

// A user who may write the file, but not its folder, where the new file
// would be made: the save is refused, and the reason names the folder, not
// the file the user may write. So where no file was, in that folder.
TEST_F(ReplacementFileTest, AFileInAFolderTheUserMayNotWriteIsRefusedNamingTheFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a folder another user may not write";
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("theirs"));
    ASSERT_EQ(::chmod(QFile::encodeName(path("theirs")).constData(), 0755), 0);
    put("theirs/a.sfz", "old");
    const QString target = path("theirs/a.sfz");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0666), 0);
    const QString why = QStringLiteral("The folder %1 does not let this user make a file in it").arg(path("theirs"));
    const struct {
        const char* name;
        QString reason;
    } cases[] = {
        {"a.sfz", why + QStringLiteral(", where the new file would be written before it takes the old one's place.")},
        {"new.sfz", why + u'.'}, // no old file: nothing to take the place of
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString at = path("theirs/") + QString::fromUtf8(c.name);
        const std::optional<QString> reason = asAnotherUser([&] { return fileio::replaceFileWith(at, "new text"); });
        ASSERT_TRUE(reason);
        EXPECT_EQ(*reason, c.reason);
    }
    EXPECT_EQ(readAll(target), QByteArray("old"));
    EXPECT_EQ(QDir(path("theirs")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"a.sfz"});
}

// Another user's file that this user may write, in a folder everyone may
// write and that keeps each file for its owner alone to replace (/tmp, the
// sticky bit): no new file could keep its owner, so it is written into
// itself and stays its owner's; nothing is left beside it. With or without
// the exchange.
TEST_F(ReplacementFileTest, AnotherUsersFileInAStickyFolderIsWrittenIntoItself)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file another user may write but not replace";
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("shared"));
    ASSERT_EQ(::chmod(QFile::encodeName(path("shared")).constData(), 01777), 0);
    put("shared/a.sfz", "old");
    const QString target = path("shared/a.sfz");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0666), 0);
    for (const bool noExchange : {false, true}) {
        SCOPED_TRACE(noExchange ? "no exchange" : "exchange");
        const RenameStepsWhile steps([&](const QString&) {
            fileio::RenameSteps s;
            s.noExchange = noExchange;
            return s;
        });
        const std::optional<QString> reason =
            asAnotherUser([&] { return fileio::replaceFileWith(target, "new text"); });
        ASSERT_TRUE(reason);
        EXPECT_EQ(*reason, QString());
        EXPECT_EQ(readAll(target), QByteArray("new text"));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u) << "the file stays its owner's";
        EXPECT_EQ(QDir(path("shared")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{"a.sfz"});
    }
}

// The disk takes the first part of the text and then no more: the system's
// reason, the old file as it was and no temporary file beside it.
TEST(ReplacementFileOnAFullDisk, AShortWriteGivesTheSystemsReasonAndKeepsTheOldFile)
{
    FullDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNot().toStdString();
    const QString target = disk.path() + QStringLiteral("/a.sfz");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    }
    const auto before = snapshot(disk.path());
    ASSERT_TRUE(disk.fill(4096));
    EXPECT_EQ(fileio::replaceFileWith(target, QByteArray(3 * 4096, 'x')), QStringLiteral("No space left on device"));
    EXPECT_EQ(snapshot(disk.path()), before);
}

} // namespace
