// Zone operations on the instrument: creating and deleting zones, filling
// empty key ranges, the range commands on the shown group and the removal of
// extended parameters.
#include "model/Instrument.h"

#include "model/ExtendedParamsEdit.h"
#include "model/GroupCover.h"
#include "settings/Preferences.h"

#include <algorithm>

namespace {

qint64 clampMidi(qint64 v)
{
    return std::clamp<qint64>(v, 0, 127);
}

// The confirmations put "Cancel" first, as the default button; only the
// destructive button goes ahead, so Escape and closing the box cancel.
constexpr int kConfirmed = 1;

} // namespace

void Instrument::LegeNeueZoneAn(const QString& folder, const QString& fileName, qint64 key,
                                qint64 veloLow, qint64 veloHigh, bool oneShot)
{
    // The zone must name an existing group, whatever the shown group says.
    if (mapGroups.empty())
        mapGroups.push_back(defaultGroup());
    const qint64 lastGroup = static_cast<qint64>(mapGroups.size()) - 1;

    mp_Zones z = defaultZone();
    const qint64 k = clampMidi(key);
    z.RootKey = k;
    z.KeyLow = k;
    z.KeyHigh = k;
    const qint64 low = clampMidi(veloLow);
    const qint64 high = clampMidi(veloHigh);
    // A low velocity above the high one gives one step at the high velocity.
    z.VeloHigh = high;
    z.VeloLow = std::min(low, high);
    z.Selected = false;
    z.OneShot = oneShot;
    z.GroupNumber = std::clamp<qint64>(SelectedGroup, 0, lastGroup);
    z.Samplename = fileName;
    z.SampleIsFile = true;
    z.pathtosample = folder;
    ZoneSamples.push_back(std::move(z));
}

bool Instrument::GroupHasSamples() const
{
    return std::any_of(ZoneSamples.begin(), ZoneSamples.end(),
                       [this](const mp_Zones& z) { return z.GroupNumber == SelectedGroup; });
}

void Instrument::ActionDeleteZone()
{
    if (ZoneSamples.empty())
        return;
    // A flag set by the caller stays set, so its redraw keeps the panel.
    const bool setFlag = !GeraedeLaeuftUpdate;
    GeraedeLaeuftUpdate = true;
    const qint64 n = GetActiveSamplezoneNumber();
    if (n >= 0)
        DeleteSingleSample(n);
    SelectNone();
    if (setFlag)
        GeraedeLaeuftUpdate = false;
    m_host->RefreshZoneImage();
}

void Instrument::CorrectMapUpDown(const QString& mode, const Preferences& prefs)
{
    const QString m = mode.trimmed().toLower();
    const bool upOnly = m == QLatin1String("up");
    const bool downOnly = m == QLatin1String("down");
    const bool both = !upOnly && !downOnly;
    if (ZoneSamples.empty())
        return;

    qint64 p = prefs.prefs_distributeEvenly;
    if (p < 0 || p > 6)
        p = 1;

    // One key at most for each zone of the shown group; every growth is
    // written at once, so later tests see it. Neighbours only widen, so a
    // zone once stopped on a side stays stopped there and is not asked again.
    // The room beside a zone is asked as IstNochPlatzFreiNebenZone would,
    // of a cover of the group's keys instead of a pass over all zones.
    // A zone no note plays lies on no key: it neither grows nor stops another.
    std::vector<size_t> members;
    for (size_t k = 0; k < ZoneSamples.size(); ++k)
        if (ZoneSamples[k].GroupNumber == SelectedGroup && !playsOnNoNote(ZoneSamples[k]))
            members.push_back(k);
    GroupCover cover(ZoneSamples, members);
    std::vector<bool> stoppedUp(ZoneSamples.size(), false);
    std::vector<bool> stoppedDown(ZoneSamples.size(), false);
    auto step = [&](bool up) {
        std::vector<bool>& stopped = up ? stoppedUp : stoppedDown;
        qint64 grown = 0;
        for (size_t k : members) {
            mp_Zones& z = ZoneSamples[k];
            z.Selected = false;
            if (stopped[k])
                continue;
            const bool room = up ? z.KeyHigh <= 126 && !cover.blocked(k, z.KeyHigh + 1)
                                 : z.KeyLow >= 1 && !cover.blocked(k, z.KeyLow - 1);
            if (!room) {
                stopped[k] = true;
                continue;
            }
            if (up)
                ++z.KeyHigh;
            else
                --z.KeyLow;
            cover.addCover(k);
            ++grown;
        }
        return grown;
    };

    // The upward steps of a pass run before the downward ones, so the lower
    // zone takes the keys of an unfinished last pass. Keys only move outward
    // within 0..127, so the passes end.
    for (;;) {
        qint64 grown = 0;
        if ((upOnly || both) && p != 4)
            grown += step(true);
        if (both && (p == 0 || p == 5))
            grown += step(true);
        if (both && p == 0)
            grown += step(true);
        if (both && (p == 2 || p == 6))
            grown += step(false);
        if (both && p == 2)
            grown += step(false);
        if ((downOnly || both) && p != 3)
            grown += step(false);
        if (grown == 0)
            break;
    }
    // One direction only, against the setting: the passes above ran no step.
    if ((upOnly || downOnly) && (p == 3 || p == 4))
        while (step(upOnly) > 0) {
        }
}

bool Instrument::ToolsFixkeyrangestorootkey_Action()
{
    if (ZoneSamples.empty()) {
        m_host->RefreshZoneImage();
        return false;
    }
    GeraedeLaeuftUpdate = true;
    for (mp_Zones& z : ZoneSamples) {
        if (z.GroupNumber != SelectedGroup)
            continue;
        z.Selected = false;
        // Its keys mean nothing, unless they are what leaves it to no note.
        if (playsOnNoNote(z) && !keysCrossed(z))
            continue;
        z.KeyHigh = z.RootKey;
        z.KeyLow = z.RootKey;
    }
    GeraedeLaeuftUpdate = false;
    m_host->RefreshZoneImage();
    return false;
}

bool Instrument::ToolsConvertGroupVelocitytoZones_Action()
{
    QString deletedList;
    qint64 deletedCount = 0;
    if (!ZoneSamples.empty() && !mapGroups.empty()) {
        GeraedeLaeuftUpdate = true;
        if (SelectedGroup >= 0 && SelectedGroup < static_cast<qint64>(mapGroups.size())) {
            const mp_Groups& g = mapGroups[static_cast<size_t>(SelectedGroup)];
            const auto outside = [this, &g](const mp_Zones& z) {
                return z.GroupNumber == SelectedGroup && (z.VeloHigh < g.VeloLow || g.VeloHigh < z.VeloLow);
            };
            // Highest index first, so the list names the zones in that order.
            for (auto it = ZoneSamples.crbegin(); it != ZoneSamples.crend(); ++it) {
                if (outside(*it)) {
                    deletedList += QStringLiteral("\r\n") + it->Samplename;
                    ++deletedCount;
                }
            }
            // One pass: erasing zone by zone moves the later zones once per deletion.
            if (deletedCount > 0) {
                std::erase_if(ZoneSamples, outside);
                SampleNrWirdPerMausEditiert = -1;
            }
            for (mp_Zones& z : ZoneSamples) {
                if (z.GroupNumber != SelectedGroup)
                    continue;
                if (z.VeloLow < g.VeloLow)
                    z.VeloLow = g.VeloLow;
                if (z.VeloHigh > g.VeloHigh)
                    z.VeloHigh = g.VeloHigh;
            }
        }
        // Deleting moved later zones down: no selection and no edge editing
        // may be left on a zone number that now means another zone.
        SelectNone();
    }
    GeraedeLaeuftUpdate = false;
    m_host->CheckGroupsUndPasseFelderAn();
    if (deletedCount > 0)
        m_host->showMessage(QStringLiteral("The following zones have been deleted from this group: ")
                            + QStringLiteral("\r\n") + deletedList);
    return false;
}

bool Instrument::ToolsSetgroupvelocitytofullrange_Action()
{
    GeraedeLaeuftUpdate = true;
    if (SelectedGroup >= 0 && SelectedGroup < static_cast<qint64>(mapGroups.size())) {
        mp_Groups& g = mapGroups[static_cast<size_t>(SelectedGroup)];
        g.VeloHigh = 127;
        g.VeloLow = 0;
    }
    GeraedeLaeuftUpdate = false;
    m_host->CheckGroupsUndPasseFelderAn();
    return false;
}

bool Instrument::EditDeleteallzonesfromgroup_Action()
{
    const int answer = m_host->ask(
        QStringLiteral("Do you really want to remove all zones from current group?"),
        {QStringLiteral("Cancel"), QStringLiteral("Remove all zones from current group")},
        QStringLiteral("All zones will be removed from the current group. You must re-import new "
                       "samples if you want to continue using this group."));
    if (answer != kConfirmed)
        return true;
    if (!GroupHasSamples())
        return false;
    const bool setFlag = !GeraedeLaeuftUpdate;
    GeraedeLaeuftUpdate = true;
    SelectNone();
    std::erase_if(ZoneSamples, [this](const mp_Zones& z) { return z.GroupNumber == SelectedGroup; });
    // Zone numbers moved: the one under edge editing names another now.
    SampleNrWirdPerMausEditiert = -1;
    if (setFlag)
        GeraedeLaeuftUpdate = false;
    m_host->RefreshZoneImage();
    return false;
}

bool Instrument::EditRemovaallextendedparameters_Action()
{
    auto holdsOpcode = [](const QString& text) { return text.contains(u'='); };
    const bool anyOpcode =
        holdsOpcode(GlobalAdditionals) || !keptSfzSections.empty()
        || std::any_of(ZoneSamples.begin(), ZoneSamples.end(),
                       [&](const mp_Zones& z) { return holdsOpcode(z.ExtendedParameters); })
        || std::any_of(mapGroups.begin(), mapGroups.end(),
                       [&](const mp_Groups& g) { return holdsOpcode(g.ExtendedParameters); });
    // A zone no note plays keeps what leaves it so and what starts it:
    // without them a controller layer would sound on its keys, or never.
    const qint64 groupCount = static_cast<qint64>(mapGroups.size());
    std::vector<QString> kept(ZoneSamples.size());
    qint64 noNote = 0;
    for (size_t i = 0; i < ZoneSamples.size(); ++i) {
        const mp_Zones& z = ZoneSamples[i];
        const mp_Groups* g =
            z.GroupNumber >= 0 && z.GroupNumber < groupCount ? &mapGroups[static_cast<size_t>(z.GroupNumber)] : nullptr;
        kept[i] = ExtendedParamsEdit::keptOfNoNoteZone(z, g);
        if (playsOnNoNote(z))
            ++noNote;
    }
    if (anyOpcode) {
        QString explanation =
            QStringLiteral("All SFZ parameters that are not directly supported by this editor will be "
                           "removed from the file. If you are unsure, save the file under a new "
                           "filename after executing this function and check the result in your "
                           "sampler!");
        if (const QString kept = ExtendedParamsEdit::removedKeptSections(*this); !kept.isEmpty())
            explanation += QStringLiteral("\n\n") + kept;
        if (noNote > 0)
            explanation += QStringLiteral("\n\n%1 zone(s) that no note plays keep the key line that says so and "
                                          "the controller trigger that starts them.")
                               .arg(noNote);
        const int answer =
            m_host->ask(QStringLiteral("Do you really want to remove all extended parameters from this instrument?"),
                        {QStringLiteral("Cancel"), QStringLiteral("Remove all extended parameters")}, explanation);
        if (answer != kConfirmed)
            return true;
    }
    GeraedeLaeuftUpdate = true;
    SelectNone();
    for (size_t i = 0; i < ZoneSamples.size(); ++i)
        ZoneSamples[i].ExtendedParameters = std::move(kept[i]);
    for (mp_Groups& g : mapGroups)
        g.ExtendedParameters.clear();
    GlobalAdditionals.clear();
    keptSfzSections.clear();
    GeraedeLaeuftUpdate = false;
    m_host->CheckGroupsUndPasseFelderAn();
    return false;
}
