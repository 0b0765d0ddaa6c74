// Region lines of the SFZ reader: each region built from the key lines of
// its levels and its own, then shifted as a whole.
#include "formats/sfz/SfzKeptValues.h"
#include "formats/sfz/SfzLineHelpers.h"
#include "formats/sfz/SfzNormaliser.h"
#include "formats/sfz/SfzOpTable.h"
#include "formats/sfz/SfzParseState.h"
#include "formats/sfz/SfzReaderHelpers.h"

#include "model/FieldNumbers.h"
#include "model/Instrument.h"

#include <iterator>
#include <utility>

namespace {

enum class RegionOp {
    Key, PitchKeycenter, Sample, Lokey, Hikey, LoopStart, LoopEnd, Offset, End, Lovel, Hivel,
    Tune, Volume, Pan, Transpose, LoopMode, PitchKeytrack
};

struct RegionName {
    QLatin1String name;
    RegionOp op;
};

const RegionName kRegionOps[] = {
    {QLatin1String("key"), RegionOp::Key},
    {QLatin1String("pitch_keycenter"), RegionOp::PitchKeycenter},
    {QLatin1String("sample"), RegionOp::Sample},
    {QLatin1String("lokey"), RegionOp::Lokey},
    {QLatin1String("hikey"), RegionOp::Hikey},
    {QLatin1String("loopstart"), RegionOp::LoopStart},
    {QLatin1String("loopend"), RegionOp::LoopEnd},
    {QLatin1String("loop_start"), RegionOp::LoopStart},
    {QLatin1String("loop_end"), RegionOp::LoopEnd},
    {QLatin1String("offset"), RegionOp::Offset},
    {QLatin1String("end"), RegionOp::End},
    {QLatin1String("lovel"), RegionOp::Lovel},
    {QLatin1String("hivel"), RegionOp::Hivel},
    {QLatin1String("tune"), RegionOp::Tune},
    {QLatin1String("volume"), RegionOp::Volume},
    {QLatin1String("pan"), RegionOp::Pan},
    {QLatin1String("transpose"), RegionOp::Transpose},
    {QLatin1String("loopmode"), RegionOp::LoopMode},
    {QLatin1String("loop_mode"), RegionOp::LoopMode},
    {QLatin1String("pitch_keytrack"), RegionOp::PitchKeytrack},
};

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
// wins over the group's as before. A later line of the opcode replaces it.
void ownDefaultLine(SfzParseState& st, QStringView opcode, QStringView value, bool atDefault, bool groupSetsOther)
{
    // Mostly the region's text holds no such item: nothing to build then.
    if (QStringView(st.regionExtra).contains(opcode, Qt::CaseInsensitive))
        RemoveEveryOpcode(st.regionExtra, QString(opcode.toString() + u'='));
    if (atDefault && groupSetsOther)
        sfzAddItem(st.regionExtra, opcode, value);
}

const OpTable<RegionName, std::size(kRegionOps)>& regionTable()
{
    static const OpTable table(kRegionOps);
    return table;
}

} // namespace

bool sfzRegionTakesOpcode(QStringView name)
{
    QString lowered;
    return regionTable().find(sfzOpcodeNameLowered(name, lowered)) != nullptr;
}

bool sfzRegionItemAtDefault(QStringView name, QStringView value)
{
    QString lowered;
    const RegionName* it = regionTable().find(sfzOpcodeNameLowered(name, lowered));
    if (!it)
        return false;
    switch (it->op) {
    case RegionOp::Lovel:
        return sfzIntegerValue(value, 0, 127, 0) == 0;
    case RegionOp::Hivel:
        return sfzIntegerValue(value, 0, 127, 127) == 127;
    case RegionOp::Volume:
        return sfzDecimalValue(value, -144, 50) == 0.0;
    case RegionOp::Pan:
        return sfzDecimalValue(value, -100, 100) == 0.0;
    case RegionOp::Tune:
        return sfzIntegerValue(value, -100, 100, 0) == 0;
    case RegionOp::Transpose:
        return sfzIntegerValue(value, -127, 127, 0) == 0;
    case RegionOp::Offset:
        return ReadLeadingInteger(value) <= 0;
    default:
        return false;
    }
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
    mp_Zones& z = ins.ZoneSamples.emplace_back();
    z.loopstart = z.loopend = z.Samplestart = z.Sampleend = -1;
    z.pathtosample = ins.OriginalSFZPath;
    // The sample of the group, master or global section, read as a region's
    // own sample line would be: the file that a save writes for the region.
    const QString& inherited = !st.defaultSample.isEmpty()  ? st.defaultSample
                               : !st.masterSample.isEmpty() ? st.masterSample
                                                            : st.globalSample;
    QString namePrefix;
    if (!inherited.isEmpty())
        readSample(st, inherited, z, namePrefix);
    z.VeloLow = 0;
    z.VeloHigh = 127;
    z.GroupNumber = static_cast<qint64>(ins.mapGroups.size()) - 1;
    st.ZoneLacksLokey.push_back(true);
    st.ZoneLacksHikey.push_back(true);
    st.ZoneHadKey.push_back(false);
    st.ZoneNamePrefix.push_back(std::move(namePrefix));
    st.regionSetLoopMode = false;
    replayLevelKeys(st);
    st.section = SfzSection::Region;
}

void sfzRegionLine(SfzParseState& st, QStringView opcode, QStringView value)
{
    Instrument& ins = *st.ins;
    const size_t n = ins.ZoneSamples.size() - 1;
    mp_Zones& z = ins.ZoneSamples[n];
    const mp_Groups& g = ins.mapGroups.back();

    // A region of no line at all takes nothing from its group.
    if (st.oneShotDefault && !st.regionSetLoopMode)
        z.OneShot = true;
    const RegionName* it = regionTable().find(opcode);
    if (!it) {
        sfzAddItem(st.regionExtra, opcode, value);
        sfzNoteKeptRegionValue(st, opcode, value);
        return;
    }
    switch (it->op) {
    case RegionOp::Key:
        sfzApplyKeyLine(st.regionKeys, SfzKeyOp::Key, value, st.writtenValue);
        takeKeyNotes(st);
        break;
    case RegionOp::PitchKeycenter:
        sfzApplyKeyLine(st.regionKeys, SfzKeyOp::Root, value, st.writtenValue);
        takeKeyNotes(st);
        break;
    case RegionOp::Lokey:
        sfzApplyKeyLine(st.regionKeys, SfzKeyOp::Lokey, value, st.writtenValue);
        takeKeyNotes(st);
        break;
    case RegionOp::Hikey:
        sfzApplyKeyLine(st.regionKeys, SfzKeyOp::Hikey, value, st.writtenValue);
        takeKeyNotes(st);
        break;
    case RegionOp::Sample:
        readSample(st, value, z, st.ZoneNamePrefix[n]);
        if (z.VeloHigh == 0)
            z.VeloHigh = 127;
        break;
    case RegionOp::LoopStart:
        z.loopstart = ReadLeadingInteger(value);
        break;
    case RegionOp::LoopEnd:
        z.loopend = ReadLeadingInteger(value);
        break;
    case RegionOp::Offset: {
        z.Samplestart = ReadLeadingInteger(value);
        const QStringView group = sfzGroupItemValue(st, g, u"offset");
        ownDefaultLine(st, opcode, value, z.Samplestart <= 0, !group.isNull() && ReadLeadingInteger(group) > 0);
        break;
    }
    case RegionOp::End:
        if (ReadLeadingNumber(value) < 0) {
            sfzDropOpcode(st, QLatin1String("Region"), QLatin1String("<region>"), opcode, value);
        } else {
            z.Sampleend = ReadLeadingInteger(value);
        }
        break;
    case RegionOp::Lovel:
        z.VeloLow = sfzFieldInteger(st, true, opcode, value, 0, 127, 0);
        ownDefaultLine(st, opcode, value, z.VeloLow == 0, g.VeloLow != 0);
        break;
    case RegionOp::Hivel:
        z.VeloHigh = sfzFieldInteger(st, true, opcode, value, 0, 127, 127);
        ownDefaultLine(st, opcode, value, z.VeloHigh == 127, g.VeloHigh != 127);
        break;
    case RegionOp::Tune: {
        z.TuneOffset = sfzFieldInteger(st, true, opcode, value, -100, 100, 0);
        const QStringView group = sfzGroupItemValue(st, g, u"tune");
        ownDefaultLine(st, opcode, value, z.TuneOffset == 0,
                       !group.isNull() && sfzIntegerValue(group, -100, 100, 0) != 0);
        break;
    }
    case RegionOp::Volume:
        z.Volume = sfzFieldDecimal(st, true, opcode, value, -144, 50);
        ownDefaultLine(st, opcode, value, z.Volume == 0.0, g.Volume != 0.0);
        break;
    case RegionOp::Pan:
        z.pan = sfzFieldDecimal(st, true, opcode, value, -100, 100);
        ownDefaultLine(st, opcode, value, z.pan == 0.0, g.Pan != 0.0);
        break;
    case RegionOp::Transpose: {
        z.SemitoneOffset = sfzFieldInteger(st, true, opcode, value, -127, 127, 0);
        const QStringView group = sfzGroupItemValue(st, g, u"transpose");
        ownDefaultLine(st, opcode, value, z.SemitoneOffset == 0,
                       !group.isNull() && sfzIntegerValue(group, -127, 127, 0) != 0);
        break;
    }
    case RegionOp::LoopMode:
        // The region's last loop mode wins, over its group's too.
        sfzDropKeptItems(st.regionExtra, {"loop_mode=", "loopmode="});
        if (sfzKeptLoopMode(value))
            sfzAddItem(st.regionExtra, opcode, value);
        z.OneShot = equalsIgnoringCase(value, u"one_shot");
        st.regionSetLoopMode = true;
        break;
    case RegionOp::PitchKeytrack:
        // Any tracking but none is kept as text: it wins over a group's
        // as the flag does.
        sfzDropKeptItems(st.regionExtra, {"pitch_keytrack="});
        z.ConstantPitch = value == QLatin1String("0");
        if (!z.ConstantPitch)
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
