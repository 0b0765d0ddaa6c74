/*
 * Pins down how typed field text becomes a number and how text files become a QString. The field
 * parsers accept numbers and note names and hold the result within limits; ReadLeadingNumber,
 * ReadLeadingInteger and TruncateToInt64 are tested on their own as well. Note names depend on
 * shared state set by FillNoteListAtStart, so tests that switch the naming put it back. For files,
 * readTextFile must agree with decodeTextFile on the same bytes.
 */
#include "model/FieldNumbers.h"
#include "model/TextDecoding.h"

#include "notenames/RootkeyNameConv.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// lo and hi are the limits passed to the parser. The last two fields are the results when c4 is
// key 60 and when c3 is, so note names differ by 12 between them.
struct IntCase {
    const char* text;
    qint64 lo, hi, c4is60, c3is60;
};

TEST(FieldNumbers, IntegerParserUnderBothNoteNamings)
{
    // An empty text gives 0 even below the lower limit, while blanks are read as 0 and then
    // limited, giving 10. With crossed limits the upper one wins: 50 is raised to 60, then cut to
    // 40. A name beyond key 127 is no note: g9 is 127 in one naming, but would be 139 in the other
    // and reads as 0.
    const IntCase cases[] = {
        {"", 0, 127, 0, 0},        {"", 10, 127, 0, 0},      {"  ", 10, 127, 10, 10},
        {"64", 0, 127, 64, 64},    {"12.9", 0, 127, 12, 12}, {"-3.7", -100, 100, -3, -3},
        {"-3", 0, 127, 0, 0},      {"200", 0, 127, 127, 127}, {"0", 10, 127, 10, 10},
        {"0.9", 10, 127, 10, 10},  {"c#4", 0, 127, 61, 73},  {" C4 ", 0, 127, 60, 72},
        {"Db4", 0, 127, 61, 73},   {"c-1", 0, 127, 0, 12},   {"g9", 0, 127, 127, 0},
        {"g#9", 0, 127, 0, 0},     {"abc", 0, 127, 0, 0},    {"abc", 10, 127, 10, 10},
        {"1,5", 0, 127, 1, 1},     {"50", 60, 40, 40, 40},   {"+5", 0, 127, 5, 5},
        {"-0", 10, 127, 10, 10},   {"007", 0, 127, 7, 7},    {"-", 10, 127, 10, 10},
        {"-12", -100, 100, -12, -12}, {"123456789012345678", 0, 127, 127, 127},
        {"99999999999999999999999", 0, 127, 127, 127}, {"-99999999999999999999", -5, 5, -5, -5},
    };
    for (bool c4 : {true, false}) {
        RootkeyNameConv::FillNoteListAtStart(c4);
        for (const IntCase& c : cases)
            EXPECT_EQ(RechneFelderInZahlenUm(QString::fromUtf8(c.text), c.lo, c.hi), c4 ? c.c4is60 : c.c3is60)
                << c.text << " c4=" << c4;
    }
    // The naming outlives this test, so it is put back for the others. The loop uses EXPECT, not
    // ASSERT, so a failed case cannot skip this line.
    RootkeyNameConv::FillNoteListAtStart(true);
}

struct DoubleCase {
    const char* text;
    double lo, hi, c4is60, c3is60;
};

TEST(FieldNumbers, DecimalParserUnderBothNoteNamings)
{
    // A comma is a decimal sign, never a thousands mark, so 1,000 is 1. Note names are limited
    // like numbers: c4 means 60 but gives 50 when 50 is the upper limit. Trailing text such as dB
    // is ignored.
    const DoubleCase cases[] = {
        {"", -144, 50, 0, 0},        {"", 10, 20, 0, 0},          {"  ", 10, 20, 10, 10},
        {"-6.5", -144, 50, -6.5, -6.5}, {"-6,5", -144, 50, -6.5, -6.5}, {"0,25", -100, 100, 0.25, 0.25},
        {"1,000", -144, 50, 1, 1},   {"75", -144, 50, 50, 50},    {"-200", -144, 50, -144, -144},
        {"0", 10, 20, 10, 10},       {"c4", -144, 50, 50, 50},    {"c4", -200, 200, 60, 72},
        {"c-1", -144, 50, 0, 12},    {"abc", -144, 50, 0, 0},     {"30", 40, 20, 20, 20},
        {"-6.5dB", -144, 50, -6.5, -6.5}, {".5", -10, 10, 0.5, 0.5},
    };
    for (bool c4 : {true, false}) {
        RootkeyNameConv::FillNoteListAtStart(c4);
        for (const DoubleCase& c : cases)
            EXPECT_DOUBLE_EQ(RechneDoubleFelderInZahlenUm(QString::fromUtf8(c.text), c.lo, c.hi),
                             c4 ? c.c4is60 : c.c3is60)
                << c.text << " c4=" << c4;
    }
    RootkeyNameConv::FillNoteListAtStart(true);
}

TEST(FieldNumbers, LeadingNumberAndTruncation)
{
    EXPECT_DOUBLE_EQ(ReadLeadingNumber(u"12.5abc"), 12.5);
    EXPECT_DOUBLE_EQ(ReadLeadingNumber(u"abc"), 0);
    EXPECT_DOUBLE_EQ(ReadLeadingNumber(u"-"), 0);
    EXPECT_EQ(ReadLeadingInteger(u"-3.7"), -3);
    // Values beyond the 64-bit range stop at its ends; a plain cast from such a double would be
    // undefined in C++.
    EXPECT_EQ(TruncateToInt64(1e30), std::numeric_limits<qint64>::max());
    EXPECT_EQ(TruncateToInt64(-1e30), std::numeric_limits<qint64>::min());
}

// An exponent belongs to the number, as other tools and players read it;
// an "e" without digits behind it does not.
TEST(FieldNumbers, LeadingNumberTakesAnExponent)
{
    // Too large a result stops at the largest finite double instead of becoming infinite, and
    // 1e-320, below the normal double range, reads as 0. The digits count together with the
    // exponent: 0e999 stays 0, while 0.000001e400 is 1e394 and still too large.
    const struct {
        const char16_t* text;
        double value;
    } cases[] = {
        {u"5e-1", 0.5},     {u"1.5e2", 150},      {u"3e+1", 30},    {u"-1e-5", -0.00001}, {u"1e-320", 0},
        {u"2E3dB", 2000},   {u".5e1", 5},         {u"5e", 5},       {u"5e+", 5},          {u"7e-x", 7},
        {u"1e400", std::numeric_limits<double>::max()},             {u"-1e400", -std::numeric_limits<double>::max()},
        {u"0e999", 0},      {u"1e-400", 0},       {u"0.000001e400", std::numeric_limits<double>::max()},
        {u"12.5", 12.5},    {u"e5", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadLeadingNumber(c.text), c.value) << QString::fromUtf16(c.text).toStdString();
    // The flag tells a typed zero from a text without a number, as both return 0.
    bool found = true;
    EXPECT_EQ(ReadLeadingNumber(u"abc", &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(ReadLeadingNumber(u" 0", &found), 0);
    EXPECT_TRUE(found);
    // The field's own limits apply to what the exponent gives.
    EXPECT_EQ(RechneDoubleFelderInZahlenUm(u"1,5e2", -144, 50), 50);
    EXPECT_EQ(RechneDoubleFelderInZahlenUm(u"-5e-1", -100, 100), -0.5);
    // The exponent must be applied before the fraction is cut off; the other way round, 1.2e1
    // would give 1 rather than 12.
    EXPECT_EQ(RechneFelderInZahlenUm(u"1.2e1", 0, 127), 12);
}

TEST(FieldNumbers, DecimalsReadAsTheExactConversionReadsThem)
{
    // Short decimals take a quicker way; it must give the very same double.
    std::uint32_t seed = 11;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string digits = round % 3 == 0 ? "-" : "";
        // Up to 7 digits before the point and 1 to 10 after it give as many as 17, so some numbers
        // fit a double's 53 bits exactly and others do not.
        const int whole = static_cast<int>(next() % 8);
        const int frac = 1 + static_cast<int>(next() % 10);
        for (int k = 0; k < whole; ++k)
            digits += static_cast<char>('0' + next() % 10);
        // Built before digits gets its point. Without whole digits the parser sees a text like
        // -.25, while the reference conversion gets -0.25.
        const std::string number = digits + (whole == 0 ? "0." : ".");
        digits += '.';
        std::string fraction;
        for (int k = 0; k < frac; ++k)
            fraction += static_cast<char>('0' + next() % 10);
        digits += fraction;
        double expected = 0;
        const std::string exact = number + fraction;
        // The sign is skipped here and put back below, so the reference converts the bare
        // magnitude.
        std::from_chars(exact.data() + (exact[0] == '-'), exact.data() + exact.size(), expected);
        if (exact[0] == '-')
            expected = -expected;
        ASSERT_EQ(ReadLeadingNumber(QString::fromStdString(digits)), expected) << digits;
    }
}

TEST(TextDecoding, Utf8WhenValidElseWindows1252)
{
    EXPECT_EQ(decodeTextFile(QByteArray("sample=Fl\xc3\xbcte.wav")), QString::fromUtf8("sample=Fl\u00fcte.wav"));
    // Lone high bytes are not UTF-8: Windows-1252, with its 0x80..0x9F signs.
    EXPECT_EQ(decodeTextFile(QByteArray("sample=Fl\xfcte \x80\x96.wav")),
              QString::fromUtf8("sample=Fl\u00fcte \u20ac\u2013.wav"));
    EXPECT_EQ(decodeTextFile(QByteArray("\xef\xbb\xbf<region>")), QStringLiteral("<region>"));
}

TEST(TextDecoding, FileReadPieceByPieceAsWhole)
{
    // Multi-byte signs placed across the places where the reading pieces
    // meet, a byte-order mark, and a stray byte that makes it Windows-1252.
    const QByteArray kSigns[] = {"\xc3\xbc", "\xe2\x82\xac", "\xf0\x9d\x84\x9e"};
    std::vector<QByteArray> files;
    for (const QByteArray& sign : kSigns)
        for (int shift = 0; shift < 4; ++shift) {
            QByteArray bytes(262144 - shift, 'a');
            bytes += sign + QByteArray(300000, 'b');
            files.push_back(bytes);
            files.push_back("\xef\xbb\xbf" + bytes);
            // The stray byte comes last, when everything before it has already passed as UTF-8;
            // the earlier text must still come out as Windows-1252.
            files.push_back(bytes + "\x80");
        }
    files.push_back(QByteArray());
    for (const QByteArray& bytes : files) {
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(bytes);
        // Writing leaves the position at the end of the file, so it goes back to the start before
        // reading.
        ASSERT_TRUE(file.seek(0));
        QString text;
        ASSERT_TRUE(readTextFile(file, text));
        ASSERT_EQ(text, decodeTextFile(bytes)) << bytes.size();
    }
}

} // namespace
