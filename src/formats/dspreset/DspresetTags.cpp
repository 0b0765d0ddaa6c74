#include "formats/dspreset/DspresetTags.h"

#include "formats/dspreset/DspresetPlayed.h"
#include "model/FieldNumbers.h"
#include "model/Instrument.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

using F = SfzOpField;

// A number of an item as players read it; none where they read none.
bool numberOf(const SfzOpcodeEntry& entry, QStringView value, qint64& n)
{
    double number = 0;
    if (value.isNull() || !sfzEntryNumber(entry, value, number))
        return false;
    n = static_cast<qint64>(number);
    return true;
}

// The zone's, of the item it plays with.
bool numberOf(const mp_Zones& z, const mp_Groups& g, SfzOpField opcode, qint64& n)
{
    const SfzOpcodeEntry& entry = sfzEntryOf(opcode);
    return numberOf(entry, dspresetPlayedItem(z, g, entry).value, n);
}

} // namespace

qint64 dspresetVoiceLimit(QStringView value)
{
    qint64 voices = 0;
    return numberOf(sfzEntryOf(F::Polyphony), value, voices) ? std::max<qint64>(voices, 1) : -1;
}

qint64 dspresetGroupVoices(const mp_Groups& g)
{
    if (g.Voices > 0)
        return g.Voices;
    return dspresetVoiceLimit(dspresetLastItem(g.ExtendedParameters, sfzEntryOf(F::Polyphony)));
}

qint64 dspresetPlayedVoices(const mp_Zones& z, const mp_Groups& g)
{
    const DspresetItem own = dspresetPlayedItem(z, g, sfzEntryOf(F::Polyphony));
    return own.own ? dspresetVoiceLimit(own.value) : dspresetGroupVoices(g);
}

DspresetTags dspresetTags(const Instrument& in, const std::vector<qint64>& exported)
{
    DspresetTags out;
    out.ofZone.resize(in.ZoneSamples.size());
    out.silencedBy.resize(in.ZoneSamples.size());
    out.limitOfNumber.assign(in.mapGroups.size(), false);
    // A number's limit is set by every group header and region that plays
    // with both a number and a polyphony, whatever level gives either; the
    // last in the saved file's order (group by group) holds.
    std::map<qint64, qint64> limits;
    std::vector<std::vector<size_t>> zonesOf(in.mapGroups.size());
    for (size_t zi = 0; zi < in.ZoneSamples.size(); ++zi) {
        const mp_Zones& z = in.ZoneSamples[zi];
        if (z.GroupNumber >= 0 && z.GroupNumber < static_cast<qint64>(in.mapGroups.size()) && !z.Samplename.isEmpty())
            zonesOf[static_cast<size_t>(z.GroupNumber)].push_back(zi);
    }
    for (size_t gi = 0; gi < in.mapGroups.size(); ++gi) {
        const mp_Groups& g = in.mapGroups[gi];
        const SfzOpcodeEntry& group = sfzEntryOf(F::Group);
        if (qint64 number = 0, voices = dspresetGroupVoices(g);
            voices > 0 && numberOf(group, dspresetLastItem(g.ExtendedParameters, group), number)) {
            limits[number] = voices;
            out.limitOfNumber[gi] = true;
        }
        for (const size_t zi : zonesOf[gi]) {
            const mp_Zones& z = in.ZoneSamples[zi];
            qint64 regionNumber = 0;
            numberOf(z, g, F::Group, regionNumber);
            if (const qint64 voices = dspresetPlayedVoices(z, g); regionNumber != 0 && voices > 0)
                limits[regionNumber] = voices;
        }
    }
    std::vector<qint64> numbers(in.ZoneSamples.size(), 0);
    std::set<qint64> silencing;
    for (const qint64 zi : exported) {
        const mp_Zones& z = in.ZoneSamples[static_cast<size_t>(zi)];
        const mp_Groups& g = in.mapGroups[static_cast<size_t>(z.GroupNumber)];
        numberOf(z, g, F::Group, numbers[static_cast<size_t>(zi)]);
        qint64 by = 0;
        if (numberOf(z, g, F::OffBy, by)) {
            out.silencedBy[static_cast<size_t>(zi)] = QStringLiteral("sfz_group%1").arg(by);
            silencing.insert(by);
        }
    }
    for (const qint64 zi : exported) {
        const size_t k = static_cast<size_t>(zi);
        const qint64 number = numbers[k];
        std::vector<DspresetTag>& tags = out.ofZone[k];
        if (const auto limit = limits.find(number); limit != limits.end())
            tags.push_back({QStringLiteral("tag_polygroup%1polyphony%2").arg(number).arg(limit->second), limit->second});
        if (silencing.count(number))
            tags.push_back({QStringLiteral("sfz_group%1").arg(number), 0});
        // A region's polyphony counts its own voices too: its group's tag
        // holds the group's, but where the group's limit is its number's,
        // and its number's tag holds it where that limit is no higher.
        const mp_Zones& z = in.ZoneSamples[k];
        const mp_Groups& g = in.mapGroups[static_cast<size_t>(z.GroupNumber)];
        const bool ownItem = dspresetPlayedItem(z, g, sfzEntryOf(F::Polyphony)).own;
        const qint64 own =
            ownItem || out.limitOfNumber[static_cast<size_t>(z.GroupNumber)] ? dspresetPlayedVoices(z, g) : 0;
        const auto limit = limits.find(number);
        if (own > 0 && (limit == limits.end() || limit->second > own))
            tags.push_back({QStringLiteral("tag_zone%1polyphony%2").arg(zi).arg(own), own});
    }
    return out;
}
