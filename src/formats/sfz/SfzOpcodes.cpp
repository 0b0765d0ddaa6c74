// Group and region opcodes of the SFZ reader.
#include "formats/sfz/SfzParseState.h"
#include "formats/sfz/SfzReaderHelpers.h"

#include "model/FieldNumbers.h"
#include "model/Instrument.h"

#include <QHash>

#include <algorithm>

namespace {

qint64 keyReading(const SfzParseState& st, const QString& value)
{
    return OctOffset(RechneFelderInZahlenUm(value, 0, 127), st.octaveOffset);
}

qint64 veloReading(const QString& value)
{
    return RechneFelderInZahlenUm(value, 0, 127);
}

QString item(const QString& opcode, const QString& value)
{
    return u' ' + opcode + u'=' + value;
}

enum class GroupOp {
    PitchKeycenter, Key, Lokey, Hikey, Sample, Lovel, Hivel, Lorand, Hirand, Name,
    Volume, LoopMode, SwLast, Pan, Polyphony, Trigger
};

const QHash<QString, GroupOp>& groupOps()
{
    static const QHash<QString, GroupOp> ops = {
        {QStringLiteral("pitch_keycenter"), GroupOp::PitchKeycenter},
        {QStringLiteral("key"), GroupOp::Key},
        {QStringLiteral("lokey"), GroupOp::Lokey},
        {QStringLiteral("hikey"), GroupOp::Hikey},
        {QStringLiteral("sample"), GroupOp::Sample},
        {QStringLiteral("lovel"), GroupOp::Lovel},
        {QStringLiteral("hivel"), GroupOp::Hivel},
        {QStringLiteral("lorand"), GroupOp::Lorand},
        {QStringLiteral("hirand"), GroupOp::Hirand},
        {QStringLiteral("name"), GroupOp::Name},
        {QStringLiteral("volume"), GroupOp::Volume},
        {QStringLiteral("loop_mode"), GroupOp::LoopMode},
        {QStringLiteral("sw_last"), GroupOp::SwLast},
        {QStringLiteral("loopmode"), GroupOp::LoopMode},
        {QStringLiteral("pan"), GroupOp::Pan},
        {QStringLiteral("polyphony"), GroupOp::Polyphony},
        {QStringLiteral("trigger"), GroupOp::Trigger},
    };
    return ops;
}

enum class RegionOp {
    Key, PitchKeycenter, Sample, Lokey, Hikey, LoopStart, LoopEnd, Offset, End, Lovel, Hivel,
    Tune, Volume, Pan, Transpose, LoopMode, PitchKeytrack
};

const QHash<QString, RegionOp>& regionOps()
{
    static const QHash<QString, RegionOp> ops = {
        {QStringLiteral("key"), RegionOp::Key},
        {QStringLiteral("pitch_keycenter"), RegionOp::PitchKeycenter},
        {QStringLiteral("sample"), RegionOp::Sample},
        {QStringLiteral("lokey"), RegionOp::Lokey},
        {QStringLiteral("hikey"), RegionOp::Hikey},
        {QStringLiteral("loopstart"), RegionOp::LoopStart},
        {QStringLiteral("loopend"), RegionOp::LoopEnd},
        {QStringLiteral("loop_start"), RegionOp::LoopStart},
        {QStringLiteral("loop_end"), RegionOp::LoopEnd},
        {QStringLiteral("offset"), RegionOp::Offset},
        {QStringLiteral("end"), RegionOp::End},
        {QStringLiteral("lovel"), RegionOp::Lovel},
        {QStringLiteral("hivel"), RegionOp::Hivel},
        {QStringLiteral("tune"), RegionOp::Tune},
        {QStringLiteral("volume"), RegionOp::Volume},
        {QStringLiteral("pan"), RegionOp::Pan},
        {QStringLiteral("transpose"), RegionOp::Transpose},
        {QStringLiteral("loopmode"), RegionOp::LoopMode},
        {QStringLiteral("loop_mode"), RegionOp::LoopMode},
        {QStringLiteral("pitch_keytrack"), RegionOp::PitchKeytrack},
    };
    return ops;
}

bool equalsNoCase(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// locc and hicc lines of a group: the controller trigger.
void controllerTrigger(SfzParseState& st, mp_Groups& g, const QString& opcode, const QString& value,
                       bool low)
{
    if (st.triggerDefined) {
        g.ExtendedParameters += item(opcode, value);
        return;
    }
    const bool bothSeen = st.loccSeen && st.hiccSeen;
    QString number = opcode;
    number.remove(low ? QLatin1String("locc") : QLatin1String("hicc"), Qt::CaseInsensitive);
    if (g.sw_controllernr == -1)
        g.sw_controllernr = ReadLeadingInteger(number.trimmed());
    if (low) {
        g.sw_controllerlow = ReadLeadingInteger(value);
        if (g.sw_controllerhigh == -1)
            g.sw_controllerhigh = 127;
        st.loccSeen = true;
    } else {
        g.sw_controllerhigh = ReadLeadingInteger(value);
        if (g.sw_controllerlow == -1)
            g.sw_controllerlow = 0;
        st.hiccSeen = true;
    }
    st.triggerDefined = bothSeen;
}

} // namespace

void sfzAppendGroup(SfzParseState& st, qint64 headerIndex)
{
    mp_Groups g;
    g.VeloLow = 0;
    g.VeloHigh = 127;
    g.KeyLow = 0;
    g.KeyHi = 127;
    g.sw_last_notenr = -1;
    g.sw_controllernr = -1;
    g.sw_controllerlow = -1;
    g.sw_controllerhigh = -1;
    g.ExtendedParameters = st.globalText;
    st.ins.mapGroups.push_back(std::move(g));
    st.headerOfGroup.push_back(headerIndex);
    st.defaultRootKey = -1;
    st.defaultLokey = -1;
    st.defaultHikey = -1;
    st.defaultSample.clear();
}

void sfzGroupHeader(SfzParseState& st)
{
    sfzAppendGroup(st, st.groupHeadersSeen++);
    st.section = SfzSection::Group;
    st.oneShotDefault = false;
    st.triggerDefined = false;
    st.loccSeen = false;
    st.hiccSeen = false;
}

void sfzGroupLine(SfzParseState& st, const QString& opcode, const QString& value)
{
    mp_Groups& g = st.ins.mapGroups.back();
    // A group that restates an inherited global opcode no longer inherits it,
    // and the last line of an extra opcode wins.
    if (!opcode.isEmpty() && g.ExtendedParameters.contains(opcode, Qt::CaseInsensitive))
        g.ExtendedParameters = RemoveOpcode(g.ExtendedParameters, opcode + u'=');

    const auto& ops = groupOps();
    const auto it = ops.constFind(opcode);
    if (it == ops.constEnd()) {
        if (opcode.startsWith(QLatin1String("locc"), Qt::CaseInsensitive))
            controllerTrigger(st, g, opcode, value, true);
        else if (opcode.startsWith(QLatin1String("hicc"), Qt::CaseInsensitive))
            controllerTrigger(st, g, opcode, value, false);
        else
            g.ExtendedParameters += item(opcode, value);
        return;
    }
    switch (*it) {
    case GroupOp::PitchKeycenter:
        st.defaultRootKey = keyReading(st, value);
        break;
    case GroupOp::Key: {
        const qint64 k = keyReading(st, value);
        st.defaultRootKey = k;
        if (st.defaultLokey == -1)
            st.defaultLokey = k;
        if (st.defaultHikey == -1)
            st.defaultHikey = k;
        break;
    }
    case GroupOp::Lokey:
        st.defaultLokey = keyReading(st, value);
        break;
    case GroupOp::Hikey:
        st.defaultHikey = keyReading(st, value);
        break;
    case GroupOp::Sample:
        st.defaultSample = value;
        break;
    case GroupOp::Lovel:
        g.VeloLow = veloReading(value);
        break;
    case GroupOp::Hivel:
        g.VeloHigh = veloReading(value);
        break;
    case GroupOp::Lorand:
        g.lorand = value;
        break;
    case GroupOp::Hirand:
        g.hirand = value;
        break;
    case GroupOp::Name:
        g.Name = value;
        if (g.VeloHigh == 0)
            g.VeloHigh = 127;
        break;
    case GroupOp::Volume:
        g.Volume = RechneDoubleFelderInZahlenUm(value, -144, 50);
        break;
    case GroupOp::LoopMode:
        st.oneShotDefault = equalsNoCase(value, "one_shot");
        if (equalsNoCase(value, "loop_sustain") || equalsNoCase(value, "no_loop"))
            g.ExtendedParameters += item(opcode, value);
        break;
    case GroupOp::SwLast:
        if (!st.triggerDefined) {
            // A note name is as good as a number here, as for every key opcode.
            g.sw_last_notenr = RechneFelderInZahlenUm(value, 0, 127);
            st.triggerDefined = true;
        } else {
            g.sw_last_notenr = -1;
            g.ExtendedParameters += item(opcode, value);
        }
        break;
    case GroupOp::Pan:
        g.Pan = RechneDoubleFelderInZahlenUm(value, -100, 100);
        break;
    case GroupOp::Polyphony:
        g.Voices = RechneFelderInZahlenUm(value, 0, 100);
        break;
    case GroupOp::Trigger: {
        const QString v = value.toLower().trimmed();
        g.TriggerOnRelease = v == QLatin1String("release");
        if (v == QLatin1String("first") || v == QLatin1String("legato"))
            g.ExtendedParameters += item(opcode, value);
        break;
    }
    }
}

void sfzRegionHeader(SfzParseState& st)
{
    Instrument& ins = st.ins;
    // Regions before any "<group>" header get a group of their own at once,
    // so that every zone names an existing group.
    if (ins.mapGroups.empty())
        sfzAppendGroup(st, -1);
    mp_Zones z;
    z.RootKey = st.defaultRootKey != -1 ? st.defaultRootKey : std::clamp<qint64>(60 + st.octaveOffset, 0, 127);
    z.loopstart = z.loopend = z.Samplestart = z.Sampleend = -1;
    z.pathtosample = ins.OriginalSFZPath;
    bool lacksLo = true, lacksHi = true;
    if (!st.defaultSample.isEmpty())
        z.Samplename = st.defaultSample;
    if (st.defaultLokey != -1) {
        z.KeyLow = st.defaultLokey;
        lacksLo = false;
    }
    if (st.defaultHikey != -1) {
        z.KeyHigh = st.defaultHikey;
        lacksHi = false;
    }
    z.VeloLow = 0;
    z.VeloHigh = 127;
    z.GroupNumber = static_cast<qint64>(ins.mapGroups.size()) - 1;
    ins.ZoneSamples.push_back(std::move(z));
    st.ZoneLacksLokey.push_back(lacksLo);
    st.ZoneLacksHikey.push_back(lacksHi);
    st.ZoneHadKey.push_back(false);
    st.ZoneNameHasPrefix.push_back(false);
    st.section = SfzSection::Region;
}

void sfzRegionLine(SfzParseState& st, const QString& opcode, const QString& value)
{
    Instrument& ins = st.ins;
    const size_t n = ins.ZoneSamples.size() - 1;
    mp_Zones& z = ins.ZoneSamples[n];
    z.GroupNumber = static_cast<qint64>(ins.mapGroups.size()) - 1;

    const auto& ops = regionOps();
    const auto it = ops.constFind(opcode);
    if (it == ops.constEnd()) {
        z.ExtendedParameters += item(opcode, value);
    } else {
        switch (*it) {
        case RegionOp::Key:
            z.RootKey = keyReading(st, value);
            if (z.KeyLow == 0)
                z.KeyLow = z.RootKey;
            if (z.KeyHigh == 0)
                z.KeyHigh = z.RootKey;
            st.ZoneHadKey[n] = true;
            break;
        case RegionOp::PitchKeycenter:
            z.RootKey = keyReading(st, value);
            if (z.KeyHigh == 0)
                z.KeyHigh = 127;
            break;
        case RegionOp::Sample:
            z.Samplename = Instrument::strCorrectWinMacPathDirs(st.defaultPathPrefix + value);
            st.ZoneNameHasPrefix[n] = !st.defaultPathPrefix.isEmpty();
            if (z.KeyHigh == 0)
                z.KeyHigh = 127;
            if (z.VeloHigh == 0)
                z.VeloHigh = 127;
            break;
        case RegionOp::Lokey:
            st.ZoneLacksLokey[n] = false;
            z.KeyLow = keyReading(st, value);
            break;
        case RegionOp::Hikey:
            st.ZoneLacksHikey[n] = false;
            z.KeyHigh = keyReading(st, value);
            break;
        case RegionOp::LoopStart:
            z.loopstart = ReadLeadingInteger(value);
            break;
        case RegionOp::LoopEnd:
            z.loopend = ReadLeadingInteger(value);
            break;
        case RegionOp::Offset:
            z.Samplestart = ReadLeadingInteger(value);
            break;
        case RegionOp::End:
            if (ReadLeadingNumber(value) < 0)
                st.report += QLatin1String("\r\nRegion: ") + opcode + u'=' + value;
            else
                z.Sampleend = ReadLeadingInteger(value);
            break;
        case RegionOp::Lovel:
            z.VeloLow = veloReading(value);
            break;
        case RegionOp::Hivel:
            z.VeloHigh = veloReading(value);
            break;
        case RegionOp::Tune:
            z.TuneOffset = RechneFelderInZahlenUm(value, -100, 100);
            break;
        case RegionOp::Volume:
            z.Volume = RechneDoubleFelderInZahlenUm(value, -144, 50);
            break;
        case RegionOp::Pan:
            z.pan = RechneDoubleFelderInZahlenUm(value, -100, 100);
            break;
        case RegionOp::Transpose:
            z.SemitoneOffset = RechneFelderInZahlenUm(value, -127, 127);
            break;
        case RegionOp::LoopMode:
            if (equalsNoCase(value, "loop_sustain") || equalsNoCase(value, "no_loop"))
                z.ExtendedParameters += item(opcode, value);
            z.OneShot = equalsNoCase(value, "one_shot");
            break;
        case RegionOp::PitchKeytrack:
            z.ConstantPitch = value == QLatin1String("0");
            break;
        }
    }

    // Bounds the file did not give follow the root key.
    if (st.ZoneLacksLokey[n])
        z.KeyLow = z.RootKey;
    if (st.ZoneLacksHikey[n])
        z.KeyHigh = z.RootKey;
    if (st.oneShotDefault)
        z.OneShot = true;
}
