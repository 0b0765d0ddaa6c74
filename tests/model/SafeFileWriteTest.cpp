#include "model/SafeFileWrite.h"

#include "WriteFailures.h"

#include <QFile>
#include <QSaveFile>

#include <gtest/gtest.h>

namespace {

// The rest of the buffer fits the temporary file's last page only in part:
// the system takes the first bytes and gives its reason on the write after.
TEST(SafeFileWrite, AShortWriteAtTheFlushGivesTheSystemsReason)
{
    FullDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNot().toStdString();
    const QString target = disk.path() + QStringLiteral("/a.sfz");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    }
    QSaveFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(writeFully(file, QByteArray(4096 - 16, 'x')));
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(disk.fill(0));
    ASSERT_TRUE(writeFully(file, QByteArray(60, 'y')));
    EXPECT_EQ(commitSaveFile(file), QStringLiteral("No space left on device"));
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
}

} // namespace
