#include "fileio/FileMetadata.h"
#include "fileio/ReplacementFile.h"

#include "AnotherUser.h"
#include "FileAttributes.h"
#include "FileBytes.h"
#include "FileSeams.h"
#include "QtPrint.h"
#include "SavedBy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <stdio.h>
#include <sys/xattr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <tuple>

namespace {

constexpr uid_t kOwner = 4243; // the file's owner, in its group nogroup with kAnotherUser
constexpr uid_t kWriter = 4244; // may write the file and its folder, not read the file; group 4244

// The setting of an attribute on the new file refused, as a system that
// refuses it.
using AttributeSetRefused = SeamWhile<int(const QByteArray& attribute), fileio::setAttributeSetFailureForTesting>;
// Reads of attributes by name refused, as a system that has none.
using NoReadsByName = SeamWhile<int(const QByteArray& attribute), fileio::setAttributeReadAtFailureForTesting>;

// 0 where `uid` of `gid` may open the file for appending, else the errno.
int appendErrorOf(uid_t uid, gid_t gid, const QString& path)
{
    const std::optional<int> error = asUser(uid, gid, [&] {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        const int why = fd < 0 ? errno : 0;
        if (fd >= 0)
            ::close(fd);
        return why;
    });
    return error.value_or(-1);
}

// a.sfz of kOwner in the group of kAnotherUser, "old", mode 0642, with the
// attribute user.origin and `acl` (none where empty), in `dir`, which everyone
// may write. *set is false, with the tool's reason, where they cannot be set.
QString ownersFile(const QTemporaryDir& dir, const QString& acl, bool* set, QString* whyNot)
{
    const QString target = dir.filePath(QStringLiteral("a.sfz"));
    *set = false;
    [&] {
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("old") == 3);
        }
        const QByteArray native = QFile::encodeName(target);
        ASSERT_EQ(::chown(native.constData(), kOwner, kAnotherUser), 0);
        ASSERT_EQ(::chmod(native.constData(), 0642), 0);
        *set = setAttributeWithTool(target, QStringLiteral("user.origin"), QStringLiteral("field"), whyNot)
               && (acl.isEmpty() || setAclWithTool(target, acl, whyNot));
    }();
    return target;
}

// The inode of the file at `path`, 0 where there is none.
ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A save of a file with an ACL and an attribute where a new file cannot keep
// all of it: by root where the system refuses the new file the ACL, by the
// owner, who is not in the file's group, and by a user who may write the
// file but not read it, who cannot keep its owner or group either. Where a
// new file cannot keep it all, the file itself is written, and keeps its
// owner, group, mode, ACL, attributes and inode; where even that cannot be
// done (no /proc to open it by, a user who may not read the old contents
// it must copy first), the save is refused, says why, and the file stays as
// it was. Either way no one may do more with the file than before: a member
// of its group, who could only read it, still cannot append to it. The ACL
// grants another user rw-, the group r--, the mask rw-, and everyone else
// (the writer among them) -w-; a plain mode (0642) in which the group may do
// less than everyone else, likewise.
TEST(ReplacementGrants, WhereANewFileCannotKeepItAllTheFileItselfIsWritten)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file of another user's and save as a third";
    const QString kAcl = QStringLiteral("u::rw-,u:4242:rw-,g::r--,m::rw-,o::-w-");
    const QString kPlain; // no ACL: the mode 0642
    // The group's entry wider than the mask, which leaves it r--.
    const QString kNarrowMask = QStringLiteral("u::rw-,g::rw-,m::r--,o::-w-");
    const QString kNoProc = fileio::reasonText(fileio::kNoSafeOpen);
    const QString kUnreadable = QStringLiteral(
        "This user may not read the file, so its old contents could not be copied before it is written into.");
    const QString kOwnerAndGroup = QStringLiteral("its owner (user 4243) and its group (group nogroup)");
    const QString kBecause = QStringLiteral(" It was to be written into itself, since a new file in its place could "
                                            "not keep %1.");
    enum Way { Replaced, IntoItself, Refused };
    struct Case {
        const char* what;
        uid_t saver;
        const QString& acl;
        bool withoutProc;
        int aclRefused; // the errno the system refuses the ACL with, 0 where it takes it
        bool noReadsByName;
        Way way;
        QString reason;
    };
    const Case cases[] = {
        {"root without /proc", 0, kAcl, true, 0, false, Replaced, {}},
        {"root without /proc, the ACL refused", 0, kAcl, true, EPERM, false, Refused,
         kNoProc + kBecause.arg(QStringLiteral("its ACL"))},
        {"root, the ACL refused", 0, kAcl, false, EPERM, false, IntoItself, {}},
        {"root without /proc nor reads by name", 0, kAcl, true, 0, true, Refused,
         kNoProc + kBecause.arg(QStringLiteral("its extended attributes, which could not be read"))},
        {"a user who may write it but not read it", kWriter, kAcl, false, 0, false, Refused,
         kUnreadable + kBecause.arg(kOwnerAndGroup)},
        {"a user who may write it but not read it, the ACL refused", kWriter, kAcl, false, EPERM, false, Refused,
         kUnreadable + kBecause.arg(kOwnerAndGroup)},
        {"a user who may write a plain 0642 but not read it", kWriter, kPlain, false, 0, false, Refused,
         kUnreadable + kBecause.arg(kOwnerAndGroup)},
        {"the owner, not in the file's group", kOwner, kAcl, false, 0, false, IntoItself, {}},
        {"root, the ACL refused, the group's entry wider than the mask", 0, kNarrowMask, false, EPERM, false,
         IntoItself, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        QString whyNot;
        bool set = false;
        const QString target = ownersFile(dir, c.acl, &set, &whyNot);
        if (testing::Test::HasFatalFailure())
            return;
        if (!set)
            GTEST_SKIP() << whyNot.toStdString();
        ASSERT_EQ(appendErrorOf(kAnotherUser, kAnotherUser, target), EACCES) << "the group may only read";
        ASSERT_EQ(appendErrorOf(kWriter, kWriter, target), 0) << "the writer may write";
        const QString aclBefore = aclWithTool(target);
        const ino_t inode = inodeOf(target);

        std::optional<WithoutProc> noProc;
        if (c.withoutProc)
            noProc.emplace([](const QByteArray&) {});
        std::optional<AttributeSetRefused> aclRefused;
        if (c.aclRefused)
            aclRefused.emplace([&c](const QByteArray& name) { return name == "system.posix_acl_access" ? c.aclRefused : 0; });
        std::optional<NoReadsByName> noReads;
        if (c.noReadsByName)
            noReads.emplace([](const QByteArray&) { return ENOSYS; });
        const auto saved = savedBy(c.saver, target, "new text");
        noProc.reset();
        aclRefused.reset();
        noReads.reset();
        ASSERT_TRUE(saved);
        const auto& [reason, notKept] = *saved;
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(notKept, QString());

        EXPECT_EQ(appendErrorOf(kAnotherUser, kAnotherUser, target), EACCES) << "the group may still only read";
        EXPECT_EQ(aclWithTool(target), aclBefore);
        EXPECT_EQ(attribute(target, "user.origin"), std::optional(QByteArray("field")));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kOwner);
        EXPECT_EQ(st.st_gid, kAnotherUser);
        EXPECT_EQ(inodeOf(target) == inode, c.way != Replaced) << "the file itself";
        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), c.way == Refused ? QByteArray("old") : QByteArray("new text"));
        const QStringList entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // A file replaced without /proc: whether another program changed the
        // old one's contents at the exchange cannot be read, so it stays.
        const int keptOld = c.way == Replaced && c.withoutProc ? 1 : 0;
        EXPECT_EQ(entries.filter(QStringLiteral(".a.sfz.")).size(), keptOld);
        EXPECT_EQ(entries.size(), 1 + keptOld) << entries.join(u' ').toStdString();
    }
}

// A new file in place of the file can keep part of its owner and group:
// its owner, who is not in its group, keeps it their own but not its group;
// a member of its group, who is not its owner, keeps its group but not its
// owner; anyone else neither. A save in a sticky folder that everyone may
// write names just what was lost, here where the write into the file itself
// is refused too (another program holds the file locked), and the file
// stays as it was.
TEST(ReplacementGrants, ANewFileNamesJustTheOwnerOrGroupItCouldNotKeep)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file of another user's and save as a third";
    constexpr uid_t kStranger = 4246;
    struct Case {
        const char* what;
        uid_t saver;
        QString lost;
    };
    const Case cases[] = {
        {"the owner, not in the file's group", kOwner, QStringLiteral("its group (group nogroup)")},
        {"a member of the file's group", kAnotherUser, QStringLiteral("its owner (user 4243)")},
        {"anyone else", kStranger, QStringLiteral("its owner (user 4243) and its group (group nogroup)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);
        const QString target = dir.filePath(QStringLiteral("a.sfz"));
        ASSERT_TRUE(store(target, "old"));
        const QByteArray native = QFile::encodeName(target);
        ASSERT_EQ(::chown(native.constData(), kOwner, kAnotherUser), 0);
        ASSERT_EQ(::chmod(native.constData(), 0666), 0);
        const int held = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

        const auto saved = savedBy(c.saver, target, "new text");
        ::close(held);
        ASSERT_TRUE(saved);
        EXPECT_EQ(std::get<0>(*saved),
                  fileio::reasonText(fileio::kLockedByAnother)
                      + QStringLiteral(" It was to be written into itself, since a new file in its place could not "
                                       "keep %1.")
                            .arg(c.lost));
        EXPECT_EQ(bytesOf(target), QByteArray("old"));
        struct stat st {};
        ASSERT_EQ(::stat(native.constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kOwner);
        EXPECT_EQ(st.st_gid, kAnotherUser);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("a.sfz")});
    }
}

// What `uid` of `gid` may do with the file, opening it as that user: "r"
// where a read opens, "w" where an append does, "rw" for both.
QString accessOf(uid_t uid, gid_t gid, const QString& path)
{
    const std::optional<QString> access = asUser(uid, gid, [&] {
        QString out;
        const QByteArray native = QFile::encodeName(path);
        for (const auto& [letter, flags] : {std::pair{'r', O_RDONLY}, std::pair{'w', O_WRONLY | O_APPEND}}) {
            const int fd = ::open(native.constData(), flags | O_CLOEXEC);
            if (fd >= 0) {
                out += QLatin1Char(letter);
                ::close(fd);
            }
        }
        return out;
    });
    return access.value_or(QStringLiteral("<no child>"));
}

// Another user, whom the file lets read and write, saves it: no new file
// could keep its owner, so the file itself is written. Each user, opening
// the file as that user, may do just what they could before (a member of a
// setgid folder's group too, who could write it as anyone else); it keeps
// its attributes, root's trusted ones too; its owner can still change its
// mode and ACL; its other name shows the new text.
TEST(ReplacementGrants, AnotherUsersSaveLeavesTheFileItsOwnersWithEveryonesAccess)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file of another user's and save as a third";
    constexpr uid_t kNamed = 4242, kStranger = 4246, kFolderMate = 4251;
    constexpr gid_t kFolderGroup = 4250;
    struct User {
        const char* who;
        uid_t uid;
        gid_t gid;
    };
    const User users[] = {{"the owner", kOwner, kOwner},
                          {"the named user", kNamed, kNamed},
                          {"a member of the file's group", kAnotherUser, kAnotherUser},
                          {"the saver", kWriter, kWriter},
                          {"a member of the folder's group", kFolderMate, kFolderGroup},
                          {"anyone else", kStranger, kStranger}};
    struct Case {
        const char* what;
        const char* acl; // empty: none, the mode below
        mode_t mode;
        bool setgidFolder;
    };
    const Case cases[] = {
        {"a plain 0666", "", 0666, false},
        {"a plain 0646 in a setgid folder", "", 0646, true},
        {"the saver named rw-, the group's entry wider than the mask", "u::rwx,u:4244:rw-,g::rwx,m::rw-,o::r-x", 0,
         false},
        {"the owner's entry r--, everyone else rw-", "u::r--,u:4242:rw-,g::r--,m::rw-,o::rw-", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        QString whyNot;
        bool set = false;
        const QString target = ownersFile(dir, QString::fromUtf8(c.acl), &set, &whyNot);
        if (testing::Test::HasFatalFailure())
            return;
        if (!set)
            GTEST_SKIP() << whyNot.toStdString();
        const QByteArray native = QFile::encodeName(target);
        if (!*c.acl) {
            ASSERT_EQ(::chmod(native.constData(), c.mode), 0);
        }
        if (c.setgidFolder) {
            const QByteArray folder = QFile::encodeName(dir.path());
            ASSERT_EQ(::chown(folder.constData(), 0, kFolderGroup), 0);
            ASSERT_EQ(::chmod(folder.constData(), 02777), 0);
        }
        // Root's, which the saver cannot even see, let alone set on a new file.
        const bool trusted = ::setxattr(native.constData(), "trusted.zonaris", "t", 1, 0) == 0;
        const QString other = dir.filePath(QStringLiteral("b.sfz"));
        ASSERT_EQ(::link(native.constData(), QFile::encodeName(other).constData()), 0);
        QStringList before;
        for (const User& u : users)
            before << accessOf(u.uid, u.gid, target);
        ASSERT_EQ(before[3], QStringLiteral("rw")) << "the saver may read and write";
        struct stat was {};
        ASSERT_EQ(::stat(native.constData(), &was), 0);
        const QString aclBefore = aclWithTool(target);

        const auto saved = asUser(kWriter, kWriter, [&] {
            QString notKept;
            const QString reason = fileio::replaceFileWith(target, "new text", nullptr, nullptr, &notKept);
            return std::tuple(reason, notKept);
        });
        ASSERT_TRUE(saved);
        const auto& [reason, notKept] = *saved;
        EXPECT_EQ(reason, QString()) << "written";
        EXPECT_EQ(notKept, QString());
        struct stat now {};
        ASSERT_EQ(::stat(native.constData(), &now), 0);
        EXPECT_EQ(now.st_ino, was.st_ino);
        EXPECT_EQ(now.st_uid, kOwner);
        EXPECT_EQ(now.st_gid, kAnotherUser);
        EXPECT_EQ(now.st_mode, was.st_mode);
        EXPECT_EQ(now.st_nlink, nlink_t(2));
        EXPECT_EQ(aclWithTool(target), aclBefore);
        EXPECT_EQ(attribute(target, "user.origin"), std::optional(QByteArray("field")));
        if (trusted) {
            EXPECT_EQ(attribute(target, "trusted.zonaris"), std::optional(QByteArray("t")));
        }
        for (std::size_t i = 0; i < std::size(users); ++i)
            EXPECT_EQ(accessOf(users[i].uid, users[i].gid, target), before[i]) << users[i].who;
        for (const QString& name : {target, other}) {
            QFile written(name);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            EXPECT_EQ(written.readAll(), QByteArray("new text")) << name.toStdString();
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("a.sfz"), QStringLiteral("b.sfz")}));
        // The owner's to manage still: its mode and its ACL.
        const auto managed = asUser(kOwner, kOwner, [&] {
            const QByteArray acl = someAcl();
            return std::tuple(::chmod(native.constData(), 0600) == 0,
                              ::setxattr(native.constData(), "system.posix_acl_access", acl.constData(),
                                         size_t(acl.size()), 0) == 0);
        });
        ASSERT_TRUE(managed);
        EXPECT_TRUE(std::get<0>(*managed)) << "chmod by the owner";
        EXPECT_TRUE(std::get<1>(*managed)) << "an ACL set by the owner";
    }
}

// A folder whose default ACL lets another user read and write what is made
// in it, and an old file (0640, no ACL) that lets that user do nothing: the
// new file, which the system gives the folder's ACL, keeps the old file's
// mode and no ACL, whether the old file is opened or read by name (no
// /proc). Where it cannot be read at all, nor opened to be written into
// itself, the save is refused and the file stays as it was.
TEST(ReplacementGrants, TheFoldersDefaultAclGrantsNothingTheOldFileDidNot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can act as the user the folder's ACL names";
    constexpr uid_t kNamed = 4242;
    struct Case {
        const char* what;
        bool withoutProc, noReadsByName;
        const char* contents;
        QString reason;
    };
    const Case cases[] = {
        {"the old file opened", false, false, "new text", {}},
        {"read by name", true, false, "new text", {}},
        {"not read", true, true, "old",
         fileio::reasonText(fileio::kNoSafeOpen)
             + QStringLiteral(" It was to be written into itself, since a new file in its place could not keep its "
                              "extended attributes, which could not be read.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString target = dir.filePath(QStringLiteral("a.sfz"));
        {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("old") == 3);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
        QString whyNot;
        if (!setAclWithTool(dir.path(), QStringLiteral("u::rwx,g::r-x,o::r-x,d:u::rw-,d:u:4242:rw-,d:g::r--,d:m::rw-,d:o::-"),
                            &whyNot))
            GTEST_SKIP() << whyNot.toStdString();
        const auto readError = [&] {
            return asUser(kNamed, kNamed, [&] {
                const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_CLOEXEC);
                const int why = fd < 0 ? errno : 0;
                if (fd >= 0)
                    ::close(fd);
                return why;
            });
        };
        ASSERT_EQ(readError(), EACCES);
        std::optional<WithoutProc> noProc;
        if (c.withoutProc)
            noProc.emplace([](const QByteArray&) {});
        std::optional<NoReadsByName> noReads;
        if (c.noReadsByName)
            noReads.emplace([](const QByteArray&) { return ENOSYS; });
        QString notKept;
        EXPECT_EQ(fileio::replaceFileWith(target, "new text", nullptr, nullptr, &notKept), c.reason);
        noProc.reset();
        noReads.reset();
        EXPECT_EQ(readError(), EACCES) << "the user the folder's ACL names may read the new file";
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode_t(0640));
        EXPECT_FALSE(attribute(target, "system.posix_acl_access"));
        EXPECT_EQ(notKept, QString());
        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), QByteArray(c.contents));
    }
}

// The same folder and file, where the system refuses to take the folder's
// ACL off the new file, or to give it the old file's mode: the file itself
// is written, and keeps its mode and its lack of an ACL, without a word.
TEST(ReplacementGrants, AFoldersAclThatWouldStayOrAModeNotSetWritesTheFileItself)
{
    using RemoveRefused = SeamWhile<int(const QByteArray& attribute), fileio::setAttributeRemoveFailureForTesting>;
    using ModeRefused = SeamWhile<int(), fileio::setModeChangeFailureForTesting>;
    struct Case {
        const char* what;
        bool removeRefused, modeRefused;
    };
    const Case cases[] = {
        {"the folder's ACL not removed", true, false},
        {"the mode not set", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("a.sfz"));
        {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("old") == 3);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
        QString whyNot;
        if (!setAclWithTool(dir.path(), QStringLiteral("u::rwx,g::r-x,o::r-x,d:u::rw-,d:u:4242:rw-,d:g::r--,d:m::rw-,d:o::-"),
                            &whyNot))
            GTEST_SKIP() << whyNot.toStdString();
        const ino_t inode = inodeOf(target);
        std::optional<RemoveRefused> removeRefused;
        if (c.removeRefused)
            removeRefused.emplace([](const QByteArray& name) { return name == "system.posix_acl_access" ? EPERM : 0; });
        std::optional<ModeRefused> modeRefused;
        if (c.modeRefused)
            modeRefused.emplace([] { return EPERM; });
        QString notKept;
        EXPECT_EQ(fileio::replaceFileWith(target, "new text", nullptr, nullptr, &notKept), QString());
        removeRefused.reset();
        modeRefused.reset();
        EXPECT_EQ(aclWithTool(target), QStringLiteral("user::rw-\ngroup::r--\nother::---"));
        EXPECT_EQ(notKept, QString());
        EXPECT_EQ(inodeOf(target), inode) << "the file itself";
        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), QByteArray("new text"));
    }
}

// Without /proc, as root: the old file's attributes are read by name, and
// another program exchanges another file (whose ACL lets the group and
// everyone write, and whose user.origin differs) into that name for part
// of the read, then back. Nothing read from the other file reaches a new
// one: what was read is taken as unread, and no new file is made.
TEST(ReplacementGrants, AFileExchangedInWhileTheOldOneIsReadByNameLendsItNothing)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a.sfz"));
    const QString other = dir.filePath(QStringLiteral("other"));
    for (const QString& path : {target, other}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("old") == 3);
    }
    QString whyNot;
    if (!setAttributeWithTool(target, QStringLiteral("user.origin"), QStringLiteral("field"), &whyNot)
        || !setAclWithTool(target, QStringLiteral("u::rw-,u:4242:rw-,g::r--,m::rw-,o::-"), &whyNot)
        || !setAttributeWithTool(other, QStringLiteral("user.origin"), QStringLiteral("other"), &whyNot)
        || !setAclWithTool(other, QStringLiteral("u::rw-,u:4242:rw-,g::rw-,m::rw-,o::rw-"), &whyNot))
        GTEST_SKIP() << whyNot.toStdString();
    const QByteArray from = QFile::encodeName(target), to = QFile::encodeName(other);
    const auto exchange = [&] { return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE); };
    int reads = 0;
    bool exchanged = false;
    // The list of names first (``), then each value: the other file is at
    // the name from the list to the second value.
    const NoReadsByName swap([&](const QByteArray&) {
        if (reads == 0 || reads == 2)
            exchanged = exchange() == 0;
        ++reads;
        return 0;
    });
    const WithoutProc noProc([](const QByteArray&) {});
    fileio::ReplacementFile file;
    ASSERT_EQ(file.createOver(target), fileio::kWriteInPlace);
    ASSERT_EQ(reads, 3) << "a list and two values";
    ASSERT_TRUE(exchanged);
    EXPECT_EQ(file.notKept(), QStringLiteral("its extended attributes, which could not be read"));
    EXPECT_EQ(file.fd(), -1) << "no new file";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("a.sfz"), QStringLiteral("other")}));
    EXPECT_EQ(aclWithTool(other), QStringLiteral("user::rw-\nuser:4242:rw-\ngroup::rw-\nmask::rw-\nother::rw-"))
        << "exchanged back";
}

// The question before the write, asked after another program appended a
// line to the file, whichever way the file is to be written: replaced, or
// written into itself for a second name, for another user's 0666 file, or
// for a file the saver may write through an ACL entry of its own. It is
// asked once, with a descriptor of the very file the write goes to; No
// leaves the file and its folder as they were, Yes writes it.
TEST(ReplacementGrants, TheQuestionBeforeTheWriteIsAskedOnEveryWay)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file of another user's and save as a third";
    struct Case {
        const char* what;
        uid_t saver;
        mode_t mode;
        const char* acl; // empty: none, the mode
        bool secondName;
        bool intoItself;
    };
    const Case cases[] = {
        {"the owner's own file, replaced", kOwner, 0644, "", false, false},
        {"the owner's file of two names", kOwner, 0644, "", true, true},
        {"another user's 0666 file", kWriter, 0666, "", false, true},
        {"a file written through the saver's ACL entry", kWriter, 0, "u::rw-,u:4244:rw-,g::r--,m::rw-,o::r--",
         false, true},
    };
    for (const Case& c : cases) {
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (yes ? ", Yes" : ", No"));
            QTemporaryDir dir;
            ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
            const QString target = dir.filePath(QStringLiteral("a.sfz"));
            const QByteArray native = QFile::encodeName(target);
            ASSERT_TRUE(store(target, "old\n"));
            // The owner's own group: nothing keeps the owner's save from a new file.
            ASSERT_EQ(::chown(native.constData(), kOwner, c.saver == kOwner ? kOwner : kAnotherUser), 0);
            if (*c.acl) {
                QString whyNot;
                if (!setAclWithTool(target, QString::fromLatin1(c.acl), &whyNot))
                    GTEST_SKIP() << whyNot.toStdString();
            } else {
                ASSERT_EQ(::chmod(native.constData(), c.mode), 0);
            }
            if (c.secondName) {
                const QByteArray other = QFile::encodeName(dir.filePath(QStringLiteral("b.sfz")));
                ASSERT_EQ(::link(native.constData(), other.constData()), 0);
            }
            ASSERT_EQ(appendErrorOf(kAnotherUser, kAnotherUser, target), c.mode == 0666 ? 0 : EACCES);
            ASSERT_EQ(appendErrorOf(c.saver, c.saver, target), 0);
            ASSERT_TRUE(appendBytes(target, "their line\n")) << "another program's line since the open";
            const ino_t inode = inodeOf(target);
            const QMap<QString, QByteArray> before = snapshot(dir.path());
            const auto saved = asUser(c.saver, c.saver, [&] {
                int asked = 0;
                bool sameFile = false;
                int code = 0;
                fileio::replaceFileWith(target, "new text\n", nullptr, &code, nullptr, [&](int fd) {
                    struct stat st {};
                    sameFile = ::fstat(fd, &st) == 0 && st.st_ino == inode;
                    ++asked;
                    return yes;
                });
                return std::tuple(asked, sameFile, code);
            });
            ASSERT_TRUE(saved);
            const auto& [asked, sameFile, code] = *saved;
            EXPECT_EQ(asked, 1);
            EXPECT_TRUE(sameFile);
            if (yes) {
                EXPECT_EQ(code, 0);
                EXPECT_EQ(bytesOf(target), QByteArray("new text\n"));
                EXPECT_EQ(inodeOf(target) == inode, c.intoItself);
            } else {
                EXPECT_EQ(code, ECANCELED);
                EXPECT_EQ(snapshot(dir.path()), before);
                EXPECT_EQ(inodeOf(target), inode);
            }
        }
    }
}

} // namespace
