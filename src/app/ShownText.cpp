#include "app/ShownText.h"

#include <QStringList>
#include <QStringView>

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

QString shownLine(QStringView line, bool whole, bool* cut)
{
    if (whole || line.size() <= kShownLineLength || readsAsSentence(line))
        return line.toString();
    *cut = true;
    const qsizetype head = kShownLineLength * 2 / 3;
    return line.left(head).toString() + QStringLiteral(" \u2026 ") +
           line.right(kShownLineLength - head).toString();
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
