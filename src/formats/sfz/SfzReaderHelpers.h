#pragma once

#include "model/SavedFields.h"
#include "model/SfzWords.h"

#include "formats/sfz/SfzNormaliser.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

class Instrument;
struct mp_Groups;
struct mp_Zones;

// The note shifted by the octave offset and kept in 0..127; an offset of 0
// leaves the note as it is.
qint64 OctOffset(qint64 note, qint64 offset);

// The sample name a sample line's value gives below a default_path prefix:
// joined, every "\\" turned into "/" (as strCorrectWinMacPathDirs); a
// generator's name ("*sine") as it stands, since the player makes that sound.
QString SfzSampleName(const QString& defaultPathPrefix, QStringView value);

// The text without its first item that begins with head (an opcode and "="),
// letter case ignored: the head, its value and the white space after it. The
// value does not begin with "=" or white space and runs, as the normaliser
// reads it, up to a line break or to the white space in front of the next
// word holding an "=". The head matches literally and only at the start of
// the text or after white space, so "key=" never cuts into "lokey=". A line
// break in front of an item whose name begins with "$" stays.
QString RemoveOpcode(const QString& text, const QString& head);
// The text without every such item: a later line of the opcode replaces
// them all. Only a text that holds head is searched.
void RemoveEveryOpcode(QString& text, QStringView head);

// Names the groups after an open: a group whose header carried a "//"
// comment takes it (trimmed), then every group still without a name gets
// "Group n LoVel: a HiVel: b" (" - Release" for a release group).
// headerOfGroup[g] is the index of group g's header in headerComments, or -1
// for the group made for regions before the first header.
void BenenneGruppenKorrekt(Instrument& ins, const QStringList& headerComments,
                           const std::vector<qint64>& headerOfGroup);

// The default name of the group at this index.
QString DefaultGroupName(qint64 index, qint64 veloLow, qint64 veloHigh, bool release);
// Whether the name is exactly a default name, of any index, with this
// velocity range.
bool IsDefaultGroupName(const QString& name, qint64 veloLow, qint64 veloHigh);

// Grows the zones that the file left open: first every zone lacking a high
// key upward, one key at a time while IstNochPlatzFreiNebenZone allows it,
// then every zone lacking a low key downward. Zones with a "key" opcode stay,
// and zones that no note plays neither grow nor stop another.
// Same result as asking IstNochPlatzFreiNebenZone, without its cost per key.
void WidenOpenKeyRanges(Instrument& ins, const std::vector<bool>& lacksLokey,
                        const std::vector<bool>& lacksHikey, const std::vector<bool>& hadKey);

// A "#define $NAME value" line's name (without its "$") and value, the
// value's first word up to a comment, as players read it; false for any
// other line.
bool sfzDefineLine(QStringView line, QString& name, QString& value);

// Whether a key centre's value (pitch_keycenter) is "sample": the root key
// is the one the sample file's header gives.
inline bool sfzRootFromSample(QStringView value)
{
    // The word exactly: "Sample" is no key, and plays at the default 60.
    return value.trimmed() == QLatin1String("sample");
}

// Whether the reader takes an opcode of a region, or of a group, into a
// value of the zone or group (or of the group's zones) rather than keeping
// it as extra text; the name in any letter case.
bool sfzRegionTakesOpcode(QStringView name);
// Whether a region's item of a value (a field written by its table entry, the
// offset, an end or loop point of no number, a loop point below 0) reads as
// the value's default: the open keeps such an item in the region's text where
// its group gives another.
bool sfzRegionItemAtDefault(QStringView name, QStringView value);
// The lowest and the highest value a field of the opcode holds, as the
// open reads and the field panel takes them.
double sfzFieldLowest(SfzOpField field);
double sfzFieldHighest(SfzOpField field);
// The zone field of an opcode (any letter case) whose region line at the
// default the open keeps where its group gives another value; null for any
// other opcode.
const SavedZoneField* sfzRegionDefaultLineField(QStringView name);
bool sfzGroupTakesOpcode(QStringView name);

// The key tracking players play the zone with, in cents: its own text's
// last pitch_keytrack, else its flag (0), else its group's text, else the
// default; a value without a number is the default too.
double sfzPlayedKeytrack(const mp_Zones& z, const mp_Groups* group);
// Whether players play the zone at constant pitch (its key tracking 0).
inline bool sfzPlaysConstantPitch(const mp_Zones& z, const mp_Groups* group)
{
    return sfzPlayedKeytrack(z, group) == 0.0;
}
