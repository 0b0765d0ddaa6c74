#include "formats/sfz/SfzNormaliser.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString lines(std::initializer_list<const char*> ls)
{
    QString s;
    for (const char* l : ls)
        s += QString::fromUtf8(l) + QLatin1String("\r\n");
    return s;
}

struct Case {
    const char* name;
    const char* in;
    QString out;
};

TEST(SfzNormaliser, Layout)
{
    const Case cases[] = {
        {"empty", "", QString()},
        {"no equals", "<region> just words // and a comment", QString()},
        {"comment holding the only =", "// a=b\n", lines({""})},
        {"blank inside a file name", "<region> sample=Piano C4.wav lokey=60",
         lines({"", "<region>", "sample=Piano C4.wav", "lokey=60"})},
        {"blanks, tabs and line ends", "<region>\t  sample=a.wav \t lokey=1   \n\n   hikey=2  ",
         lines({"", "<region>", "sample=a.wav", "lokey=1", "hikey=2"})},
        {"capital headers glued to opcodes", "<REGION>sample=a.wav<Group>lovel=1 <Control><GLOBAL>",
         lines({"", "<region>", "sample=a.wav", "<group>", "lovel=1", "<control>", "<global>"})},
        {"comment after a blank", "<region> sample=a.wav // soft\nlokey=3",
         lines({"", "<region>", "sample=a.wav", "lokey=3"})},
        // The comment's line break stays: the next line is never glued to the value.
        {"comment glued to a value", "<region> sample=a.wav// soft\nlokey=3",
         lines({"", "<region>", "sample=a.wav", "lokey=3"})},
        {"double slash in a value", "<region> sample=a//b.wav lokey=3\nhikey=5",
         lines({"", "<region>", "sample=a", "hikey=5"})},
        {"comment-only line", "lokey=1\n// nothing here\nhikey=2", lines({"", "lokey=1", "hikey=2"})},
        {"block comment over lines", "<region> /* lokey=1\n hikey=2 */sample=a.wav",
         lines({"", "<region>", "sample=a.wav"})},
        {"comment right behind a header or a directive",
         "<region>/* c=1 */sample=a.wav <e>/*=\n*/v=2\n#define $X 1/* y=2 */pan=3",
         lines({"", "<region>", "sample=a.wav", "<e>", "v=2", "#define $X 1", "pan=3"})},
        {"unclosed block comment behind a value", "<region> sample=a.wav /* x\n<region> sample=b.wav",
         lines({"", "<region>", "sample=a.wav"})},
        {"unclosed block comment inside a word", "<region> sample=a/*x.wav\n<region> sample=b.wav",
         lines({"", "<region>", "sample=a"})},
        {"block comment inside a word", "<region> key=62/*c*/lovel=6 sample=a/*x*/.wav pan=1\nhivel=9",
         lines({"", "<region>", "key=62", "lovel=6", "sample=a", "hivel=9"})},
        {"block comment right behind the =", "<control> default_path=/*x*/s/ y=1\n<region> sample=b/*\n*/.wav",
         lines({"", "<control>", "default_path=", "<region>", "sample=b"})},
        {"unclosed block comment where an opcode should begin", "<region> sample=a.wav\n/* x=1\ny=2",
         lines({"", "<region>", "sample=a.wav"})},
        {"CR, LF and CR LF mixed", "<region>\rsample=a.wav\nlokey=1\r\nhikey=2\r\rpan=3",
         lines({"", "<region>", "sample=a.wav", "lokey=1", "hikey=2", "pan=3"})},
        // Players skip such text up to the next LF, over lines a CR alone ends.
        {"no opcode with CR line ends", "<group> loud\rlovel=64\r<region> sample=a.wav key=60\r\n<region> sample=b.wav",
         lines({"", "<group>", "<region>", "sample=b.wav"})},
        {"no header with CR line ends", "<region> sample=a\r<b\rx=1\r\ny=2\r#x\rz=3\nw=4",
         lines({"", "<region>", "sample=a", "y=2", "w=4"})},
        {"value holding =", "a=b=c d=1", lines({"", "a=b=c", "d=1"})},
        {"other header and directive", "#define $X 1\n<curve> v=1\n<region> sample=a.wav",
         lines({"#define $X 1", "<curve>", "v=1", "<region>", "sample=a.wav"})},
        {"other headers glued to values", "<region> sample=a.wav <midi> x=1 <Foo_2>y=2<curve>",
         lines({"", "<region>", "sample=a.wav", "<midi>", "x=1", "<Foo_2>", "y=2", "<curve>"})},
        // Behind a header an opcode should begin: players pass over the rest of the line.
        {"no header", "<region> sample=a<b>.wav c=<> d=< e>\nx=1", lines({"", "<region>", "sample=a", "<b>", "x=1"})},
        // Inside a line too: the value ends in front of the "<".
        {"no header behind a value", "<region> sample=a c=<> d=< e>\nx=1",
         lines({"", "<region>", "sample=a", "c=", "x=1"})},
        {"no header inside a value", "<region> sample=a<b pan=3 c=<d e=1\nx=1",
         lines({"", "<region>", "sample=a", "x=1"})},
        // Embedded data runs to the next header, comment marks, "=" and line breaks and all.
        {"embedded data", "<sample> name=s.wav base64data=\nAB//cd /*\n  QQ==\n<region> sample=s.wav",
         lines({"", "<sample>", "name=s.wav", "base64data=\nAB//cd /*\n  QQ==", "<region>", "sample=s.wav"})},
        {"embedded data behind data=", "<sample> name=s.wav data=\nAB//cd /*\n  QQ==\n<region> sample=s.wav",
         lines({"", "<sample>", "name=s.wav", "data=\nAB//cd /*\n  QQ==", "<region>", "sample=s.wav"})},
        {"embedded data up to a directive", "<sample> name=s.wav base64data=AB\n  QQ== #define $X 1\nx=2",
         lines({"", "<sample>", "name=s.wav", "base64data=AB\n  QQ==", "#define $X 1", "x=2"})},
        // Players run base64data on under every header, up to any "#".
        {"base64data outside a sample", "<curve> base64data=AB//cd\nx=1",
         lines({"", "<curve>", "base64data=AB//cd\nx=1"})},
        {"base64data in a region, up to a #", "<region> key=2 base64data=AB /*\nkey=1 #x y=3\nlovel=2",
         lines({"", "<region>", "key=2", "base64data=AB /*\nkey=1", "lovel=2"})},
        {"an opcode ending in base64data", "<region> xbase64data=AB\nkey=1",
         lines({"", "<region>", "xbase64data=AB", "key=1"})},
        {"last line a comment without line break", "<region> sample=a.wav //x",
         lines({"", "<region>", "sample=a.wav"})},
        {"blank before = after the reader's pass", "lokey  =1", lines({""})},
        {"empty value, then a tab or two blanks", "<region> a=\tb=1 c=  d=2",
         lines({"", "<region>", "a=", "b=1", "c=", "d=2"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatiereSFZFile(QString::fromUtf8(c.in)), c.out) << c.name;
}

TEST(SfzNormaliser, GroupHeaderComments)
{
    const QString text = QString::fromUtf8(
        "<group>  //  Piano soft  \n lovel=1\n"
        "<group> lovel=2 // not a name\n"
        "<group>\t// Loud\n"
        "<group>\n\n//on a line of its own\n"
        "<group>\n//the next line\n"
        "// <group> //inside a comment\n"
        "<group>/* no */ //no\n"
        "<group>//\n<region> sample=a.wav");
    const SfzNormalised n = normaliseSfz(text);
    ASSERT_EQ(n.groupHeaderComments.size(), 7);
    EXPECT_EQ(n.groupHeaderComments[0], "  Piano soft  ");
    EXPECT_TRUE(n.groupHeaderComments[1].isNull());
    EXPECT_EQ(n.groupHeaderComments[2], " Loud");
    EXPECT_TRUE(n.groupHeaderComments[3].isNull());
    EXPECT_TRUE(n.groupHeaderComments[4].isNull());
    EXPECT_TRUE(n.groupHeaderComments[5].isNull());
    EXPECT_EQ(n.groupHeaderComments[6], "");
    EXPECT_FALSE(n.groupHeaderComments[6].isNull());
}

TEST(SfzNormaliser, CaseIgnoredAsQtIgnoresIt)
{
    const char* const lower[] = {"<region>", "<master>", "#include", "one_shot", "loop_continuous"};
    const QString texts[] = {QStringLiteral("<REGION>"), QStringLiteral("<Region>"), QStringLiteral("<regio>"),
                             QStringLiteral("<region> "), QString::fromUtf8("<ma\u017fter>"),
                             QString::fromUtf8("<r\u00e9gion>"), QStringLiteral("[REGION]"), QStringLiteral("@master@"),
                             QStringLiteral("#INCLUDE"), QStringLiteral("ONE_SHOT"), QStringLiteral("one_sho\u0074"),
                             QStringLiteral("Loop_Continuous"), QStringLiteral("loop`continuous"), QString()};
    for (const char* l : lower)
        for (const QString& t : texts)
            EXPECT_EQ(equalsIgnoringCase(t, QString::fromLatin1(l)), t.compare(QLatin1String(l), Qt::CaseInsensitive) == 0)
                << l << " " << t.toStdString();
}

TEST(SfzNormaliser, LargeTextIsLinear)
{
    // A long run without blanks makes every "=" insert at the same place.
    QString text;
    for (int i = 0; i < 200000; ++i)
        text += QLatin1String("a=1");
    const QString out = FormatiereSFZFile(text);
    EXPECT_TRUE(out.startsWith(QLatin1String("\r\na=1a=1")));
}

} // namespace

namespace {

// The layout rules applied literally, one step after the other, each step
// rewriting the whole text: slow, but plainly right. dropBlanks: one blank
// on either side of each "=" goes; it still ends a word where a comment may
// begin, so it goes only once the comments are gone (marked until then).
QString referenceLayout(QString t, bool dropBlanks = false)
{
    const QString crlf = QStringLiteral("\r\n");
    if (!t.contains(u'='))
        return {};
    const QChar dropped(1);
    auto nameChar = [](QChar c) { return c == u'_' || (c.unicode() < 128 && c.isLetterOrNumber()); };
    // An opcode's name and its "=" at i.
    auto opcodeAt = [&](const QString& in, qsizetype i) {
        if (i >= in.size() || !nameChar(in[i]))
            return false;
        while (i < in.size() && (nameChar(in[i]) || in[i] == u'$'))
            ++i;
        return i < in.size() && in[i] == u'=';
    };
    if (dropBlanks) {
        const QString in = t;
        for (qsizetype i = 0; i < in.size(); ++i)
            if (in[i] == u' ' && ((i > 0 && in[i - 1] == u'=' && ((i > 1 && in[i - 2] == u' ') || !opcodeAt(in, i + 1))) ||
                                  (i + 1 < in.size() && in[i + 1] == u'=')))
                t[i] = dropped;
    }
    // A CR that ends a line alone is marked, as players skip text up to
    // an LF.
    const QChar loneCr(11);
    t.replace(crlf, QStringLiteral("\n")).replace(u'\r', loneCr).replace(QStringLiteral("\n"), crlf);
    t.replace(loneCr, QStringLiteral("\r") + loneCr + u'\n');
    auto skippedTo = [&](qsizetype j) {
        qsizetype k = t.indexOf(u'\r', j);
        while (k >= 0 && t[k + 1] == loneCr)
            k = t.indexOf(u'\r', k + 1);
        return k;
    };
    // The tabs of a run of blanks and tabs inside a value stay (marked until
    // the blanks are settled), also in front of an "=": not beside a line
    // break, a header's bracket or a comment mark, behind an "=", nor in
    // front of an opcode's name or a directive.
    const QChar keptTab(2);
    // Behind a "*/": kept unless that "*/" closes a comment (settled there).
    const QChar tabBehindStar(3);
    {
        const QString in = t;
        auto blank = [&](QChar c) { return c == u' ' || c == u'\t' || c == dropped; };
        for (qsizetype i = 0; i < in.size(); ++i) {
            if (in[i] != u'\t')
                continue;
            qsizetype from = i;
            while (from > 0 && blank(in[from - 1]))
                --from;
            qsizetype to = i + 1;
            while (to < in.size() && blank(in[to]))
                ++to;
            if (from == 0 || to == in.size())
                continue;
            const QChar b = in[from - 1];
            const QChar a = in[to];
            const QString behind = in.mid(to);
            // A ">" is a header's bracket where it closes a "<" on its line.
            const qsizetype open = in.lastIndexOf(QRegularExpression(QStringLiteral("[<>\r\n]")), from - 2);
            const bool bracket = b == u'>' && open >= 0 && in[open] == u'<';
            // An "=" is an opcode's own behind a name that begins an item.
            static const QRegularExpression ownEquals(QStringLiteral("(?:^|[ \t\r\n])[A-Za-z0-9_$]+=$"));
            static const QRegularExpression equalsBehindBracket(QStringLiteral(">[A-Za-z0-9_$]+=$"));
            static const QRegularExpression equalsBehindStar(QStringLiteral("\\*/[A-Za-z0-9_$]+=$"));
            const QRegularExpressionMatch behindBracket = equalsBehindBracket.match(in.left(from));
            const qsizetype bracketAt = behindBracket.hasMatch() ? behindBracket.capturedStart() : -1;
            const qsizetype itsOpen =
                bracketAt > 0 ? in.lastIndexOf(QRegularExpression(QStringLiteral("[<>\r\n]")), bracketAt - 1) : -1;
            const bool opcodeEquals = b == u'=' && (ownEquals.match(in.left(from)).hasMatch() ||
                                                    (itsOpen >= 0 && in[itsOpen] == u'<'));
            const bool starEquals = b == u'=' && equalsBehindStar.match(in.left(from)).hasMatch();
            const bool outside = b == u'\r' || b == u'\n' || opcodeEquals || bracket || a == u'\r' || a == u'\n' ||
                                 a == u'<' || behind.startsWith(QLatin1String("//")) ||
                                 behind.startsWith(QLatin1String("/*")) || opcodeAt(in, to) ||
                                 behind.startsWith(QLatin1String("#define")) ||
                                 behind.startsWith(QLatin1String("#include"));
            if (!outside)
                t[i] = (b == u'/' && from > 1 && in[from - 2] == u'*') || starEquals ? tabBehindStar : keptTab;
        }
    }
    t += crlf;
    // Comments: "//" up to its line break (kept); a closed "/* */" is a
    // blank, wherever it stands. Where an opcode should begin (at the
    // start, behind a line break, a header or a closed comment) a word that
    // is no opcode's name and "=", no header and no comment goes with the
    // rest of its line.
    static const QRegularExpression headerHere(
        QStringLiteral("^(?:<(?:group|region|control|global|master)>|<[A-Za-z0-9_]+>)"),
        QRegularExpression::CaseInsensitiveOption);
    auto headerLength = [&](qsizetype i) {
        const QRegularExpressionMatch m = headerHere.match(QStringView(t).mid(i));
        return m.hasMatch() ? m.capturedLength() : 0;
    };
    bool opcodeStart = true;
    for (qsizetype i = 0; i + 1 < t.size();) {
        if (opcodeStart) {
            opcodeStart = false;
            qsizetype j = i;
            while (t[j] == u' ' || t[j] == u'\t' || t[j] == dropped || t[j] == tabBehindStar)
                ++j;
            const bool comment = t[j] == u'/' && (t[j + 1] == u'/' ||
                                                  (t[j + 1] == u'*' && t.indexOf(QLatin1String("*/"), j + 2) >= 0));
            bool fine = t[j] == u'\r' || comment || headerLength(j) > 0;
            if (!fine && t[j] != u'<') {
                qsizetype e = j;
                while (nameChar(t[e]) || t[e] == u'$')
                    ++e;
                if (e > j && t[e] == dropped && t[e + 1] == u'=')
                    ++e;
                fine = e > j && t[e] == u'=';
            }
            if (!fine && t[j] == u'/' && t[j + 1] == u'*') {
                t.truncate(j); // an unclosed "/*": the rest of the text
                t += crlf;
                break;
            }
            if (!fine) {
                t.remove(j, skippedTo(j) - j);
                continue;
            }
        }
        if (const qsizetype h = headerLength(i); h > 0 && t[i] == u'<') {
            i += h;
            opcodeStart = true;
            continue;
        }
        if (t[i] == u'\n') {
            ++i;
            opcodeStart = true;
            continue;
        }
        if ((t[i] == u'/' && t[i + 1] == u'/') || t[i] == u'<') {
            // A "<" here begins no header: the rest of the line goes too.
            t.remove(i, (t[i] == u'<' ? skippedTo(i) : t.indexOf(u'\r', i)) - i);
        } else if (t[i] == u'/' && t[i + 1] == u'*' && t.indexOf(QLatin1String("*/"), i + 2) >= 0) {
            t.replace(i, t.indexOf(QLatin1String("*/"), i + 2) + 2 - i, QStringLiteral(" "));
            ++i;
            // So are the tabs behind it, and behind the "=" of a name there.
            auto settle = [&](qsizetype k) {
                for (; k < t.size() && (t[k] == u' ' || t[k] == u'\t' || t[k] == dropped || t[k] == tabBehindStar);
                     ++k)
                    if (t[k] == tabBehindStar)
                        t[k] = u'\t';
            };
            settle(i);
            qsizetype e = i;
            while (e < t.size() && (nameChar(t[e]) || t[e] == u'$'))
                ++e;
            if (e > i && e < t.size() && t[e] == u'=')
                settle(e + 1);
            opcodeStart = true;
        } else if (t[i] == u'/' && t[i + 1] == u'*') {
            t.truncate(i); // an unclosed "/*": the rest of the text
            t += crlf;
            break;
        } else {
            ++i;
        }
    }
    t.remove(dropped);
    t.remove(loneCr);
    t.replace(u'\t', u' ');
    t.replace(keptTab, u'\t');
    t.replace(tabBehindStar, u'\t');
    for (const char* h : {"<group>", "<region>", "<control>", "<global>", "<master>"})
        t.replace(QLatin1String(h), crlf + QLatin1String(h) + crlf, Qt::CaseInsensitive);
    static const QRegularExpression other(QStringLiteral("(<(?!(?:group|region|control|global|master)>)[A-Za-z0-9_]+>)"));
    t.replace(other, crlf + QStringLiteral("\\1") + crlf);
    qsizetype remembered = -1;
    for (qsizetype i = 0; i < t.size() - 1;) {
        if (t[i] == u' ' || t[i] == u'\r') {
            remembered = i;
            ++i;
        } else if (t[i] == u'=') {
            // A word that is no opcode's name stays in the value in front of it.
            const QString word = t.mid(remembered + 1, i - remembered - 1);
            bool name = !word.isEmpty() && nameChar(word[0]);
            for (QChar c : word)
                name = name && (nameChar(c) || c == u'$');
            if (remembered >= 0 && t[remembered] == u' ' && !name) {
                ++i;
            } else if (remembered >= 0) {
                t.replace(remembered, 1, crlf);
                i += 3;
                // The blank passed over still ends an empty value.
                if (t[i - 1] == u' ')
                    remembered = i - 1;
            } else {
                t.prepend(crlf);
                i += 3;
            }
        } else {
            ++i;
        }
    }
    const QString twice = crlf + crlf;
    while (t.contains(twice))
        t.replace(twice, crlf);
    QStringList lines = t.split(crlf);
    t.clear();
    for (const QString& l : lines)
        t += l.trimmed() + crlf;
    while (t.contains(twice))
        t.replace(twice, crlf);
    return t;
}

TEST(SfzNormaliser, SameAsTheRulesAppliedLiterally)
{
    // Words, blanks and "=" come most often, as in a file: most of the text
    // is taken by the normaliser's path for them.
    const char* const tokens[] = {"a", "b1", "=", "=", " ", " ", "  ", "\t", "\r", "\n", "\r\n", "//", "/*",
                                  "*/", "<group>", "<REGION>", "<Control>", "<global>", "<curve>", "x=1", "<", "<Master>",
                                  "<Foo_1>", ">", "a", "=", " ", " x=1", "/", "c d", "b\tc"};
    std::uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // Every fourth text is long enough to span the normaliser's
        // 64-character blocks.
        const int count = 1 + next() % (round % 4 == 0 ? 96 : 24);
        for (int k = 0; k < count; ++k)
            text += QString::fromUtf8(tokens[next() % std::size(tokens)]);
        ASSERT_EQ(FormatiereSFZFile(text), referenceLayout(text)) << text.toStdString();
        ASSERT_EQ(normaliseSfz(text, true).text, referenceLayout(text, true)) << text.toStdString();
        // The reader keeps the text as it stands when this says so.
        if (text.contains(u'=')) {
            ASSERT_EQ(normaliseSfz(text).crLfOnly, toCrLf(text) == text) << text.toStdString();
        }
    }
}

} // namespace
