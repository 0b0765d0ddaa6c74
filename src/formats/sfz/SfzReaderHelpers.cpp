#include "formats/sfz/SfzReaderHelpers.h"

#include "formats/sfz/SfzOpcodeTable.h"

#include "model/FieldNumbers.h"
#include "model/GroupCover.h"
#include "model/Instrument.h"

#include <QRegularExpression>

#include <algorithm>

qint64 OctOffset(qint64 note, qint64 offset)
{
    if (offset == 0)
        return note;
    return std::clamp<qint64>(note + offset, 0, 127);
}

namespace {

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

bool isBlankOrBreak(QChar c)
{
    return isSfzBlankOrBreak(c);
}

// Where the value that starts at from ends: at a line break, or at the
// blanks in front of the next opcode's name and its "=" (the next item), as
// players split a line: a letter, digit or "_", then those or "$". Any
// other "=" ("p*s=1") belongs to the value.
qsizetype valueEnd(QStringView t, qsizetype from)
{
    const qsizetype n = t.size();
    qsizetype i = from;
    while (i < n && !isLineBreak(t[i])) {
        if (!isBlankOrBreak(t[i])) {
            ++i;
            continue;
        }
        const qsizetype blanks = i;
        while (i < n && isBlankOrBreak(t[i]) && !isLineBreak(t[i]))
            ++i;
        if (sfzOpcodeNameAt(t, i))
            return blanks;
    }
    return i;
}

} // namespace

QString RemoveOpcode(const QString& text, const QString& head)
{
    if (head.isEmpty())
        return text;
    const QStringView t(text);
    const qsizetype n = t.size();
    for (qsizetype at = t.indexOf(head, 0, Qt::CaseInsensitive); at >= 0;
         at = t.indexOf(head, at + 1, Qt::CaseInsensitive)) {
        if (at > 0 && !isBlankOrBreak(t[at - 1]))
            continue; // inside another word
        const qsizetype from = at + head.size();
        if (from < n && t[from] == u'=')
            continue; // "==": no item of that name
        // An empty value ends at the blank, as players end it.
        qsizetype end = from < n && isBlankOrBreak(t[from]) ? from : valueEnd(t, from);
        const qsizetype valueEnds = end;
        while (end < n && isBlankOrBreak(t[end]))
            ++end;
        // A "$" name begins an opcode only at a line's start: the line break
        // in front of it stays, and the blanks in front of the item go.
        if (end < n && t[end] == u'$') {
            for (qsizetype k = valueEnds; k < end; ++k) {
                if (isLineBreak(t[k])) {
                    end = k;
                    while (at > 0 && (t[at - 1] == u' ' || t[at - 1] == u'\t'))
                        --at;
                    // Alone on its line, the item takes the line break in
                    // front of it: the "$" item is not left behind an empty line.
                    if (at > 0 && isLineBreak(t[at - 1])) {
                        --at;
                        if (at > 0 && t[at] == u'\n' && t[at - 1] == u'\r')
                            --at;
                    }
                    break;
                }
            }
        }
        QString result = text;
        result.remove(at, end - at);
        return result;
    }
    return text;
}

void RemoveEveryOpcode(QString& text, QStringView head)
{
    if (!QStringView(text).contains(head, Qt::CaseInsensitive))
        return;
    const QString h = head.toString();
    for (QString left = RemoveOpcode(text, h); left != text; left = RemoveOpcode(text, h))
        text = left;
}

QString DefaultGroupName(qint64 index, qint64 veloLow, qint64 veloHigh, bool release)
{
    QString name = QStringLiteral("Group %1 LoVel: %2 HiVel: %3").arg(index + 1).arg(veloLow).arg(veloHigh);
    if (release)
        name += QLatin1String(" - Release");
    return name;
}

bool IsDefaultGroupName(const QString& name, qint64 veloLow, qint64 veloHigh)
{
    static const QRegularExpression numbered(QStringLiteral("^Group ([1-9][0-9]{0,17}) "));
    const QRegularExpressionMatch m = numbered.match(name);
    if (!m.hasMatch())
        return false;
    const qint64 index = m.captured(1).toLongLong() - 1;
    return name == DefaultGroupName(index, veloLow, veloHigh, false) ||
           name == DefaultGroupName(index, veloLow, veloHigh, true);
}

void BenenneGruppenKorrekt(Instrument& ins, const QStringList& headerComments,
                           const std::vector<qint64>& headerOfGroup)
{
    for (size_t g = 0; g < ins.mapGroups.size(); ++g) {
        mp_Groups& group = ins.mapGroups[g];
        const qint64 h = g < headerOfGroup.size() ? headerOfGroup[g] : -1;
        if (h >= 0 && h < headerComments.size() && !headerComments[h].isNull())
            group.Name = headerComments[h].trimmed();
        if (group.Name.trimmed().isEmpty())
            group.Name = DefaultGroupName(static_cast<qint64>(g), group.VeloLow, group.VeloHigh,
                                          group.TriggerOnRelease);
    }
}

void WidenOpenKeyRanges(Instrument& ins, const std::vector<bool>& lacksLokey,
                        const std::vector<bool>& lacksHikey, const std::vector<bool>& hadKey)
{
    std::vector<mp_Zones>& zones = ins.ZoneSamples;
    const size_t n = zones.size();
    if (n == 0)
        return;
    auto candidate = [&](const std::vector<bool>& lacks, size_t i) {
        return i < lacks.size() && lacks[i] && !(i < hadKey.size() && hadKey[i]);
    };
    // Most files give every zone its keys: nothing to grow, and the zones
    // need not be read at all.
    bool anyOpen = false;
    for (size_t i = 0; i < n && !anyOpen; ++i)
        anyOpen = candidate(lacksHikey, i) || candidate(lacksLokey, i);
    if (!anyOpen)
        return;
    // Zones only ever meet zones of their own group, so each group is grown
    // by itself, upward pass then downward pass, in zone order.
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    const auto [minIt, maxIt] = std::minmax_element(
        zones.begin(), zones.end(), [](const mp_Zones& a, const mp_Zones& b) { return a.GroupNumber < b.GroupNumber; });
    const qint64 minGroup = minIt->GroupNumber;
    const quint64 span = static_cast<quint64>(maxIt->GroupNumber) - static_cast<quint64>(minGroup);
    if (span <= 4 * n + 16) {
        // Counting sort: group numbers are dense.
        std::vector<size_t> start(static_cast<size_t>(span) + 2, 0);
        for (const mp_Zones& z : zones)
            ++start[static_cast<size_t>(z.GroupNumber - minGroup) + 1];
        for (size_t b = 1; b < start.size(); ++b)
            start[b] += start[b - 1];
        for (size_t i = 0; i < n; ++i)
            order[start[static_cast<size_t>(zones[i].GroupNumber - minGroup)]++] = i;
    } else {
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return zones[a].GroupNumber < zones[b].GroupNumber; });
    }

    std::vector<size_t> members;
    for (size_t k = 0; k < n;) {
        members.clear();
        bool any = false;
        const qint64 group = zones[order[k]].GroupNumber;
        for (; k < n && zones[order[k]].GroupNumber == group; ++k) {
            const size_t i = order[k];
            // A zone no note plays takes no key from the others, nor they from it.
            if (ins.playsOnNoNote(zones[i]))
                continue;
            members.push_back(i);
            any = any || candidate(lacksHikey, i) || candidate(lacksLokey, i);
        }
        if (!any)
            continue;
        GroupCover cover(zones, members);
        for (size_t i : members) {
            if (!candidate(lacksHikey, i))
                continue;
            mp_Zones& z = zones[i];
            while (z.KeyHigh <= 126 && !cover.blocked(i, z.KeyHigh + 1))
                ++z.KeyHigh;
            cover.addCover(i);
        }
        for (size_t i : members) {
            if (!candidate(lacksLokey, i))
                continue;
            mp_Zones& z = zones[i];
            while (z.KeyLow >= 1 && !cover.blocked(i, z.KeyLow - 1))
                --z.KeyLow;
            cover.addCover(i);
        }
    }
}

double sfzPlayedKeytrack(const mp_Zones& z, const mp_Groups* group)
{
    // The region's own item is written behind its flag and wins over it, as
    // both win over the group's (which holds what <master> and <global> give).
    const SfzOpcodeEntry& entry = sfzEntryOf(SfzOpField::PitchKeytrack);
    QStringView value = sfzLastItemValue(z.ExtendedParameters, entry.name);
    if (value.isNull() && z.ConstantPitch)
        return 0.0;
    if (value.isNull() && group)
        value = sfzLastItemValue(group->ExtendedParameters, entry.name);
    double tracking = entry.byDefault;
    if (value.isNull() || !sfzEntryNumber(entry, value, tracking))
        return entry.byDefault;
    return tracking;
}

bool sfzDefineLine(QStringView line, QString& name, QString& value)
{
    if (sfzDirectiveNameLength(line) != 7)
        return false;
    qsizetype i = 7;
    while (i < line.size() && isSfzBlankOrBreak(line[i]))
        ++i;
    if (i >= line.size() || line[i] != u'$')
        return false;
    const qsizetype from = ++i;
    while (i < line.size() && line[i].unicode() < 128 && (line[i].isLetterOrNumber() || line[i] == u'_'))
        ++i;
    if (i == from)
        return false;
    name = line.mid(from, i - from).toString();
    while (i < line.size() && isSfzBlankOrBreak(line[i]))
        ++i;
    // A comment behind it ends it too.
    qsizetype end = i;
    while (end < line.size() && !isSfzBlankOrBreak(line[end]) &&
           !(line[end] == u'/' && end + 1 < line.size() && (line[end + 1] == u'/' || line[end + 1] == u'*')))
        ++end;
    value = line.mid(i, end - i).toString();
    return true;
}
