#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

class Instrument;
struct mp_Groups;
struct mp_Zones;

// Editing the extra opcode texts of the selected zones, the shown group and
// the instrument as free text, as the extended-parameter editor does.
namespace ExtendedParamsEdit {

// The program's line break between the lines of an edited text.
inline constexpr char kCrLf[] = "\r\n";

// What an edit acts on, taken when the editor opens: the shown group and its
// selected zones, with the zone text as the editor showed it.
struct Target {
    qint64 group = -1;
    std::vector<qint64> zones;
    QString zoneTextShown;
};

// The shown group and its selected zones, in zone order.
Target targetOf(const Instrument& ins);

// Trimmed at both ends, every CR LF one blank; nothing else changes.
QString storedForm(const QString& text);

// A template row appended to a field's text: alone when the text is empty,
// else after a CR LF. The row is trimmed; the text is not.
QString appendTemplate(const QString& text, const QString& row);

// Stores the three texts in their stored form, then lets extra opcode text
// override the built-in flags. A zone text equal to the one shown leaves
// every zone as it was; a changed one goes to every zone of the target that
// is still in its group. The group text goes to the target group while it
// exists; the instrument text always goes to GlobalAdditionals.
void apply(Instrument& ins, const Target& target, const QString& zoneText, const QString& groupText,
           const QString& instrumentText);

// What a removal of every extra text takes beyond the texts of zones,
// groups and the instrument, by kind and count, for its question: the
// settings of <control> and the sections kept as the file had them. Empty
// where it takes none.
QString removedKeptSections(const Instrument& ins);

// ---- zones that no note plays ----
// Players start such a zone by a controller alone: its key items (key,
// lokey, hikey) keep notes off it, its controller triggers (on_locc,
// on_hicc, start_locc... and their hdcc forms) start it. Without the key
// items it sounds on its keys; without the triggers it never sounds.

// What of a zone's extra text a removal of the extra text leaves: for a zone
// no note plays, its group's triggers (given a group) and the group's end
// and offset items that alone leave it silent, then its own triggers and
// key and end items, in text order, one blank apart; empty for any other zone.
QString keptOfNoNoteZone(const mp_Zones& zone, const mp_Groups* group);

// The zone's text for a move out of its group: for a zone no note plays,
// the group's triggers and the end and offset items that alone leave it
// silent in front of its own text (its own items still win), so that the
// controller still starts it and no note does; any other zone's text as it is.
QString withGroupTriggers(const mp_Zones& zone, const mp_Groups& group);

// The text without its key, lokey and hikey items (a value's words behind
// them too), the rest as it stands: the zone plays on its keys again.
QString withoutKeyItems(const QString& text);

} // namespace ExtendedParamsEdit
