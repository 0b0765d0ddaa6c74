#pragma once

// What the reader's group and region lines share: the reading of a value
// by its opcode's kind, the open's notes on it, and the items of a text.
// Internal to the reader.

#include "formats/sfz/SfzOpcodeTable.h"
#include "formats/sfz/SfzParseState.h"

#include <QSet>
#include <QString>
#include <QStringView>


struct mp_Groups;

// A value the open shows otherwise than it is written (held in a field's
// range, read as no number): named in its report with what the zone (else
// the current group) shows and a save writes.
void sfzNoteValue(SfzParseState& st, bool ofZone, QStringView opcode, QStringView value, const QString& what);

// A field's reading of a value of an opcode that names no key, by its
// entry: the number players read, as the field holds it (a number it holds
// otherwise is named); a value without one is no number, which players read
// as the default (named too). Note names are keys, not numbers.
qint64 sfzFieldInteger(SfzParseState& st, bool ofZone, QStringView opcode, QStringView value,
                       const SfzOpcodeEntry& entry);
double sfzFieldDecimal(SfzParseState& st, bool ofZone, QStringView opcode, QStringView value,
                       const SfzOpcodeEntry& entry);
// A sample position (offset, end, loop points): its whole number, 0 where
// none stands.
qint64 sfzSampleCount(const SfzOpcodeEntry& entry, QStringView value);

// Appends " opcode=value".
void sfzAddItem(QString& text, QStringView opcode, QStringView value);
// Notes the opcode names of the items a text holds, in lower case.
void sfzNoteItemNames(QSet<QString>& names, QStringView text);
// The text without its items of the opcode, by either of its names: a later
// line of the same opcode replaces them.
void sfzDropKeptItems(QString& text, const SfzOpcodeEntry& entry);
// The value of the current group's last kept item of that opcode (lower
// case); null when its text holds none.
QStringView sfzGroupItemValue(const SfzParseState& st, const mp_Groups& g, QStringView opcode);
