#pragma once

// How another SFZ player splits a text into headers and opcodes, written
// from the reference player's parser: between items blanks, line breaks and
// comments ("//" to the line end, "/*" to "*/", anywhere) go; a "#" begins a
// directive ("#define $NAME value", "#include \"file\"", in lower case), a
// "<" a header (a name of letters, digits and "_" up to ">" on its line),
// anything else an opcode: a name of those and "$" right in front of its
// "=". Whatever breaks one of these rules is passed over up to the next LF.
// A value runs to the line end or a comment, and ends before a "<", before
// blanks at its end and before a blank in front of a directive or of a name
// with its "=" (a name begins with a letter, digit or "_"). "$" names in
// opcode names and values are expanded when the opcode is read, by the
// #define lines above it: the shortest defined name that the characters
// behind the "$" begin with; an unknown name is nothing. A #define value is
// its first word; the rest of its line is read as items again. The value of
// base64data runs to the next "<" or "#" under any header.

#include <QMap>
#include <QString>

#include <vector>

namespace sfzeffective {

struct ParsedItem {
    // As written: players know their headers in lower case only, so
    // "<Region>" is a header of another name. Empty for an opcode.
    QString header;
    QString name;   // an opcode's name, expanded
    QString value;  // its value, expanded and trimmed
};

inline bool isPlayerNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'_' || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

inline bool isPlayerBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

inline bool isPlayerIdentifier(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!isPlayerNameChar(c))
            return false;
    return true;
}

// Each "$NAME" replaced as players do it, again while a "$" is left. The
// reference player expands on without end, so that a name standing for
// itself never stops it; the reader stops after eight rounds, and a name
// still standing then is nothing.
inline QString expandedAsPlayers(const QString& value, const QMap<QString, QString>& defines)
{
    QString src = value;
    for (int round = 0; round <= 8 && src.contains(u'$'); ++round) {
        const bool last = round == 8;
        QString out;
        for (qsizetype i = 0; i < src.size();) {
            if (src[i] != u'$') {
                out += src[i++];
                continue;
            }
            ++i;
            QString name;
            bool found = false;
            while (i < src.size() && isPlayerNameChar(src[i]) && !found) {
                name += src[i++];
                found = defines.contains(name);
            }
            if (found && !last)
                out += defines.value(name);
        }
        src = out;
    }
    return src;
}

inline std::vector<ParsedItem> parsedAsPlayers(const QString& text)
{
    std::vector<ParsedItem> items;
    QMap<QString, QString> defines;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto at = [&](qsizetype k) { return k < n ? text[k] : QChar(); };
    auto recover = [&] {
        while (i < n && text[i] != u'\n')
            ++i;
    };
    // Up to the line end or a comment.
    auto toLineEnd = [&](qsizetype from) {
        qsizetype e = from;
        while (e < n && text[e] != u'\r' && text[e] != u'\n' &&
               !(text[e] == u'/' && (at(e + 1) == u'/' || at(e + 1) == u'*')))
            ++e;
        return e;
    };
    while (i < n) {
        const QChar c = text[i];
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            ++i;
            continue;
        }
        if (c == u'/' && at(i + 1) == u'/') {
            while (i < n && text[i] != u'\r' && text[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && at(i + 1) == u'*') {
            const qsizetype close = text.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 2;
            continue;
        }
        if (c == u'#') {
            qsizetype e = i + 1;
            while (e < n && isPlayerNameChar(text[e]))
                ++e;
            const QString directive = text.mid(i + 1, e - i - 1);
            i = e;
            if (directive == QLatin1String("define")) {
                while (i < n && isPlayerBlank(text[i]))
                    ++i;
                qsizetype idEnd = i + 1;
                while (idEnd < n && isPlayerNameChar(text[idEnd]))
                    ++idEnd;
                if (at(i) != u'$' || idEnd == i + 1) {
                    recover();
                    continue;
                }
                const QString id = text.mid(i + 1, idEnd - i - 1);
                i = idEnd;
                while (i < n && isPlayerBlank(text[i]))
                    ++i;
                qsizetype valueEnd = toLineEnd(i);
                for (qsizetype k = i; k < valueEnd; ++k)
                    if (isPlayerBlank(text[k])) {
                        valueEnd = k;
                        break;
                    }
                defines[id] = text.mid(i, valueEnd - i);
                i = valueEnd;
            } else if (directive == QLatin1String("include")) {
                while (i < n && isPlayerBlank(text[i]))
                    ++i;
                qsizetype close = i + 1;
                while (close < n && text[close] != u'"' && text[close] != u'\r' && text[close] != u'\n')
                    ++close;
                if (at(i) != u'"' || at(close) != u'"') {
                    recover();
                    continue;
                }
                i = close + 1; // an included file is not read here
            } else {
                recover();
            }
            continue;
        }
        if (c == u'<') {
            qsizetype e = i + 1;
            while (e < n && text[e] != u'\r' && text[e] != u'\n' && text[e] != u'>')
                ++e;
            const QString name = text.mid(i + 1, e - i - 1);
            if (at(e) != u'>' || !isPlayerIdentifier(name)) {
                i = e;
                recover();
                continue;
            }
            items.push_back({name, {}, {}});
            i = e + 1;
            continue;
        }
        qsizetype e = i;
        while (e < n && (isPlayerNameChar(text[e]) || text[e] == u'$'))
            ++e;
        if (e == i || at(e) != u'=') {
            i = e;
            recover();
            continue;
        }
        const QString name = expandedAsPlayers(text.mid(i, e - i), defines);
        if (!isPlayerIdentifier(name)) {
            i = e;
            recover();
            continue;
        }
        const qsizetype valueStart = e + 1;
        if (name == QLatin1String("base64data")) {
            // Up to the next "<" or "#", comments and line breaks and all.
            qsizetype end = valueStart;
            while (end < n && text[end] != u'<' && text[end] != u'#')
                ++end;
            items.push_back({{}, name, text.mid(valueStart, end - valueStart)});
            i = end;
            continue;
        }
        const qsizetype rawEnd = toLineEnd(valueStart);
        qsizetype end = valueStart;
        while (end < rawEnd) {
            qsizetype k = end + 1;
            bool stop = false;
            if (text[end] == u'<') {
                stop = true;
            } else if (isPlayerBlank(text[end])) {
                while (k < rawEnd && isPlayerBlank(text[k]))
                    ++k;
                if (k == rawEnd || text[k] == u'<') {
                    stop = true;
                } else if (text[k] == u'#') {
                    qsizetype d = k + 1;
                    while (d < rawEnd && isPlayerNameChar(text[d]))
                        ++d;
                    const QStringView dir = QStringView(text).mid(k + 1, d - k - 1);
                    stop = dir == QLatin1String("define") || dir == QLatin1String("include");
                } else if (isPlayerNameChar(text[k])) {
                    ++k;
                    while (k < rawEnd && (isPlayerNameChar(text[k]) || text[k] == u'$'))
                        ++k;
                    stop = k < rawEnd && text[k] == u'=';
                }
            }
            if (stop)
                break;
            end = k;
        }
        items.push_back({{}, name, expandedAsPlayers(text.mid(valueStart, end - valueStart), defines).trimmed()});
        i = end;
    }
    return items;
}

} // namespace sfzeffective
