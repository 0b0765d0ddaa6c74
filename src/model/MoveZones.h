#pragma once

#include "model/Instrument.h"

#include <QString>
#include <QStringList>

#include <bitset>

// Zones chosen by one criterion moved into a new group: the count that the
// move-zones window shows and the move behind its OK button.

struct MoveCriterion {
    enum class Kind { None, FileName, RootKeys, Velocity };
    Kind kind = Kind::None;
    // The chosen criterion's field as typed: a text to find in the sample
    // name, root keys between blanks or commas (numbers or note names), or a velocity.
    QString text;
    // Zones of every group, not only of the shown one.
    bool allGroups = false;
};

// The keys a root-key list names. Items stand between blanks or commas; an
// item that reads as a number counts when it lies above -1 and below 128
// (cut toward zero), any other item is looked up as a note name. The items
// that are neither a number nor the name of a note from 0 to 127 go to
// unreadable, when given, each once, in list order.
std::bitset<128> RootKeysOfList(const QString& list, QStringList* unreadable = nullptr);

// The velocity a text names, 0..127; -1 for a blank, out-of-range or
// non-numeric text, which matches no zone.
qint64 MoveVelocityOf(const QString& text);

// Whether the zone lies in the scope and meets the criterion. A file-name
// text is found anywhere in the sample name, ignoring case and untrimmed; an
// empty one matches nothing. A root key never matches a zone no note plays.
bool ZonePassesMoveCriterion(const Instrument& ins, const mp_Zones& zone, const MoveCriterion& criterion);

// The number of zones the move would move.
qint64 WievieleZonenSindBetroffen(const Instrument& ins, const MoveCriterion& criterion);

// "New Group with <text>" ("with vel" for a velocity), the trimmed field cut
// to 8 characters.
QString NewGroupNameFor(const MoveCriterion& criterion);

// Appends a group named after the criterion (no trigger, full key and
// velocity range), moves every matching zone into it (a zone no note plays
// with its old group's controller triggers), deselects every zone and shows
// it. Nothing changes when no zone matches: -1; nor when the
// root-key list holds an item that cannot be read: the items are named in a
// message, kUnreadableRootKeys. Otherwise the new group's index.
constexpr qint64 kUnreadableRootKeys = -2;
qint64 MoveZonesToNewGroup(Instrument& ins, const MoveCriterion& criterion);
