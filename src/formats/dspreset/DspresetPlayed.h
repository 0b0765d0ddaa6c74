#pragma once

// How SFZ players play a zone, as the DecentSampler export reads it: each
// value the zone's own (its field, or the last item of its text), else its
// group's (whose text holds what <master> and <global> give), else the
// opcode's default, read by the opcode's table entry.
// Internal to the export.

#include "formats/sfz/SfzOpcodeTable.h"
#include "model/Records.h"
#include "model/SavedFields.h"
#include "model/SfzWords.h"

#include <QSet>

#include <QString>
#include <QStringView>

#include <map>
#include <utility>

QString dspresetDecimalText(double v);

// An opcode's name, as the messages name it.
QString dspresetNameOf(SfzOpField field);

// The last item of an opcode in a text, of either of its names; null for none.
QStringView dspresetLastItem(QStringView text, const SfzOpcodeEntry& entry);

// An item of an opcode a zone plays with. sfizz gives each region its
// headers' opcodes first and then its own, and the last of repeated items
// wins: the last of the zone's text, else of its group's (whose text holds
// what <master> and <global> give). The one reading of a zone's item of
// every rule of the export; a rule whose zone or group holds the value in
// a field too puts the field where the save writes it.
struct DspresetItem {
    QStringView value; // null: neither text holds one
    bool own = false;  // the zone's text's
    bool isNull() const { return value.isNull(); }
    // Whether players read it after the other item, of the same zone.
    bool after(const DspresetItem& other) const
    {
        return !isNull() && (other.isNull() || (own != other.own ? own : value.data() > other.value.data()));
    }
};
DspresetItem dspresetPlayedItem(const mp_Zones& z, const mp_Groups& g, const SfzOpcodeEntry& entry);
// Of an opcode no table entry reads (its name in lower case).
DspresetItem dspresetPlayedItem(const mp_Zones& z, const mp_Groups& g, QStringView opcode);

// Calls f(name, item, own) with each item of the zone's text (own), then
// each of its group's whose name (in any letter case) the zone's does not
// hold: those the zone plays with, each whole as the editor splits items.
// The reading of the items of many names at once.
template <class F>
void dspresetForEachPlayedItem(const mp_Zones& z, const mp_Groups& g, F&& f)
{
    QSet<QString> own;
    const auto each = [&](QStringView text, bool isOwn) {
        forEachSfzItem(text, [&](QStringView name, qsizetype, qsizetype start, qsizetype end) {
            const QString lower = name.toString().toLower();
            if (isOwn)
                own.insert(lower);
            else if (own.contains(lower))
                return;
            f(name, text.mid(start, end - start), isOwn);
        });
    };
    each(z.ExtendedParameters, true);
    each(g.ExtendedParameters, false);
}

// The number an item's value reads as, players' way by its opcode's kind:
// fallback where the text holds no item (null), the default where players
// read none in it (its line still replaces the level's above).
double dspresetItemNumber(const SfzOpcodeEntry& entry, QStringView value, double fallback);

// A zone's value of a field written by its table entry, as players play it.
double dspresetPlayedValue(const mp_Zones& z, const mp_Groups& g, ZoneField id);

// A zone's number of an opcode no field holds, as players play it: of its
// played item, else the default.
double dspresetPlayedNumber(const mp_Zones& z, const mp_Groups& g, SfzOpField opcode);

struct DspresetVelocities {
    qint64 lo = 0, hi = 127;
};
DspresetVelocities dspresetPlayedVelocities(const mp_Zones& z, const mp_Groups& g);

// The level a zone plays at in dB: its volume with the global_volume,
// master_volume and group_volume players add to it.
double dspresetPlayedVolume(const mp_Zones& z, const mp_Groups& g);

// The word a zone triggers on (sfzword::Trigger; a word players do not know
// is the default): its own, else its group's text's, else its group's flag.
int dspresetPlayedTrigger(const mp_Zones& z, const mp_Groups& g);
// The group's own: its flag, else its text's item.
int dspresetGroupTrigger(const mp_Groups& g);

// Velocity tracking in percent, as players hold it: beyond -100 to 100 too.
double dspresetPlayedVelTrack(const mp_Zones& z, const mp_Groups& g);

// A sample or loop point the zone plays with: its own text's item, else
// its field (where set), else its group's item; -1 for none. Players take
// no point below 0.
qint64 dspresetPlayedPoint(const mp_Zones& z, const mp_Groups& g, SfzOpField opcode, qint64 field, bool fieldSet);

// The ranges of controllers in the zone's text and its group's (its own
// items, else its group's), each as players read it, by controller: of the
// items named prefix + "loccN" and prefix + "hiccN" ("" for the ranges a
// note plays in, "on_" for those that start the zone). The group's text
// gives none of the controller its field holds (heldByGroup), which wins.
// A MIDI controller's bounds are the whole values it plays from and up to
// (0 to 127); those of players' own controllers from 128 up the numbers as
// read, which players divide by 127 as they do MIDI's.
std::map<qint64, std::pair<double, double>> dspresetControllerRanges(const mp_Zones& z, const mp_Groups& g,
                                                                    QStringView prefix, qint64 heldByGroup = -1);

// The values a controller of players' own takes, in the units of its
// bounds (127 a unit of its value): pitch bend (128) and the bipolar random
// number (136) from -1 to 1, the key's distance from the last one (140) from
// -127 to 127 keys and that distance (141) up to 127, the others 0 to 1.
std::pair<double, double> dspresetControllerValues(qint64 cc);

// How a zone an off_by reaches is silenced (sfzword::OffMode), as sfizz
// silences it: an off_time item sets the mode to time, so the later of the
// off_mode and off_time items decides, its group's before its own; over
// the last off_time (seconds), else the default. liquidsfz takes off_time
// only under off_mode=time: its mode is the last off_mode's alone.
struct DspresetSilencing {
    int mode = sfzword::Fast;
    double seconds = 0;
    int modeAlone = sfzword::Fast;
};
DspresetSilencing dspresetPlayedSilencing(const mp_Zones& z, const mp_Groups& g);

// How far players lower a release trigger's level for each second its key
// was held, in dB (none below 0, and players keep more than 200); 0 for any
// other trigger.
double dspresetPlayedReleaseDecay(const mp_Zones& z, const mp_Groups& g);

// The key of a keyswitch item's value as players read it; -1 for none (a
// null value), -2 for a value they read as no key (they set no keyswitch
// then). One they read no key in but take a default key for gives that key.
qint64 dspresetKeyItem(SfzOpField field, QStringView value);

// The loop mode a zone plays with (sfzword::LoopMode), or -1 where players
// loop as the sample file's own loop says (no loop mode, or a word they do
// not know): its own, else its one-shot flag, else its group's.
int dspresetPlayedLoopMode(const mp_Zones& z, const mp_Groups& g);

// The amplitude envelope a zone plays with: times in seconds (none below
// 0), the sustain level 0 to 1.
struct DspresetEnvelope {
    double attack = 0, decay = 0, sustain = 0, release = 0;
};
DspresetEnvelope dspresetPlayedEnvelope(const mp_Zones& z, const mp_Groups& g);
// The one players play where no level states any stage.
DspresetEnvelope dspresetDefaultEnvelope();
