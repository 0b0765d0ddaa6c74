#include "model/MoveZones.h"

#include "model/UpdateGuards.h"
#include "notenames/RootkeyNameConv.h"

#include <cmath>

namespace {

// The criterion read once for a pass over the zones.
struct PreparedCriterion {
    MoveCriterion::Kind kind;
    bool allGroups;
    QString lowerText;
    std::bitset<128> keys;
    qint64 velocity = -1;
};

PreparedCriterion prepare(const MoveCriterion& c)
{
    PreparedCriterion p{c.kind, c.allGroups, {}, {}, -1};
    switch (c.kind) {
    case MoveCriterion::Kind::FileName:
        p.lowerText = c.text.toLower();
        break;
    case MoveCriterion::Kind::RootKeys:
        p.keys = RootKeysOfList(c.text);
        break;
    case MoveCriterion::Kind::Velocity:
        p.velocity = MoveVelocityOf(c.text);
        break;
    case MoveCriterion::Kind::None:
        break;
    }
    return p;
}

bool passes(const Instrument& ins, const mp_Zones& z, const PreparedCriterion& p)
{
    if (z.GroupNumber != ins.SelectedGroup && !p.allGroups)
        return false;
    switch (p.kind) {
    case MoveCriterion::Kind::FileName:
        return !p.lowerText.isEmpty() && z.Samplename.toLower().contains(p.lowerText);
    case MoveCriterion::Kind::Velocity:
        return p.velocity >= 0 && z.VeloLow <= p.velocity && p.velocity <= z.VeloHigh;
    case MoveCriterion::Kind::RootKeys:
        return z.RootKey >= 0 && z.RootKey <= 127 && p.keys.test(static_cast<size_t>(z.RootKey));
    case MoveCriterion::Kind::None:
        break;
    }
    return false;
}

} // namespace

std::bitset<128> RootKeysOfList(const QString& list)
{
    std::bitset<128> keys;
    // Only the blank separates; a tab or comma stays inside its item.
    for (const QString& item : list.split(u' ', Qt::SkipEmptyParts)) {
        bool isNumber = false;
        const double v = item.toDouble(&isNumber);
        if (isNumber) {
            // A number is never a note name, also when it is out of range.
            if (v > -1 && v < 128)
                keys.set(static_cast<size_t>(std::trunc(v))); // -0.5 cuts to 0
            continue;
        }
        const qint64 note = RootkeyNameConv::NoteName2NoteNr(item);
        if (note >= 0 && note <= 127)
            keys.set(static_cast<size_t>(note));
    }
    return keys;
}

qint64 MoveVelocityOf(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return -1;
    bool isNumber = false;
    const double v = trimmed.toDouble(&isNumber);
    if (!isNumber)
        return -1;
    const double cut = std::trunc(v);
    return cut >= 0 && cut <= 127 ? static_cast<qint64>(cut) : -1;
}

bool ZonePassesMoveCriterion(const Instrument& ins, const mp_Zones& zone, const MoveCriterion& criterion)
{
    return passes(ins, zone, prepare(criterion));
}

qint64 WievieleZonenSindBetroffen(const Instrument& ins, const MoveCriterion& criterion)
{
    const PreparedCriterion p = prepare(criterion);
    qint64 count = 0;
    for (const mp_Zones& z : ins.ZoneSamples)
        if (passes(ins, z, p))
            ++count;
    return count;
}

QString NewGroupNameFor(const MoveCriterion& criterion)
{
    QString name = QStringLiteral("New Group");
    switch (criterion.kind) {
    case MoveCriterion::Kind::FileName:
    case MoveCriterion::Kind::RootKeys:
        name += QLatin1String(" with ");
        break;
    case MoveCriterion::Kind::Velocity:
        name += QLatin1String(" with vel ");
        break;
    case MoveCriterion::Kind::None:
        return name;
    }
    return name + criterion.text.trimmed().left(8);
}

qint64 MoveZonesToNewGroup(Instrument& ins, const MoveCriterion& criterion)
{
    const PreparedCriterion p = prepare(criterion);
    if (WievieleZonenSindBetroffen(ins, criterion) < 1)
        return -1;
    ins.SelectNone();
    qint64 newIndex = -1;
    {
        UpdateFlagGuard flag(ins);
        mp_Groups g = Instrument::defaultGroup();
        g.Name = NewGroupNameFor(criterion);
        ins.mapGroups.push_back(std::move(g));
        newIndex = static_cast<qint64>(ins.mapGroups.size()) - 1;
        // The scope is the group shown when the move began: SelectedGroup
        // changes only after the last zone.
        for (mp_Zones& z : ins.ZoneSamples)
            if (passes(ins, z, p))
                z.GroupNumber = newIndex;
        ins.SelectedGroup = newIndex;
    }
    ins.host().CheckGroupsUndPasseFelderAn();
    ins.host().RefreshZoneImage();
    return newIndex;
}
