#pragma once

#include "model/Records.h"

#include <QString>

#include <vector>

class Instrument;

// What a save writes of an instrument, as it stood when it was last opened
// or saved: the zones, the groups, the extra and kept text, the name and the
// offset path. Selection, the shown group and what the map works out for
// itself (overlaps, zones that never play) are no change. The copy shares
// its texts with the instrument.
class InstrumentSnapshot {
public:
    InstrumentSnapshot() = default;
    explicit InstrumentSnapshot(const Instrument& instrument);

    // Whether anything a save writes differs; stops at the first difference.
    bool differsFrom(const Instrument& instrument) const;

private:
    std::vector<mp_Zones> m_zones;
    std::vector<mp_Groups> m_groups;
    std::vector<SfzKeptSection> m_kept;
    QString m_globalAdditionals;
    QString m_name;
    QString m_offsetPath;
    QString m_openingComments;
    QString m_closingComments;
};
