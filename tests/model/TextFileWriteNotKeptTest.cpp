#include "model/TextFileWrite.h"

#include "fileio/FileMetadata.h"
#include "fileio/InPlaceReplacement.h"

#include "AnotherUser.h"
#include "FileAttributes.h"
#include "FileSeams.h"
#include "QtPrint.h"
#include "ScriptedHost.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <tuple>

namespace {

using AttributeSetRefused = SeamWhile<int(const QByteArray& attribute), fileio::setAttributeSetFailureForTesting>;

// A text saved over a file with an ACL: where the system refuses a new file
// that ACL, the file itself is written and keeps it, without a word; where
// a new file keeps everything, nothing is said either.
TEST(TextFileWriteNotKept, AFileANewFileCannotStandInForIsWrittenIntoItselfWithoutAWord)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the ACL refused" : "all kept");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.sfz"));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("<region> sample=a.wav\n") > 0);
        }
        QString whyNot;
        if (!setAclWithTool(path, QStringLiteral("u::rw-,u:4242:rw-,g::r--,m::rw-,o::-"), &whyNot))
            GTEST_SKIP() << whyNot.toStdString();
        struct stat was {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &was), 0);
        std::optional<AttributeSetRefused> noAcl;
        if (refused)
            noAcl.emplace([](const QByteArray& name) { return name == "system.posix_acl_access" ? EPERM : 0; });
        ScriptedHost host;
        EXPECT_EQ(WriteTextFileSafely(path, QStringLiteral("<region> sample=b.wav\n"), host,
                                      QStringLiteral("The SFZ file could not be written.")),
                  TextFileWrite::Written);
        EXPECT_EQ(host.messages, QStringList());
        EXPECT_EQ(aclWithTool(path), QStringLiteral("user::rw-\nuser:4242:rw-\ngroup::r--\nmask::rw-\nother::---"));
        struct stat now {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &now), 0);
        EXPECT_EQ(now.st_ino == was.st_ino, refused) << "the file itself";
    }
}

// Another program writes over the text the save already wrote into a file
// of two names (no lease fences it off, as for another owner's file): the
// file holds the whole new text with its bytes. The save says it was
// written, with what the file holds, and not that it could not be written.
TEST(TextFileWriteNotKept, AWriteOverTheSavedTextIsSaidToBeWrittenWithIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.sfz"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("<region> sample=a.wav\n") > 0);
    }
    const QByteArray native = QFile::encodeName(path);
    ASSERT_EQ(::link(native.constData(), QFile::encodeName(dir.filePath(QStringLiteral("b.sfz"))).constData()), 0);
    fileio::setInPlaceLeaseRefusedForTesting(EACCES);
    ScriptedHost host;
    TextFileWrite written;
    {
        const SeamWhile<void(fileio::InPlaceStep, const QString&), fileio::setInPlaceStepsForTesting> theirs(
            [&native](fileio::InPlaceStep step, const QString&) {
                if (step != fileio::InPlaceStep::Piece)
                    return;
                const int fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC);
                EXPECT_TRUE(fd >= 0 && ::pwrite(fd, "THEIRS", 6, 0) == 6);
                ::close(fd);
            });
        written = WriteTextFileSafely(path, QStringLiteral("<region> sample=b.wav\n"), host,
                                      QStringLiteral("The SFZ file could not be written."));
    }
    fileio::setInPlaceLeaseRefusedForTesting(0);
    EXPECT_EQ(written, TextFileWrite::ChangedRightAfter);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("THEIRSn> sample=b.wav\n"));
    const QString copy = dir.filePath(QStringLiteral("a.sfz.zonaris-backup"));
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("The file was written, but another program wrote into it "
                                                        "while it was saved, over part of the new text, which holds "
                                                        "what that program wrote.")});
    EXPECT_EQ(host.messageExplanations,
              QStringList{QDir::toNativeSeparators(path)
                          + QStringLiteral("\nThe file holds the new text whole but for 6 bytes that another program "
                                           "wrote over it while it was saved; its old contents stay as %1.")
                                .arg(copy)});
}

// Another user's save of a set-user-ID file, which that user's write
// clears and only the owner may set again: the user is told, after
// "written".
TEST(TextFileWriteNotKept, SetIdBitsAWriteTookOffAreNamedAfterTheSave)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file of another user's";
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString path = dir.filePath(QStringLiteral("a.sfz"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("<region> sample=a.wav\n") > 0);
    }
    const QByteArray native = QFile::encodeName(path);
    ASSERT_EQ(::chown(native.constData(), 4243, 4243), 0);
    ASSERT_EQ(::chmod(native.constData(), 06777), 0);
    const auto shown = asAnotherUser([&] {
        ScriptedHost host;
        const TextFileWrite written = WriteTextFileSafely(path, QStringLiteral("<region> sample=b.wav\n"), host,
                                                          QStringLiteral("The SFZ file could not be written."));
        return std::tuple(written == TextFileWrite::Written, host.messages, host.messageExplanations);
    });
    ASSERT_TRUE(shown);
    const auto& [written, messages, explanations] = *shown;
    EXPECT_TRUE(written);
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("The file was written, but not everything of the old file was kept.")});
    EXPECT_EQ(explanations,
              QStringList{QDir::toNativeSeparators(path)
                          + QStringLiteral("\nThe system took its set-user-ID and set-group-ID bits off when this "
                                           "user wrote into it, and only its owner may give them back.")});
    struct stat now {};
    ASSERT_EQ(::stat(native.constData(), &now), 0);
    EXPECT_EQ(now.st_uid, uid_t(4243));
    EXPECT_EQ(now.st_mode & 07777, mode_t(0777));
}

} // namespace
