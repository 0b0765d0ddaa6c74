#include "formats/dspreset/DspresetTags.h"

#include "formats/dspreset/DspresetPlayed.h"
#include "formats/sfz/SfzReaderHelpers.h"
#include "model/FieldNumbers.h"
#include "model/Instrument.h"

#include <map>
#include <set>

namespace {

const QStringView kGroup = u"group";
const QStringView kOffBy = u"off_by";

// A number as players read it; none where they read none.
bool wholeOf(QStringView value, qint64& n)
{
    return !value.isNull() && ReadSfzWholeNumber(value, n);
}

} // namespace

DspresetTags dspresetTags(const Instrument& in, const std::vector<qint64>& exported)
{
    DspresetTags out;
    out.ofZone.resize(in.ZoneSamples.size());
    out.silencedBy.resize(in.ZoneSamples.size());
    out.limitOfNumber.assign(in.mapGroups.size(), false);
    // A later header's limit of the same number replaces an earlier one.
    std::map<qint64, qint64> limits;
    for (size_t gi = 0; gi < in.mapGroups.size(); ++gi) {
        const mp_Groups& g = in.mapGroups[gi];
        qint64 number = 0;
        if (g.Voices > 0 && wholeOf(sfzLastItemValue(g.ExtendedParameters, kGroup), number)) {
            limits[number] = g.Voices;
            out.limitOfNumber[gi] = true;
        }
    }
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
        // A region takes its group's polyphony as its own too, which the
        // group's tag holds but where it counts a number.
        const mp_Zones& z = in.ZoneSamples[k];
        qint64 own = 0;
        if (!wholeOf(sfzLastItemValue(z.ExtendedParameters, u"polyphony"), own) &&
            out.limitOfNumber[static_cast<size_t>(z.GroupNumber)])
            own = in.mapGroups[static_cast<size_t>(z.GroupNumber)].Voices;
        if (own > 0)
            tags.push_back({QStringLiteral("tag_zone%1polyphony%2").arg(zi).arg(own), own});
    }
    return out;
}
