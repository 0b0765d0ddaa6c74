#include "formats/sfz/SfzTextReadBack.h"

#include "formats/sfz/SfzNameReadBack.h"
#include "formats/sfz/SfzNormaliser.h"

#include <QSet>

#include <algorithm>

namespace {

using Item = SfzTextReadBack::Item;
using Kind = SfzTextReadBack::Kind;

const char kOpens[] = "holds \"/*\", which SFZ files read as a comment up to a later \"*/\", "
                      "and so would lose what stands between";
const char kCloses[] = "holds \"*/\", which ends a comment that an earlier \"/*\" opens, "
                       "and so would lose what stands between";
const char kPlayersOpen[] = "holds \"/*\", which SFZ players read as the start of a comment up to a later "
                           "\"*/\"";
const char kToTheEnd[] = "holds \"/*\", which SFZ players read as a comment up to the end of the file, as no "
                         "\"*/\" follows";
const char kInside[] = "stands inside a comment from an earlier \"/*\" to a later \"*/\"";
const char kLineComment[] = "holds \"//\", which SFZ files read as a comment up to the line end";
const char kDirective[] = "holds a directive, which SFZ files do not keep as an opcode";
const char kNotAnOpcode[] = "holds text that SFZ players pass over up to the line end";
const char kHeader[] = "holds a section header, which SFZ files read as a new section";
const char kNotRead[] = "would not read back from an SFZ file";

// Made once: a view of a literal counts its characters each time it is made.
constexpr QStringView kSampleName(u"sample");
constexpr QStringView kDefaultPathName(u"default_path");

struct Span {
    SfzPassedOver kind;
    qsizetype from;
    qsizetype to;
};

// The finished text as the reader's line loop takes it. Each section header
// the writer put in is known by where it stands; in a region or control
// section the writer opened, the last sample or default_path value read is
// compared with what it was meant to be once the section ends.
class Reading : public SfzLineSink {
public:
    Reading(const QString& text, const std::vector<Item>& items, SfzLineSink* alsoTo)
        : m_text(text), m_items(items), m_alsoTo(alsoTo)
    {
        wantsPassedOver = true;
        for (size_t k = 0; k < items.size(); ++k)
            if (items[k].header >= 0)
                m_headers.push_back(k);
        valueWhy.resize(items.size());
    }

    void line(QStringView line) override
    {
        if (m_alsoTo) {
            // The open passes over the rest of an input line behind some lines.
            m_alsoTo->sourceLine = sourceLine;
            m_alsoTo->line(line);
        }
        const qsizetype at = positionOf(line);
        switch (sfzLineKind(line)) {
        case SfzLineKind::Empty:
        case SfzLineKind::Directive:
            return;
        case SfzLineKind::Header:
            endSection();
            openSection(at);
            if (at >= 0)
                m_lastKnown = at;
            return;
        case SfzLineKind::Other:
            break;
        }
        if (at >= 0)
            m_lastKnown = at;
        if (m_current < 0)
            return;
        // The line begins with its opcode's name: most lines are passed over
        // by an ASCII first letter that no case makes the name's.
        const char16_t first = line.front().unicode();
        if (first < 128 && (first | 0x20) != m_name.front().unicode())
            return;
        readValue(line);
    }

    void notAnOpcode(QStringView text) override
    {
        if (m_alsoTo)
            m_alsoTo->notAnOpcode(text);
    }

    void passedOver(SfzPassedOver kind, qsizetype from, qsizetype to) override
    {
        spans.push_back({kind, from, to});
        m_lastKnown = from;
        if (m_alsoTo && m_alsoTo->wantsPassedOver)
            m_alsoTo->passedOver(kind, from, to);
    }

    void finish()
    {
        endSection();
        for (; m_next < m_headers.size(); ++m_next)
            lost.push_back(m_headers[m_next]);
    }

    std::vector<Span> spans;
    std::vector<qsizetype> gainedHeaders; // where headers the writer did not write stand
    std::vector<size_t> lost;             // items whose section header was not read
    std::vector<QString> valueWhy;        // per item: why its value did not read back

private:
    // Out of line, as are the section's start and end, so that the lines
    // passed over (nearly all) cost a call that saves no registers.
    __attribute__((noinline)) void readValue(QStringView line)
    {
        const QStringView name = m_name;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            return;
        const SfzOpcodeLine opcode = sfzOpcodeLineAt(line, eq);
        if (opcode.name.size() == name.size() && sfzOpcodeNameLowered(opcode.name, m_lowered) == name) {
            // A view of the text stays; any other is copied.
            if (positionOf(opcode.value) >= 0) {
                m_read = opcode.value;
            } else {
                m_value = opcode.value.toString();
                m_read = m_value;
            }
            m_got = true;
        }
    }

    qsizetype positionOf(QStringView line) const
    {
        const auto at = reinterpret_cast<quintptr>(line.data());
        const auto begin = reinterpret_cast<quintptr>(m_text.constData());
        if (at < begin || at >= begin + static_cast<quintptr>(m_text.size()) * sizeof(QChar))
            return -1;
        return static_cast<qsizetype>((at - begin) / sizeof(QChar));
    }

    // at: where the header stands; -1 when it is made of the text around
    // it (a header in upper case): then it stands behind what was last known.
    __attribute__((noinline)) void openSection(qsizetype at)
    {
        if (at < 0) {
            gainedHeaders.push_back(m_lastKnown);
            return;
        }
        for (; m_next < m_headers.size() && m_items[m_headers[m_next]].header < at; ++m_next)
            lost.push_back(m_headers[m_next]);
        if (m_next < m_headers.size() && m_items[m_headers[m_next]].header == at) {
            m_current = static_cast<qsizetype>(m_headers[m_next++]);
            m_name = m_items[static_cast<size_t>(m_current)].kind == Kind::Sample ? kSampleName : kDefaultPathName;
            m_got = false;
            m_read = {};
        } else {
            gainedHeaders.push_back(at);
        }
    }

    __attribute__((noinline)) void endSection()
    {
        if (m_current < 0)
            return;
        const Item& item = m_items[static_cast<size_t>(m_current)];
        const size_t k = static_cast<size_t>(m_current);
        m_current = -1;
        // A value the reader takes as it stands reads back as its name when
        // it was read just as it was written.
        const QStringView written = QStringView(m_text).mid(item.from, item.to - item.from);
        if (m_got && item.asItStands && m_read.data() == written.data() && m_read.size() == written.size())
            return;
        const SfzNamedValue what = item.kind == Kind::Sample ? SfzNamedValue::Sample : SfzNamedValue::DefaultPath;
        valueWhy[k] = sfzReadBackProblem(what, item.name, item.generator, m_got, m_read);
    }

    const QString& m_text;
    const std::vector<Item>& m_items;
    SfzLineSink* m_alsoTo;
    std::vector<size_t> m_headers; // the items with a section header, in text order
    size_t m_next = 0;             // the first of them not met yet
    qsizetype m_current = -1;      // the item whose section is being read
    QStringView m_name; // the opcode whose value the section's item is
    QStringView m_read; // the value read: a view of the text, or m_value
    QString m_value;
    QString m_lowered;
    bool m_got = false;
    qsizetype m_lastKnown = 0;
};

// The list line of an item: its name, or for kept text the word (blank to
// blank) around position at.
QString listLine(const QString& text, const Item& item, qsizetype at, const char* why)
{
    if (item.kind != Kind::KeptText)
        return QStringLiteral("\"%1\" (%2)").arg(item.name, QLatin1String(why));
    qsizetype from = std::clamp(at, item.from, item.to);
    while (from > item.from && !isSfzBlankOrBreak(text[from - 1]))
        --from;
    qsizetype to = from;
    while (to < item.to && !isSfzBlankOrBreak(text[to]))
        ++to;
    return QStringLiteral("\"%1\" (%2)").arg(QStringView(text).mid(from, to - from), QLatin1String(why));
}

// The first item that ends behind position at.
std::vector<Item>::const_iterator firstEndingBehind(const std::vector<Item>& items, qsizetype at)
{
    return std::partition_point(items.begin(), items.end(), [at](const Item& i) { return i.to <= at; });
}

} // namespace

void SfzTextReadBack::reserve(qsizetype items)
{
    m_items.reserve(static_cast<size_t>(items));
}

void SfzTextReadBack::sample(qsizetype header, qsizetype from, qsizetype to, QStringView name, bool generator,
                             bool asItStands)
{
    m_items.push_back({header, from, to, name, Kind::Sample, generator, false, asItStands});
}

void SfzTextReadBack::defaultPath(qsizetype header, qsizetype from, qsizetype to, QStringView path)
{
    m_items.push_back({header, from, to, path, Kind::DefaultPath, false, false, false});
}

void SfzTextReadBack::keptText(qsizetype from, qsizetype to, bool ownHeaders)
{
    if (to > from)
        m_items.push_back({-1, from, to, {}, Kind::KeptText, false, ownHeaders, false});
}

void SfzTextReadBack::replaced(const std::vector<SfzTextEdit>& edits)
{
    if (edits.empty())
        return;
    // Only the items of the text written last reach behind the first edit.
    size_t k = m_items.size();
    while (k > 0 && m_items[k - 1].to > edits.front().at)
        --k;
    const std::vector<Item> tail(m_items.begin() + static_cast<std::ptrdiff_t>(k), m_items.end());
    m_items.resize(k);
    size_t e = 0;
    qsizetype shift = 0; // of the edits in front of the item
    for (const Item& item : tail) {
        for (; e < edits.size() && edits[e].at <= item.from; ++e)
            shift += edits[e].added - edits[e].removed;
        // Split around each edit inside it: a comment is read as one.
        Item piece = item;
        piece.from = item.from + shift;
        qsizetype inside = shift;
        for (size_t f = e; f < edits.size() && edits[f].at < item.to; ++f) {
            piece.to = edits[f].at + inside;
            if (piece.to > piece.from)
                m_items.push_back(piece);
            inside += edits[f].added - edits[f].removed;
            piece.from = edits[f].at + edits[f].removed + inside;
        }
        piece.to = item.to + inside;
        if (piece.to > piece.from)
            m_items.push_back(piece);
    }
}

QStringList SfzTextReadBack::differences(const QString& text, SfzLineSink* alsoTo, SfzNormalisedInfo* found) const
{
    Reading reading(text, m_items, alsoTo);
    SfzNormalisedInfo info = normaliseSfzInto(text, false, reading);
    reading.finish();
    if (found)
        *found = std::move(info);

    // Per item the first reason found, the strongest first: a NUL makes the
    // reader refuse the whole file; a comment explains what the value alone
    // does not.
    std::vector<QString> lines(m_items.size());
    auto set = [&](size_t k, qsizetype at, const char* why) {
        if (lines[k].isEmpty())
            lines[k] = listLine(text, m_items[k], at, why);
    };
    if (text.contains(QChar(u'\0')))
        for (size_t k = 0; k < m_items.size(); ++k) {
            const Item& item = m_items[k];
            const qsizetype at = QStringView(text).mid(item.from, item.to - item.from).indexOf(QChar(u'\0'));
            if (at >= 0)
                set(k, item.from + at, kSfzHoldsNul);
        }
    const QStringView all(text);
    for (const Span& s : reading.spans) {
        for (auto it = firstEndingBehind(m_items, s.from); it != m_items.end() && it->from < s.to; ++it) {
            const size_t k = static_cast<size_t>(it - m_items.begin());
            const bool startsIn = s.from >= it->from;
            if (s.kind == SfzPassedOver::BlockComment)
                set(k, startsIn ? s.from : std::max(it->from, s.to - 2),
                    startsIn ? kOpens : (s.to <= it->to ? kCloses : kInside));
            else if (startsIn && s.kind == SfzPassedOver::NotAnOpcode && all.mid(s.from, 2) == QLatin1String("/*"))
                set(k, s.from, kToTheEnd);
            else if (startsIn && it->kind == Kind::KeptText && s.kind == SfzPassedOver::NotAnOpcode)
                set(k, s.from, kNotAnOpcode);
            else if (startsIn && it->kind == Kind::KeptText)
                set(k, s.from, s.kind == SfzPassedOver::LineComment ? kLineComment : kDirective);
        }
    }
    // A "/*" the reader passed over as data (embedded in a <sample>) still
    // opens a comment for players.
    size_t span = 0;
    // A star is rare in a text, a "/" is not: the search is for the star.
    for (qsizetype star = all.indexOf(u'*', 1); star >= 0; star = all.indexOf(u'*', star + 1)) {
        if (all[star - 1] != u'/')
            continue;
        const qsizetype at = star - 1;
        while (span < reading.spans.size() && reading.spans[span].to <= at)
            ++span;
        if (span < reading.spans.size() && reading.spans[span].from <= at)
            continue; // passed over already, and named where it begins
        const auto it = firstEndingBehind(m_items, at);
        if (it != m_items.end() && it->from <= at)
            set(static_cast<size_t>(it - m_items.begin()), at, kPlayersOpen);
    }
    for (size_t k = 0; k < m_items.size(); ++k)
        if (lines[k].isEmpty() && !reading.valueWhy[k].isEmpty())
            lines[k] = QStringLiteral("\"%1\" (%2)").arg(m_items[k].name, reading.valueWhy[k]);
    for (const qsizetype at : reading.gainedHeaders) {
        const auto it = firstEndingBehind(m_items, at);
        if (it == m_items.end() || it->from > at || (it->kind == Kind::KeptText && it->ownHeaders))
            continue;
        set(static_cast<size_t>(it - m_items.begin()), at, it->kind == Kind::KeptText ? kHeader : kNotRead);
    }
    for (const size_t k : reading.lost)
        set(k, m_items[k].from, kNotRead);

    QStringList out;
    QSet<QString> seen;
    for (QString& line : lines)
        if (!line.isEmpty() && !seen.contains(line)) {
            seen.insert(line);
            out << std::move(line);
        }
    return out;
}
