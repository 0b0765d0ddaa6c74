#pragma once

#include "formats/sfz/SfzTextRules.h"
#include "model/SfzWords.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// The SFZ text rewritten for the line loop: comments gone, the text players
// pass over gone (from a word where an opcode should begin that is no
// opcode, a header, a directive or a comment, up to the line end), an empty
// value ended at the blank in front of the next opcode, a word that is no
// opcode's name inside a line left in the value before it ("a.wav -x=1"),
// tabs turned into blanks (but inside a value, with more of it behind), each of
// "<control>", "<global>", "<master>", "<group>" and "<region>" on a line of
// its own in lower case, any other header ("<curve>", "<sample>", ...) on a
// line of its own as written, embedded data (base64data, and data in a
// <sample>) as it stands, each #include or #define directive on a line of
// its own, a line break before every opcode, lines trimmed, CR LF line breaks
// and no empty line but possibly the first.

struct SfzNormalisedInfo {
    // One entry per "<group>" header outside comments, in text order: the
    // "//" comment behind it on its line, blanks aside (up to its line end,
    // not trimmed), or a null text when something else comes first.
    QStringList groupHeaderComments;
    // Every line break of the input is a CR LF already (known once the
    // text has been read; false when it was not).
    bool crLfOnly = false;
};

struct SfzNormalised : SfzNormalisedInfo {
    QString text; // empty when the input holds no "="
};

// Source text that the line loop gets no opcode text from.
enum class SfzPassedOver {
    LineComment,  // "//" up to the line end: gone
    BlockComment, // "/*" up to its "*/": one blank
    Directive,    // #include or #define: a line of its own, which the line loop passes over
    NotAnOpcode,  // from a word where an opcode should begin that is none, up to the line end: gone
};

// Receives the normalised lines one by one, trimmed and without their CR LF.
// A line the first stage leaves as the input has it (a header as written in
// lower case among them) is a view of the input.
class SfzLineSink {
public:
    virtual ~SfzLineSink() = default;
    virtual void line(QStringView line) = 0;
    // Where the text from..to of the input was passed over, in text order;
    // told only when wantsPassedOver is set (a check of written text).
    virtual void passedOver(SfzPassedOver, qsizetype /*from*/, qsizetype /*to*/) {}
    // Text players pass over (SfzPassedOver::NotAnOpcode), a view of the
    // input, in text order among the lines; told always. leftOutOfKept: it
    // stands in a kept section, whose text as written leaves it out.
    virtual void notAnOpcode(QStringView /*text*/) {}
    bool leftOutOfKept = false;
    // A section of a header other than the five the reader models, as the
    // input has it (sfzKeptAsWritten), told right before the header or
    // directive that ends it, or at the end; the part behind a directive
    // inside it is told on its own.
    virtual void keptAsWritten(QStringView /*text*/) {}
    bool wantsPassedOver = false;
    // While a known header written in another letter case ("<Region>") is
    // handed in lower case: the header as written; empty otherwise.
    QStringView headerInOtherCase;
    // The line of the input that the line handed begins on, counted by the
    // line breaks outside comments: lines cut from one input line share it.
    qint64 sourceLine = 0;
};

// With dropBlanksAroundEquals one blank on either side of each "=" goes
// first, so that "sample = a.wav" reads as "sample=a.wav". The reader and
// its checks do without: players take a name with a blank in front of its
// "=" for no opcode ("sample = a.wav" where an opcode should begin is
// passed over, inside a line it joins the value in front). A group's name
// from its header comment loses one blank on either side of each "="
// either way, as this reader always showed it. The Into form hands the lines
// to the sink as they are found instead of building the text; it hands
// nothing when the input holds no "=".
SfzNormalisedInfo normaliseSfzInto(const QString& text, bool dropBlanksAroundEquals, SfzLineSink& sink);
SfzNormalised normaliseSfz(const QString& text, bool dropBlanksAroundEquals = false);

// How the reader's line loop takes a normalised line: an empty line and a
// directive it passes over, a header opens a section, any other line is an
// opcode where it holds an "=" (sfzOpcodeLineAt) and passed over where it
// holds none.
enum class SfzLineKind { Empty, Directive, Header, Other };
inline SfzLineKind sfzLineKind(QStringView line)
{
    if (line.isEmpty())
        return SfzLineKind::Empty;
    if (line.front() == u'#' && sfzDirectiveNameLength(line) > 0)
        return SfzLineKind::Directive;
    return line.front() == u'<' ? SfzLineKind::Header : SfzLineKind::Other;
}

// Where the text of a section the reader keeps as written ends: behind its
// last line that holds more than a comment (a comment on a line of its own
// in front of the next header goes with that header), trailing blanks left
// out; 0 for the part behind a directive that holds comments alone.
// holdsData: embedded data runs to its end, comment marks and all.
qsizetype sfzKeptAsWrittenEnd(QStringView text, bool holdsData);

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

// An opcode line split at its first "=", at eq: the name and the value, trimmed.
struct SfzOpcodeLine {
    QStringView name;
    QStringView value;
};
inline SfzOpcodeLine sfzOpcodeLineAt(QStringView line, qsizetype eq)
{
    return {trimmedQuickly(line.left(eq)), trimmedQuickly(line.mid(eq + 1))};
}

// An opcode's name as the line loop looks it up: in lower case; lowered
// holds it when it had to change.
QStringView sfzOpcodeNameLowered(QStringView name, QString& lowered);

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
