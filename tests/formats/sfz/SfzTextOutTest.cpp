// The writer's output stream: the same text whatever pieces it comes in.
#include "formats/sfz/SfzTextOut.h"
#include "formats/sfz/SfzWriter.h"

#include <QLocale>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

const char* const kTexts[] = {
    "  a b\t\n\t c \n", "a\r  b\r\n  c\r\r\nd\n\re", " \t \t", "x\r", "\r\n\r\n  \r \n\tz", "a=\r\n b", "last",
};

} // namespace

TEST(SfzTextOut, PiecesSplitAnywhereGiveTheWholeText)
{
    for (const char* t : kTexts) {
        const QString whole = QString::fromUtf8(t);
        const QString expected = TrimLineStarts(whole);
        for (qsizetype at = 0; at <= whole.size(); ++at) {
            SfzTextOut out;
            out.text(QStringView(whole).left(at));
            out.text(QStringView(whole).mid(at));
            EXPECT_EQ(out.take(), expected) << t << " split at " << at;
        }
        // Behind a CR or at a line start the writer's own pieces are
        // looked at as well.
        SfzTextOut out;
        out.text(whole);
        out.plain(u"\n");
        out.plain(u" x ");
        out.number(-5);
        EXPECT_EQ(out.take(), TrimLineStarts(whole + QStringLiteral("\n x -5"))) << t;
    }
}

TEST(SfzTextOut, ValuesAsAReaderTakesThemBack)
{
    const struct {
        const char* in;
        bool collapse;
        const char* out;
    } cases[] = {
        {"a//b///c/", true, "a/b/c/"},
        {"a//b", false, "a//b"},
        {"x= y== z", true, "x= y== z"},
        {"end=", true, "end=\n"},
        {"=", false, "=\n"},
        {"a= \r\n b", true, "a= \nb"},
        {"", true, ""},
    };
    for (const auto& c : cases) {
        SfzTextOut out;
        out.value(QString::fromUtf8(c.in), c.collapse);
        EXPECT_EQ(out.take(), QString::fromUtf8(c.out)) << c.in;
    }
}

TEST(SfzTextOut, DecimalsAreQtsShortestPlainText)
{
    QRandomGenerator rng(23);
    auto check = [](double v) {
        SfzTextOut out;
        out.decimal(v);
        const QString expected = QString::number(v, 'f', QLocale::FloatingPointShortest);
        EXPECT_EQ(out.take(), expected) << expected.toStdString();
        return !HasFailure();
    };
    const double fixed[] = {0.0, -0.0, 0.5, -2.5, 1.0 / 3.0, 0.1 + 0.2, 1e-7, 5e-324, -1e-300, 999999999999999.9,
                            1e15, 123456789012345.6, 1e20, -1e300, std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                            -std::numeric_limits<double>::quiet_NaN(), 9007199254740993.0, -42.0};
    for (double v : fixed)
        check(v);
    for (int i = 0; i < 20000; ++i) {
        quint64 bits = rng.generate64();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        if (!check(any) || !check(rng.generateDouble() * std::pow(10.0, rng.bounded(36) - 20)) ||
            !check((rng.bounded(4000000) - 2000000) / 8.0) || !check((rng.bounded(200000) - 100000) * 0.01))
            break;
        // Few fraction digits, and the doubles right beside them that need all.
        const double few = static_cast<double>(static_cast<qint64>(rng.generate64() % 2000000000000ULL) - 1000000000000LL) /
                           std::pow(10.0, rng.bounded(8));
        if (!check(few) || !check(std::nextafter(few, 1e300)) || !check(std::nextafter(few, -1e300)))
            break;
    }
}
