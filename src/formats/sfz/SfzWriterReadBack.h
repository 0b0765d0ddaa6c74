#pragma once

#include "model/SavedFields.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

class Instrument;

// What a save has written of the instrument, and the comparison of the
// instrument with the one its finished text reads back as (SfzTextReading).

// Which values of a record a line states, one bit per field (ZoneField,
// GroupField): the writer marks each as it writes it, and the read-back
// expects what the open gives without it for every other.
class SfzStated {
public:
    template <class Field>
    void mark(Field f)
    {
        m_bits |= bit(f);
    }
    template <class Field>
    bool has(Field f) const
    {
        return (m_bits & bit(f)) != 0;
    }
    // Every value stated (a test's hand-made record).
    static SfzStated all()
    {
        SfzStated s;
        s.m_bits = ~quint32(0);
        return s;
    }

private:
    template <class Field>
    static quint32 bit(Field f)
    {
        return quint32(1) << static_cast<unsigned>(f);
    }
    quint32 m_bits = 0;
};

struct SfzWrittenGroup {
    qint64 group;      // in mapGroups
    SfzStated stated;  // the values its <group> line states
    bool valuesInZones; // Unify: its values went into its regions, its line holds the name alone
    // The numbers of the <master> and <global> in front of it that hold the
    // polyphony it shares, as the open counts those headers (0: none).
    qint64 masterSet = 0;
    qint64 globalSet = 0;
};

// A region as written: the key opcodes it got, with the last root key
// opcode's value (the key centre may carry a transpose), and the values its
// line states.
struct SfzWrittenZone {
    qint64 zone;  // in ZoneSamples
    qint64 group; // in SfzWritten::groups
    std::optional<qint64> root;
    bool low;
    bool high;
    bool keyOpcode; // "key=": a bound left out is the key it gives
    SfzStated stated;
    // No note plays it: its line states only the keys its text leaves as they are.
    bool noNote = false;
    // In Unify: the zone's and its group's values combined, as written.
    bool combined = false;
    qint64 veloLow = 0;
    qint64 veloHigh = 127;
    double volume = 0.0;
    double pan = 0.0;
};

// The value a zone's line states of a field whose own value is own: in
// Unify its velocities, volume and pan are those combined with its group's.
double sfzWrittenValue(const SfzWrittenZone& written, ZoneField field, double own);

struct SfzWritten {
    std::vector<SfzWrittenGroup> groups; // in text order
    std::vector<SfzWrittenZone> zones;   // in text order
    QStringView looseText;               // the instrument text in front of its first section, if written
};

// A group and a zone as the save's warnings name them: "group 2 (Soft)",
// "zone 5 (a.wav) in group 2 (Soft)".
QString sfzGroupWho(const Instrument& in, qint64 group);
QString sfzZoneWho(const Instrument& in, qint64 zone);

// A group's name as it is written behind its "//": trimmed, a line break
// made a blank, as the comment ends at the line end.
QString sfzWrittenGroupName(const QString& name);

// The number a group's lorand or hirand text is written as: what its start
// reads as ("," as the decimal point); none where it reads as no number.
std::optional<double> sfzWrittenRandomBound(const QString& text);

// Each difference between the instrument saved and the one its text reads
// back as, group by group and zone by zone: what was meant and what it reads
// back as, one line each.
QStringList sfzInstrumentDifferences(const Instrument& saved, const Instrument& read, const SfzWritten& written);
