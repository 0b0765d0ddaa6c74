// The model shown in the field panel and the group popups. Showing changes
// nothing: these methods read the instrument and write controls only.
#include "ui/main/Window1.h"

#include "formats/sfz/SfzReaderHelpers.h"
#include "model/SfzWords.h"
#include "ui/main/PanelTexts.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QStringBuilder>

namespace {

// Rows are replaced without a change event: emptying a popup must not move
// the shown group.
void fillGroupRows(PopupMenu* popup, const std::vector<mp_Groups>& groups)
{
    const QSignalBlocker blocker(popup);
    popup->clear();
    for (const mp_Groups& g : groups)
        popup->addItem(g.Name);
}

void writeValue(CheckBox* box, bool value)
{
    if (box->isChecked() != value)
        box->setChecked(value);
}

} // namespace

void Window1::CheckGroupsUndPasseFelderAn()
{
    PopupMenu* main = mnuGroup;
    if (main)
        fillGroupRows(main, instrument.mapGroups);
    fillGroupRows(ZoneGroupZuordnung, instrument.mapGroups);

    // The shown group always names a group, and is never -1, also when the
    // instrument has none.
    const qint64 last = static_cast<qint64>(instrument.mapGroups.size()) - 1;
    if (instrument.SelectedGroup > last)
        instrument.SelectedGroup = last;
    if (instrument.SelectedGroup < 0)
        instrument.SelectedGroup = 0;
    const int row = last >= 0 ? static_cast<int>(instrument.SelectedGroup) : -1;

    if (main) {
        // Its change handler stores the row and redraws, once.
        main->setListIndex(row);
        if (row < 0)
            RefreshZoneImage(); // the handler takes no row -1: redraw here
    } else {
        // Before the form has its group popup: the same without it.
        if (row >= 0)
            instrument.SelectedGroup = row;
        RefreshZoneImage();
    }
}

const mp_Groups* Window1::shownGroup() const
{
    const qint64 g = instrument.SelectedGroup;
    if (g < 0 || g >= static_cast<qint64>(instrument.mapGroups.size()))
        return nullptr;
    return &instrument.mapGroups[static_cast<size_t>(g)];
}

void Window1::FillWerteinZoneTab()
{
    if (instrument.updateInProgress())
        return;

    ZoneListRows rows = zoneListRows();
    const qint64 active = rows.active;
    FillZoneList(std::move(rows));

    const mp_Groups* group = shownGroup();
    // Another group or zone shown: the field typed in was the old one's, and
    // shows the new value like every other.
    if ((group ? instrument.SelectedGroup : -1) != panelFilledGroup || active != panelFilledZone) {
        auto* typed = qobject_cast<TextField*>(QApplication::focusWidget());
        if (typed && PagePanel1->isAncestorOf(typed))
            typed->setModified(false);
    }
    if (group)
        FillGroupFields(*group);

    if (active >= 0) {
        FillZoneFields(active, active != panelFilledZone);
        LeseTriggerParamAusUndSetzeUm();
        SelectByDeaktieren();
    } else {
        EmptyZoneFields();
        LeseTriggerParamAusUndSetzeUm();
        SelectByDeaktieren();
        ZoneGroupZuordnung->setListIndex(-1);
    }

    panelFilledGroup = group ? instrument.SelectedGroup : -1;
    panelFilledZone = active;
    if (group)
        panelShownGroup = *group;
    if (active >= 0)
        panelShownZone = instrument.ZoneSamples[static_cast<size_t>(active)];
}

Window1::ZoneListRows Window1::zoneListRows() const
{
    ZoneListRows rows;
    const auto& zones = instrument.ZoneSamples;
    rows.zones.reserve(zones.size());
    rows.names.reserve(zones.size());
    for (size_t i = 0; i < zones.size(); ++i) {
        const mp_Zones& z = zones[i];
        if (z.GroupNumber != instrument.SelectedGroup)
            continue;
        rows.zones.push_back(qint64(i));
        // The map does not draw it: the row says why.
        rows.names.push_back(instrument.playsOnNoNote(z) ? z.Samplename + QLatin1String(" (no note plays it)")
                                                          : z.Samplename);
        // The first selected zone, as the commit and GetActiveSamplezoneNumber take it.
        if (z.Selected && rows.active < 0) {
            rows.active = qint64(i);
            rows.activeRow = int(rows.zones.size()) - 1;
        }
    }
    return rows;
}

QString Window1::ZoneListRows::text(qsizetype row) const
{
    return QString::number(zones[size_t(row)]) % QLatin1String(": ") % names[size_t(row)];
}

void Window1::refillZoneList()
{
    // Zones reordered or renumbered under the update flag: the rows name the
    // zones by their index, so they follow now, not at the next redisplay.
    FillZoneList(zoneListRows());
    // The fields hold the values of the zone by its old number, which may
    // now be another zone's: the next commit shows the model instead of
    // writing them anywhere.
    panelFilledZone = -2;
}

void Window1::rewriteZoneList(const ZoneListRows& rows)
{
    ListBox* list = listBoxSampleNames;
    const int before = list->count();
    const int after = int(rows.size());
    // The rows kept keep their items; only those whose zone or name moved get
    // a new text. Rows beyond the new end go, new ones are added at the end.
    if (after < before)
        list->model()->removeRows(after, before - after);
    if (after != before) {
        // As a list filled afresh: at the top, no current row.
        list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        list->scrollToTop();
    }
    const ZoneListRows& shown = m_zoneListRows;
    const bool known = shown.size() == qsizetype(before);
    const int kept = std::min(before, after);
    {
        // One change signal for all rewritten rows, not one per row: a
        // signal per row (setText alone, also under setUpdatesEnabled) makes
        // a sort of 50,000 zones a fifth slower (bench_ui_commands
        // BM_SortZones), QListWidget has no batch change of texts, and a
        // reset would lose the scroll place. Only the view listens (nothing
        // connects itemChanged); it redraws the range as it would each row.
        QAbstractItemModel* model = list->model();
        const QSignalBlocker quiet(model);
        for (int i = 0; i < kept; ++i) {
            const size_t r = size_t(i);
            if (!known || shown.zones[r] != rows.zones[r] || shown.names[r] != rows.names[r])
                list->item(i)->setText(rows.text(i));
        }
    }
    if (kept > 0)
        emit list->model()->dataChanged(list->model()->index(0, 0), list->model()->index(kept - 1, 0),
                                         {Qt::DisplayRole});
    if (after > before) {
        QStringList added;
        added.reserve(after - before);
        for (int i = before; i < after; ++i)
            added << rows.text(i);
        list->addItems(added);
    }
}

void Window1::FillZoneList(ZoneListRows rows)
{
    const int activeRow = rows.activeRow;
    ListBox* list = listBoxSampleNames;
    const QSignalBlocker blocker(list);
    if (rows.size() == 0) {
        if (list->count() > 0)
            list->clear();
        m_zoneListRows = {};
        m_zoneListBoldRow = -1;
        return;
    }
    auto setBold = [](QListWidgetItem* item, bool bold) {
        QFont font = item->font();
        if (font.bold() != bold) {
            font.setBold(bold);
            item->setFont(font);
        }
    };
    const bool sameTexts = list->count() == rows.size() && rows.sameTexts(m_zoneListRows);
    if (!sameTexts)
        rewriteZoneList(rows);
    // Only this function sets a row bold, and it did so on one row at most.
    for (QListWidgetItem* item : list->selectedItems())
        if (list->row(item) != activeRow)
            item->setSelected(false);
    if (m_zoneListBoldRow >= 0 && m_zoneListBoldRow != activeRow && m_zoneListBoldRow < list->count())
        setBold(list->item(m_zoneListBoldRow), false);
    // A new active row or new rows bring the active row into sight; an
    // unchanged one leaves the list where the user scrolled it.
    const bool follow = activeRow != m_zoneListBoldRow || !sameTexts;
    m_zoneListRows = std::move(rows);
    m_zoneListBoldRow = activeRow;
    if (activeRow >= 0) {
        QListWidgetItem* item = list->item(activeRow);
        setBold(item, true);
        item->setSelected(true);
        if (follow)
            list->scrollToItem(item);
        ZoneGroupZuordnung->setListIndex(static_cast<int>(instrument.SelectedGroup));
    }
}

void Window1::FillGroupFields(const mp_Groups& g)
{
    offerGroupFlag(g);
    writeValue(chkGroupReleaseGroup, g.TriggerOnRelease);
    WriteFieldText(edtGroupName, g.Name, true);
    WriteFieldText(edtGroupVeloHi, QString::number(g.VeloHigh), true);
    WriteFieldText(edtGroupVeloLo, QString::number(g.VeloLow), true);
    WriteFieldText(edtGroupLoRand, g.lorand, true);
    WriteFieldText(edtGroupHiRand, g.hirand, true);
    WriteFieldText(edtGroupVolume, StringConvertDoubleWithZeroAsEmpty(g.Volume), true);
    WriteFieldText(edtGroupVoices, StringConvertWithZeroAsEmpty(g.Voices), true);
    WriteFieldText(edtGroupPan, StringConvertDoubleWithZeroAsEmpty(g.Pan), true);
}

void Window1::FillZoneFields(qint64 zoneIndex, bool zoneChanged)
{
    const mp_Zones& z = instrument.ZoneSamples[static_cast<size_t>(zoneIndex)];

    // The path label follows the shown sample: rebuilt, and the file asked
    // after, only when the name or the zone shown changes. Two zones of one
    // sample name in different folders each show their own path.
    const bool nameWritten = WriteFieldText(edtFieldSampleName, z.Samplename, false, Qt::CaseSensitive);
    if (nameWritten || zoneChanged) {
        if (nameWritten)
            edtFieldSampleName->repaint();
        showSamplePath(zoneIndex);
    }

    // The key fields' text-change handlers bring their note-name labels along.
    WriteFieldText(editFieldRootkey, QString::number(z.RootKey), true);
    // A zone its key lines leave to no note has no key range to show.
    const bool noKeys = !Instrument::noNoteKeyLine(z).isEmpty();
    WriteFieldText(editFieldKeyLow, noKeys ? QString() : QString::number(z.KeyLow), true);
    WriteFieldText(editFieldKeyHigh, noKeys ? QString() : QString::number(z.KeyHigh), true);
    WriteFieldText(editFieldVeloLow, QString::number(z.VeloLow), true);
    WriteFieldText(editFieldVeloHigh, QString::number(z.VeloHigh), true);
    WriteFieldText(editFieldPan, StringConvertDoubleWithZeroAsEmpty(z.pan), true);
    WriteFieldText(editFieldVolume, StringConvertDoubleWithZeroAsEmpty(z.Volume), true);
    WriteFieldText(edtLoopStart, SamplePointText(z.loopstart), true);
    WriteFieldText(edtLoopEnd, SamplePointText(z.loopend), true);
    WriteFieldText(edtSampleStart, SamplePointText(z.Samplestart), true);
    WriteFieldText(edtSampleEnd, SamplePointText(z.Sampleend), true);
    WriteFieldText(editFieldTune, StringConvertWithZeroAsEmpty(z.TuneOffset), true);
    WriteFieldText(editFieldSemi, StringConvertWithZeroAsEmpty(z.SemitoneOffset), true);

    // An overridden flag's box still shows the zone's flag; the
    // constant-pitch box shows what the zone plays, which its group's text
    // (and what <master> and <global> gave it) may decide.
    offerZoneFlags(z);
    writeValue(chkConstantPitch, sfzPlaysConstantPitch(z, shownGroup()));
    writeValue(chkOneShot, z.OneShot);
}

void Window1::offerGroupFlag(const mp_Groups& g)
{
    chkGroupReleaseGroup->setEnabled(
        !Instrument::textOverrides(g.ExtendedParameters, Instrument::OverriddenFlag::TriggerOnRelease));
}

void Window1::offerZoneFlags(const mp_Zones& z)
{
    const mp_Groups* group = shownGroup();
    auto overridden = [&](Instrument::OverriddenFlag flag) {
        return Instrument::textOverrides(z.ExtendedParameters, flag) ||
               (group && Instrument::textOverrides(group->ExtendedParameters, flag));
    };
    chkConstantPitch->setEnabled(!overridden(Instrument::OverriddenFlag::ConstantPitch));
    chkOneShot->setEnabled(!overridden(Instrument::OverriddenFlag::OneShot));
}

void Window1::EmptyZoneFields()
{
    // Written on every run without comparing, but for the field being typed
    // in; nothing is repainted at once.
    showSamplePath(-1);
    editFieldSemi->setTextUnlessTyped(QString());
    edtFieldSampleName->setTextUnlessTyped(QString());
    TrggerByNone->setChecked(true);
    for (TextField* field : {editFieldTune, editFieldRootkey, editFieldKeyLow, editFieldKeyHigh, editFieldVeloLow,
                             editFieldVeloHigh, editFieldPan, editFieldVolume, edtLoopEnd, edtLoopStart,
                             edtSampleStart, edtSampleEnd})
        field->setTextUnlessTyped(QString());
    // No zone, no flag and no override: the boxes as in a fresh window.
    for (CheckBox* box : {chkOneShot, chkConstantPitch}) {
        writeValue(box, false);
        box->setEnabled(true);
    }
}
