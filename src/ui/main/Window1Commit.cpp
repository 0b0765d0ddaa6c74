// The field panel committed into the model by the 100 ms timer. Each field is
// compared with the text of the value the panel last showed; only a field
// that differs is parsed, clamped and stored. Where its text does not read as
// the stored value it is rewritten, but not while the user types in it: that
// field shows the model once it is left. A value another window changed
// meanwhile is never written back: the panel shows it instead. One redraw at
// the end when the model changed.
#include "ui/main/Window1.h"

#include "formats/sfz/SfzReaderHelpers.h"
#include "model/ExtendedParamsEdit.h"
#include "model/FieldNumbers.h"
#include "model/UpdateGuards.h"
#include "model/VeloSplits.h"
#include "ui/main/PanelTexts.h"

namespace {

using F = SfzOpField;

// The range a field of the opcode holds.
qint64 lowest(SfzOpField f)
{
    return static_cast<qint64>(sfzFieldLowest(f));
}
qint64 highest(SfzOpField f)
{
    return static_cast<qint64>(sfzFieldHighest(f));
}

mp_Groups* groupAt(Instrument& in, qint64 index)
{
    if (index < 0 || index >= static_cast<qint64>(in.mapGroups.size()))
        return nullptr;
    return &in.mapGroups[static_cast<size_t>(index)];
}

// The first selected zone of the shown group, or -1.
qint64 activeZone(const Instrument& in)
{
    const auto& zones = in.ZoneSamples;
    const qint64 shown = in.SelectedGroup;
    for (size_t i = 0; i < zones.size(); ++i) {
        if (zones[i].GroupNumber == shown && zones[i].Selected)
            return static_cast<qint64>(i);
    }
    return -1;
}

// One value of the panel's group or zone: as the panel last showed it, and
// the model's. A field is an edit only when its text differs from the text
// of the value shown; one left alone while the model changed elsewhere is
// noted, so the pass shows the model again instead of writing it back.
template <class T>
struct Slot {
    T& shown;
    T& model;
    bool& behind;
    // Whether the model changed: a text read again at every pass while the
    // user types stores the same value, and nothing is redrawn for it.
    bool store(const T& value)
    {
        const bool changed = !(model == value);
        shown = value;
        model = value;
        return changed;
    }
    // Whether the field is no edit: it still shows the value shown.
    bool untouched(bool showsShown)
    {
        if (showsShown && model != shown)
            behind = true;
        return showsShown;
    }
};

// The panel's record of a group or a zone paired with the model's.
template <class Record>
struct Panel {
    Record& shown;
    Record& model;
    bool& behind;
    template <class T>
    Slot<T> operator()(T Record::*member)
    {
        return {shown.*member, model.*member, behind};
    }
};

// A whole-number field: compared with its shown text, read with the note
// names, bounded, stored; rewritten when its text reads as something else.
// zeroEmpty: the field shows 0 as nothing and is emptied when it stores 0.
// keepWhenEmpty: an empty field stores nothing (an upper bound emptied while
// the user retypes it must not drop below its lower bound).
bool commitInteger(TextField* field, Slot<qint64> value, qint64 lo, qint64 hi, bool zeroEmpty,
                   bool keepWhenEmpty = false)
{
    const QString text = field->text();
    const QString shown = zeroEmpty ? StringConvertWithZeroAsEmpty(value.shown) : QString::number(value.shown);
    if (value.untouched(ShowsText(text, shown)))
        return false;
    if (keepWhenEmpty && text.isEmpty())
        return false;
    const bool changed = value.store(RechneFelderInZahlenUm(text, lo, hi));
    const qint64 stored = value.model;
    if (zeroEmpty && stored == 0)
        WriteFieldText(field, QString(), false);
    else if (ReadLeadingNumber(text) != static_cast<double>(stored))
        WriteFieldText(field, zeroEmpty ? StringConvertWithZeroAsEmpty(stored) : QString::number(stored), false);
    return changed;
}

// A decimal field (volume, pan): "," reads as the point, 0 shows as nothing,
// a lone "." is left while the user goes on typing.
bool commitDecimal(TextField* field, Slot<double> value, double lo, double hi)
{
    const QString text = field->text();
    if (value.untouched(ShowsText(text, StringConvertDoubleWithZeroAsEmpty(value.shown))))
        return false;
    if (text == QLatin1String("."))
        return false;
    const bool changed = value.store(RechneDoubleFelderInZahlenUm(text, lo, hi));
    const double stored = value.model;
    if (stored == 0)
        WriteFieldText(field, QString(), false);
    else if (ReadLeadingNumber(text) != stored)
        WriteFieldText(field, StringConvertDoubleWithZeroAsEmpty(stored), false);
    return changed;
}

// A sample or loop point: an empty field means not set (-1); otherwise the
// whole part of the number, unbounded.
bool commitPoint(TextField* field, Slot<qint64> value)
{
    const QString text = field->text();
    if (value.untouched(text.isEmpty() ? value.shown < 0 : ShowsText(text, QString::number(value.shown))))
        return false;
    if (text.isEmpty())
        return value.store(-1);
    const bool changed = value.store(ReadLeadingInteger(text));
    if (ReadLeadingNumber(text) != static_cast<double>(value.model))
        WriteFieldText(field, QString::number(value.model), false);
    return changed;
}

// A trigger field: empty means not set (-1); otherwise 0..127, note names read.
bool commitTrigger(TextField* field, Slot<qint64> value)
{
    const QString text = field->text();
    if (value.untouched(text.isEmpty() ? value.shown == -1 : text == QString::number(value.shown)))
        return false;
    if (text.isEmpty())
        return value.store(-1);
    const bool changed = value.store(RechneFelderInZahlenUm(text, 0, 127));
    if (ReadLeadingNumber(text) != static_cast<double>(value.model))
        WriteFieldText(field, QString::number(value.model), false);
    return changed;
}

// A text stored as typed; returns whether the model changed.
bool commitText(TextField* field, Slot<QString> value)
{
    const QString text = field->text();
    if (value.untouched(ShowsText(text, value.shown)))
        return false;
    return value.store(text);
}

// A check box; ticked: whether the panel showed it ticked.
bool commitCheck(CheckBox* box, Slot<bool> value, bool ticked)
{
    if (value.untouched(box->isChecked() == ticked))
        return false;
    return value.store(box->isChecked());
}

bool commitCheck(CheckBox* box, Slot<bool> value)
{
    return commitCheck(box, value, value.shown);
}

// The group page, into the shown group. Every access looks the group up
// anew: the name step rebuilds the popups and refills the panel.
bool commitGroupFields(Window1& w, bool& behind)
{
    Instrument& in = w.instrument;
    bool changed = false;
    mp_Groups* g = groupAt(in, in.SelectedGroup);
    if (!g)
        return false;
    Panel<mp_Groups> p{w.panelShownGroup, *g, behind};
    changed |= commitDecimal(w.edtGroupVolume, p(&mp_Groups::Volume), sfzFieldLowest(F::Volume),
                             sfzFieldHighest(F::Volume));
    changed |= commitDecimal(w.edtGroupPan, p(&mp_Groups::Pan), sfzFieldLowest(F::Pan), sfzFieldHighest(F::Pan));
    changed |= commitInteger(w.edtGroupVoices, p(&mp_Groups::Voices), lowest(F::Polyphony), highest(F::Polyphony),
                             true);
    changed |= commitText(w.edtGroupLoRand, p(&mp_Groups::lorand));
    changed |= commitText(w.edtGroupHiRand, p(&mp_Groups::hirand));
    if (commitText(w.edtGroupName, p(&mp_Groups::Name))) {
        changed = true;
        w.CheckGroupsUndPasseFelderAn(); // the new name in both popups
        g = groupAt(in, in.SelectedGroup);
        if (!g)
            return changed;
    }
    Panel<mp_Groups> q{w.panelShownGroup, *g, behind};
    w.offerGroupFlag(*g);
    changed |= commitCheck(w.chkGroupReleaseGroup, q(&mp_Groups::TriggerOnRelease));
    // High before low, each bounded by the other as stored at its step.
    const qint64 oldLow = g->VeloLow, oldHigh = g->VeloHigh;
    changed |= commitInteger(w.edtGroupVeloHi, q(&mp_Groups::VeloHigh), g->VeloLow, highest(F::Hivel), false, true);
    changed |= commitInteger(w.edtGroupVeloLo, q(&mp_Groups::VeloLow), lowest(F::Lovel), g->VeloHigh, false);
    // The name the open made tells the range: it follows the range as the
    // velocity tool's rewrite does, at every step of the typing, so any pace
    // ends alike. A name the user gave stays.
    if ((g->VeloLow != oldLow || g->VeloHigh != oldHigh) && IsDefaultGroupName(g->Name, oldLow, oldHigh)) {
        g->Name = VeloSplits::renamedForVelocities(g->Name, g->VeloLow, g->VeloHigh);
        w.panelShownGroup.Name = g->Name;
        WriteFieldText(w.edtGroupName, g->Name, false);
        w.CheckGroupsUndPasseFelderAn(); // the new name in both popups
    }
    return changed;
}

bool commitTriggerFields(Window1& w, bool& behind)
{
    mp_Groups* g = groupAt(w.instrument, w.instrument.SelectedGroup);
    if (!g)
        return false;
    Panel<mp_Groups> p{w.panelShownGroup, *g, behind};
    bool changed = false;
    changed |= commitTrigger(w.edtTriggerByNoteNr, p(&mp_Groups::sw_last_notenr));
    changed |= commitTrigger(w.edtTriggerByControllerNr, p(&mp_Groups::sw_controllernr));
    changed |= commitTrigger(w.edtLoRangeSelectBy, p(&mp_Groups::sw_controllerlow));
    changed |= commitTrigger(w.edtHiRangeSelectBy, p(&mp_Groups::sw_controllerhigh));
    return changed;
}

// A zone no note plays, as the key fields begin to take its keys: its text
// and keys are noted (once; the note holds while the text is one it left).
void noteNoNoteKeys(Window1& w, qint64 zoneIndex)
{
    const mp_Zones& z = w.instrument.ZoneSamples[static_cast<size_t>(zoneIndex)];
    Window1::NoNoteTyping& n = w.panelNoNote;
    if (n.zone == zoneIndex && (z.ExtendedParameters == n.text || z.ExtendedParameters == n.played))
        return;
    n = {};
    if (w.instrument.playsOnNoNote(z))
        n = {zoneIndex, z.ExtendedParameters, ExtendedParamsEdit::withoutKeyItems(z.ExtendedParameters), z.KeyLow,
             z.KeyHigh};
}

// Keys typed into a zone no note played make it play on them: its key items,
// written behind the keys, would leave it to no note. Keys typed back to
// what they were leave it as it was, so any pace of typing ends alike.
// Whether the zone's text changed.
bool playTypedKeys(Window1& w, qint64 zoneIndex)
{
    Window1::NoNoteTyping& n = w.panelNoNote;
    if (n.zone != zoneIndex)
        return false;
    mp_Zones& z = w.instrument.ZoneSamples[static_cast<size_t>(zoneIndex)];
    const QString& text = z.KeyLow == n.low && z.KeyHigh == n.high ? n.text : n.played;
    const bool changed = z.ExtendedParameters != text;
    if (changed) {
        z.ExtendedParameters = text;
        w.panelShownZone.ExtendedParameters = text;
        // The key field not typed in shows the range the zone now plays on,
        // or none again.
        const bool noKeys = !Instrument::noNoteKeyLine(z).isEmpty();
        WriteFieldText(w.editFieldKeyLow, noKeys ? QString() : QString::number(z.KeyLow), false);
        WriteFieldText(w.editFieldKeyHigh, noKeys ? QString() : QString::number(z.KeyHigh), false);
    }
    // Left, the keys are what was typed.
    if (!w.editFieldKeyLow->hasFocus() && !w.editFieldKeyHigh->hasFocus())
        n = {};
    return changed;
}

// The zone page, into the active zone.
bool commitZoneFields(Window1& w, qint64 zoneIndex, bool& behind)
{
    Instrument& in = w.instrument;
    mp_Zones& z = in.ZoneSamples[static_cast<size_t>(zoneIndex)];
    Panel<mp_Zones> p{w.panelShownZone, z, behind};
    bool changed = false;

    const QString name = w.edtFieldSampleName->text();
    Slot<QString> sample = p(&mp_Zones::Samplename);
    if (!sample.untouched(ShowsText(name, sample.shown, Qt::CaseSensitive)) && sample.store(name.trimmed())) {
        // A typed name says itself whether it is a generator.
        z.SampleIsFile = !Instrument::isGeneratorName(z.Samplename);
        z.looptune = 0; // a new sample carries no loop tuning of the old one
        w.showSamplePath(zoneIndex);
        changed = true;
    }
    changed |= commitInteger(w.editFieldRootkey, p(&mp_Zones::RootKey), lowest(F::PitchKeycenter),
                             highest(F::PitchKeycenter), false);
    noteNoNoteKeys(w, zoneIndex);
    // Low bounded by the high key before its step, high by the low just stored.
    // A zone no note plays shows no key range: its empty field is no edit.
    changed |= commitInteger(w.editFieldKeyLow, p(&mp_Zones::KeyLow), lowest(F::Lokey), z.KeyHigh, false,
                             !Instrument::noNoteKeyLine(w.panelShownZone).isEmpty());
    changed |= commitInteger(w.editFieldKeyHigh, p(&mp_Zones::KeyHigh), z.KeyLow, highest(F::Hikey), false, true);
    changed |= playTypedKeys(w, zoneIndex);

    changed |= commitPoint(w.edtSampleStart, p(&mp_Zones::Samplestart));
    changed |= commitPoint(w.edtSampleEnd, p(&mp_Zones::Sampleend));
    changed |= commitPoint(w.edtLoopStart, p(&mp_Zones::loopstart));
    changed |= commitPoint(w.edtLoopEnd, p(&mp_Zones::loopend));

    changed |= commitInteger(w.editFieldVeloLow, p(&mp_Zones::VeloLow), lowest(F::Lovel), z.VeloHigh, false);
    changed |= commitInteger(w.editFieldVeloHigh, p(&mp_Zones::VeloHigh), z.VeloLow, highest(F::Hivel), false, true);

    changed |= commitInteger(w.editFieldTune, p(&mp_Zones::TuneOffset), lowest(F::Tune), highest(F::Tune), true);
    changed |= commitInteger(w.editFieldSemi, p(&mp_Zones::SemitoneOffset), lowest(F::Transpose),
                             highest(F::Transpose), true);
    changed |= commitDecimal(w.editFieldPan, p(&mp_Zones::pan), sfzFieldLowest(F::Pan), sfzFieldHighest(F::Pan));
    changed |= commitDecimal(w.editFieldVolume, p(&mp_Zones::Volume), sfzFieldLowest(F::Volume),
                             sfzFieldHighest(F::Volume));

    // The box showed what the zone plays; only a change of it is an edit.
    changed |= commitCheck(w.chkConstantPitch, p(&mp_Zones::ConstantPitch),
                           sfzPlaysConstantPitch(w.panelShownZone, &w.panelShownGroup));
    changed |= commitCheck(w.chkOneShot, p(&mp_Zones::OneShot));
    const bool warn = z.looptune != 0;
    if (w.imgLooptune->isHidden() == warn)
        w.imgLooptune->setVisible(warn);

    w.offerZoneFlags(z);
    return changed;
}

// The zone's group popup: a choice there moves the zone into that group and
// shows the group. Returns whether the zone moved.
bool commitZoneGroup(Window1& w, qint64 zoneIndex)
{
    Instrument& in = w.instrument;
    const qint64 row = w.ZoneGroupZuordnung->currentIndex();
    mp_Zones& z = in.ZoneSamples[static_cast<size_t>(zoneIndex)];
    // No row, or a row naming no group: nothing to move into.
    if (row == z.GroupNumber || !groupAt(in, row))
        return false;
    z.GroupNumber = row;
    w.mnuGroup->setListIndex(static_cast<int>(row));
    return true;
}

} // namespace

void Window1::UpdateAllFelder()
{
    Instrument& in = instrument;
    const qint64 last = static_cast<qint64>(in.mapGroups.size()) - 1;

    // A shown group beyond the last one: correct it and redisplay, nothing
    // else. With no group at all there is nothing to show, whatever the index.
    if (in.SelectedGroup > last && !(last < 0 && in.SelectedGroup <= 0)) {
        in.SelectedGroup = last;
        CheckGroupsUndPasseFelderAn();
        return;
    }
    if (in.updateInProgress())
        return;

    const qint64 zone = activeZone(in);
    const qint64 shown = groupAt(in, in.SelectedGroup) ? in.SelectedGroup : -1;

    // The fields hold the values of the group and zone they were filled from.
    // When the shown group or the active zone has changed since, the fields
    // belong to another record: show the new one instead of writing into it.
    if (shown != panelFilledGroup || zone != panelFilledZone) {
        FillWerteinZoneTab();
        return;
    }

    bool changed = false;
    bool behind = false; // another window changed a value the user left alone
    if (shown >= 0) {
        changed |= commitGroupFields(*this, behind);
        if (!TriggerParamWerdenAktualisiert)
            changed |= commitTriggerFields(*this, behind);
    }

    bool moved = false;
    if (zone >= 0 && zone < static_cast<qint64>(in.ZoneSamples.size())) {
        changed |= commitZoneFields(*this, zone, behind);
        moved = commitZoneGroup(*this, zone);
    }

    if (changed || moved) {
        // The map shows the new values; the fields keep what the user typed.
        const UpdateFlagGuard hold(in);
        RefreshZoneImage();
    }
    // The fields left alone show the model again; those just stored do.
    if (behind)
        FillWerteinZoneTab();
}
