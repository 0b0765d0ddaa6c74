// Which names SFZ text can carry: what the reader makes of the line written
// for each decides.
#include "formats/sfz/SfzNameReadBack.h"
#include "formats/sfz/SfzNormaliser.h"
#include "formats/sfz/SfzTextOut.h"
#include "model/Instrument.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

struct Case {
    QString name;
    const char* problem; // empty: it reads back
};

} // namespace

TEST(SfzNameReadBack, SampleNamesReadBackOrSayWhyNot)
{
    const Case cases[] = {
        {"Piano C4.wav", ""},
        {"Layer 3/Piano_5.wav", ""},
        {"C#4 #1.wav", ""},
        {"a=b.wav", ""},
        {"(x) [y] {z} &+~.wav", ""},
        {"=", ""},
        {"Sub//a.wav", ""}, // the same path once "//" is one "/"
        {QString::fromUtf8("Flügel – Ré.wav"), ""},
        {"a b=c.wav", "would read back from an SFZ file as \"a\""},
        {"b<region>x.wav", "would read back from an SFZ file as \"b\""},
        {"x <group> y.wav", "would read back from an SFZ file as \"x\""},
        {"x <unknown> y.wav", "would read back from an SFZ file as \"x\""}, // a header of its own
        {"a #define x y.wav", "would read back from an SFZ file as \"a\""},
        {"a =b.wav", ""},
        // Marks of a comment, which another line may open or close: written
        // with a backslash as the folder separator, they are none.
        {"a /*x*/b.wav", ""},
        {"a /*b.wav", ""},
        {"c*/d.wav", ""},
        {"Drums*/", ""},
        {"a//*b.wav", ""},
        {"a/*b.wav", ""}, // no word begins there
        {"/*b.wav", ""},  // nor right behind the "="
        {"*sine.wav", "begins with \"*\", which SFZ files read as a sound the player makes"},
        {"piano.wav ", "begins or ends with a blank, which SFZ files drop"},
        {" piano.wav", "begins or ends with a blank, which SFZ files drop"},
        {QString::fromUtf8("piano.wav\u00a0"), "begins or ends with a blank, which SFZ files drop"},
        {"a\\b.wav", "holds a backslash, which SFZ files read as a folder separator"},
        {"a\nb.wav", "holds a line break"},
        {"a\rb.wav", "holds a line break"},
        {"a\tb.wav", ""}, // players keep a tab inside a value
        {"a.wav\t", "begins or ends with a blank, which SFZ files drop"},
        {QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b.wav"), "holds a NUL character"},
    };
    SfzNameReadBack check;
    for (const Case& c : cases)
        EXPECT_EQ(check.problem(SfzNamedValue::Sample, c.name), QLatin1String(c.problem)) << c.name.toStdString();
}

TEST(SfzNameReadBack, GeneratorsAndDefaultPaths)
{
    SfzNameReadBack check;
    // A generator's name reads back as one where it is meant as one.
    EXPECT_EQ(check.problem(SfzNamedValue::Sample, u"*sine", true), QString());
    EXPECT_EQ(check.problem(SfzNamedValue::Sample, u"*a\\b", true), QString()) << "no folder: taken as it stands";
    EXPECT_EQ(check.problem(SfzNamedValue::Sample, u"*a b=c", true), "would read back from an SFZ file as \"*a\"");
    EXPECT_EQ(check.problem(SfzNamedValue::Sample, u"*a//b", true), "would read back from an SFZ file as \"*a\"");

    EXPECT_EQ(check.problem(SfzNamedValue::DefaultPath, u"Piano Samples/"), QString());
    EXPECT_EQ(check.problem(SfzNamedValue::DefaultPath, u"../a b/C#/"), QString());
    EXPECT_EQ(check.problem(SfzNamedValue::DefaultPath, u"Piano key=5 Samples/"),
              "would read back from an SFZ file as \"Piano\"");
    EXPECT_EQ(check.problem(SfzNamedValue::DefaultPath, u"*x/"),
              "begins with \"*\", which SFZ files read as a sound the player makes");
    EXPECT_EQ(check.problem(SfzNamedValue::DefaultPath, u"a\\b/"),
              "holds a backslash, which SFZ files read as a folder separator");
}

// The shortcut that spares most names the read back never passes one that
// the writer or the normaliser would change: values built of the characters
// they act on, long ones (read eight at a time) and short ones alike.
TEST(SfzNameReadBack, WhatReadsAsItStandsComesOutOfTheNormaliserAsItStands)
{
    int passed = 0;
    auto agrees = [&passed](const QString& value) {
        if (!readsAsItStands(value))
            return;
        ++passed;
        const QString read = normaliseSfz(QStringLiteral("<region> sample=") + value + QStringLiteral(" key=0\n")).text;
        ASSERT_EQ(read, QStringLiteral("\r\n<region>\r\nsample=") + value + QStringLiteral("\r\nkey=0\r\n"))
            << value.toStdString();
        // The writer leaves it as it stands too, but for a folder separator
        // that makes a comment mark, which it writes as a backslash.
        SfzTextOut out;
        writeSfzName(out, value.trimmed(), Instrument::isGeneratorName(value));
        const QString written = out.take();
        if (Instrument::isGeneratorName(value) || sfzBlockCommentMarkIn(value) < 0)
            ASSERT_EQ(written, value);
        else
            ASSERT_EQ(QString(written).replace(u'\\', u'/'), value) << value.toStdString();
    };
    // A closed comment, a "//" and a directive, in values under eight
    // characters and over.
    for (const char* value : {"a /*b*/", "a /*b*/c", "x /*yz*/ w.wav", "a//b", "abcdefg//h", "a #define", "a\tb",
                              "#define", "a.wav #include", "a<b", "abcdefgh<i>"})
        agrees(QString::fromLatin1(value));

    QRandomGenerator random(49);
    const QString alphabet = QStringLiteral("ab /*=<>#\t\r\n\\") + QChar(u'\0') + QStringLiteral("regionclud");
    for (int round = 0; round < 20000; ++round) {
        QString value;
        const int size = 1 + random.bounded(24);
        for (int k = 0; k < size; ++k)
            value += alphabet[random.bounded(alphabet.size())];
        if (random.bounded(4) == 0)
            value.insert(random.bounded(value.size() + 1), QStringLiteral("<region>"));
        agrees(value);
    }
    // Short values of comment marks alone, where a closed "/*...*/" is common.
    const QString marks = QStringLiteral("a /*#");
    for (int round = 0; round < 20000; ++round) {
        QString value;
        const int size = 1 + random.bounded(12);
        for (int k = 0; k < size; ++k)
            value += marks[random.bounded(marks.size())];
        agrees(value);
    }
    EXPECT_GT(passed, 1000) << "the shortcut must also be taken";
}
