#include "formats/sfz/SfzKeptSections.h"

#include <algorithm>

std::vector<KeptSectionPlace> keptSectionPlaces(const std::vector<SfzKeptSection>& sections,
                                                const std::vector<qint64>& zonesOfGroup, qint64 onlyGroup)
{
    const qint64 groupCount = static_cast<qint64>(zonesOfGroup.size());
    std::vector<KeptSectionPlace> out;
    out.reserve(sections.size());
    for (const SfzKeptSection& s : sections) {
        KeptSectionPlace p{s.group, std::max<qint64>(s.regionsBefore, 0), &s};
        if (p.group < 0) {
            p.group = s.beforeControl ? -1 : 0;
            p.region = s.beforeControl ? 0 : -1;
        } else if (p.group >= groupCount) {
            p = {groupCount, -1, &s};
        } else if (p.region >= zonesOfGroup[static_cast<size_t>(p.group)]) {
            p = {p.group + 1, -1, &s}; // behind its last region
        }
        if (onlyGroup >= 0 && p.group >= 0 && p.group != onlyGroup)
            p = p.group < onlyGroup ? KeptSectionPlace{onlyGroup, -1, &s} : KeptSectionPlace{groupCount, -1, &s};
        out.push_back(p);
    }
    std::stable_sort(out.begin(), out.end(), [](const KeptSectionPlace& a, const KeptSectionPlace& b) {
        return a.group < b.group || (a.group == b.group && a.region < b.region);
    });
    return out;
}

qsizetype keptTextAsItStands(const QString& text)
{
    // As the reader takes it: the first base64data of a <sample> section
    // with no other "<" in front of it. The reader keeps the opcode in lower
    // case, on a line of its own.
    static const QLatin1String kHeader("<sample>\r\n");
    if (!text.startsWith(kHeader, Qt::CaseInsensitive))
        return text.size();
    const qsizetype at = text.indexOf(QLatin1String("\r\n base64data="), kHeader.size() - 2);
    const qsizetype otherHeader = text.indexOf(u'<', 1);
    if (at < 0 || (otherHeader >= 0 && otherHeader < at))
        return text.size();
    return at + 2;
}
