#include "fileio/ReplacementFile.h"

#include "AnotherUser.h"
#include "QtPrint.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The set-user and set-group bits of a file saved over belong to its owner:
// the new file keeps them where it keeps the owner too, and where the saver
// may not give it that owner, the new file, the saver's, has none. The text
// saved is empty: a write of another user's would clear them anyway.
TEST(ReplacementFileSetId, TheSetIdBitsStayOnlyWithTheOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file owned by someone else";
    constexpr uid_t kOwner = 4243;
    constexpr mode_t kSetIdMode = 06777;
    struct Case {
        const char* saver;
        bool asAnotherUser;
        uid_t owner;
        mode_t mode;
    };
    const Case cases[] = {
        {"root, who keeps the owner", false, kOwner, kSetIdMode},
        {"another user, who cannot", true, kAnotherUser, kSetIdMode & ~mode_t(06000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saver);
        QTemporaryDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        const QString target = dir.filePath(QStringLiteral("a.sfz"));
        const QByteArray native = QFile::encodeName(target);
        {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("old") == 3);
        }
        ASSERT_EQ(::chown(native.constData(), kOwner, kOwner), 0);
        ASSERT_EQ(::chmod(native.constData(), kSetIdMode), 0);

        const auto save = [&] { return fileio::replaceFileWith(target, QByteArray()); };
        const std::optional<QString> reason = c.asAnotherUser ? asAnotherUser(save) : std::optional(save());
        ASSERT_TRUE(reason);
        EXPECT_EQ(*reason, QString()) << "written";
        struct stat now {};
        ASSERT_EQ(::stat(native.constData(), &now), 0);
        EXPECT_EQ(now.st_uid, c.owner);
        EXPECT_EQ(now.st_mode & 07777, c.mode);
    }
}

} // namespace
