#include "formats/sfz/SfzNormaliser.h"

#include <vector>

// Every step is one pass over the text: a file of many thousand regions must
// not cost a rescan per line.
namespace {

const QLatin1String kCrLf("\r\n");

bool isBlankOrBreak(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Which of the four known headers starts at position i, or nullptr.
const char* knownHeaderAt(const QString& t, qsizetype i)
{
    static const char* const kHeaders[] = {"<group>", "<region>", "<control>", "<global>"};
    if (t[i] != u'<')
        return nullptr;
    for (const char* h : kHeaders) {
        const QLatin1String header(h);
        if (t.size() - i >= header.size()
            && QStringView(t).mid(i, header.size()).compare(header, Qt::CaseInsensitive) == 0)
            return h;
    }
    return nullptr;
}

// Comments, tabs and the known headers. A "//" comment runs to the end of its
// line and leaves that line break in place, so the next line never joins the
// value before the comment. A closed "/* */" comment becomes one blank; an
// unclosed "/*" is kept as text.
QString stripCommentsAndMarkHeaders(const QString& t, QStringList& groupComments)
{
    QString out;
    out.reserve(t.size() + 64);
    const qsizetype n = t.size();
    qsizetype noBlockEndFrom = -1; // no "*/" exists from here on
    qsizetype i = 0;
    while (i < n) {
        const QChar c = t[i];
        if (c == u'/' && i + 1 < n && t[i + 1] == u'/') {
            const qsizetype lineEnd = t.indexOf(u'\r', i + 2);
            i = lineEnd < 0 ? n : lineEnd;
            continue;
        }
        if (c == u'/' && i + 1 < n && t[i + 1] == u'*' && (noBlockEndFrom < 0 || i + 2 < noBlockEndFrom)) {
            const qsizetype close = t.indexOf(QLatin1String("*/"), i + 2);
            if (close >= 0) {
                out += u' ';
                i = close + 2;
                continue;
            }
            noBlockEndFrom = i + 2;
        }
        if (c == u'\t') {
            out += u' ';
            ++i;
            continue;
        }
        if (const char* header = knownHeaderAt(t, i)) {
            const QLatin1String h(header);
            if (h == QLatin1String("<group>")) {
                qsizetype j = i + h.size();
                while (j < n && isBlankOrBreak(t[j]))
                    ++j;
                if (j + 1 < n && t[j] == u'/' && t[j + 1] == u'/') {
                    qsizetype end = t.indexOf(u'\r', j + 2);
                    if (end < 0)
                        end = n;
                    groupComments << t.mid(j + 2, end - (j + 2));
                } else {
                    groupComments << QString();
                }
            }
            out += kCrLf;
            out += h;
            out += kCrLf;
            i += h.size();
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// The last blank or CR before each "=" becomes a line break. Insertions are
// recorded and made in one go at the end.
QString breakBeforeOpcodes(const QString& t)
{
    const qsizetype n = t.size();
    QString out = t;
    std::vector<qsizetype> extraLf(static_cast<size_t>(n), 0);
    qsizetype prefixBreaks = 0;
    qsizetype remembered = -1;
    bool anyMark = false;
    qsizetype i = 0;
    while (i < n - 1) {
        const QChar c = t[i];
        if (c == u' ' || c == u'\r') {
            remembered = i;
            ++i;
        } else if (c == u'=') {
            if (remembered >= 0) {
                // A blank becomes CR LF; a CR gains one more LF.
                out[remembered] = u'\r';
                ++extraLf[static_cast<size_t>(remembered)];
                anyMark = true;
                i += 2; // the first character behind "=" is passed over
            } else {
                ++prefixBreaks;
                ++i;
            }
        } else {
            ++i;
        }
    }
    if (!anyMark && prefixBreaks == 0)
        return out;
    QString result;
    result.reserve(n + 2 * prefixBreaks + 64);
    for (qsizetype k = 0; k < prefixBreaks; ++k)
        result += kCrLf;
    for (qsizetype k = 0; k < n; ++k) {
        result += out[k];
        for (qsizetype e = 0; e < extraLf[static_cast<size_t>(k)]; ++e)
            result += u'\n';
    }
    return result;
}

// Every run of consecutive CR LF pairs becomes one CR LF.
QString collapseEmptyLines(const QString& t)
{
    QString out;
    out.reserve(t.size());
    const qsizetype n = t.size();
    bool lastWasBreak = false;
    qsizetype i = 0;
    while (i < n) {
        if (t[i] == u'\r' && i + 1 < n && t[i + 1] == u'\n') {
            if (!lastWasBreak)
                out += kCrLf;
            lastWasBreak = true;
            i += 2;
        } else {
            out += t[i];
            lastWasBreak = false;
            ++i;
        }
    }
    return out;
}

QString trimLines(const QString& t)
{
    QString out;
    out.reserve(t.size() + 2);
    qsizetype start = 0;
    while (true) {
        const qsizetype end = t.indexOf(kCrLf, start);
        const QStringView line = QStringView(t).mid(start, (end < 0 ? t.size() : end) - start);
        out += line.trimmed();
        out += kCrLf;
        if (end < 0)
            break;
        start = end + 2;
    }
    return out;
}

} // namespace

QString toCrLf(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            out += kCrLf;
            if (i + 1 < n && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += kCrLf;
        } else {
            out += c;
        }
    }
    return out;
}

SfzNormalised normaliseSfz(const QString& text)
{
    SfzNormalised result;
    if (!text.contains(u'='))
        return result;
    QString t = toCrLf(text);
    t += kCrLf;
    t = stripCommentsAndMarkHeaders(t, result.groupHeaderComments);
    t = breakBeforeOpcodes(t);
    t = collapseEmptyLines(t);
    t = trimLines(t);
    result.text = collapseEmptyLines(t);
    return result;
}

QString FormatiereSFZFile(const QString& text)
{
    return normaliseSfz(text).text;
}
