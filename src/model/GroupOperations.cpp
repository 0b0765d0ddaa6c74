#include "model/GroupOperations.h"

#include "model/FieldNumbers.h"
#include "model/UpdateGuards.h"
#include "notenames/RootkeyNameConv.h"

#include <algorithm>

namespace {

bool isGroup(const Instrument& ins, qint64 index)
{
    return index >= 0 && index < static_cast<qint64>(ins.mapGroups.size());
}

qint64 readVelocity(const QString& text)
{
    return RechneFelderInZahlenUm(text, 0, 127);
}

void showGroup(Instrument& ins, qint64 group)
{
    ins.SelectedGroup = group;
}

void redisplay(Instrument& ins)
{
    ins.host().CheckGroupsUndPasseFelderAn();
    ins.host().RefreshZoneImage();
}

} // namespace

GroupListSnapshot GroupListSnapshot::of(const Instrument& ins)
{
    GroupListSnapshot s;
    s.shownGroup = ins.SelectedGroup;
    for (const mp_Groups& g : ins.mapGroups)
        s.names << g.Name;
    return s;
}

bool GroupListSnapshot::sameGroups(const Instrument& ins) const
{
    if (static_cast<qsizetype>(ins.mapGroups.size()) != names.size())
        return false;
    for (qsizetype i = 0; i < names.size(); ++i)
        if (ins.mapGroups[static_cast<size_t>(i)].Name != names[i])
            return false;
    return true;
}

bool GroupListSnapshot::stillMatches(const Instrument& ins) const
{
    return ins.SelectedGroup == shownGroup && sameGroups(ins);
}

QString GroupTriggerText(const mp_Groups& group)
{
    QString text;
    if (group.TriggerOnRelease)
        text += QLatin1String("Release ");
    if (group.sw_controllernr >= 0)
        text += QLatin1String("CC#") + QString::number(group.sw_controllernr) + u' ';
    if (group.sw_last_notenr >= 0)
        text += QLatin1String("Key ") + QString::number(group.sw_last_notenr) + QLatin1String(" (") +
                RootkeyNameConv::NoteNr2NoteName(group.sw_last_notenr) + QLatin1String(") ");
    return text;
}

qint64 CreateNewGroup(Instrument& ins, const QString& name, const QString& veloLow, const QString& veloHigh)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return -1;
    qint64 newIndex = -1;
    {
        UpdateFlagSetClear flag(ins);
        mp_Groups g = Instrument::defaultGroup();
        g.Name = trimmed;
        // A low field with only blanks counts as typed; an empty high field
        // means "up to the top", not 0.
        if (!veloLow.isEmpty()) {
            const qint64 lo = readVelocity(veloLow);
            const qint64 hi = veloHigh.trimmed().isEmpty() ? 127 : readVelocity(veloHigh);
            if (lo <= hi) {
                g.VeloLow = lo;
                g.VeloHigh = hi;
            }
        }
        ins.mapGroups.push_back(std::move(g));
        newIndex = static_cast<qint64>(ins.mapGroups.size()) - 1;
        showGroup(ins, newIndex);
    }
    redisplay(ins);
    return newIndex;
}

qint64 DuplicateGroup(Instrument& ins, qint64 source, const QString& name, const QString& veloLow,
                      const QString& veloHigh)
{
    if (!isGroup(ins, source))
        return -1;
    qint64 newIndex = -1;
    {
        UpdateFlagSetClear flag(ins);
        // A value: the append below may move the records.
        const mp_Groups from = ins.mapGroups[static_cast<size_t>(source)];
        // Every setting comes along: triggers, texts, volume and pan unchanged.
        mp_Groups copy = from;
        // The comments stay with the group they were written for.
        copy.CommentsBefore.clear();
        copy.CommentsInside.clear();
        const QString trimmed = name.trimmed();
        copy.Name = trimmed.isEmpty() ? from.Name + QLatin1String(" Copy") : trimmed;
        const QString lo = veloLow.trimmed();
        const QString hi = veloHigh.trimmed();
        if (!lo.isEmpty())
            copy.VeloLow = readVelocity(lo);
        if (!hi.isEmpty())
            copy.VeloHigh = readVelocity(hi);
        if (copy.VeloHigh < copy.VeloLow) {
            copy.VeloLow = from.VeloLow;
            copy.VeloHigh = from.VeloHigh;
        }
        ins.mapGroups.push_back(std::move(copy));
        newIndex = static_cast<qint64>(ins.mapGroups.size()) - 1;

        // Only the zones that existed before: the copies are never copied again.
        const qint64 zoneCount = static_cast<qint64>(ins.ZoneSamples.size());
        for (qint64 i = 0; i < zoneCount; ++i) {
            mp_Zones& z = ins.ZoneSamples[static_cast<size_t>(i)];
            if (z.GroupNumber != source)
                continue;
            z.Selected = false;
            ins.LegeNeueZoneAnAusKopie(i, newIndex);
        }
        showGroup(ins, newIndex);
    }
    redisplay(ins);
    return newIndex;
}

bool MoveZonesAndDeleteGroup(Instrument& ins, qint64 deleted, qint64 target)
{
    if (!isGroup(ins, deleted) || !isGroup(ins, target) || deleted == target)
        return false;
    for (mp_Zones& z : ins.ZoneSamples)
        if (z.GroupNumber == deleted)
            z.GroupNumber = target;
    // No zone holds the deleted number any more: this lowers exactly the
    // zones of the groups behind it, the moved ones among them.
    ins.eraseGroup(deleted);
    showGroup(ins, target < deleted ? target : target - 1);
    redisplay(ins);
    return true;
}

bool DeleteGroupWithZones(Instrument& ins, qint64 deleted)
{
    if (!isGroup(ins, deleted) || ins.mapGroups.size() < 2)
        return false;
    const auto gone = std::remove_if(ins.ZoneSamples.begin(), ins.ZoneSamples.end(),
                                     [deleted](const mp_Zones& z) { return z.GroupNumber == deleted; });
    if (gone != ins.ZoneSamples.end()) {
        ins.ZoneSamples.erase(gone, ins.ZoneSamples.end());
        // Zone numbers moved: the one under edge editing names another now.
        ins.SampleNrWirdPerMausEditiert = -1;
    }
    ins.eraseGroup(deleted);
    showGroup(ins, static_cast<qint64>(ins.mapGroups.size()) - 1);
    redisplay(ins);
    return true;
}

qint64 DeleteGroupPreselectedRow(qint64 deleted, qint64 rows)
{
    if (deleted < 0)
        return -1;
    const qint64 row = deleted >= 1 ? deleted - 1 : 1;
    return std::min(row, rows - 1);
}
