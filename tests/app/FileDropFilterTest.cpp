#include "app/App.h"
#include "app/FileDropFilter.h"
#include "app/FileTypes.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class Drops : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QWidget target;
    QList<QStringList> dropped;

    QUrl file(const char* name)
    {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return QUrl::fromLocalFile(path);
    }
    bool enter(const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent e(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &e);
        return e.isAccepted();
    }
    bool drop(const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        QDropEvent e(QPointF(1, 1), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &e);
        return e.isAccepted();
    }
};

TEST_F(Drops, SamplesAndFoldersAreAcceptedAndHandedOverInDragOrder)
{
    new FileDropFilter(&target, FileTypes::mainWindowDropTypes(), [this](const QStringList& p) { dropped << p; });
    EXPECT_TRUE(target.acceptDrops());
    QDir(dir.path()).mkdir(QStringLiteral("Kit.exs"));
    const QUrl folder = QUrl::fromLocalFile(dir.filePath(QStringLiteral("Kit.exs")));
    const QUrl b = file("b.WAV"), a = file("a.flac");

    EXPECT_TRUE(enter({b, a, folder}));
    EXPECT_TRUE(drop({b, a, folder}));
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped.first(), (QStringList{b.toLocalFile(), a.toLocalFile(), folder.toLocalFile()}));

    for (const QList<QUrl>& refused :
         {QList<QUrl>{file("Kit.sfz")}, QList<QUrl>{file("Old.exs")}, QList<QUrl>{b, file("x.txt")}}) {
        EXPECT_FALSE(enter(refused));
        EXPECT_FALSE(drop(refused));
    }
    EXPECT_EQ(dropped.size(), 1);
}

TEST_F(Drops, WithoutAHandlerTheWidgetTakesTheDropItself)
{
    auto* filter = new FileDropFilter(&target, FileTypes::mainWindowDropTypes());
    EXPECT_EQ(filter->acceptedTypes(), FileTypes::mainWindowDropTypes());
    EXPECT_FALSE(enter({file("Kit.sfz")}));
    EXPECT_TRUE(enter({file("a.wav")}));
}

TEST_F(Drops, FailingHandlerIsReportedNotPassedOn)
{
    QStringList reported;
    App::instance()->failureReporter = [&](const QString& what) { reported << what; };
    new FileDropFilter(&target, FileTypes::mainWindowDropTypes(),
                       [](const QStringList&) { throw std::runtime_error("disk gone"); });
    const QUrl a = file("a.wav");
    EXPECT_TRUE(enter({a}));
    EXPECT_TRUE(drop({a}));
    EXPECT_EQ(reported, QStringList{"disk gone"});
    App::instance()->failureReporter = nullptr;
}

TEST(MenuBarClearance, WindowAboveTheUsableAreaMovesDownOnly)
{
    QWidget window;
    window.setGeometry(30, 40, 200, 100);
    window.show();
    const int availableTop = QGuiApplication::screens().first()->availableGeometry().top();
    window.move(30, availableTop - 25);
    const QRect before = window.frameGeometry();
    App::keepBelowMenuBar(&window);
    EXPECT_EQ(window.frameGeometry().top(), availableTop);
    EXPECT_EQ(window.frameGeometry().left(), before.left());
    EXPECT_EQ(window.size(), QSize(200, 100));

    window.move(30, availableTop + 50);
    App::keepBelowMenuBar(&window);
    EXPECT_EQ(window.frameGeometry().top(), availableTop + 50);
}

} // namespace
