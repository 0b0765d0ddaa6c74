#pragma once

#include "model/Instrument.h"

#include <QString>
#include <QStringList>

// The group operations behind the new-group and delete-group dialogs. Each
// changes the instrument, makes the group it leaves shown and asks the host
// to rebuild the group lists and redraw; the dialogs only read their fields.

// What a group dialog listed when it opened: the shown group and the group
// names, row for row. A dialog acts only while the instrument still matches,
// so that a row still names the group it showed.
struct GroupListSnapshot {
    qint64 shownGroup = -1;
    QStringList names;

    static GroupListSnapshot of(const Instrument& ins);
    // The same groups under the same names, in the same order.
    bool sameGroups(const Instrument& ins) const;
    // And the same group shown.
    bool stillMatches(const Instrument& ins) const;
};

// The "Trigger by" text of a group list row: "Release ", "CC#<n> " and
// "Key <n> (<name>) ", each where it is set, in that order.
QString GroupTriggerText(const mp_Groups& group);

// Appends an empty group under the trimmed name, with no trigger, the full
// key range and the velocities of the two texts read as panel fields within
// 0..127. An empty low text, or a high below the low, gives 0..127; an empty
// high text reads as 127. The new group becomes the shown group. A blank name
// adds nothing: -1. Otherwise the new group's index.
qint64 CreateNewGroup(Instrument& ins, const QString& name, const QString& veloLow,
                      const QString& veloHigh);

// Appends a copy of group source with all of its settings and a copy of each
// of its zones (the source's zones lose their selection), and shows it. The
// name is the trimmed text, or the source's name with " Copy". Each velocity
// text that is not blank replaces that bound; a range whose high lies below
// its low gives the source's range. -1 when source names no group.
qint64 DuplicateGroup(Instrument& ins, qint64 source, const QString& name, const QString& veloLow,
                      const QString& veloHigh);

// Moves the zones of group deleted into group target, removes group deleted
// (the groups behind it move down) and shows the target. False, changing
// nothing, when either names no group or they are the same.
bool MoveZonesAndDeleteGroup(Instrument& ins, qint64 deleted, qint64 target);

// Removes group deleted with all of its zones; the groups behind it move
// down and the last group becomes shown. False, changing nothing, when it
// names no group or is the only one.
bool DeleteGroupWithZones(Instrument& ins, qint64 deleted);

// The row the delete-group dialog preselects as the zones' new group among
// rows group rows: the group before the deleted one, or the second for the
// first; -1 for no row.
qint64 DeleteGroupPreselectedRow(qint64 deleted, qint64 rows);
