#include "formats/sfz/SfzComments.h"

#include "formats/sfz/SfzParseState.h"
#include "model/Instrument.h"
#include "model/ProductInfo.h"

#include <QStringList>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Only blanks between the line break in front of from (or the start) and from.
bool lineStartsAt(QStringView t, qsizetype from)
{
    for (qsizetype i = from - 1; i >= 0 && !isBreak(t[i]); --i)
        if (!isBlank(t[i]))
            return false;
    return true;
}

// Only blanks from to up to the next line break (or the end), or up to
// another comment.
bool lineEndsAt(QStringView t, qsizetype to)
{
    for (qsizetype i = to; i < t.size() && !isBreak(t[i]); ++i) {
        if (t[i] == u'/' && i + 1 < t.size() && (t[i + 1] == u'/' || t[i + 1] == u'*'))
            return true;
        if (!isBlank(t[i]))
            return false;
    }
    return true;
}

// Where the line of position from begins.
qsizetype lineStart(QStringView t, qsizetype from)
{
    while (from > 0 && !isBreak(t[from - 1]))
        --from;
    return from;
}

bool overLines(QStringView t)
{
    for (QChar c : t)
        if (isBreak(c))
            return true;
    return false;
}

bool onlyBlanks(QStringView t)
{
    for (QChar c : t)
        if (!isBlank(c))
            return false;
    return true;
}

// The text as a save writes it: LF line breaks; the blanks inside a block
// comment over lines are its own and stay.
void appendAsWritten(QString& out, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            out += u'\n';
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            out += c;
        }
    }
}

// How many line breaks the text holds, when it holds nothing but blanks and
// line breaks; -1 otherwise.
qsizetype breaksOnlyBetween(QStringView t)
{
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'\n' || (t[i] == u'\r' && (i + 1 >= t.size() || t[i + 1] != u'\n')))
            ++breaks;
        else if (!isBlank(t[i]) && t[i] != u'\r')
            return -1;
    }
    return breaks;
}

// Whether a header's ">" stands right in front of at, on its line.
bool headerEndsAt(QStringView t, qsizetype at)
{
    qsizetype k = at - 1;
    while (k > 0 && !isBreak(t[k - 1]) && t[k - 1] != u'<' && t[k - 1] != u'>')
        --k;
    return k > 0 && t[k - 1] == u'<' && sfzHeaderEnd(t, k - 1) == at;
}

bool isDashLine(QStringView line)
{
    return line == sfzOwnDashLine();
}

// The lines from `at` on are the block a save writes itself: a dash line,
// the middle lines, a dash line. Its line count, or 0.
template <class Middle>
qsizetype ownBlockAt(const QStringList& lines, qsizetype at, qsizetype middleLines, Middle middle)
{
    if (at + middleLines + 2 > lines.size() || !isDashLine(lines[at]) || !isDashLine(lines[at + middleLines + 1]))
        return 0;
    for (qsizetype k = 0; k < middleLines; ++k)
        if (!middle(k, QStringView(lines[at + 1 + k])))
            return 0;
    return middleLines + 2;
}

} // namespace

bool sfzOnGroupHeaderLine(QStringView source, qsizetype from)
{
    qsizetype i = from;
    while (i > 0 && isBlank(source[i - 1]))
        --i;
    const QStringView header(u"<group>");
    return i >= header.size() && equalsIgnoringCase(source.mid(i - header.size(), header.size()), header);
}

const QString& sfzOwnDashLine()
{
    static const QString line = QStringLiteral("//") + QString(144, u'-');
    return line;
}

bool SfzCommentRun::passedOver(QStringView source, qsizetype from, qsizetype to)
{
    const bool follows = !m_text.isEmpty() && source.data() == m_source.data() && m_end >= 0 && m_end <= from;
    // Behind another kept comment on its line, it stays on that line.
    const bool sameLine = follows && onlyBlanks(source.mid(m_end, from - m_end));
    if (!(sameLine || lineStartsAt(source, from)) || !lineEndsAt(source, to))
        return false;
    if (sameLine) {
        m_text.chop(1);
        m_text += source.mid(m_end, from - m_end);
    } else if (follows) {
        // The empty lines between two comments stay.
        const qsizetype breaks = breaksOnlyBetween(source.mid(m_end, from - m_end));
        for (qsizetype k = 1; k < breaks; ++k)
            m_text += u'\n';
    }
    // The lines of a block comment over lines keep their places to each
    // other: the first keeps its indentation too.
    if (!sameLine && overLines(source.mid(from, to - from)))
        from = lineStart(source, from);
    append(source, from, to);
    return true;
}

void SfzCommentRun::keepAsLine(QStringView source, qsizetype from, qsizetype to)
{
    if (overLines(source.mid(from, to - from)) && lineStartsAt(source, from))
        from = lineStart(source, from);
    append(source, from, to);
}

void SfzCommentRun::append(QStringView source, qsizetype from, qsizetype to)
{
    appendAsWritten(m_text, source.mid(from, to - from));
    if (!m_text.endsWith(u'\n'))
        m_text += u'\n';
    m_source = source;
    m_end = to;
}

QString SfzCommentRun::take()
{
    QString text = std::move(m_text);
    m_text.clear();
    m_end = -1;
    const QStringView note(kSfzOwnLoopTuneNote);
    if (!text.contains(note))
        return text;
    // A note is a line of its own: the number behind it is all it holds.
    QStringList lines = text.split(u'\n');
    lines.removeIf([&](const QString& line) {
        if (!line.startsWith(note))
            return false;
        bool number = false;
        line.mid(note.size()).toLongLong(&number);
        return number;
    });
    text = lines.join(u'\n');
    while (text.startsWith(u'\n'))
        text.remove(0, 1);
    return text.trimmed().isEmpty() ? QString() : text;
}

QString sfzOpeningComments(const QString& comments)
{
    if (!comments.contains(sfzOwnDashLine()))
        return comments;
    QStringList lines = comments.split(u'\n');
    // The credit line a save writes names the program and the maker's site;
    // another one (a designer's) is a comment of the file's own, which stays
    // under the heading the save writes anew.
    const QString ownCreditEnd = QStringLiteral("  -  ") + ProductInfo::makerWebAddress();
    const auto ownCredit = [&](QStringView line) {
        return line.startsWith(QStringView(kSfzOwnCreatedBy)) && line.endsWith(ownCreditEnd);
    };
    const auto headline = [](qsizetype k, QStringView line) {
        switch (k) {
        case 0: return line.startsWith(QStringView(kSfzOwnHeadline));
        case 1: return line == QStringView(kSfzOwnVersion);
        default: return line.startsWith(QStringView(kSfzOwnCreatedBy));
        }
    };
    const auto loopTune = [](qsizetype k, QStringView line) {
        return k == 1 ? line == QStringView(kSfzOwnLoopTuneWarning) : line == u"//";
    };
    for (qsizetype i = 0; i < lines.size();) {
        qsizetype n = ownBlockAt(lines, i, 3, headline);
        const bool heading = n > 0;
        if (n == 0)
            n = ownBlockAt(lines, i, 3, loopTune);
        if (n == 0) {
            ++i;
            continue;
        }
        const QString credit = heading && !ownCredit(lines[i + 3]) ? lines[i + 3] : QString();
        // The empty lines a save writes behind it go with it.
        while (i + n < lines.size() - 1 && lines[i + n].isEmpty())
            ++n;
        lines.remove(i, n);
        if (!credit.isEmpty())
            lines.insert(i++, credit);
    }
    QString out = lines.join(u'\n');
    while (out.startsWith(u'\n'))
        out.remove(0, 1);
    return out.trimmed().isEmpty() ? QString() : out;
}

QStringView sfzOwnLineComments(QStringView inside)
{
    const qsizetype mark = inside.indexOf(QChar(kSfzCommentTie));
    return mark < 0 ? inside : inside.left(mark);
}

std::vector<SfzTiedComment> sfzTiedComments(QStringView inside)
{
    std::vector<SfzTiedComment> out;
    qsizetype at = inside.indexOf(QChar(kSfzCommentTie));
    while (at >= 0) {
        const qsizetype textAt = inside.indexOf(QChar(kSfzCommentTie), at + 1);
        if (textAt < 0)
            break;
        qsizetype next = inside.indexOf(QChar(kSfzCommentTie), textAt + 1);
        const qsizetype end = next < 0 ? inside.size() : next;
        out.push_back({inside.mid(at + 1, textAt - at - 1), inside.mid(textAt + 1, end - textAt - 1)});
        at = next;
    }
    return out;
}

void sfzTieComment(QString& inside, QStringView where, QStringView text)
{
    inside += QChar(kSfzCommentTie);
    inside += where;
    inside += QChar(kSfzCommentTie);
    appendAsWritten(inside, text);
}

void sfzAddOwnLineComments(QString& inside, const QString& lines)
{
    const qsizetype mark = inside.indexOf(QChar(kSfzCommentTie));
    if (mark < 0)
        inside += lines;
    else
        inside.insert(mark, lines);
}

QString sfzCommentTexts(QStringView inside)
{
    QString out = sfzOwnLineComments(inside).toString();
    for (const SfzTiedComment& c : sfzTiedComments(inside)) {
        out += c.text;
        out += u'\n';
    }
    return out;
}

qsizetype SfzCommentKeeper::unclosedCommentEnd(QStringView source, qsizetype from)
{
    qsizetype end = source.size();
    while (end > from + 2 && source[end - 1].unicode() <= u' ')
        --end;
    return end;
}

void SfzCommentKeeper::tie(QStringView source, qsizetype from, qsizetype to)
{
    qsizetype k = from;
    while (k > 0 && isBlank(source[k - 1]))
        --k;
    Front front = Front::Opcode;
    // Right behind what was passed over last, blanks aside (a directive's
    // end takes in the blanks behind it).
    if (m_lastEnd >= k && m_lastEnd <= from && m_lastFront != Front::None)
        front = m_lastFront == Front::OwnLine ? Front::LineStart : m_lastFront;
    else if (k == 0 || isBreak(source[k - 1]))
        front = Front::LineStart;
    else if (source[k - 1] == u'>' && headerEndsAt(source, k))
        front = Front::Header;
    m_lastFront = front;
    switch (front) {
    case Front::Header:
        tieNow(u"<", source, from, to);
        return;
    case Front::Define: {
        std::vector<SfzKeptSection>& sections = m_state->ins->keptSfzSections;
        if (m_defineAt < sections.size() && sections[m_defineAt].text.endsWith(QLatin1String("\r\n"))) {
            QString& text = sections[m_defineAt].text;
            text.chop(2);
            text += source.mid(k, from - k).isEmpty() ? QStringView(u" ") : source.mid(k, from - k);
            appendAsWritten(text, source.mid(from, to - from));
            text.replace(u'\n', QLatin1String("\r\n"));
            text += QLatin1String("\r\n");
            return;
        }
        m_run.keepAsLine(source, from, to);
        return;
    }
    case Front::LineStart:
    case Front::Opcode:
    case Front::OwnLine:
    case Front::None:
        m_waiting.push_back({source, from, to, front == Front::LineStart});
        return;
    }
}

SfzCommentKeeper::Inside* SfzCommentKeeper::insideOf(const SfzParseState& st)
{
    const Instrument& ins = *st.ins;
    size_t count = 0;
    if (st.section == SfzSection::Region)
        count = ins.ZoneSamples.size();
    else if (st.section == SfzSection::Group)
        count = ins.mapGroups.size();
    if (count == 0)
        return nullptr;
    if (m_inside.section != st.section || m_inside.index != count - 1) {
        flushInside();
        m_inside.section = st.section;
        m_inside.index = count - 1;
    }
    return &m_inside;
}

void SfzCommentKeeper::flushInside()
{
    if (m_inside.section == SfzSection::None)
        return;
    Instrument& ins = *m_state->ins;
    QString& target = m_inside.section == SfzSection::Region ? ins.ZoneSamples[m_inside.index].CommentsInside
                                                             : ins.mapGroups[m_inside.index].CommentsInside;
    sfzAddOwnLineComments(target, m_inside.ownLines);
    target += m_inside.tied;
    m_inside = Inside{};
}

void SfzCommentKeeper::tieNow(QStringView where, QStringView source, qsizetype from, qsizetype to)
{
    if (Inside* inside = insideOf(*m_state))
        sfzTieComment(inside->tied, where, source.mid(from, to - from));
    else if (m_state->section != SfzSection::Kept) // a kept section's text holds it as written
        m_run.keepAsLine(source, from, to);
}

void SfzCommentKeeper::waitingAsLines()
{
    for (const Waiting& w : m_waiting)
        m_run.keepAsLine(w.source, w.from, w.to);
    m_waiting.clear();
}

void SfzCommentKeeper::afterHeader(SfzParseState& st, size_t keptBefore)
{
    m_groupNameNext = st.section == SfzSection::Group;
    m_lastEnd = -1;
    if (m_inside.section != SfzSection::None) [[unlikely]]
        flushInside();
    if (m_headerSeen && idle())
        return;
    waitingAsLines();
    Instrument& ins = *st.ins;
    const bool writtenAnew = st.section == SfzSection::Control || st.section == SfzSection::Global ||
                             st.section == SfzSection::Master;
    if (!m_headerSeen) {
        // What stands in front of the first of these goes in front of the
        // save's own sections. What stands behind one, or behind opcodes
        // in front of every header (which the save writes right behind the
        // opening), goes with the first group, region or kept section behind
        // it, in front of which the save writes it (with nothing but one of
        // these in front, a kept section takes it as the instrument's,
        // written right behind the opening); a #define among them keeps
        // those behind the first of them.
        const bool behindOpcodes = !QStringView(ins.GlobalAdditionals).trimmed().isEmpty();
        const bool pastOpening = m_pastOpening || behindOpcodes;
        m_pastOpening = m_pastOpening || writtenAnew;
        if (writtenAnew && pastOpening)
            return;
        if (!writtenAnew)
            m_headerSeen = true;
        if (!pastOpening || (st.section == SfzSection::Kept && !behindOpcodes)) {
            ins.openingComments += sfzOpeningComments(m_run.take());
            return;
        }
    }
    switch (st.section) {
    case SfzSection::Region:
        ins.ZoneSamples.back().CommentsBefore += m_run.take();
        return;
    case SfzSection::Group:
        ins.mapGroups.back().CommentsBefore += m_run.take();
        return;
    case SfzSection::Kept:
        if (ins.keptSfzSections.size() > keptBefore)
            ins.keptSfzSections[keptBefore].commentsBefore += m_run.take();
        return;
    case SfzSection::None:
    case SfzSection::Control:
    case SfzSection::Global:
    case SfzSection::Master:
        return;
    }
}

void SfzCommentKeeper::beforeOpcode(SfzParseState& st, QStringView name)
{
    Instrument& ins = *st.ins;
    Inside* inside = nullptr;
    switch (st.section) {
    case SfzSection::Region:
    case SfzSection::Group:
        inside = insideOf(st);
        break;
    case SfzSection::Kept:
        // A kept section's text is kept as written, its comments with it.
        m_run.take();
        m_waiting.clear();
        return;
    case SfzSection::None:
        // In front of every header: a save writes these opcodes right behind
        // the instrument's comments.
        waitingAsLines();
        if (!m_headerSeen)
            ins.openingComments += sfzOpeningComments(m_run.take());
        return;
    case SfzSection::Control:
    case SfzSection::Global:
    case SfzSection::Master:
        waitingAsLines();
        return;
    }
    if (!inside) {
        waitingAsLines();
        return;
    }
    if (!m_run.isEmpty())
        inside->ownLines += m_run.take();
    if (m_waiting.empty())
        return;
    if (name.isEmpty()) {
        waitingAsLines();
        inside->ownLines += m_run.take();
        return;
    }
    QString lowered;
    const QString behind = sfzOpcodeNameLowered(name, lowered).toString();
    const QString inFront = u'>' + behind;
    for (const Waiting& w : m_waiting)
        sfzTieComment(inside->tied, w.inFront ? inFront : behind, w.source.mid(w.from, w.to - w.from));
    m_waiting.clear();
}

void SfzCommentKeeper::afterDefine(SfzParseState& st, size_t keptBefore, size_t at)
{
    m_defineAt = at;
    // A #define in front of every header and opcode is written right behind
    // the instrument's own comments: those in front of it stay there, and those
    // in front of each later one go with it, also where none stood in front
    // of the first.
    const bool sawHeader = m_headerSeen;
    const bool first = !m_headerSeen && !m_anyRead;
    m_headerSeen = true;
    if (idle())
        return;
    waitingAsLines();
    std::vector<SfzKeptSection>& sections = st.ins->keptSfzSections;
    if (first) {
        st.ins->openingComments += sfzOpeningComments(m_run.take());
        return;
    }
    // The save's own heading, read before any header, is no comment of it.
    if (sections.size() > keptBefore)
        sections[keptBefore].commentsBefore += sawHeader ? m_run.take() : sfzOpeningComments(m_run.take());
}

void SfzCommentKeeper::atEnd(SfzParseState& st)
{
    flushInside();
    waitingAsLines();
    if (!m_run.isEmpty())
        st.ins->closingComments += m_run.take();
    if (!m_unclosed.isEmpty())
        st.ins->closingComments += m_unclosed.take();
}
