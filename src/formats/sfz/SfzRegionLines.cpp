// Region lines of the SFZ reader: each region built from the key lines of
// its levels and its own, then shifted as a whole.
#include "formats/sfz/SfzKeptValues.h"
#include "formats/sfz/SfzLineHelpers.h"
#include "formats/sfz/SfzNormaliser.h"
#include "formats/sfz/SfzOpcodeTable.h"
#include "formats/sfz/SfzParseState.h"
#include "formats/sfz/SfzReaderHelpers.h"

#include "model/FieldNumbers.h"
#include "model/Instrument.h"

#include <iterator>
#include <utility>

namespace {

// The zone's sample as a sample line gives it (SfzSampleName): a value
// beginning with "*" is a generator, any other a file. prefix receives the
// default_path prefix joined.
void readSample(const SfzParseState& st, QStringView value, mp_Zones& z, QString& prefix)
{
    z.SampleIsFile = !Instrument::isGeneratorName(value);
    if (z.SampleIsFile)
        prefix = st.defaultPathPrefix;
    else
        prefix.clear();
    z.Samplename = SfzSampleName(st.defaultPathPrefix, value);
}

// A region's own line of a value the model holds at its default: where its
// group gives that opcode another value, the zone's field cannot say that
// the region states the default, so the line stays in its text, where it
// wins over the group's as before. A later line of the opcode, by either
// of its names ("pitch" of "tune"), replaces it.
void ownDefaultLine(SfzParseState& st, const SfzOpcodeEntry& entry, QStringView opcode, QStringView value,
                    bool atDefault, bool groupSetsOther)
{
    sfzDropKeptItems(st.regionExtra, entry);
    if (atDefault && groupSetsOther)
        sfzAddItem(st.regionExtra, opcode, value);
}

// The table entry of an opcode a region's line takes into a zone field, or null.
const SfzOpcodeEntry* regionEntry(QStringView opcode)
{
    const SfzOpcodeEntry* entry = sfzOpcodeEntry(opcode);
    return entry && entry->atRegion() ? entry : nullptr;
}

// A group item's value of a field as players read it (by its entry): the
// group's text holds it where the group has no field for it. The last item
// of either name.
double groupItemNumber(const SfzParseState& st, const mp_Groups& g, const SfzOpcodeEntry& entry, bool& found)
{
    found = false;
    if (st.groupItemNames.isEmpty())
        return 0;
    QStringView item;
    for (const QStringView name : {entry.name, entry.otherName()}) {
        if (name.isEmpty())
            continue;
        const QStringView v = sfzGroupItemValue(st, g, name);
        if (!v.isNull() && (item.isNull() || v.data() > item.data()))
            item = v;
    }
    if (item.isNull())
        return 0;
    found = true;
    double number = entry.byDefault;
    if (!sfzEntryNumber(entry, item, number))
        number = entry.byDefault;
    return number;
}

// The group's value of an opcode: its field of that opcode, else its item.
double groupNumber(const SfzParseState& st, const mp_Groups& g, const SfzOpcodeEntry& entry, bool& found)
{
    if (const SavedGroupField* f = savedFieldOf(kSavedGroupFields, entry.field)) {
        found = true;
        return savedNumber(g, *f);
    }
    return groupItemNumber(st, g, entry, found);
}

// A region's sample point: -1 (none) for a line of no number or a loop
// point below 0, which players read as the default, also where a level
// above sets another; the line then stays in the zone's text, where it wins
// over that one as before.
qint64 sampleCountOrNone(SfzParseState& st, const mp_Groups& g, const SfzOpcodeEntry& entry, QStringView opcode,
                         QStringView value)
{
    double number = 0;
    if (sfzEntryNumber(entry, value, number) && (entry.field == SfzOpField::End || number >= 0))
        return TruncateToInt64(number);
    bool found = false;
    groupNumber(st, g, entry, found);
    if (found)
        sfzAddItem(st.regionExtra, opcode, value);
    return -1;
}

} // namespace

bool sfzRegionTakesOpcode(QStringView name)
{
    QString lowered;
    return regionEntry(sfzOpcodeNameLowered(name, lowered)) != nullptr;
}

double sfzFieldLowest(SfzOpField field)
{
    return sfzEntryOf(field).lo;
}

double sfzFieldHighest(SfzOpField field)
{
    return sfzEntryOf(field).hi;
}

namespace {

// The region entry of an opcode (any letter case) and its zone field, where
// the open keeps a region's line of that field at its default.
const SavedZoneField* defaultLineField(QStringView name, const SfzOpcodeEntry*& entry)
{
    QString lowered;
    entry = regionEntry(sfzOpcodeNameLowered(name, lowered));
    const SavedZoneField* field = entry ? savedFieldOf(kSavedZoneFields, entry->field) : nullptr;
    return field && (field->rule == SavedRule::ByEntry || field->id == ZoneField::Offset ||
                     field->id == ZoneField::End || field->id == ZoneField::LoopStart ||
                     field->id == ZoneField::LoopEnd)
               ? field
               : nullptr;
}

} // namespace

const SavedZoneField* sfzRegionDefaultLineField(QStringView name)
{
    const SfzOpcodeEntry* entry = nullptr;
    return defaultLineField(name, entry);
}

bool sfzRegionItemAtDefault(QStringView name, QStringView value)
{
    const SfzOpcodeEntry* entry = nullptr;
    if (!defaultLineField(name, entry))
        return false;
    double number = entry->byDefault;
    if (!sfzEntryNumber(*entry, value, number))
        return true;
    // Only an end of no number is the default (end=-1 is silence); a loop
    // point below 0 is one too.
    if (entry->field == SfzOpField::End)
        return false;
    if (entry->field == SfzOpField::LoopStart || entry->field == SfzOpField::LoopEnd)
        return number < 0;
    if (entry->field == SfzOpField::Offset)
        return number <= 0;
    return sfzEntryFieldValue(*entry, number) == entry->byDefault;
}


namespace {

// What the key lines read so far held that players read otherwise than
// written, into the open's notes on the zone being read: in file order.
void takeKeyNotes(SfzParseState& st)
{
    if (st.regionKeys.notes.empty()) [[likely]]
        return;
    const qint64 zone = static_cast<qint64>(st.ins->ZoneSamples.size()) - 1;
    for (QString& note : st.regionKeys.notes) {
        // The key offset moves the default key centre as every other.
        if (st.keyOffset() != 0 && note.endsWith(QLatin1String("players play the default 60")))
            note += QStringLiteral(", which the key offset moves to %1 (shown so)").arg(OctOffset(60, st.keyOffset()));
        st.notes.push_back({zone, -1, 0, std::move(note)});
    }
    st.regionKeys.notes.clear();
}

// Each level's key lines, nearest last, then the region's own.
void replayLevelKeys(SfzParseState& st)
{
    st.regionKeys = {};
    for (const std::vector<SfzKeyLine>* level : {&st.globalKeyLines, &st.masterKeyLines, &st.groupKeyLines})
        for (const SfzKeyLine& line : *level)
            sfzApplyKeyLine(st.regionKeys, line.op, line.value, line.written);
    takeKeyNotes(st);
}

// The group's keyswitch and crossfade keys, shifted by the key offset at its
// first region, as players shift them for every region it holds.
void shiftGroupKeys(SfzParseState& st)
{
    if (st.groupKeysShifted)
        return;
    st.groupKeysShifted = true;
    const qint64 offset = st.keyOffset();
    mp_Groups& g = st.ins->mapGroups.back();
    st.groupKeysOffset = offset;
    st.groupTextAsRead = g.ExtendedParameters; // shared, not copied
    st.groupSwLastAsRead = g.sw_last_notenr;
    if (offset == 0)
        return;
    if (g.sw_last_notenr >= 0)
        g.sw_last_notenr = OctOffset(g.sw_last_notenr, offset);
    sfzShiftKeyItems(g.ExtendedParameters, offset);
}

} // namespace

void sfzEndRegion(SfzParseState& st)
{
    if (st.section != SfzSection::Region)
        return;
    st.section = SfzSection::None;
    Instrument& ins = *st.ins;
    const size_t n = ins.ZoneSamples.size() - 1;
    mp_Zones& z = ins.ZoneSamples[n];
    // The region is built: its keys as players shift them.
    const SfzBuiltKeys keys = sfzBuildKeys(st.regionKeys, st.keyOffset());
    z.KeyLow = keys.lo;
    z.KeyHigh = keys.hi;
    z.RootKey = keys.root;
    st.ZoneLacksLokey[n] = keys.lacksLo;
    st.ZoneLacksHikey[n] = keys.lacksHi;
    st.ZoneHadKey[n] = keys.hadKey;
    if (!keys.names.isEmpty()) [[unlikely]]
        z.KeyNames = keys.names;
    if (!st.regionKeys.noNote.isEmpty())
        st.notes.push_back({static_cast<qint64>(n), -1, 0,
                            QLatin1String("no note plays it (") + st.regionKeys.noNote + u')'});
    if (st.keyOffset() != st.groupKeysOffset) [[unlikely]]
        sfzTakeKeyItemsOfAbove(st.regionExtra, st.keyOffset(), st.groupTextAsRead, st.groupSwLastAsRead,
                               ins.mapGroups.back().ExtendedParameters);
    else if (st.keyOffset() != 0) [[unlikely]]
        sfzShiftKeyItems(st.regionExtra, st.keyOffset(), st.groupTextAsRead, ins.mapGroups.back().ExtendedParameters);
    st.regionExtra += keys.text;
    // A line break an item taken out left at the end would be written as an
    // empty line, which the reopen reads as nothing.
    while (!st.regionExtra.isEmpty() && isSfzBlankOrBreak(st.regionExtra.back()))
        st.regionExtra.chop(1);
    if (!st.regionKeys.rootFromSample.isEmpty())
        st.rootFromSampleZones.push_back(n);
    if (st.regionExtra.isEmpty())
        return;
    // Regions mostly repeat the extra text of the one before: they share it.
    if (st.regionExtra != st.lastRegionExtra)
        st.lastRegionExtra = QString(st.regionExtra.constData(), st.regionExtra.size());
    z.ExtendedParameters = st.lastRegionExtra;
    st.regionExtra.truncate(0); // keeps its room for the next region
}

void sfzRegionHeader(SfzParseState& st)
{
    Instrument& ins = *st.ins;
    // Regions before any "<group>" header get a group of their own at once,
    // so that every zone names an existing group.
    if (ins.mapGroups.empty() || st.groupEnded)
        sfzAppendGroup(st, -1);
    // The group's own lines are all read: its fields take what it inherits,
    // so that its regions' lines see the values it gives them.
    sfzTakeInheritedFields(st);
    shiftGroupKeys(st);
    mp_Zones& z = ins.ZoneSamples.emplace_back(Instrument::defaultZone());
    z.pathtosample = ins.OriginalSFZPath;
    // The sample of the group, master or global section, read as a region's
    // own sample line would be: the file that a save writes for the region.
    const QString& inherited = !st.defaultSample.isEmpty()  ? st.defaultSample
                               : !st.masterSample.isEmpty() ? st.masterSample
                                                            : st.globalSample;
    QString namePrefix;
    if (!inherited.isEmpty())
        readSample(st, inherited, z, namePrefix);
    z.GroupNumber = static_cast<qint64>(ins.mapGroups.size()) - 1;
    st.ZoneLacksLokey.push_back(true);
    st.ZoneLacksHikey.push_back(true);
    st.ZoneHadKey.push_back(false);
    st.ZoneNamePrefix.push_back(std::move(namePrefix));
    // The group's loop mode, also for a region of no line of its own.
    z.OneShot = st.oneShotDefault;
    replayLevelKeys(st);
    st.section = SfzSection::Region;
}

void sfzRegionLine(SfzParseState& st, QStringView opcode, QStringView value)
{
    Instrument& ins = *st.ins;
    const size_t n = ins.ZoneSamples.size() - 1;
    mp_Zones& z = ins.ZoneSamples[n];
    const mp_Groups& g = ins.mapGroups.back();

    const SfzOpcodeEntry* entry = regionEntry(opcode);
    if (!entry) {
        sfzAddItem(st.regionExtra, opcode, value);
        sfzNoteKeptRegionValue(st, opcode, value);
        return;
    }
    bool found = false;
    switch (entry->field) {
    case SfzOpField::Key:
        sfzApplyKeyLine(st.regionKeys, SfzKeyOp::Key, value, st.writtenValue);
        takeKeyNotes(st);
        break;
    case SfzOpField::PitchKeycenter:
        sfzApplyKeyLine(st.regionKeys, SfzKeyOp::Root, value, st.writtenValue);
        takeKeyNotes(st);
        break;
    case SfzOpField::Lokey:
        sfzApplyKeyLine(st.regionKeys, SfzKeyOp::Lokey, value, st.writtenValue);
        takeKeyNotes(st);
        break;
    case SfzOpField::Hikey:
        sfzApplyKeyLine(st.regionKeys, SfzKeyOp::Hikey, value, st.writtenValue);
        takeKeyNotes(st);
        break;
    case SfzOpField::Sample:
        // Players keep the sample in force where a line names none.
        if (!value.trimmed().isEmpty())
            readSample(st, value, z, st.ZoneNamePrefix[n]);
        break;
    case SfzOpField::LoopStart:
        sfzDropKeptItems(st.regionExtra, *entry);
        z.loopstart = sampleCountOrNone(st, g, *entry, opcode, value);
        break;
    case SfzOpField::LoopEnd:
        // Players loop up to the sample's end for a line of no number.
        sfzDropKeptItems(st.regionExtra, *entry);
        z.loopend = sampleCountOrNone(st, g, *entry, opcode, value);
        break;
    case SfzOpField::Offset: {
        z.Samplestart = sfzSampleCount(*entry, value);
        const double group = groupNumber(st, g, *entry, found);
        ownDefaultLine(st, *entry, opcode, value, z.Samplestart <= 0, found && group > 0);
        break;
    }
    case SfzOpField::End: {
        // Players take the whole sample for a line of no number; an end at
        // or below 0 leaves the region silent, which the zone's text says (a
        // later end line replaces it).
        sfzDropKeptItems(st.regionExtra, *entry);
        double end = entry->byDefault;
        if (!sfzEntryNumber(*entry, value, end)) {
            z.Sampleend = sampleCountOrNone(st, g, *entry, opcode, value);
            break;
        }
        z.Sampleend = end > 0 ? sfzSampleCount(*entry, value) : -1;
        if (end <= 0)
            sfzAddItem(st.regionExtra, opcode, value);
        break;
    }
    case SfzOpField::LoopMode: {
        // The region's last loop mode wins, over its group's too; a word
        // players do not know leaves the sample's own loop, as it stays.
        sfzDropKeptItems(st.regionExtra, *entry);
        const int mode = sfzEntryWord(*entry, value);
        if (mode != sfzword::OneShot)
            sfzAddItem(st.regionExtra, opcode, value);
        if (mode < 0)
            sfzNoteValue(st, true, opcode, value, QStringLiteral("is no loop mode players know; they play the "
                                                                 "sample's own loop, kept so"));
        z.OneShot = mode == sfzword::OneShot;
        break;
    }
    case SfzOpField::PitchKeytrack: {
        // Any tracking but none is kept as text: it wins over a group's
        // as the flag does.
        sfzDropKeptItems(st.regionExtra, *entry);
        double tracking = entry->byDefault;
        z.ConstantPitch = sfzEntryNumber(*entry, value, tracking) && tracking == 0.0;
        if (!z.ConstantPitch)
            sfzAddItem(st.regionExtra, opcode, value);
        break;
    }
    default:
        const SavedZoneField* f = savedFieldOf(kSavedZoneFields, entry->field);
        if (f && f->rule == SavedRule::ByEntry) {
            // tune and pitch, volume and gain are one value each: the later line wins.
            const double v = savedHoldsWhole(*f) ? static_cast<double>(sfzFieldInteger(st, true, opcode, value, *entry))
                                                 : sfzFieldDecimal(st, true, opcode, value, *entry);
            setSavedNumber(z, *f, v);
            const double group = groupNumber(st, g, *entry, found);
            ownDefaultLine(st, *entry, opcode, value, v == entry->byDefault, found && group != entry->byDefault);
            break;
        }
        sfzAddItem(st.regionExtra, opcode, value);
        break;
    }
}

QString SfzSampleName(const QString& defaultPathPrefix, QStringView value)
{
    if (Instrument::isGeneratorName(value))
        return value.toString();
    QString name;
    name.reserve(defaultPathPrefix.size() + value.size());
    name += defaultPathPrefix;
    name += value;
    name.replace(u'\\', u'/');
    return name;
}
