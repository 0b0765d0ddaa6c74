#include "fileio/FileMetadata.h"
#include "fileio/Reasons.h"
#include "fileio/ReplacementFile.h"

#include "AnotherUser.h"
#include "FileAttributes.h"
#include "FileBytes.h"
#include "FileSeams.h"
#include "LockingProgram.h"
#include "QtPrint.h"
#include "SavedBy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <tuple>

namespace {

constexpr uid_t kOwner = 4243;

using FlagChangeRefused = SeamWhile<int(), fileio::setFlagChangeFailureForTesting>;

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_ino;
}

// A file saved over keeps its file flags (chattr +d +S): a new file in its
// place gets them, and none its folder gives new files that the file
// lacks; the file's owner saves it so as root does; where the new file
// cannot have them, the file itself is written, and keeps them.
TEST(ReplacementFlags, ASavedFileKeepsItsFlags)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file owned by someone else";
    struct Case {
        const char* what;
        const char* fileFlags;   // chattr's change on the file
        const char* folderFlags; // on its folder, which new files in it take
        uid_t saver;
        bool refused; // the system refuses the new file's flags
        bool inPlace;
    };
    const Case cases[] = {
        {"+d +S, by root", "+dS", nullptr, 0, false, false},
        {"+d +S, by its owner", "+dS", nullptr, kOwner, false, false},
        {"+A, in a folder of +d +S", "+A", "+dS", 0, false, false},
        {"+d +S, which a new file cannot have", "+dS", nullptr, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString whyNot;
        const std::unique_ptr<QTemporaryDir> folder = folderWithFlags(&whyNot);
        if (!folder)
            GTEST_SKIP() << "no file flags here: " << whyNot.toStdString();
        const QTemporaryDir& dir = *folder;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        const QString target = dir.filePath(QStringLiteral("a.sfz"));
        if (c.folderFlags) {
            ASSERT_TRUE(setFlagsWithTool(dir.path(), QString::fromLatin1(c.folderFlags)));
        }
        ASSERT_TRUE(store(target, "old\n"));
        // Made in the folder, it took the folder's flags.
        if (c.folderFlags) {
            ASSERT_TRUE(setFlagsWithTool(target, QStringLiteral("-dS")));
        }
        ASSERT_TRUE(setFlagsWithTool(target, QString::fromLatin1(c.fileFlags)));
        ASSERT_EQ(::chown(QFile::encodeName(target).constData(), kOwner, kOwner), 0);
        const QString flags = flagsWithTool(target);
        const ino_t was = inodeOf(target);
        std::optional<FlagChangeRefused> refused;
        if (c.refused)
            refused.emplace([] { return EPERM; });
        const auto saved = savedBy(c.saver, target, "new text\n");
        ASSERT_TRUE(saved);
        EXPECT_EQ(*saved, std::tuple(QString(), QString()));
        EXPECT_EQ(bytesOf(target), QByteArray("new text\n"));
        EXPECT_EQ(flagsWithTool(target), flags);
        EXPECT_EQ(inodeOf(target) == was, c.inPlace);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.sfz")});
    }
}

// Where the write into the file itself is refused too (another program
// holds the file locked), the reason names the flags a new file could not
// have, and the file stays as it was.
TEST(ReplacementFlags, FlagsANewFileCannotHaveAreNamedWhereTheWriteIntoItselfIsRefused)
{
    QString whyNot;
    const std::unique_ptr<QTemporaryDir> folder = folderWithFlags(&whyNot);
    if (!folder)
        GTEST_SKIP() << "no file flags here: " << whyNot.toStdString();
    const QString target = folder->filePath(QStringLiteral("a.sfz"));
    ASSERT_TRUE(store(target, "old\n"));
    ASSERT_TRUE(setFlagsWithTool(target, QStringLiteral("+dS")));
    const FlagChangeRefused refused([] { return EPERM; });
    const LockingProgram other(target, LockingProgram::Kind::Flock, true);
    ASSERT_TRUE(other.locked());
    EXPECT_EQ(fileio::replaceFileWith(target, "new text\n"),
              fileio::reasonText(fileio::kLockedByAnother)
                  + QStringLiteral(" It was to be written into itself, since a new file in its place could not keep "
                                   "its file flags (chattr +S +d)."));
    EXPECT_EQ(bytesOf(target), QByteArray("old\n"));
    const QString flags = flagsWithTool(target);
    EXPECT_TRUE(flags.contains(u'S') && flags.contains(u'd')) << flags.toStdString();
}

} // namespace
