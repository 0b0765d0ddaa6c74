// The bulk edits of the zone tool windows: transpose, tune, removing points
// and flags, one sample folder for all zones, one-shot and constant pitch.
// The windows gather the values; everything that changes the model is here.
#include "model/Instrument.h"
#include "model/UpdateGuards.h"

#include <algorithm>

bool Instrument::zoneInScope(const mp_Zones& zone, ZoneScope scope) const
{
    switch (scope) {
    case ZoneScope::AllGroups:
        return true;
    case ZoneScope::Selected:
        return zone.Selected;
    case ZoneScope::ShownGroup:
        break;
    }
    return zone.GroupNumber == SelectedGroup;
}

namespace {

Instrument::ZoneScope groupScope(bool allGroups)
{
    return allGroups ? Instrument::ZoneScope::AllGroups : Instrument::ZoneScope::ShownGroup;
}

// Runs edit on every zone in scope under the update flag. The group scopes
// deselect first; the selected scope needs the selection it acts on.
template <class Edit>
bool editZones(Instrument& ins, Instrument::ZoneScope scope, Edit edit)
{
    if (ins.ZoneSamples.empty())
        return false;
    if (scope != Instrument::ZoneScope::Selected)
        ins.SelectNone();
    {
        UpdateFlagSetClear flag(ins);
        for (mp_Zones& z : ins.ZoneSamples)
            if (ins.zoneInScope(z, scope))
                edit(z);
    }
    // The flag is clear again, so the redisplay refills the panel.
    ins.host().CheckGroupsUndPasseFelderAn();
    return true;
}

} // namespace

bool Instrument::transposeZones(qint64 shift, bool allGroups)
{
    if (shift == 0)
        return false;
    const bool done = editZones(*this, groupScope(allGroups), [shift](mp_Zones& z) {
        z.RootKey = std::clamp<qint64>(z.RootKey + shift, 0, 127);
        z.KeyLow = std::clamp<qint64>(z.KeyLow + shift, 0, 127);
        z.KeyHigh = std::clamp<qint64>(z.KeyHigh + shift, 0, 127);
    });
    if (done)
        m_host->RefreshZoneImage();
    return done;
}

bool Instrument::tuneZones(qint64 semitones, qint64 cents, bool allGroups)
{
    if (semitones == 0 && cents == 0)
        return false;
    const bool done = editZones(*this, groupScope(allGroups), [semitones, cents](mp_Zones& z) {
        qint64 s = z.SemitoneOffset + semitones;
        qint64 t = z.TuneOffset + cents;
        if (t > 50) {
            t -= 100;
            ++s;
        } else if (t < -50) {
            t += 100;
            --s;
        }
        // The panel and the writers take -127..127; at either end the total
        // offset stops short of what was asked.
        z.SemitoneOffset = std::clamp<qint64>(s, -127, 127);
        z.TuneOffset = t;
    });
    if (done)
        m_host->RefreshZoneImage();
    return done;
}

bool Instrument::removeZoneInfo(const ZoneInfoRemoval& what, ZoneScope scope)
{
    return editZones(*this, scope, [&what](mp_Zones& z) {
        if (what.sampleStart)
            z.Samplestart = -1;
        if (what.sampleEnd)
            z.Sampleend = -1;
        if (what.loopStart)
            z.loopstart = -1;
        if (what.loopEnd)
            z.loopend = -1;
        if (what.oneShot)
            z.OneShot = false;
        if (what.loopTune)
            z.looptune = 0;
        if (what.fineTune)
            z.TuneOffset = 0;
        if (what.constantPitch)
            z.ConstantPitch = false;
    });
}

bool Instrument::setSampleFolderForAllZones(const QString& folder)
{
    if (ZoneSamples.empty())
        return false;
    SelectNone();
    {
        UpdateFlagSetClear flag(*this);
        setOffsetPath(QString());
        for (mp_Zones& z : ZoneSamples)
            z.pathtosample = folder;
        m_host->sampleFilesChanged();
    }
    m_host->CheckGroupsUndPasseFelderAn();
    return true;
}

bool Instrument::activateOneShotConstantPitch(bool oneShot, bool constantPitch, bool allGroups)
{
    return editZones(*this, groupScope(allGroups), [oneShot, constantPitch](mp_Zones& z) {
        if (oneShot)
            z.OneShot = true;
        if (constantPitch)
            z.ConstantPitch = true;
    });
}
