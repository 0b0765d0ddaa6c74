#include "formats/dspreset/DspresetTags.h"

#include "formats/dspreset/DspresetPlayed.h"
#include "formats/sfz/SfzReaderHelpers.h"
#include "model/FieldNumbers.h"
#include "model/Instrument.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

const QStringView kGroup = u"group";
const QStringView kOffBy = u"off_by";
const QStringView kPolyphony = u"polyphony";

// A number as players read it; none where they read none.
bool wholeOf(QStringView value, qint64& n)
{
    return !value.isNull() && ReadSfzWholeNumber(value, n);
}

// The polyphony a region plays with: its own line's (none where players
// read no number above 0 in it), else its group's; 0 for none.
qint64 playedPolyphony(const mp_Zones& z, const mp_Groups& g)
{
    const QStringView own = sfzLastItemValue(z.ExtendedParameters, kPolyphony);
    if (own.isNull())
        return g.Voices > 0 ? g.Voices : 0;
    qint64 voices = 0;
    return wholeOf(own, voices) && voices > 0 ? voices : 0;
}

// The polyphony a header or region sets its number's limit to, as sfizz
// reads it (none below 0): its own line's, else its group's field, else a
// line of its group's text the field does not hold (polyphony=0); -1 for none.
qint64 numberPolyphony(const mp_Zones* z, const mp_Groups& g)
{
    QStringView v = z ? sfzLastItemValue(z->ExtendedParameters, kPolyphony) : QStringView();
    if (v.isNull() && g.Voices > 0)
        return g.Voices;
    if (v.isNull())
        v = sfzLastItemValue(g.ExtendedParameters, kPolyphony);
    qint64 voices = 0;
    return wholeOf(v, voices) ? std::max<qint64>(voices, 0) : -1;
}

} // namespace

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
        qint64 number = 0;
        if (const qint64 voices = numberPolyphony(nullptr, g);
            voices >= 0 && wholeOf(sfzLastItemValue(g.ExtendedParameters, kGroup), number)) {
            limits[number] = voices;
            out.limitOfNumber[gi] = g.Voices > 0;
        }
        for (const size_t zi : zonesOf[gi]) {
            const mp_Zones& z = in.ZoneSamples[zi];
            const qint64 regionNumber = dspresetPlayedWhole(z, g, kGroup, 0);
            if (const qint64 voices = numberPolyphony(&z, g); regionNumber != 0 && voices >= 0)
                limits[regionNumber] = voices;
        }
    }
    // sfizz counts a number's voices against its limit before each new note
    // and stops the oldest at the limit or above: a limit of 0 stops one at
    // every new note, as a limit of 1 does.
    for (auto& [number, voices] : limits)
        voices = std::max<qint64>(voices, 1);
    std::vector<qint64> numbers(in.ZoneSamples.size(), 0);
    std::set<qint64> silencing;
    for (const qint64 zi : exported) {
        const mp_Zones& z = in.ZoneSamples[static_cast<size_t>(zi)];
        const mp_Groups& g = in.mapGroups[static_cast<size_t>(z.GroupNumber)];
        numbers[static_cast<size_t>(zi)] = dspresetPlayedWhole(z, g, kGroup, 0);
        qint64 by = 0;
        if (wholeOf(dspresetPlayedText(z, g, kOffBy), by)) {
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
        const bool ownItem = !sfzLastItemValue(z.ExtendedParameters, kPolyphony).isNull();
        const qint64 own = ownItem || out.limitOfNumber[static_cast<size_t>(z.GroupNumber)] ? playedPolyphony(z, g) : 0;
        const auto limit = limits.find(number);
        if (own > 0 && (limit == limits.end() || limit->second > own))
            tags.push_back({QStringLiteral("tag_zone%1polyphony%2").arg(zi).arg(own), own});
    }
    return out;
}
