#include "app/App.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QImage transparent(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Coloured exactly where x + y is even; every other pixel still transparent.
void expectCheckerboard(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if ((x + y) % 2 == 0)
                ASSERT_EQ(c, colour) << x << "," << y;
            else
                ASSERT_EQ(c.alpha(), 0) << x << "," << y;
        }
}

TEST(Hatch, CheckerboardOfEverySmallShape)
{
    const QColor red(228, 49, 40);
    for (const QSize size : {QSize(2, 2), QSize(7, 1), QSize(1, 6), QSize(5, 4), QSize(33, 51)}) {
        QImage image = transparent(size.width(), size.height());
        App::GibMirEinGitter(&image, red);
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        expectCheckerboard(image, red);
    }
    App::GibMirEinGitter(nullptr, red); // nothing to draw into
    QImage none;
    App::GibMirEinGitter(&none, red);
    EXPECT_TRUE(none.isNull());
}

TEST(Hatch, UncolouredCellsKeepWhatTheyHeld)
{
    QImage image(3, 3, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0, 0, 255));
    App::GibMirEinGitter(&image, QColor(186, 186, 186));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(186, 186, 186));
    EXPECT_EQ(image.pixelColor(1, 2), QColor(0, 0, 255));
}

TEST(Hatch, HatchPicturesSizedByTheLargestScreen)
{
    App& app = *App::instance();
    app.makeHatchPictures(40, 30);
    ASSERT_EQ(app.gitterdisplay.size(), QSize(40, 30));
    ASSERT_EQ(app.gitterdisplaytastatur.size(), QSize(40, 51));
    expectCheckerboard(app.gitterdisplay, QColor(228, 49, 40));
    expectCheckerboard(app.gitterdisplaytastatur, QColor(186, 186, 186));
    app.makeHatchPictures(0, 0); // no screen: no pictures rather than a failure
    EXPECT_TRUE(app.gitterdisplay.isNull());
    EXPECT_TRUE(app.gitterdisplaytastatur.isNull());
}

TEST(Screens, LargestFullWidthAndHeightOverAllScreens)
{
    qint64 w = 0, h = 0;
    for (const QScreen* s : QGuiApplication::screens()) {
        w = std::max<qint64>(w, s->geometry().width());
        h = std::max<qint64>(h, s->geometry().height());
    }
    EXPECT_GT(w, 0);
    EXPECT_EQ(App::instance()->GibMirMaximalScreenWidth(), w);
    EXPECT_EQ(App::instance()->GibMirMaximalScreenHeight(), h);
}

TEST(SystemServices, VersionTextIsThreeNumbersWorkedOutOnce)
{
    App& app = *App::instance();
    const QString text = app.WelcheMacOSVersionIstDas();
    EXPECT_EQ(text.split(QLatin1Char('.')).size(), 3);
    app.MacOSVersionAbfrage = QStringLiteral("10.11.6");
    EXPECT_EQ(app.WelcheMacOSVersionIstDas(), QStringLiteral("10.11.6"));
    app.MacOSVersionAbfrage.clear();
}

TEST(SystemServices, ChildWindowRidesOnItsParent)
{
    QWidget parent;
    QWidget child;
    child.setGeometry(10, 20, 30, 40);
    App::instance()->VerbindeZweiFenster(&parent, &child);
    EXPECT_EQ(child.parentWidget(), &parent);
    EXPECT_TRUE(child.isWindow());
    EXPECT_EQ(child.geometry(), QRect(10, 20, 30, 40));
    App::instance()->VerbindeZweiFenster(nullptr, &child); // harmless
    App::instance()->DisableTabbingModeCocoa(nullptr);
    child.setParent(nullptr);
}

} // namespace
