#include "formats/sfz/SfzNormaliser.h"

#include <string>
#include <vector>

// Three passes over the text whatever its size: (1) line breaks, comments,
// tabs and the known headers; (2) finding where each opcode's line break
// goes; (3) making those breaks while cutting, trimming and dropping empty
// lines. No step rescans the text, so a file of many thousand regions costs
// in proportion to its length.
namespace {

// Appends through a raw pointer into a buffer sized for the worst case, then
// cuts it to what was written.
class Writer {
public:
    explicit Writer(qsizetype capacity)
    {
        m_s.resize(capacity);
        m_begin = m_p = m_s.data();
    }
    void put(QChar c) { *m_p++ = c; }
    void put(QLatin1String v)
    {
        for (char c : v)
            *m_p++ = QLatin1Char(c);
    }
    void crlf()
    {
        *m_p++ = u'\r';
        *m_p++ = u'\n';
    }
    qsizetype size() const { return m_p - m_begin; }
    QString take()
    {
        m_s.resize(size());
        return std::move(m_s);
    }

private:
    QString m_s;
    QChar* m_begin = nullptr;
    QChar* m_p = nullptr;
};

bool isBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

bool isBlankOrBreak(QChar c)
{
    return c == u' ' || c == u'\t' || isBreak(c);
}

qsizetype nextBreak(QStringView t, qsizetype from)
{
    for (qsizetype i = from; i < t.size(); ++i)
        if (isBreak(t[i]))
            return i;
    return t.size();
}

// Whether the blank at i goes: one blank on either side of an "=" does (as
// replacing every " =" by "=" and then every "= " by "=" would do).
bool blankAroundEquals(QStringView t, qsizetype i)
{
    return (i + 1 < t.size() && t[i + 1] == u'=') || (i > 0 && t[i - 1] == u'=');
}

QString withoutBlanksAroundEquals(QStringView t)
{
    QString out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t[i] != u' ' || !blankAroundEquals(t, i))
            out += t[i];
    return out;
}

// How much longer pass 1 or the line-break conversion can make the text:
// one character for each lone CR or LF, four for each "<". Buffers are sized
// by it: a worst-case double size would make every large file pay for fresh
// memory pages.
qsizetype growthBound(QStringView t)
{
    qsizetype extra = 0;
    for (QChar c : t)
        if (c == u'\n' || c == u'\r')
            ++extra;
        else if (c == u'<')
            extra += 4;
    return extra;
}

// Which of the four known headers starts at position i, or an empty text.
QLatin1String knownHeaderAt(QStringView t, qsizetype i)
{
    static const QLatin1String kHeaders[] = {QLatin1String("<group>"), QLatin1String("<region>"),
                                             QLatin1String("<control>"), QLatin1String("<global>")};
    for (const QLatin1String& h : kHeaders)
        if (t.size() - i >= h.size() && t.mid(i, h.size()).compare(h, Qt::CaseInsensitive) == 0)
            return h;
    return {};
}

// Pass 1. One blank on either side of an "=" goes (outside comments; a group
// comment name is treated alike). Every line break becomes CR LF and one more ends the text. A "//"
// comment runs to the end of its line and leaves that line break in place,
// so the next line never joins the value before the comment. A closed
// "/* */" comment becomes one blank; an unclosed "/*" is kept as text. Tabs
// become blanks; each known header gets a line of its own, in lower case.
QString firstPass(QStringView t, SfzPrepared& result, bool dropBlanks)
{
    const qsizetype n = t.size();
    // A lone line break doubles; a header (it begins with "<") grows by 4.
    Writer out(n + growthBound(t) + 2);
    bool blockEndsLeft = true;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = t[i];
        if (c == u'\r') {
            out.crlf();
            i += (i + 1 < n && t[i + 1] == u'\n') ? 2 : 1;
            continue;
        }
        if (c == u'\n') {
            out.crlf();
            ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && t[i + 1] == u'/') {
            i = nextBreak(t, i + 2);
            continue;
        }
        if (c == u'/' && i + 1 < n && t[i + 1] == u'*' && blockEndsLeft) {
            const qsizetype close = t.indexOf(QLatin1String("*/"), i + 2);
            if (close >= 0) {
                out.put(u' ');
                i = close + 2;
                continue;
            }
            blockEndsLeft = false;
        }
        if (c == u'\t') {
            out.put(u' ');
            ++i;
            continue;
        }
        if (c == u' ' && dropBlanks && blankAroundEquals(t, i)) {
            ++i;
            continue;
        }
        if (c == u'<') {
            const QLatin1String h = knownHeaderAt(t, i);
            if (h.size() > 0) {
                if (h == QLatin1String("<region>"))
                    ++result.regionHeaders;
                if (h == QLatin1String("<group>")) {
                    qsizetype j = i + h.size();
                    while (j < n && isBlankOrBreak(t[j]))
                        ++j;
                    if (j + 1 < n && t[j] == u'/' && t[j + 1] == u'/') {
                        const QStringView name = t.mid(j + 2, nextBreak(t, j + 2) - (j + 2));
                        result.groupHeaderComments << (dropBlanks ? withoutBlanksAroundEquals(name) : name.toString());
                    } else {
                        result.groupHeaderComments << QString();
                    }
                }
                out.crlf();
                out.put(h);
                out.crlf();
                i += h.size();
                continue;
            }
        }
        out.put(c);
        ++i;
    }
    out.crlf();
    return out.take();
}

// Pass 2. The scan remembers the last blank or CR; at each "=" that place
// becomes a line break (or one goes in front of the text when there is no
// such place), and the scan passes over the first character behind the "="
// when a place was remembered. Returns the places, ascending (a place may
// repeat), and the number of breaks in front.
std::vector<qsizetype> breakPlaces(QStringView t, qsizetype& breaksInFront)
{
    std::vector<qsizetype> marks;
    breaksInFront = 0;
    const qsizetype n = t.size();
    qsizetype remembered = -1;
    qsizetype i = 0;
    while (i < n - 1) {
        const QChar c = t[i];
        if (c == u' ' || c == u'\r') {
            remembered = i;
            ++i;
        } else if (c == u'=') {
            if (remembered >= 0) {
                marks.push_back(remembered);
                i += 2;
            } else {
                ++breaksInFront;
                ++i;
            }
        } else {
            ++i;
        }
    }
    return marks;
}

// Pass 3. The text with its breaks made is cut into lines at every CR LF;
// every line is trimmed and handed on; the first line is handed on even when
// empty, every other empty line goes.
class LineBuilder {
public:
    explicit LineBuilder(SfzLineSink& sink) : m_sink(sink) { m_line.reserve(256); }

    void feed(QChar c)
    {
        if (m_pendingCr) {
            m_pendingCr = false;
            if (c == u'\n') {
                endLine();
                return;
            }
            m_line.push_back(u'\r');
        }
        if (c == u'\r')
            m_pendingCr = true;
        else
            m_line.push_back(c.unicode());
    }

    void finish()
    {
        if (m_pendingCr)
            m_line.push_back(u'\r');
        endLine();
    }

private:
    void endLine()
    {
        const QStringView line = QStringView(m_line.data(), static_cast<qsizetype>(m_line.size())).trimmed();
        if (!line.isEmpty() || m_firstLine)
            m_sink.line(line);
        m_firstLine = false;
        m_line.clear();
    }

    SfzLineSink& m_sink;
    std::u16string m_line;
    bool m_firstLine = true;
    bool m_pendingCr = false;
};

class TextSink : public SfzLineSink {
public:
    explicit TextSink(qsizetype capacity) { text.reserve(capacity); }
    void line(QStringView l) override
    {
        text += l;
        text += QLatin1String("\r\n");
    }
    QString text;
};

} // namespace

QString toCrLf(const QString& text)
{
    const QStringView t(text);
    const qsizetype n = t.size();
    bool allCrLf = true;
    for (qsizetype i = 0; i < n && allCrLf; ++i) {
        if (t[i] == u'\r') {
            allCrLf = i + 1 < n && t[i + 1] == u'\n';
            ++i;
        } else if (t[i] == u'\n') {
            allCrLf = false;
        }
    }
    if (allCrLf)
        return text; // shared, no copy
    Writer out(n + growthBound(t));
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = t[i];
        if (c == u'\r') {
            out.crlf();
            if (i + 1 < n && t[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            out.crlf();
        } else {
            out.put(c);
        }
    }
    return out.take();
}

SfzPrepared prepareSfz(const QString& text, bool dropBlanksAroundEquals)
{
    SfzPrepared p;
    if (!text.contains(u'='))
        return p;
    p.text = firstPass(text, p, dropBlanksAroundEquals);
    // Later passes never drop an "=": what is left now decides.
    p.hasOpcodes = p.text.contains(u'=');
    return p;
}

void forEachNormalisedLine(const SfzPrepared& prepared, SfzLineSink& sink)
{
    const QStringView t(prepared.text);
    if (t.isEmpty())
        return;
    qsizetype breaksInFront = 0;
    const std::vector<qsizetype> marks = breakPlaces(t, breaksInFront);

    // A marked blank becomes CR LF; a marked CR gains an LF; each further mark
    // of the same place adds one more LF.
    LineBuilder lines(sink);
    for (qsizetype k = 0; k < breaksInFront; ++k) {
        lines.feed(u'\r');
        lines.feed(u'\n');
    }
    size_t m = 0;
    for (qsizetype k = 0; k < t.size(); ++k) {
        if (m < marks.size() && marks[m] == k) {
            lines.feed(u'\r');
            while (m < marks.size() && marks[m] == k) {
                lines.feed(u'\n');
                ++m;
            }
        } else {
            lines.feed(t[k]);
        }
    }
    lines.finish();
}

SfzNormalised normaliseSfz(const QString& text, bool dropBlanksAroundEquals)
{
    SfzPrepared p = prepareSfz(text, dropBlanksAroundEquals);
    SfzNormalised result;
    if (p.text.isEmpty())
        return result;
    TextSink sink(p.text.size() + 16);
    forEachNormalisedLine(p, sink);
    result.text = std::move(sink.text);
    result.groupHeaderComments = std::move(p.groupHeaderComments);
    result.regionHeaders = p.regionHeaders;
    return result;
}

QString FormatiereSFZFile(const QString& text)
{
    return normaliseSfz(text, false).text;
}
