#include "app/Pictures.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(Pictures, SixteenPicturesLoadByTheirExactNamesAtTheirControlSizes)
{
    struct Entry {
        QPixmap (*accessor)();
        const char* name;
        QSize size;
    };
    const Entry entries[] = {
        {Pictures::Picturei, "Picturei", {}},
        {Pictures::selectnone, "selectnone", {17, 168}},
        {Pictures::imagebb, "imagebb", {275, 183}},
        {Pictures::btnExtendedDeactive, "btnExtendedDeactive", {82, 21}},
        {Pictures::btnGroupActive, "btnGroupActive", {67, 21}},
        {Pictures::btnGroupDeactive, "btnGroupDeactive", {67, 21}},
        {Pictures::btnInstrumentActive, "btnInstrumentActive", {100, 21}},
        {Pictures::btnInstrumentDeactive, "btnInstrumentDeactive", {100, 21}},
        {Pictures::btnZoneActive, "btnZoneActive", {57, 21}},
        {Pictures::btnZoneDeactive, "btnZoneDeactive", {57, 21}},
        {Pictures::btnplaynoloop, "btnplaynoloop", {43, 21}},
        {Pictures::btnstop, "btnstop", {43, 21}},
        {Pictures::loops, "loops", {12, 12}},
        {Pictures::loope, "loope", {12, 12}},
        {Pictures::Zonaris_v1_64x64, "Zonaris_v1_64x64", {64, 64}},
        {Pictures::attention, "attention", {30, 28}},
    };
    ASSERT_EQ(Pictures::allNames().size(), 16);
    for (const Entry& e : entries) {
        const QPixmap picture = e.accessor();
        ASSERT_FALSE(picture.isNull()) << e.name;
        if (e.size.isValid()) {
            EXPECT_EQ(picture.size(), e.size) << e.name;
        }
        EXPECT_TRUE(Pictures::allNames().contains(QLatin1String(e.name)));
        // Shared: every call hands out the same picture.
        EXPECT_EQ(Pictures::byName(QLatin1String(e.name)).cacheKey(), picture.cacheKey()) << e.name;
    }
}

TEST(Pictures, NamesAreExactAndAMissingPictureIsNull)
{
    EXPECT_TRUE(Pictures::byName(QStringLiteral("BtnPlayNoLoop")).isNull());
    EXPECT_TRUE(Pictures::byName(QStringLiteral("btnplaynoloop.png")).isNull());
    EXPECT_TRUE(Pictures::byName(QStringLiteral("nothing")).isNull());
}

TEST(Pictures, TransparentModeHoldsForEveryLaterUser)
{
    Pictures::setTransparent(QStringLiteral("attention"));
    const QImage image = Pictures::attention().toImage();
    EXPECT_TRUE(image.hasAlphaChannel());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            ASSERT_FALSE(qAlpha(p) == 255 && qRed(p) == 255 && qGreen(p) == 255 && qBlue(p) == 255);
        }
    EXPECT_EQ(Pictures::attention().cacheKey(), Pictures::byName(QStringLiteral("attention")).cacheKey());
}

} // namespace
