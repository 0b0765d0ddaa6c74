#pragma once

#include "model/Records.h"

#include <QString>

#include <vector>

// Where the writer puts the SFZ sections that the editor keeps as text.

struct KeptSectionPlace {
    // In group `group` in front of the region at `region` among its zones
    // in stored order; region -1 is in front of the group's header. Group -1
    // region 0 is in front of the <control> section, the group count region
    // -1 behind the last group.
    qint64 group;
    qint64 region;
    const SfzKeptSection* section;

    bool notAfter(qint64 g, qint64 r) const { return group < g || (group == g && region <= r); }
};

// The sections in the order they are written, each with its place.
// zonesOfGroup: how many zones each group has. onlyGroup >= 0: only that
// group is written; the sections of the groups before it come in front of
// it, those of the groups behind it behind it.
std::vector<KeptSectionPlace> keptSectionPlaces(const std::vector<SfzKeptSection>& sections,
                                                const std::vector<qint64>& zonesOfGroup, qint64 onlyGroup);

// Where the part of a kept section's text begins that is written exactly as
// it stands: the embedded data of a <sample>, from its base64data line on
// (it runs to the end of the section). The size of the text when it has none.
qsizetype keptTextAsItStands(const QString& text);
