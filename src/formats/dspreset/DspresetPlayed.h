#pragma once

// How SFZ players play a zone, as the DecentSampler export reads it: each
// value the zone's own (its field, or the last item of its text), else its
// group's (whose text holds what <master> and <global> give), else the
// opcode's default, read by the opcode's table entry.
// Internal to the export.

#include "formats/sfz/SfzOpcodeTable.h"
#include "model/Records.h"
#include "model/SavedFields.h"

#include <QString>
#include <QStringView>

QString dspresetDecimalText(double v);

// An opcode's name, as the messages name it.
QString dspresetNameOf(SfzOpField field);

// The last item of an opcode in a text, of either of its names; null for none.
QStringView dspresetLastItem(QStringView text, const SfzOpcodeEntry& entry);

// The number an item's value reads as, players' way by its opcode's kind:
// fallback where the text holds no item (null), the default where players
// read none in it (its line still replaces the level's above).
double dspresetItemNumber(const SfzOpcodeEntry& entry, QStringView value, double fallback);

// A zone's value of a field written by its table entry, as players play it.
double dspresetPlayedValue(const mp_Zones& z, const mp_Groups& g, ZoneField id);

// A zone's value of an opcode no field holds, as players play it: the last
// item of the zone's text, else of its group's, else the default.
double dspresetPlayedItem(const mp_Zones& z, const mp_Groups& g, SfzOpField opcode);

struct DspresetVelocities {
    qint64 lo = 0, hi = 127;
};
DspresetVelocities dspresetPlayedVelocities(const mp_Zones& z, const mp_Groups& g);

// The key of a keyswitch item of a text as players read it; -1 for none,
// -2 for a value they read as no key (they set no keyswitch then). One they
// read no key in but take a default key for gives that key.
qint64 dspresetKeyItem(QStringView text, SfzOpField field);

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
