#include "fileio/FileMetadata.h"
#include "fileio/ReplacementFile.h"

#include "AnotherUser.h"
#include "FileBytes.h"
#include "FileSeams.h"
#include "QtPrint.h"
#include "SavedBy.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <tuple>

namespace {

// The set-user and set-group bits of a file saved over belong to its owner.
// Root keeps them on a new file. Anyone else's write clears them, on a new
// file as on the old one, so the file itself is written: its owner gets them
// back, and another user, who may not, is told that they are gone. So is
// an owner outside the file's group, whose write clears the set-group-ID
// bit, which the system then sets again only for a member of the group.
// The owner and the file stay either way. The text saved is empty.
TEST(ReplacementFileSetId, TheSetIdBitsStayOnlyWithTheOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file owned by someone else";
    constexpr uid_t kOwner = 4243;
    constexpr mode_t kSetIdMode = 06777;
    struct Case {
        const char* saver;
        uid_t uid;
        gid_t group; // the file's
        mode_t was;
        mode_t mode;
        bool inPlace;
        const char* notKept;
    };
    const Case cases[] = {
        {"root, who keeps them on a new file", 0, kOwner, kSetIdMode, kSetIdMode, false, ""},
        {"the owner, who gives them back", kOwner, kOwner, kSetIdMode, kSetIdMode, true, ""},
        {"another user, who cannot", kAnotherUser, kOwner, kSetIdMode, kSetIdMode & ~mode_t(06000), true,
         "The system took its set-user-ID and set-group-ID bits off when this user wrote into it, and only its "
         "owner may give them back."},
        {"the owner, outside its group", kOwner, kOwner + 1, 02775, 0775, true,
         "The system took its set-group-ID bit off when this user wrote into it, and gives it back only to a member "
         "of its group (group 4244)."},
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
        ASSERT_EQ(::chown(native.constData(), kOwner, c.group), 0);
        ASSERT_EQ(::chmod(native.constData(), c.was), 0);
        struct stat was {};
        ASSERT_EQ(::stat(native.constData(), &was), 0);

        const auto saved = savedBy(c.uid, target, QByteArray());
        ASSERT_TRUE(saved);
        EXPECT_EQ(std::get<0>(*saved), QString()) << "written";
        EXPECT_EQ(std::get<1>(*saved), QString::fromUtf8(c.notKept));
        struct stat now {};
        ASSERT_EQ(::stat(native.constData(), &now), 0);
        EXPECT_EQ(now.st_uid, kOwner);
        EXPECT_EQ(now.st_size, 0);
        EXPECT_EQ(now.st_mode & 07777, c.mode);
        EXPECT_EQ(now.st_ino == was.st_ino, c.inPlace);
    }
}

// The look at a file's mode after its writes fails: what a write into the
// file itself gives back, and a copy made with what a file had, say that
// it could not be looked at, not that the mode was lost; without the
// failure, both have it all.
TEST(ReplacementFileSetId, ALookAfterTheWritesThatFailsIsNamedAsSuch)
{
    QTemporaryDir dir;
    const QString oldPath = dir.filePath(QStringLiteral("a.wav"));
    const QString copyPath = dir.filePath(QStringLiteral("copy"));
    ASSERT_TRUE(store(oldPath, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(oldPath).constData(), 0640), 0);
    for (const int failure : {0, EIO}) {
        SCOPED_TRACE(failure);
        const fileio::UniqueFd folder(::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const fileio::UniqueFd old(::open(QFile::encodeName(oldPath).constData(), O_RDONLY | O_CLOEXEC));
        ::unlink(QFile::encodeName(copyPath).constData());
        const fileio::UniqueFd copy(
            ::open(QFile::encodeName(copyPath).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        ASSERT_TRUE(folder.valid() && old.valid() && copy.valid());
        struct stat st {};
        ASSERT_EQ(::fstat(old.get(), &st), 0);
        const SeamWhile<int(), fileio::setLookAfterWritesFailureForTesting> look([failure] { return failure; });
        int error = -1;
        const QString lacks = fileio::copyWithWhatItHad(
            copy.get(), {st, folder.get(), "a.wav", old.get(), old.get()},
            [&] { return fileio::writeAt(copy.get(), "old", 3, 0); }, error);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(lacks, failure ? QStringLiteral("its permissions, which could not be looked at after its write (%1)")
                                       .arg(qt_error_string(failure))
                                 : QString());
        bool changed = true;
        EXPECT_EQ(fileio::putBackWhatWritesTook(old.get(), 0640, std::nullopt, changed),
                  failure ? QStringLiteral("Whether it has its permissions again could not be looked at (%1).")
                                .arg(qt_error_string(failure))
                          : QString());
        EXPECT_FALSE(changed);
        EXPECT_EQ(bytesOf(copyPath), QByteArray("old"));
        EXPECT_EQ(QFileInfo(copyPath).permissions(), QFileInfo(oldPath).permissions());
    }
}

} // namespace
