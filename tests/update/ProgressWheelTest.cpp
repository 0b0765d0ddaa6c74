#include "update/ProgressWheel.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A busy wheel, not a filled bar: its corners and its hub show the window
// behind it, and the picture turns while the wheel is shown.
TEST(ProgressWheel, ABusyWheelThatTurnsWhileShown)
{
    ProgressWheel wheel;
    EXPECT_EQ(wheel.minimum(), 0);
    EXPECT_EQ(wheel.maximum(), 0);
    wheel.resize(68, 58);
    wheel.show();

    const QColor behind = wheel.palette().color(QPalette::Window);
    const QImage first = wheel.grab().toImage();
    const QPoint centre(34, 29);
    for (const QPoint p : {QPoint(1, 1), QPoint(66, 56), centre})
        EXPECT_EQ(first.pixelColor(p), behind) << p.x() << ',' << p.y();
    bool inked = false;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            inked = inked || first.pixelColor(x, y) != behind;
    EXPECT_TRUE(inked);

    const int lead = wheel.leadingSpoke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return wheel.leadingSpoke() != lead; }, 1000));
    EXPECT_NE(wheel.grab().toImage(), first);

    wheel.hide();
    const int stopped = wheel.leadingSpoke();
    QTest::qWait(250);
    EXPECT_EQ(wheel.leadingSpoke(), stopped) << "a hidden wheel does not turn";
}

} // namespace
