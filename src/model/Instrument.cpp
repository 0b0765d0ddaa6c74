#include "model/Instrument.h"

#include <algorithm>
#include <limits>

namespace {
Host g_quietHost;
}

Instrument::Instrument(Host* host) : m_host(host ? host : &g_quietHost) {}

void Instrument::setHost(Host* host)
{
    m_host = host ? host : &g_quietHost;
}

void Instrument::setInstrumentName(const QString& name)
{
    if (name == m_instrumentName)
        return;
    m_instrumentName = name;
    m_host->instrumentTextsChanged();
}

void Instrument::setOffsetPath(const QString& path)
{
    if (path == m_offsetPath)
        return;
    m_offsetPath = path;
    m_host->instrumentTextsChanged();
}

mp_Zones Instrument::defaultZone()
{
    return mp_Zones{};
}

mp_Groups Instrument::defaultGroup()
{
    mp_Groups g;
    g.Name = QStringLiteral("Group 01");
    return g;
}

void Instrument::InitClearMultisample()
{
    SampleNrWirdPerMausEditiert = -1;
    GeraedeLaeuftUpdate = true;
    GlobalAdditionals.clear();
    keptSfzSections.clear();
    openingComments.clear();
    closingComments.clear();
    OriginalSFZFileText.clear();
    OriginalSFZFileWindows1252 = false;
    OriginalSFZPath.clear();
    FrageMerkDirDieAntwort.clear();
    mapGroups.clear();
    ZoneSamples.clear();
    GruppenNamenNurBeimImport.clear();
    mapGroups.push_back(defaultGroup());
    SelectedGroup = 0;
    setOffsetPath({});
    setInstrumentName({});
    m_host->setWindowTitle(m_host->strAppNameAndVersion());
    GeraedeLaeuftUpdate = false;
    m_host->CheckGroupsUndPasseFelderAn();
    // Only after the redisplay: it may still look at the file just dropped.
    OriginalOpenSFZFile.clear();
    OriginalOpenSFZFileSeen = {};
    KeinSpeichernDaUnsupportedParams = false;
    openValueChanges.clear();
    sampleFilesRenamedOnDisk = false;
}

void Instrument::FillTestSamples()
{
    mapGroups.push_back(defaultGroup());
    KeinSpeichernDaUnsupportedParams = false;
    OriginalSFZFileWindows1252 = false;
    OriginalOpenSFZFile.clear();
    OriginalOpenSFZFileSeen = {};
}

qint64 Instrument::GetActiveSamplezoneNumber() const
{
    for (size_t i = 0; i < ZoneSamples.size(); ++i) {
        const mp_Zones& z = ZoneSamples[i];
        if (z.GroupNumber == SelectedGroup && z.Selected)
            return static_cast<qint64>(i);
    }
    return -1;
}

namespace {

// The group a kept section stood in has gone: it stands behind the regions
// of the group before (-1: in front of every group, behind <control>).
void standBehindGroup(SfzKeptSection& s, qint64 groupBefore)
{
    s.group = groupBefore;
    s.regionsBefore = std::numeric_limits<qint64>::max();
    s.beforeControl = false;
}

} // namespace

void Instrument::BereinigeUngenutzteGruppen()
{
    if (ZoneSamples.empty() || mapGroups.size() == 1)
        return;
    GeraedeLaeuftUpdate = true;
    m_host->setTimerEnabled(false);

    const qint64 groupCount = static_cast<qint64>(mapGroups.size());
    std::vector<bool> used(mapGroups.size(), false);
    for (const mp_Zones& z : ZoneSamples)
        if (z.GroupNumber >= 0 && z.GroupNumber < groupCount)
            used[static_cast<size_t>(z.GroupNumber)] = true;

    // Unused groups go in ascending order, but never the last one standing.
    // Removing a group keeps the used-ness of every other group, so one pass
    // decides them all.
    std::vector<qint64> removedBelow(mapGroups.size() + 1, 0);
    std::vector<mp_Groups> kept;
    qint64 remaining = groupCount;
    qint64 removed = 0;
    for (qint64 i = 0; i < groupCount; ++i) {
        removedBelow[static_cast<size_t>(i)] = removed;
        if (!used[static_cast<size_t>(i)] && remaining > 1) {
            --remaining;
            ++removed;
        } else {
            kept.push_back(std::move(mapGroups[static_cast<size_t>(i)]));
        }
    }
    removedBelow[static_cast<size_t>(groupCount)] = removed;
    mapGroups = std::move(kept);

    for (mp_Zones& z : ZoneSamples) {
        if (z.GroupNumber < 0)
            continue;
        // A number past the array is lowered by every removal below it.
        z.GroupNumber -= removedBelow[static_cast<size_t>(std::min(z.GroupNumber, groupCount))];
    }
    for (SfzKeptSection& s : keptSfzSections) {
        if (s.group < 0)
            continue;
        if (s.group >= groupCount) {
            s.group -= removed;
            continue;
        }
        const size_t g = static_cast<size_t>(s.group);
        if (removedBelow[g + 1] > removedBelow[g])
            standBehindGroup(s, s.group - removedBelow[g] - 1);
        else
            s.group -= removedBelow[g];
    }
    SelectedGroup = std::min<qint64>(SelectedGroup, static_cast<qint64>(mapGroups.size()) - 1);

    GeraedeLaeuftUpdate = false;
    m_host->setTimerEnabled(true);
    m_host->CheckGroupsUndPasseFelderAn();
}

void Instrument::eraseGroup(qint64 removed)
{
    for (mp_Zones& z : ZoneSamples)
        if (z.GroupNumber >= removed)
            --z.GroupNumber;
    mapGroups.erase(mapGroups.begin() + removed);
    for (SfzKeptSection& s : keptSfzSections) {
        if (s.group > removed)
            --s.group;
        else if (s.group == removed)
            standBehindGroup(s, removed - 1);
    }
}

void Instrument::LegeNeueZoneAnAusKopie(qint64 zoneIndex, qint64 groupIndex)
{
    if (zoneIndex < 0 || groupIndex < 0 || zoneIndex >= static_cast<qint64>(ZoneSamples.size()))
        return;
    mp_Zones copy = ZoneSamples[static_cast<size_t>(zoneIndex)];
    copy.Selected = false;
    copy.GroupNumber = groupIndex;
    copy.Samplenr4EXS = 0;
    copy.NeverPlays = false;
    // The comments stay with the zone they were written for.
    copy.CommentsBefore.clear();
    copy.CommentsInside.clear();
    ZoneSamples.push_back(std::move(copy));
}

void Instrument::SortZones()
{
    if (ZoneSamples.empty())
        return;
    GeraedeLaeuftUpdate = true;
    // Stable, so zones equal in both keys keep their order; keys outside
    // 0..127 sort by value and are never lost. The keys are sorted with each
    // zone's place and the zones then moved once: sorting the records
    // themselves would move each of them many times.
    struct SortKey {
        qint64 keyLow, veloLow;
        size_t at;
    };
    std::vector<SortKey> order;
    order.reserve(ZoneSamples.size());
    for (size_t i = 0; i < ZoneSamples.size(); ++i)
        order.push_back({ZoneSamples[i].KeyLow, ZoneSamples[i].VeloLow, i});
    std::stable_sort(order.begin(), order.end(), [](const SortKey& a, const SortKey& b) {
        if (a.keyLow != b.keyLow)
            return a.keyLow < b.keyLow;
        return a.veloLow < b.veloLow;
    });
    std::vector<mp_Zones> sorted;
    sorted.reserve(ZoneSamples.size());
    for (const SortKey& k : order)
        sorted.push_back(std::move(ZoneSamples[k.at]));
    ZoneSamples = std::move(sorted);
    m_host->refillZoneList();
    GeraedeLaeuftUpdate = false;
    m_host->UpdateAllFelder();
}

void Instrument::SelectNone()
{
    for (mp_Zones& z : ZoneSamples)
        z.Selected = false;
    SampleNrWirdPerMausEditiert = -1;
    m_host->setChangeSampleEnabled(false);
}

bool Instrument::IstNochPlatzFreiNebenZone(qint64 zoneIndex, const QString& side) const
{
    if (zoneIndex < 0 || zoneIndex >= static_cast<qint64>(ZoneSamples.size()))
        return false;
    const bool left = side.trimmed().toLower().startsWith(u'l');
    const mp_Zones& z = ZoneSamples[static_cast<size_t>(zoneIndex)];
    if (left ? z.KeyLow < 1 : z.KeyHigh > 126)
        return false;
    const qint64 target = left ? z.KeyLow - 1 : z.KeyHigh + 1;
    for (size_t i = 0; i < ZoneSamples.size(); ++i) {
        if (static_cast<qint64>(i) == zoneIndex)
            continue;
        const mp_Zones& o = ZoneSamples[i];
        if (o.GroupNumber != z.GroupNumber || o.VeloLow > z.VeloHigh || z.VeloLow > o.VeloHigh)
            continue;
        if (o.KeyLow <= target && o.KeyHigh >= target)
            return false;
    }
    return true;
}

void Instrument::DeleteSingleSample(qint64 n)
{
    if (n < 0 || n >= static_cast<qint64>(ZoneSamples.size()))
        return;
    ZoneSamples.erase(ZoneSamples.begin() + n);
    // The later zones moved down: the number under edge editing names
    // another zone now, or none.
    SampleNrWirdPerMausEditiert = -1;
}
