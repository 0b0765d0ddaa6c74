#include "model/MoveZones.h"

#include "model/ExtendedParamsEdit.h"
#include "model/UpdateGuards.h"
#include "notenames/RootkeyNameConv.h"

#include <QRegularExpression>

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
    case MoveCriterion::Kind::RootKeys: {
        // A list with an item that cannot be read matches nothing: the
        // user meant some key that it does not name.
        QStringList unreadable;
        p.keys = RootKeysOfList(c.text, &unreadable);
        if (!unreadable.isEmpty())
            p.keys.reset();
        break;
    }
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
        // A zone no note plays has no key: its root means nothing to a player.
        return z.RootKey >= 0 && z.RootKey <= 127 && p.keys.test(static_cast<size_t>(z.RootKey)) &&
               !ins.playsOnNoNote(z);
    case MoveCriterion::Kind::None:
        break;
    }
    return false;
}

QStringList rootKeyItems(const QString& list)
{
    static const QRegularExpression separators(QStringLiteral("[ ,]"));
    return list.split(separators, Qt::SkipEmptyParts);
}

// The key an item names, -1 for a number outside 0..127, -2 for an item
// that is no number or note name.
qint64 rootKeyOfItem(const QString& item)
{
    bool isNumber = false;
    const double v = item.toDouble(&isNumber);
    if (isNumber) {
        // A number is never a note name, also when it is out of range.
        return v > -1 && v < 128 ? static_cast<qint64>(std::trunc(v)) : -1; // -0.5 cuts to 0
    }
    const qint64 note = RootkeyNameConv::NoteName2NoteNr(item);
    return note >= 0 && note <= 127 ? note : -2;
}

} // namespace

std::bitset<128> RootKeysOfList(const QString& list, QStringList* unreadable)
{
    std::bitset<128> keys;
    for (const QString& item : rootKeyItems(list)) {
        const qint64 key = rootKeyOfItem(item);
        if (key >= 0)
            keys.set(static_cast<size_t>(key));
        else if (key == -2 && unreadable && !unreadable->contains(item))
            *unreadable << item;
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
    if (criterion.kind == MoveCriterion::Kind::RootKeys) {
        QStringList unreadable;
        RootKeysOfList(criterion.text, &unreadable);
        if (!unreadable.isEmpty()) {
            ins.host().showMessage(QStringLiteral("Nothing was moved: some root keys could not be read."),
                                   QStringLiteral("Neither a number nor a note name from 0 to 127:\n") +
                                       unreadable.join(u'\n'));
            return kUnreadableRootKeys;
        }
    }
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
        // A zone no note plays takes along the controller that starts it.
        const qint64 groupCount = newIndex;
        for (mp_Zones& z : ins.ZoneSamples)
            if (passes(ins, z, p)) {
                if (z.GroupNumber >= 0 && z.GroupNumber < groupCount)
                    z.ExtendedParameters =
                        ExtendedParamsEdit::withGroupTriggers(z, ins.mapGroups[static_cast<size_t>(z.GroupNumber)]);
                z.GroupNumber = newIndex;
            }
        ins.SelectedGroup = newIndex;
    }
    ins.host().CheckGroupsUndPasseFelderAn();
    ins.host().RefreshZoneImage();
    return newIndex;
}
