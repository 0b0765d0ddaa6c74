#pragma once

#include "formats/sfz/SfzNormaliser.h"
#include "formats/sfz/SfzParseState.h"

#include <QString>
#include <QStringView>

#include <vector>

// The comments of an SFZ file that stand on lines of their own, kept with
// what follows them so that a save writes them where they stood, and the
// comment lines a save writes itself, which are written anew every time.

// The lines that head every saved file (the third names the program).
inline constexpr char16_t kSfzOwnHeadline[] = u"// sfz Definition File";
inline constexpr char16_t kSfzOwnVersion[] = u"// Version 2";
inline constexpr char16_t kSfzOwnCreatedBy[] = u"// created by ";
// The note in front of the groups of an instrument with a loop tune, and
// the one behind each region of one.
inline constexpr char16_t kSfzOwnLoopTuneWarning[] =
    u"// Attention!! The original files uses the unsupported sfz parameter loop_tune - "
    u"your sfz-samples might be out of tune! //";
inline constexpr char16_t kSfzOwnLoopTuneNote[] = u"// unsupported loop_tune=";

// The "//" line of dashes around the headline and the loop tune warning.
const QString& sfzOwnDashLine();

// A comment on a line of a group's or region's opcodes stays with what it
// stands behind there: an opcode, or the header. A record's CommentsInside
// holds such comments behind the comments on lines of their own, each as a
// mark, where it stands, a mark and its text (LF line breaks): where is
// the opcode's name in lower case, the name behind ">" for a comment in
// front of it, "<" for behind the header. The mark is a NUL, which no text
// that opens holds.
inline constexpr char16_t kSfzCommentTie = u'\0';
struct SfzTiedComment {
    QStringView where;
    QStringView text;
};
// The comments on lines of their own, and those tied to their places.
QStringView sfzOwnLineComments(QStringView inside);
std::vector<SfzTiedComment> sfzTiedComments(QStringView inside);
void sfzTieComment(QString& inside, QStringView where, QStringView text);
// Comments on lines of their own go in front of the tied ones.
void sfzAddOwnLineComments(QString& inside, const QString& lines);
// The comments' texts alone, each ending in LF: what a save must read back,
// wherever on its lines each ends up.
QString sfzCommentTexts(QStringView inside);

// Comments the normaliser passed over, in text order, gathered until what
// follows them takes them: those that stand on lines of their own, with the
// empty lines between them, as a record keeps them (LF line breaks, each
// ending in LF, the blanks in front of each comment left out, but for those
// of a block comment over lines, whose lines stay as they stand).
class SfzCommentRun {
public:
    // The comment at from..to of source ("//" up to its line end, or "/*"
    // up to its "*/"); false, keeping nothing, where other text stands on
    // its line.
    bool passedOver(QStringView source, qsizetype from, qsizetype to);
    // A comment that goes with what follows, as one on a line of its own.
    void keepAsLine(QStringView source, qsizetype from, qsizetype to);
    bool isEmpty() const { return m_text.isEmpty(); }
    // The comments gathered so far, less the loop tune notes a save writes
    // behind a region; the run is empty afterwards.
    QString take();

private:
    void append(QStringView source, qsizetype from, qsizetype to);

    QString m_text;
    QStringView m_source;
    qsizetype m_end = -1; // where the last comment kept ends
};

// The comments in front of a file's first header without the headline and
// loop tune warning a save writes itself, nor the empty lines behind them.
QString sfzOpeningComments(const QString& comments);

// Whether only blanks stand between a "<group>" header and from, on one line:
// the comment there is the group's name.
bool sfzOnGroupHeaderLine(QStringView source, qsizetype from);

// The open's side: which record takes the comments read, as the line loop
// goes on. A comment goes with what follows it: in front of every header
// and opcode, to the instrument, and so in front of the first kept section;
// behind a <control>, <global> or <master> that stands in front of the first
// group or region (which a save does not write as read), to that group or
// region; behind opcodes in front of every header, to the group, region or
// kept section that follows; in front of a group, a region, a kept section
// or a #define, to it; among the opcodes of a group, a region or a kept
// section, to it. Those in front of or among the opcodes of <control>,
// <global> and <master>, which a save does not write as read, go with what
// follows; the rest, behind everything, to the instrument again. A comment
// with other text on its line stays behind what stands in front of it
// there: an opcode or header of a group or region, a #define (or in front
// of the opcode behind it, at the line's start).
class SfzCommentKeeper {
public:
    explicit SfzCommentKeeper(SfzParseState& st) : m_state(&st) {}
    // What the normaliser passed over at from..to of source.
    void passedOver(SfzPassedOver kind, QStringView source, qsizetype from, qsizetype to)
    {
        const bool groupName =
            m_groupNameNext && kind == SfzPassedOver::LineComment && sfzOnGroupHeaderLine(source, from);
        m_groupNameNext = false;
        if (groupName) {
            m_lastEnd = -1;
            return; // the group's name, which a save writes anew behind the header
        }
        if (kind == SfzPassedOver::LineComment || kind == SfzPassedOver::BlockComment) {
            if (m_run.passedOver(source, from, to))
                m_lastFront = Front::OwnLine;
            else
                tie(source, from, to);
        } else if (kind == SfzPassedOver::NotAnOpcode && isUnclosedComment(source, from, to)) {
            // It takes in the rest of the file: it stays behind everything.
            m_unclosed.keepAsLine(source, from, unclosedCommentEnd(source, from));
        }
        if (kind == SfzPassedOver::Directive)
            m_lastFront = sfzDirectiveNameLength(source.mid(from)) == 7 ? Front::Define : Front::None;
        m_lastEnd = to;
    }
    // A line that is no comment has been read; directive: a #define or
    // #include line.
    void lineRead(bool directive)
    {
        m_groupNameNext = false;
        m_anyRead = m_anyRead || !directive;
    }
    // Whether no comment waits for its place (most lines).
    bool idle() const { return m_run.isEmpty() && m_waiting.empty(); }
    // Once a header has been read; keptBefore: the kept sections there were
    // in front of it.
    void afterHeader(SfzParseState& st, size_t keptBefore);
    // In front of an opcode line; name: its opcode's, empty for a line of
    // a kept section.
    void beforeOpcode(SfzParseState& st, QStringView name = {});
    // Once a #define line has been kept as section number at (keptBefore as above).
    void afterDefine(SfzParseState& st, size_t keptBefore, size_t at);
    // Once every line has been read.
    void atEnd(SfzParseState& st);

private:
    // What stands in front of a comment on its line.
    enum class Front { None, OwnLine, LineStart, Header, Define, Opcode };
    void tie(QStringView source, qsizetype from, qsizetype to);
    void tieNow(QStringView where, QStringView source, qsizetype from, qsizetype to);
    // The waiting comments, where no opcode line takes them: as lines of their own.
    void waitingAsLines();

    // A "/*" that nothing closes, which players read as a comment up to the
    // end: kept as one, whatever it takes in (the open names what players
    // pass over there).
    static bool isUnclosedComment(QStringView source, qsizetype from, qsizetype to)
    {
        return to == source.size() && source.mid(from, 2) == u"/*";
    }
    // Where its text ends: its trailing blanks and line breaks left out.
    static qsizetype unclosedCommentEnd(QStringView source, qsizetype from);

    // The comments of the group or region read last, gathered apart until
    // another takes comments, so that each keeps its own lines in front of
    // those on its opcodes' lines without a search.
    struct Inside {
        SfzSection section = SfzSection::None;
        size_t index = 0;
        QString ownLines;
        QString tied;
    };
    // The current record's, where it is a group or a region; null otherwise.
    Inside* insideOf(const SfzParseState& st);
    void flushInside();

    Inside m_inside;
    SfzCommentRun m_run;
    SfzCommentRun m_unclosed;
    bool m_headerSeen = false;
    // A <control>, <global> or <master> header has been read in front of
    // the first group, region or kept section.
    bool m_pastOpening = false;
    bool m_anyRead = false; // a header or an opcode, <control>, <global> and <master> too
    // The "//" comment behind a <group> header on its line names the group
    // (SfzNormalisedInfo::groupHeaderComments).
    bool m_groupNameNext = false;
    // Where what was passed over last ended, and what stood in front of it.
    qsizetype m_lastEnd = -1;
    Front m_lastFront = Front::None;
    // Comments on a line, waiting for the opcode line they stand behind (or,
    // inFront, in front of) to be read; a view of the source.
    struct Waiting {
        QStringView source;
        qsizetype from;
        qsizetype to;
        bool inFront;
    };
    std::vector<Waiting> m_waiting;
    SfzParseState* m_state;
    // The #define line kept last.
    size_t m_defineAt = 0;
};
