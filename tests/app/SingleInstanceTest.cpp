#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <future>

namespace {

QString testServerName()
{
    return QStringLiteral("zonaris-test-%1").arg(QCoreApplication::applicationPid());
}

// The second start runs on its own thread, as it would in its own process,
// while the first one's event loop answers.
bool handOverFromSecondStart(const QStringList& files)
{
    auto result = std::async(std::launch::async, [files] {
        SingleInstance second(testServerName());
        return second.handOver(files, 2000);
    });
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return result.get();
}

TEST(SingleInstance, SecondStartHandsItsFileToTheFirst)
{
    SingleInstance first(testServerName());
    ASSERT_TRUE(first.listen());
    QSignalSpy received(&first, &SingleInstance::documentsReceived);

    EXPECT_TRUE(handOverFromSecondStart({QStringLiteral("Kit.sfz")}));
    if (received.isEmpty()) {
        ASSERT_TRUE(received.wait(2000));
    }
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().first().toStringList(),
              QStringList{QDir::current().absoluteFilePath(QStringLiteral("Kit.sfz"))});

    // A start without files only brings the editor to the front.
    EXPECT_TRUE(handOverFromSecondStart({}));
    if (received.size() < 2) {
        ASSERT_TRUE(received.wait(2000));
    }
    EXPECT_TRUE(received.last().first().toStringList().isEmpty());
}

TEST(SingleInstance, WithoutARunningEditorNothingIsHandedOver)
{
    SingleInstance lone(testServerName() + QStringLiteral("-none"));
    EXPECT_FALSE(lone.handOver({QStringLiteral("Kit.sfz")}, 200));
    EXPECT_TRUE(lone.listen()); // and it becomes the running editor
    EXPECT_TRUE(lone.isListening());
}

} // namespace
