#pragma once

#include "formats/sfz/SfzNormaliser.h"

#include <QString>
#include <QStringView>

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

// Comments the normaliser passed over, in text order, gathered until what
// follows them takes them: those that stand on lines of their own, with the
// empty lines between them, as a record keeps them (LF line breaks, each
// ending in LF, the blanks in front of each comment left out). A comment at
// the end of a line of other text is not kept.
class SfzCommentRun {
public:
    // The comment at from..to of source ("//" up to its line end, or "/*"
    // up to its "*/").
    void passedOver(QStringView source, qsizetype from, qsizetype to);
    bool isEmpty() const { return m_text.isEmpty(); }
    // The comments gathered so far, less the loop tune notes a save writes
    // behind a region; the run is empty afterwards.
    QString take();

private:
    QString m_text;
    QStringView m_source;
    qsizetype m_end = -1; // where the last comment kept ends
};

// The comments in front of a file's first header without the headline and
// loop tune warning a save writes itself, nor the empty lines behind them.
QString sfzOpeningComments(const QString& comments);

struct SfzParseState;

// Whether only blanks stand between a "<group>" header and from, on one line:
// the comment there is the group's name.
bool sfzOnGroupHeaderLine(QStringView source, qsizetype from);

// The open's side: which record takes the comments read, as the line loop
// goes on. A comment goes with what follows it: in front of the first
// group, region or kept section, to the instrument (the <control>,
// <global> and <master> sections in front of it aside, which a save does
// not write as read); in front of a group, a region, a kept section
// or a #define, to it; among the opcodes of a group, a region or a kept
// section, to it. Those in front of or among the opcodes of <control>,
// <global> and <master>, which a save does not write as read, go with what
// follows; the rest, behind everything, to the instrument again.
class SfzCommentKeeper {
public:
    // What the normaliser passed over at from..to of source.
    void passedOver(SfzPassedOver kind, QStringView source, qsizetype from, qsizetype to)
    {
        const bool groupName =
            m_groupNameNext && kind == SfzPassedOver::LineComment && sfzOnGroupHeaderLine(source, from);
        m_groupNameNext = false;
        if (groupName)
            return; // the group's name, which a save writes anew behind the header
        if (kind == SfzPassedOver::LineComment || kind == SfzPassedOver::BlockComment)
            m_run.passedOver(source, from, to);
        else if (kind == SfzPassedOver::NotAnOpcode && isUnclosedComment(source, from, to))
            m_run.passedOver(source, from, unclosedCommentEnd(source, from));
    }
    // A line that is no comment has been read.
    void lineRead() { m_groupNameNext = false; }
    // Whether no comment waits for its place (most lines).
    bool idle() const { return m_run.isEmpty(); }
    // Once a header has been read; keptBefore: the kept sections there were
    // in front of it.
    void afterHeader(SfzParseState& st, size_t keptBefore);
    // In front of an opcode line.
    void beforeOpcode(SfzParseState& st);
    // Once a #define line has been kept (keptBefore as above).
    void afterDefine(SfzParseState& st, size_t keptBefore);
    // Once every line has been read.
    void atEnd(SfzParseState& st);

private:
    // A "/*" that nothing closes, which players read as a comment up to the
    // end: kept as one where the open names none of it (it holds no "=").
    static bool isUnclosedComment(QStringView source, qsizetype from, qsizetype to)
    {
        return to == source.size() && source.mid(from, 2) == u"/*" && !source.mid(from).contains(u'=');
    }
    // Where its text ends: its trailing blanks and line breaks left out.
    static qsizetype unclosedCommentEnd(QStringView source, qsizetype from);

    SfzCommentRun m_run;
    bool m_headerSeen = false;
    // The "//" comment behind a <group> header on its line names the group
    // (SfzNormalisedInfo::groupHeaderComments).
    bool m_groupNameNext = false;
};
