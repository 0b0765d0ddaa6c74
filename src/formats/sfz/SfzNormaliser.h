#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The SFZ text rewritten for the line loop: comments gone, tabs turned into
// blanks, each of "<control>", "<global>", "<master>", "<group>" and
// "<region>" on a line of its own in lower case, any other header
// ("<curve>", "<sample>", ...) on a line of its own as written, embedded
// data (base64data in a <sample>) as it stands, each #include or #define
// directive on a line of its own, a line break before every opcode, lines
// trimmed, CR LF line breaks and no empty line but possibly the first.

struct SfzNormalisedInfo {
    // One entry per "<group>" header outside comments, in text order: the
    // "//" comment that stands first behind it (up to its line end, not
    // trimmed), or a null text when something else comes first.
    QStringList groupHeaderComments;
    // Every line break of the input is a CR LF already (known once the
    // text has been read; false when it was not).
    bool crLfOnly = false;
};

struct SfzNormalised : SfzNormalisedInfo {
    QString text; // empty when the input holds no "="
};

// Receives the normalised lines one by one, trimmed and without their CR LF.
class SfzLineSink {
public:
    virtual ~SfzLineSink() = default;
    virtual void line(QStringView line) = 0;
};

// With dropBlanksAroundEquals (the reader's case, on the file's text as
// read) one blank on either side of each "=" goes first, so that
// "sample = a.wav" reads as "sample=a.wav". The Into form hands the lines to
// the sink as they are found instead of building the text; it hands nothing
// when the input holds no "=".
SfzNormalisedInfo normaliseSfzInto(const QString& text, bool dropBlanksAroundEquals, SfzLineSink& sink);
SfzNormalised normaliseSfz(const QString& text, bool dropBlanksAroundEquals = true);

// Whether a value the reader meets right behind an "=", with a blank or a
// line break behind it, is certain to be read as it stands, as the one value
// of its line. It holds none of the characters the normaliser acts on but
// blanks (which cut only at an "="), a "#" behind no blank and a "/" before
// anything but "/" or "*"; no NUL (the reader refuses a text that holds one), no backslash (a
// path's becomes "/") and no other control character; and it begins and
// ends with nothing a trim removes. False says nothing: the value may still
// read as it stands.
bool readsAsItStands(QStringView value);

// The normalised text alone, of a text whose blanks around "=" are already gone.
QString FormatiereSFZFile(const QString& text);

// Every line break (CR LF, CR, LF) as CR LF.
QString toCrLf(const QString& text);

// As trimmed(), without its call in the common case of nothing to trim.
inline QStringView trimmedQuickly(QStringView s)
{
    auto maybeBlank = [](QChar c) { return c.unicode() <= u' ' || c.unicode() >= 0x80; };
    if (s.isEmpty() || (!maybeBlank(s.front()) && !maybeBlank(s.back())))
        return s;
    return s.trimmed();
}

// Whether text equals lower (ASCII in lower case) with letter case ignored,
// as compare with Qt::CaseInsensitive tells, without its call for ASCII text:
// headers, loop modes and the like are compared on every line.
inline bool equalsIgnoringCase(QStringView text, QStringView lower)
{
    if (text.size() != lower.size())
        return false;
    for (qsizetype k = 0; k < text.size(); ++k) {
        char16_t c = text[k].unicode();
        if (c >= 0x80)
            return text.compare(lower, Qt::CaseInsensitive) == 0;
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + (u'a' - u'A'));
        if (c != lower[k].unicode())
            return false;
    }
    return true;
}
