#include "model/VeloSplits.h"

#include "model/Instrument.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <utility>

namespace VeloSplits {

const char kZone[] = "zone";
const char kGroup[] = "group";

namespace {

bool kindIs(const QString& kind, const char* wanted)
{
    // A row without a kind acts on both, as a hand-made table would mean.
    return kind.isEmpty() || kind.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

using Pair = std::pair<qint64, qint64>;

// The pairs of one kind already in the table.
void addOnce(std::vector<VeloSplitRow>& rows, QSet<Pair>& listed, qint64 low, qint64 high, const char* kind)
{
    if (listed.contains({low, high}))
        return;
    listed.insert({low, high});
    VeloSplitRow row;
    row.oldLow = low;
    row.oldHigh = high;
    row.kind = QLatin1String(kind);
    rows.push_back(row);
}

// For each old pair, the first row of the kind that names it.
QHash<Pair, const VeloSplitRow*> firstRowsFor(const std::vector<VeloSplitRow>& rows, const char* kind)
{
    QHash<Pair, const VeloSplitRow*> first;
    for (const VeloSplitRow& r : rows)
        if (kindIs(r.kind, kind) && !first.contains({r.oldLow, r.oldHigh}))
            first.insert({r.oldLow, r.oldHigh}, &r);
    return first;
}

} // namespace

std::vector<VeloSplitRow> buildRows(const Instrument& ins, qint64 group, bool allGroups)
{
    std::vector<VeloSplitRow> rows;
    QSet<Pair> zonePairs, groupPairs;
    for (const mp_Zones& z : ins.ZoneSamples)
        if (allGroups || z.GroupNumber == group)
            addOnce(rows, zonePairs, z.VeloLow, z.VeloHigh, kZone);
    if (allGroups)
        for (const mp_Groups& g : ins.mapGroups)
            addOnce(rows, groupPairs, g.VeloLow, g.VeloHigh, kGroup);
    return rows;
}

qint64 firstInvertedRow(const std::vector<VeloSplitRow>& rows)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].changes() && rows[i].resultLow() > rows[i].resultHigh())
            return qint64(i);
    return -1;
}

QString rewriteVelocityLabel(const QString& name, const QString& label, qint64 value)
{
    const QRegularExpression re(QStringLiteral("(%1\\s*)\\d+").arg(QRegularExpression::escape(label)),
                                QRegularExpression::CaseInsensitiveOption);
    // Built by hand: a replacement text "\\1" followed by digits would read
    // the digits as part of the group number.
    QString out;
    qsizetype from = 0;
    for (auto it = re.globalMatch(name); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(name).mid(from, m.capturedStart(0) - from);
        out += m.captured(1) + QString::number(value);
        from = m.capturedEnd(0);
    }
    out += QStringView(name).mid(from);
    return out;
}

QString renamedForVelocities(const QString& name, qint64 low, qint64 high)
{
    QString renamed = name;
    if (low >= 0)
        renamed = rewriteVelocityLabel(renamed, QStringLiteral("LoVel:"), low);
    if (high >= 0)
        renamed = rewriteVelocityLabel(renamed, QStringLiteral("HiVel:"), high);
    return renamed;
}

qint64 applyRows(Instrument& ins, const std::vector<VeloSplitRow>& rows, qint64 group, bool allGroups)
{
    qint64 changed = 0;
    const QHash<Pair, const VeloSplitRow*> zoneRows = firstRowsFor(rows, kZone);
    for (mp_Zones& z : ins.ZoneSamples) {
        if (!allGroups && z.GroupNumber != group)
            continue;
        const VeloSplitRow* r = zoneRows.value({z.VeloLow, z.VeloHigh}, nullptr);
        if (!r || !r->changes())
            continue;
        z.VeloLow = r->resultLow();
        z.VeloHigh = r->resultHigh();
        ++changed;
    }
    if (!allGroups)
        return changed;
    const QHash<Pair, const VeloSplitRow*> groupRows = firstRowsFor(rows, kGroup);
    for (mp_Groups& g : ins.mapGroups) {
        const VeloSplitRow* r = groupRows.value({g.VeloLow, g.VeloHigh}, nullptr);
        if (!r || !r->changes())
            continue;
        if (r->newLow >= 0)
            g.VeloLow = r->newLow;
        if (r->newHigh >= 0)
            g.VeloHigh = r->newHigh;
        g.Name = renamedForVelocities(g.Name, r->newLow, r->newHigh);
        ++changed;
    }
    return changed;
}

} // namespace VeloSplits
