#include "app/ShownText.h"

#include <QStringList>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace {

constexpr qsizetype kShownLines = 20;
constexpr qsizetype kShownLineLength = 160;

// The program's sentences end as sentences do; the entries of a list it
// builds end with a name, a path or a reason in brackets.
bool readsAsSentence(QStringView line)
{
    line = line.trimmed();
    return !line.isEmpty() && QStringView(u".!?:").contains(line.back());
}

const QString kCutMark = QStringLiteral(" \u2026 ");
// What a cut line keeps of its own, the mark aside: never more than the
// line had, so a cut shortens it.
constexpr qsizetype kKept = kShownLineLength - 3;
constexpr qsizetype kHeadShare = kKept * 2 / 3;

// Items of a list may be set apart by tabs as well as by spaces.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The ends of the words of a line that blanks follow (where a head may
// end) and the starts of those that blanks precede (where a tail may
// begin); of a line of opcode items (a word that holds an "=") only the
// blanks in front of an item count, so that each item stays whole.
struct CutPlaces {
    std::vector<qsizetype> headEnds, tailStarts;
};

CutPlaces cutPlaces(QStringView line, bool itemsOnly)
{
    CutPlaces places;
    for (qsizetype i = 0; i < line.size();) {
        if (!isBlank(line[i])) {
            ++i;
            continue;
        }
        qsizetype next = i;
        while (next < line.size() && isBlank(line[next]))
            ++next;
        qsizetype wordEnd = next;
        while (wordEnd < line.size() && !isBlank(line[wordEnd]))
            ++wordEnd;
        const bool between = i > 0 && next < line.size();
        if (between && (!itemsOnly || line.mid(next, wordEnd - next).contains(u'='))) {
            places.headEnds.push_back(i);
            places.tailStarts.push_back(next);
        }
        i = next;
    }
    return places;
}

// The line cut between whole words (or items), so that the head ends as
// near the head's share as it can and the tail is as long as the rest
// allows; empty when no cut fits. keepItems: only a cut that takes out no
// opcode item (no "=") counts.
QString cutBetween(QStringView line, const CutPlaces& places, bool keepItems)
{
    const qsizetype n = line.size();
    qsizetype bestHead = -1, bestTail = -1;
    for (const qsizetype head : places.headEnds) {
        if (head > kKept)
            break;
        const auto t = std::lower_bound(places.tailStarts.begin(), places.tailStarts.end(),
                                        std::max(head + 1, n - (kKept - head)));
        if (t == places.tailStarts.end())
            continue;
        if (keepItems && line.mid(head, *t - head).contains(u'='))
            continue;
        // The last head within its share, or else the first beyond it.
        if (head <= kHeadShare || bestHead < 0) {
            bestHead = head;
            bestTail = *t;
        }
        if (head > kHeadShare)
            break;
    }
    if (bestHead < 0)
        return {};
    return line.left(bestHead).toString() + kCutMark + line.mid(bestTail).toString();
}

QString shownLine(QStringView line, bool whole, bool* cut)
{
    if (whole || line.size() <= kShownLineLength || readsAsSentence(line))
        return line.toString();
    *cut = true;
    // Whole words where no item goes, else whole items, else whole words.
    const CutPlaces words = cutPlaces(line, false);
    for (const QString& between : {cutBetween(line, words, true), cutBetween(line, cutPlaces(line, true), false),
                                   cutBetween(line, words, false)})
        if (!between.isEmpty())
            return between;
    // A word longer than all the line may keep: its middle goes, cut at the
    // edges of whole characters as they are seen (a surrogate pair, a letter
    // with its accents), the head no longer and the tail no longer than
    // their shares.
    QTextBoundaryFinder edges(QTextBoundaryFinder::Grapheme, line);
    edges.setPosition(kHeadShare);
    const qsizetype head = edges.isAtBoundary() ? kHeadShare : edges.toPreviousBoundary();
    edges.setPosition(line.size() - (kKept - kHeadShare));
    const qsizetype tail = edges.isAtBoundary() ? edges.position() : edges.toNextBoundary();
    return line.left(std::max<qsizetype>(head, 0)).toString() + kCutMark +
           line.mid(tail < 0 ? line.size() : tail).toString();
}

} // namespace

ShownText shownText(const QString& full, bool firstLineWhole)
{
    ShownText shown;
    QStringList lines;
    qsizetype pos = 0;
    qsizetype more = 0;
    while (pos <= full.size()) {
        qsizetype end = pos;
        while (end < full.size() && full[end] != u'\n' && full[end] != u'\r')
            ++end;
        const qsizetype next = end + (end + 1 < full.size() && full[end] == u'\r' && full[end + 1] == u'\n' ? 2 : 1);
        // A closing line break ends the last line; it begins none.
        if (end == full.size() && pos == end && !lines.isEmpty())
            break;
        if (lines.size() < kShownLines)
            lines << shownLine(QStringView(full).mid(pos, end - pos), firstLineWhole && pos == 0, &shown.cut);
        else
            ++more;
        pos = next;
    }
    if (more > 0) {
        shown.cut = true;
        lines << QStringLiteral("and %1 more").arg(more);
    }
    shown.text = shown.cut ? lines.join(u'\n') : full;
    return shown;
}
