#include "fileio/ReplacementFile.h"

#include "AnotherUser.h"
#include "FileAttributes.h"
#include "FileBytes.h"
#include "QtPrint.h"
#include "SavedBy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

namespace {

constexpr uid_t kOwner = 4243;

// Every write into a file takes its file capabilities off, root's too. A
// file saved over keeps them where the saver may set them (root): on the
// new file, given again after its last write, or on the file itself,
// written into (a second name) and given them back. Its owner, who may
// not, gets the file written and is told they are gone.
TEST(ReplacementCapabilities, FileCapabilitiesStayWhereTheSaverMaySetThem)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file capabilities";
    const QString kNetRaw = QStringLiteral("cap_net_raw=ep");
    struct Case {
        const char* what;
        uid_t saver;
        bool secondName;
        QString capabilities; // after the save
        QString notKept;
    };
    const Case cases[] = {
        {"root, one name: a new file", 0, false, kNetRaw, {}},
        {"root, two names: written into itself", 0, true, kNetRaw, {}},
        {"its owner", kOwner, false, QString(),
         QStringLiteral("The system took its file capabilities (security.capability) off when it was written, and "
                        "only an administrator may give them back.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        const QString target = dir.filePath(QStringLiteral("tool"));
        ASSERT_TRUE(store(target, "old\n"));
        const QByteArray native = QFile::encodeName(target);
        ASSERT_EQ(::chown(native.constData(), kOwner, kOwner), 0);
        ASSERT_EQ(::chmod(native.constData(), 0755), 0);
        if (c.secondName) {
            ASSERT_EQ(::link(native.constData(), QFile::encodeName(dir.filePath(QStringLiteral("b"))).constData()), 0);
        }
        QString whyNot;
        if (!setCapabilitiesWithTool(target, QStringLiteral("cap_net_raw+ep"), &whyNot))
            GTEST_SKIP() << "no file capabilities here: " << whyNot.toStdString();
        ASSERT_EQ(capabilitiesWithTool(target), kNetRaw);
        const auto saved = savedBy(c.saver, target, "new text\n");
        ASSERT_TRUE(saved);
        EXPECT_EQ(std::get<0>(*saved), QString()) << "written";
        EXPECT_EQ(std::get<1>(*saved), c.notKept);
        EXPECT_EQ(bytesOf(target), QByteArray("new text\n"));
        EXPECT_EQ(capabilitiesWithTool(target), c.capabilities);
        struct stat st {};
        ASSERT_EQ(::stat(native.constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kOwner);
        EXPECT_EQ(st.st_mode & 07777, mode_t(0755));
    }
}

} // namespace
