#include "model/InstrumentSnapshot.h"

#include "model/Instrument.h"
#include "model/SavedFields.h"

#include <algorithm>
#include <type_traits>
#include <variant>

namespace {

// Exactly as written: a change of letter case is a change of the file. A
// text still shared with the snapshot is the same without a look at it.
bool same(const QString& a, const QString& b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// Every value a save writes (SavedFields), nothing else: the selection and
// what the map works out for itself are no change, nor is a group's key
// range, which only steers the folding right after an EXS24 import.
template <class Record, class Fields>
bool sameSavedValues(const Record& a, const Record& b, const Fields& fields)
{
    for (const auto& field : fields) {
        const bool equal = std::visit(
            [&](auto member) {
                if constexpr (std::is_same_v<decltype(member), QString Record::*>)
                    return same(a.*member, b.*member);
                else
                    return a.*member == b.*member;
            },
            field.member);
        if (!equal)
            return false;
    }
    return true;
}

bool same(const mp_Zones& a, const mp_Zones& b)
{
    return sameSavedValues(a, b, kSavedZoneFields);
}

bool same(const mp_Groups& a, const mp_Groups& b)
{
    return sameSavedValues(a, b, kSavedGroupFields);
}

bool same(const SfzKeptSection& a, const SfzKeptSection& b)
{
    return a.group == b.group && a.regionsBefore == b.regionsBefore && a.beforeControl == b.beforeControl
        && a.asWritten == b.asWritten && same(a.text, b.text) && same(a.commentsBefore, b.commentsBefore);
}

template <class Record>
bool sameRecords(const std::vector<Record>& a, const std::vector<Record>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Record& x, const Record& y) { return same(x, y); });
}

} // namespace

InstrumentSnapshot::InstrumentSnapshot(const Instrument& instrument)
    : m_zones(instrument.ZoneSamples), m_groups(instrument.mapGroups), m_kept(instrument.keptSfzSections),
      m_globalAdditionals(instrument.GlobalAdditionals), m_name(instrument.instrumentName()),
      m_offsetPath(instrument.offsetPath()), m_openingComments(instrument.openingComments),
      m_closingComments(instrument.closingComments)
{
}

bool InstrumentSnapshot::differsFrom(const Instrument& instrument) const
{
    return !same(m_name, instrument.instrumentName()) || !same(m_offsetPath, instrument.offsetPath())
        || !same(m_globalAdditionals, instrument.GlobalAdditionals) || !sameRecords(m_groups, instrument.mapGroups)
        || !sameRecords(m_kept, instrument.keptSfzSections) || !sameRecords(m_zones, instrument.ZoneSamples)
        || !same(m_openingComments, instrument.openingComments) || !same(m_closingComments, instrument.closingComments);
}
