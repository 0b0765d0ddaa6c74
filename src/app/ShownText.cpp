#include "app/ShownText.h"

#include <QStringList>
#include <QStringView>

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

// The blanks in front of the items of a line of opcode text (a word that
// holds an "="): a cut there keeps each item whole.
std::vector<qsizetype> itemStarts(QStringView line)
{
    std::vector<qsizetype> blanks;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != u' ')
            continue;
        qsizetype end = i + 1;
        while (end < line.size() && line[end] != u' ')
            ++end;
        if (line.mid(i + 1, end - i - 1).contains(u'='))
            blanks.push_back(i);
        i = end - 1;
    }
    return blanks;
}

// A line of opcode items cut between two items, as close to the head and
// tail shares of a plain cut as the items allow; empty when no cut fits.
QString cutBetweenItems(QStringView line, qsizetype headShare)
{
    const std::vector<qsizetype> blanks = itemStarts(line);
    if (blanks.empty())
        return {};
    // The last blank within the head's share, or else the first that fits at all.
    auto after = std::upper_bound(blanks.begin(), blanks.end(), headShare);
    const qsizetype head = after == blanks.begin() ? blanks.front() : *(after - 1);
    for (qsizetype b : blanks) {
        const qsizetype tail = line.size() - b - 1;
        if (b > head && head + tail <= kShownLineLength)
            return line.left(head).toString() + kCutMark + line.right(tail).toString();
    }
    return {};
}

QString shownLine(QStringView line, bool whole, bool* cut)
{
    if (whole || line.size() <= kShownLineLength || readsAsSentence(line))
        return line.toString();
    *cut = true;
    const qsizetype head = kShownLineLength * 2 / 3;
    const QString betweenItems = cutBetweenItems(line, head);
    if (!betweenItems.isEmpty())
        return betweenItems;
    return line.left(head).toString() + kCutMark + line.right(kShownLineLength - head).toString();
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
