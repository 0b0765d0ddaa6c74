#include "formats/sfz/SfzNormaliser.h"

#include <algorithm>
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
    void put(QStringView v)
    {
        std::copy(v.begin(), v.end(), m_p);
        m_p += v.size();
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

// The characters that pass 1 may change or that start something it changes.
bool isFirstPassSpecial(QChar c)
{
    switch (c.unicode()) {
    case u'\r':
    case u'\n':
    case u'/':
    case u'\t':
    case u'<':
    case u' ':
        return true;
    default:
        return false;
    }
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
        // Most characters pass as they are; copy them as one run.
        const qsizetype run = i;
        while (i < n && !isFirstPassSpecial(t[i]))
            ++i;
        out.put(t.mid(run, i - run));
        if (i >= n)
            break;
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
// becomes a line break (a break goes in front of the text when there is no
// such place), and the scan passes over the first character behind the "="
// when a place was remembered. Then the text is cut at every line break, each
// line is trimmed and handed on; the first line is handed on even when empty,
// every other empty line goes.
//
// A break made at a blank only ever cuts the text there, and one made at a
// CR only adds LFs that the trimming removes again, so every line is a segment
// of the text between two cuts: the segments are handed on as they are found,
// without building the text with its breaks. A cut never lands before a
// segment already handed on, since the remembered place is never older than
// the last CR passed.
class Splitter {
public:
    Splitter(QStringView t, SfzLineSink& sink) : m_t(t), m_sink(sink) {}

    void run()
    {
        const qsizetype n = m_t.size();
        qsizetype remembered = -1;
        qsizetype i = 0;
        while (i < n - 1) {
            const QChar c = m_t[i];
            if (c == u' ') {
                remembered = i;
                ++i;
            } else if (c == u'\r') {
                remembered = i;
                cutAtBreak(i);
                ++i;
            } else if (c == u'=') {
                if (remembered >= 0) {
                    cutAt(remembered);
                    // The character passed over may still end a line.
                    if (i + 1 < n && m_t[i + 1] == u'\r')
                        cutAtBreak(i + 1);
                    i += 2;
                } else {
                    m_breakInFront = true;
                    ++i;
                }
            } else {
                ++i;
            }
        }
        for (; i < n; ++i)
            if (m_t[i] == u'\r')
                cutAtBreak(i);
        hand(m_t.mid(m_start));
    }

private:
    // The blank at pos is replaced by a line break.
    void cutAt(qsizetype pos)
    {
        if (pos < m_start)
            return; // the same place once more, or a CR already cut
        hand(m_t.mid(m_start, pos - m_start));
        m_start = pos + 1;
    }
    // A CR LF of the text.
    void cutAtBreak(qsizetype cr)
    {
        if (cr + 1 >= m_t.size() || m_t[cr + 1] != u'\n' || cr < m_start)
            return;
        hand(m_t.mid(m_start, cr - m_start));
        m_start = cr + 2;
    }
    void hand(QStringView segment)
    {
        if (m_first && m_breakInFront) {
            m_sink.line(QStringView());
            m_first = false;
        }
        segment = segment.trimmed();
        if (!segment.isEmpty() || m_first)
            m_sink.line(segment);
        m_first = false;
    }

    QStringView m_t;
    SfzLineSink& m_sink;
    qsizetype m_start = 0;
    bool m_first = true;
    bool m_breakInFront = false;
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
    // Already CR LF throughout (every LF behind a CR, as many CRs as LFs):
    // the text is shared, not copied.
    bool allCrLf = true;
    qsizetype lfs = 0;
    for (qsizetype lf = t.indexOf(u'\n'); lf >= 0 && allCrLf; lf = t.indexOf(u'\n', lf + 1)) {
        allCrLf = lf > 0 && t[lf - 1] == u'\r';
        ++lfs;
    }
    if (allCrLf && t.count(u'\r') == lfs)
        return text;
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
    if (prepared.text.isEmpty())
        return;
    Splitter(prepared.text, sink).run();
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
