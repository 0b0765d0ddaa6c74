#include "update/VersionInfoReader.h"
#include "update/VersionInfoScrambler.h"
#include "update/VersionNumber.h"

#include <gtest/gtest.h>

namespace {

int cmp(const char* a, const char* b)
{
    return VersionNumber::fromText(QString::fromUtf8(a)).compare(VersionNumber::fromText(QString::fromUtf8(b)));
}

QString scrambled(const QString& plain)
{
    return VersionInfoScrambler::simpleEncryptText(plain, true);
}

QString unscrambled(const QString& text, bool* refused = nullptr)
{
    return VersionInfoScrambler::simpleEncryptText(text, false, refused);
}

} // namespace

// ---- versions ----

TEST(VersionNumber, GroupsCompareAsNumbersWithMissingGroupsZero)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"1.0", "0.7.08", 1}, // fewer groups is not older
        {"0.8", "0.7.08", 1},
        {"0.7.08", "0.7.8", 0},
        {"0.7.9", "0.7.08", 1},
        {"1.0", "1.0.0", 0},
        {"1.0.1", "1.0", 1},
        {"2.0", "1.1000", 1},
        {"1.1000", "1.999", 1},
        {"v1.10.3", "1.10.3", 0},
        {"1,5", "1 5", 0},
        {"0.7.08beta", "0.7.08", 0},
        {"Version 0.7.08", "0.7.08", 0},
        {"2.0.1 beta", "2.0.1", 0},
        {"0.7.08\r\n", "0.7.08", 0},
        // Seven groups and more, far past 64 bits.
        {"10.0.0.0.0.0.0", "9.999.999.999.999.999.999", 1},
        {"99999999999999999999999.1", "99999999999999999999999.0", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cmp(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(VersionNumber, AGroupThatIsNotDigitsGivesNoInformation)
{
    for (const char* text : {"0.7.08-beta", "1..2", "1.2/3", "1.\t2"}) {
        const VersionNumber v = VersionNumber::fromText(QString::fromUtf8(text));
        EXPECT_FALSE(v.isValid()) << text;
        EXPECT_FALSE(v.isNewerThan(VersionNumber::fromText(QStringLiteral("0.1")))) << text;
        EXPECT_FALSE(VersionNumber::fromText(QStringLiteral("9.9")).isNewerThan(v)) << text;
    }
    for (const char* text : {"", "beta", "0.0.0"})
        EXPECT_TRUE(VersionNumber::fromText(QString::fromUtf8(text)).isZero()) << text;
    EXPECT_FALSE(VersionNumber::fromText(QStringLiteral("0.0.1")).isZero());
}

// ---- the scrambler ----

TEST(VersionInfoScrambler, RoundTripsTheVersionFileAndShortensItsPhrases)
{
    const QString plain = QStringLiteral(
        "$APP$:Zonaris$VERMAC$:0.7.09$URLINFO$:https://zonaris.org/resources/info.html$INFOMAC$:one#+#two$\r\n"
        "$APP$:Kelvara$VERMAC$:2.0$URLMAC$:https://example.com/k$\n");
    const QString s = scrambled(plain);
    ASSERT_FALSE(s.isEmpty());
    EXPECT_LT(s.size(), plain.size()) << "phrases become tokens";
    EXPECT_FALSE(s.contains(QStringLiteral("$APP$")));
    for (const QChar c : s)
        EXPECT_LT(c.unicode(), 255);
    EXPECT_EQ(unscrambled(s), plain);
    EXPECT_EQ(unscrambled(scrambled(QString())), QString());
    // A line break added behind the published text is dropped.
    EXPECT_EQ(unscrambled(s + QStringLiteral("\n")), plain);
    // Phrases in other letter case come back as the table writes them.
    EXPECT_EQ(unscrambled(scrambled(QStringLiteral("HTTPS://ZONARIS.ORG/x"))), QStringLiteral("https://zonaris.org/x"));
}

TEST(VersionInfoScrambler, ACharacterAboveTheLimitRefusesTheWholeText)
{
    bool refused = false;
    const QString limit{QChar(VersionInfoScrambler::kCodeLimit)};
    EXPECT_FALSE(VersionInfoScrambler::simpleEncryptText(QStringLiteral("a") + limit, true, &refused).isEmpty());
    EXPECT_FALSE(refused);
    const QString above{QChar(char16_t(VersionInfoScrambler::kCodeLimit + 1))};
    EXPECT_TRUE(VersionInfoScrambler::simpleEncryptText(QStringLiteral("abc") + above, true, &refused).isEmpty());
    EXPECT_TRUE(refused);
    EXPECT_TRUE(unscrambled(QStringLiteral("xyz") + QChar(0x263A), &refused).isEmpty());
    EXPECT_TRUE(refused);
    // Equal characters at different positions scramble differently.
    const QString s = scrambled(QStringLiteral("aaaaaaa"));
    EXPECT_NE(s[0], s[1]);
}

// ---- the reader ----

TEST(VersionInfoReader, FieldValuesFollowTheirKeyAndSeparator)
{
    using VersionInfoReader::strHoleWertAusString;
    const QString rec = QStringLiteral("Zonaris$vermac$:1.2$INFOMAC$: a#+#b \r\n c $URLMAC$$URLINFO$x$");
    EXPECT_EQ(strHoleWertAusString(QStringLiteral("$VERMAC$"), rec), QStringLiteral("1.2"));
    EXPECT_EQ(strHoleWertAusString(QStringLiteral("$INFOMAC$"), rec), QStringLiteral("a\nb  c"));
    EXPECT_EQ(strHoleWertAusString(QStringLiteral("$URLMAC$"), rec), QString()) << "a $ right behind the key";
    EXPECT_EQ(strHoleWertAusString(QStringLiteral("$URLINFO$"), rec), QString()) << "one character and $";
    EXPECT_EQ(strHoleWertAusString(QStringLiteral("$VERMAC$"), QStringLiteral("Zonaris$VERMAC$:1.2")), QString())
        << "no closing $";
}

TEST(VersionInfoReader, OnlyRecordsNamedExactlyLikeTheProductCount)
{
    struct Case {
        const char* text;
        bool valid;
        bool newer;
        const char* version;
    };
    const Case cases[] = {
        {"$APP$:Kelvara$VERMAC$:9.0$", false, false, ""},
        {"$APP$:ZonarisPro$VERMAC$:9.0$", false, false, ""},
        {"$APP$:Zonaris Pro$VERMAC$:9.0$", false, false, ""},
        {"$APP$:My Zonaris$VERMAC$:9.0$", false, false, ""},
        {"Zonaris$VERMAC$:9.0$ but no marker", false, false, ""},
        {"$APP$:zonaris$VERMAC$:0.8$", true, true, "0.8"},
        {"Zonaris$VERMAC$:0.8$$APP$:Kelvara$", true, true, "0.8"},
        {"$APP$:Zonaris$VERMAC$:0.7.08$", true, false, ""},
        {"$APP$:Zonaris$URLINFO$:https://a$", true, false, ""},
        {"$APP$:Zonaris$VERMAC$:0.8-rc$", true, false, ""},
    };
    for (const Case& c : cases) {
        const VersionInfo info =
            VersionInfoReader::read(QString::fromUtf8(c.text), QStringLiteral("Zonaris"), QStringLiteral("0.7.08"));
        EXPECT_EQ(info.boolWarDasEineGueltigeDatei, c.valid) << c.text;
        EXPECT_EQ(info.newer, c.newer) << c.text;
        EXPECT_EQ(info.strInternalNewAppVersion, QString::fromUtf8(c.version)) << c.text;
    }
}

TEST(VersionInfoReader, SeveralNewerRecordsGiveEveryNoteAndTheNewestOffer)
{
    const QString text = QStringLiteral(
        "$APP$:Zonaris$VERMAC$:0.7.05$URLINFO$:https://old$\n"
        "$APP$:Zonaris$VERMAC$:1.0$INFOMAC$:Big#+#release$URLMAC$:https://dl/1.0$URLINFO$:https://info/1.0$\n"
        "$APP$:Kelvara$VERMAC$:5.0$INFOMAC$:not ours$\n"
        "$APP$:Zonaris$VERMAC$:0.9$URLMAC$:https://dl/0.9$\n"
        "$APP$:Zonaris$VERMAC$:1.0.0$URLMAC$:https://dl/second$\n");
    const VersionInfo info = VersionInfoReader::read(text, QStringLiteral("Zonaris"), QStringLiteral("0.7.08"));
    ASSERT_TRUE(info.newer);
    EXPECT_EQ(info.strInternalNewAppVersion, QStringLiteral("1.0")) << "the first of equal versions wins";
    EXPECT_EQ(info.strinternalNewDownloadURL, QStringLiteral("https://dl/1.0"));
    EXPECT_EQ(info.strInternalNewWebsiteForProgram, QStringLiteral("https://info/1.0"));
    const QString line(62, u'-');
    EXPECT_EQ(info.strInternalNewReleaseNotes,
              QStringLiteral("Zonaris 1.0\n") + line + QStringLiteral("\nBig\nrelease\n\n") +
                  QStringLiteral("Zonaris 0.9\n") + line + QStringLiteral("\nVarious minor fixes and improvements\n\n") +
                  QStringLiteral("Zonaris 1.0.0\n") + line +
                  QStringLiteral("\nVarious minor fixes and improvements\n\n"));

    // None newer: the first page named by a record of the product stays.
    const VersionInfo none = VersionInfoReader::read(text, QStringLiteral("Zonaris"), QStringLiteral("2.0"));
    EXPECT_FALSE(none.newer);
    EXPECT_TRUE(none.boolWarDasEineGueltigeDatei);
    EXPECT_EQ(none.strInternalNewWebsiteForProgram, QStringLiteral("https://old"));
    EXPECT_TRUE(none.strInternalNewReleaseNotes.isEmpty());
    EXPECT_TRUE(none.strinternalNewDownloadURL.isEmpty());
}
