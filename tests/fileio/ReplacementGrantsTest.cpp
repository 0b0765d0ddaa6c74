#include "fileio/FileMetadata.h"
#include "fileio/ReplacementFile.h"

#include "AnotherUser.h"
#include "FileAttributes.h"
#include "FileSeams.h"
#include "QtPrint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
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

// A save of a file with an ACL and an attribute where not all of it can be
// kept: by root without /proc (the old file read by name, not opened), by
// root where the system refuses the ACL or gives no reads by name, and by a
// user who may write the file but not read it, who cannot keep its owner
// or group either, and by the owner, who is not in the file's group: the
// old owner and group then keep what they could do by named entries of the
// new file's ACL, and where the owner is not kept and that ACL cannot be
// set or the old one read, the save is refused and the old file stays as
// it was. Whatever is
// lost, no one may do more with the new file than with the old one: a
// member of the old file's group, who could only read it, still cannot
// append to it, and the saver is told what was not kept. The ACL grants
// another user rw-, the group r--, the mask rw-, and everyone else (the
// writer among them) -w-; a plain mode (0642) in which the group may do
// less than everyone else, likewise.
TEST(ReplacementGrants, NoOneMayDoMoreWithTheNewFileThanWithTheOld)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file of another user's and save as a third";
    const QString kAcl = QStringLiteral("u::rw-,u:4242:rw-,g::r--,m::rw-,o::-w-");
    const QString kPlain; // no ACL: the mode 0642
    // The group's entry wider than the mask, which leaves it r--.
    const QString kNarrowMask = QStringLiteral("u::rw-,g::rw-,m::r--,o::-w-");
    struct Case {
        const char* what;
        uid_t saver;
        const QString& acl;
        bool withoutProc;
        int aclRefused; // the errno the system refuses the ACL with, 0 where it takes it
        bool noReadsByName;
        bool saveRefused;
        const char* aclAfter; // as getfacl prints it
        bool originKept;
        const char* notKept;
    };
    const Case cases[] = {
        {"root without /proc", 0, kAcl, true, 0, false, false,
         "user::rw-\nuser:4242:rw-\ngroup::r--\nmask::rw-\nother::-w-", true, ""},
        {"root without /proc, the ACL refused", 0, kAcl, true, EPERM, false, false, "user::rw-\ngroup::r--\nother::-w-", true,
         "The new file does not have the old one's ACL. Its permissions are narrowed to r-- for the group and -w- "
         "for others, so that no one may do more with it than with the old one."},
        {"root, the ACL refused", 0, kAcl, false, EPERM, false, false, "user::rw-\ngroup::r--\nother::-w-", true,
         "The new file does not have the old one's ACL. Its permissions are narrowed to r-- for the group and -w- "
         "for others, so that no one may do more with it than with the old one."},
        {"root without /proc nor reads by name", 0, kAcl, true, 0, true, false, "user::rw-\ngroup::---\nother::---", false,
         "The old one's ACL and extended attributes could not be read, so the new one has none. Its permissions "
         "are narrowed to --- for the group and --- for others, so that no one may do more with it than with the "
         "old one."},
        {"a user who may write it but not read it", kWriter, kAcl, false, 0, false, false,
         "user::-w-\nuser:4242:rw-\nuser:4243:rw-\ngroup::---\ngroup:65534:r--\nmask::rw-\nother::-w-", false,
         "The new file does not have the old one's owner, group and extended attribute user.origin. Its ACL lets "
         "the old owner (user 4243) and the old group (group nogroup) do just what they could with the old one. Its "
         "permissions are narrowed to --- for the group and -w- for others, so that no one may do more with it "
         "than with the old one."},
        {"a user who may write it but not read it, the ACL refused", kWriter, kAcl, false, EPERM, false, true,
         "user::rw-\nuser:4242:rw-\ngroup::r--\nmask::rw-\nother::-w-", true, ""},
        {"a user who may write it but not read it, the old ACL not read", kWriter, kAcl, false, 0, true, true,
         "user::rw-\nuser:4242:rw-\ngroup::r--\nmask::rw-\nother::-w-", true, ""},
        {"a user who may write a plain 0642 on a file system without ACLs", kWriter, kPlain, false, EOPNOTSUPP,
         false, true, "user::rw-\ngroup::r--\nother::-w-", true, ""},
        {"the owner, not in the file's group", kOwner, kAcl, false, 0, false, false,
         "user::rw-\nuser:4242:rw-\ngroup::---\ngroup:65534:r--\nmask::rw-\nother::-w-", true,
         "The new file does not have the old one's group. Its ACL lets the old group (group nogroup) do just what it "
         "could with the old one. Its permissions are narrowed to --- for the group and -w- for others, so that no "
         "one may do more with it than with the old one."},
        {"root, the ACL refused, the group's entry wider than the mask", 0, kNarrowMask, false, EPERM, false, false,
         "user::rw-\ngroup::r--\nother::-w-", true, "The new file does not have the old one's ACL."},
        {"a user who may write a plain 0642 but not read it", kWriter, kPlain, false, 0, false, false,
         "user::-w-\nuser:4243:rw-\ngroup::---\ngroup:65534:r--\nmask::rw-\nother::-w-", false,
         "The new file does not have the old one's owner, group and extended attribute user.origin. Its ACL lets "
         "the old owner (user 4243) and the old group (group nogroup) do just what they could with the old one. Its "
         "permissions are narrowed to --- for the group and -w- for others, so that no one may do more with it "
         "than with the old one."},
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

        std::optional<WithoutProc> noProc;
        if (c.withoutProc)
            noProc.emplace([](const QByteArray&) {});
        std::optional<AttributeSetRefused> aclRefused;
        if (c.aclRefused)
            aclRefused.emplace([&c](const QByteArray& name) { return name == "system.posix_acl_access" ? c.aclRefused : 0; });
        std::optional<NoReadsByName> noReads;
        if (c.noReadsByName)
            noReads.emplace([](const QByteArray&) { return ENOSYS; });
        const auto save = [&] {
            QString notKept;
            const QString reason = fileio::replaceFileWith(target, "new text", nullptr, nullptr, &notKept);
            return std::tuple(reason, notKept);
        };
        const std::optional<std::tuple<QString, QString>> saved =
            c.saver == 0 ? std::optional(save()) : asUser(c.saver, c.saver, save);
        noProc.reset();
        aclRefused.reset();
        noReads.reset();
        ASSERT_TRUE(saved);
        const auto& [reason, notKept] = *saved;
        EXPECT_EQ(reason, c.saveRefused ? fileio::reasonText(fileio::kOwnersAccessNotKept) : QString());

        EXPECT_EQ(appendErrorOf(kAnotherUser, kAnotherUser, target), EACCES) << "the group may still only read";
        EXPECT_EQ(aclWithTool(target), QString::fromUtf8(c.aclAfter));
        EXPECT_EQ(attribute(target, "user.origin"), c.originKept ? std::optional(QByteArray("field")) : std::nullopt);
        EXPECT_EQ(notKept, QString::fromUtf8(c.notKept));
        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), c.saveRefused ? QByteArray("old") : QByteArray("new text"));
        // Where the old file's contents cannot be read (without /proc, or by
        // a saver who may not read it), whether another program changed them
        // at the exchange cannot be told: it stays.
        const QStringList entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const int keptOld = !c.saveRefused && (c.withoutProc || c.saver == kWriter) ? 1 : 0;
        EXPECT_EQ(entries.filter(QStringLiteral(".a.sfz.")).size(), keptOld);
        EXPECT_TRUE(entries.contains(QStringLiteral("a.sfz")));
        EXPECT_EQ(entries.size(), 1 + keptOld) << entries.join(u' ').toStdString();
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

// A user whom the file lets write but not read, who cannot give the new
// file its owner nor its group, saves it: each user, opening the file as
// that user, may do just what they could with the old file. The old owner
// keeps what the owner's entry gave, not a named entry of theirs that it
// overrode; the old group what its entry left under the mask, not the
// entry's own bits; the named user theirs; the saver, now the owner, what
// it could do before. The saver's own group, whose members may have been
// anyone, gets no more than the least anyone had.
TEST(ReplacementGrants, ASaverWhoCannotKeepTheOwnerLeavesEveryonesAccessAsItWas)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file of another user's and save as a third";
    constexpr uid_t kNamed = 4242, kGroupMate = 4245, kStranger = 4246; // kGroupMate: in the writer's group
    struct User {
        const char* who;
        uid_t uid;
        gid_t gid;
    };
    const User users[] = {{"the old owner", kOwner, kOwner},
                          {"the named user", kNamed, kNamed},
                          {"a member of the old group", kAnotherUser, kAnotherUser},
                          {"the saver", kWriter, kWriter},
                          {"anyone else", kStranger, kStranger}};
    const char* const kGroupNarrowed =
        "The new file does not have the old one's %1. Its ACL lets the old owner (user 4243) and the old group (group "
        "nogroup) do just what they could with the old one. Its permissions are narrowed to %2 for the group and %3 "
        "for others, so that no one may do more with it than with the old one.";
    const char* const kUnread = "owner, group and extended attribute user.origin"; // the saver may not read it
    struct Case {
        const char* what;
        const char* acl; // empty: none, the mode 0642
        const char* lost;
        const char *group, *other; // as the new file's group, the saver's, and others are narrowed
    };
    const Case cases[] = {
        {"a named user, the group r--, everyone else -w-", "u::rw-,u:4242:rw-,g::r--,m::rw-,o::-w-", kUnread, "---",
         "-w-"},
        {"the owner's entry r--, a named entry for the owner rw-", "u::r--,u:4243:rw-,g::r--,m::rw-,o::-w-",
         kUnread, "---", "-w-"},
        {"the group's entry rw-, the mask r--", "u::rw-,u:4242:r--,g::rw-,m::r--,o::-w-", kUnread, "---",
         "-w-"},
        {"the group's entry rwx, the mask rw-, the saver named", "u::rwx,u:4244:rw-,g::rwx,m::rw-,o::r-x",
         "owner and group", "r--", "r-x"},
        {"a plain 0642", "", kUnread, "---", "-w-"},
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
        QStringList before;
        for (const User& u : users)
            before << accessOf(u.uid, u.gid, target);
        ASSERT_TRUE(before[3].contains(u'w')) << "the saver may write";
        const QString mateBefore = accessOf(kGroupMate, kWriter, target);

        const auto saved = asUser(kWriter, kWriter, [&] {
            QString notKept;
            const QString reason = fileio::replaceFileWith(target, "new text", nullptr, nullptr, &notKept);
            return std::tuple(reason, notKept);
        });
        ASSERT_TRUE(saved);
        const auto& [reason, notKept] = *saved;
        EXPECT_EQ(reason, QString()) << "written";
        EXPECT_EQ(notKept, QString::fromUtf8(kGroupNarrowed).arg(QLatin1String(c.lost), QLatin1String(c.group), QLatin1String(c.other)));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kWriter);
        for (std::size_t i = 0; i < std::size(users); ++i)
            EXPECT_EQ(accessOf(users[i].uid, users[i].gid, target), before[i]) << users[i].who;
        const QString mateAfter = accessOf(kGroupMate, kWriter, target);
        EXPECT_TRUE(mateAfter.isEmpty() || mateBefore.contains(mateAfter)) << "a member of the saver's group: "
                                                                          << mateAfter.toStdString();
        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), QByteArray("new text"));
    }
}

// A folder whose default ACL lets another user read and write what is made
// in it, and an old file (0640, no ACL) that lets that user do nothing: the
// new file, which the system gives the folder's ACL, keeps the old file's
// mode and no ACL, whether the old file is opened, read by name (no
// /proc), or not read at all.
TEST(ReplacementGrants, TheFoldersDefaultAclGrantsNothingTheOldFileDidNot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can act as the user the folder's ACL names";
    constexpr uid_t kNamed = 4242;
    struct Case {
        const char* what;
        bool withoutProc, noReadsByName;
        mode_t mode;
        const char* notKept;
    };
    const Case cases[] = {
        {"the old file opened", false, false, 0640, ""},
        {"read by name", true, false, 0640, ""},
        {"not read", true, true, 0600,
         "The old one's ACL and extended attributes could not be read, so the new one has none. Its permissions "
         "are narrowed to --- for the group and --- for others, so that no one may do more with it than with the "
         "old one."},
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
        EXPECT_EQ(fileio::replaceFileWith(target, "new text", nullptr, nullptr, &notKept), QString());
        noProc.reset();
        noReads.reset();
        EXPECT_EQ(readError(), EACCES) << "the user the folder's ACL names may read the new file";
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_FALSE(attribute(target, "system.posix_acl_access"));
        EXPECT_EQ(notKept, QString::fromUtf8(c.notKept));
    }
}

// The same folder and file, where the system refuses to take the folder's
// ACL off the new file, or to give it the old file's mode: the save goes
// ahead, and the saver is told what the new file keeps of its folder's ACL
// and what permissions it has.
TEST(ReplacementGrants, AFoldersAclThatStaysAndAModeNotSetAreNamed)
{
    using RemoveRefused = SeamWhile<int(const QByteArray& attribute), fileio::setAttributeRemoveFailureForTesting>;
    using ModeRefused = SeamWhile<int(), fileio::setModeChangeFailureForTesting>;
    struct Case {
        const char* what;
        bool removeRefused, modeRefused;
        const char* aclAfter; // as getfacl prints it
        const char* notKept;
    };
    const Case cases[] = {
        {"the folder's ACL not removed", true, false,
         "user::rw-\nuser:4242:rw-\ngroup::r--\nmask::r--\nother::---",
         "It keeps the ACL that its folder gives new files, which could not be removed (Operation not permitted): "
         "user::rw-, user:4242:r--, group::r--, other::---."},
        {"the mode not set", false, true, "user::rw-\ngroup::---\nother::---",
         "Its permissions could not be set (Operation not permitted): they are rw- for its owner, --- for the group "
         "and --- for others."},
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
        EXPECT_EQ(aclWithTool(target), QString::fromUtf8(c.aclAfter));
        EXPECT_EQ(notKept, QString::fromUtf8(c.notKept));
    }
}

// Without /proc, as root: the old file's attributes are read by name, and
// another program exchanges another file (whose ACL lets the group and
// everyone write, and whose user.origin differs) into that name for part
// of the read, then back. Nothing read from the other file reaches the new
// one: what was read is taken as unread, and the new file grants no one
// anything.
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
    ASSERT_EQ(file.createOver(target), 0);
    ASSERT_EQ(reads, 3) << "a list and two values";
    ASSERT_TRUE(exchanged);
    struct stat st {};
    ASSERT_EQ(::fstat(file.fd(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode_t(0600));
    QByteArray value(64, '\0');
    for (const char* name : {"user.origin", "system.posix_acl_access"}) {
        EXPECT_LT(::fgetxattr(file.fd(), name, value.data(), size_t(value.size())), 0) << name << " taken";
    }
    EXPECT_EQ(file.notKept(), QStringLiteral("The old one's ACL and extended attributes could not be read, so the "
                                             "new one has none. Its permissions are narrowed to --- for the group "
                                             "and --- for others, so that no one may do more with it than with the "
                                             "old one."));
    EXPECT_EQ(aclWithTool(other), QStringLiteral("user::rw-\nuser:4242:rw-\ngroup::rw-\nmask::rw-\nother::rw-"))
        << "exchanged back";
}

} // namespace
