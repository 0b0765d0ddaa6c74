#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

class Instrument;
struct Preferences;

// What a save has written of the instrument, and the comparison of the
// instrument with the one its finished text reads back as (SfzTextReading).

// A region as written: the key opcodes it got, with the last root key
// opcode's value (the key centre may carry a transpose).
struct SfzWrittenZone {
    qint64 zone;  // in ZoneSamples
    qint64 group; // in SfzWritten::groups
    std::optional<qint64> root;
    bool low;
    bool high;
    bool keyOpcode; // "key=": a bound left out follows the root key
};

struct SfzWritten {
    std::vector<qint64> groups;        // in mapGroups, in text order
    std::vector<SfzWrittenZone> zones; // in text order
    QStringView looseText;             // the instrument text in front of its first section, if written
};

// A group and a zone as the save's warnings name them: "group 2 (Soft)",
// "zone 5 (a.wav) in group 2 (Soft)".
QString sfzGroupWho(const Instrument& in, qint64 group);
QString sfzZoneWho(const Instrument& in, qint64 zone);

// A group's name as it is written behind its "//": trimmed, a line break
// made a blank, as the comment ends at the line end.
QString sfzWrittenGroupName(const QString& name);

// The number a group's lorand or hirand text is written as: what its start
// reads as ("," as the decimal point), when from 0 to 1; none otherwise.
std::optional<double> sfzWrittenRandomBound(const QString& text);

// Each difference between the instrument saved and the one its text reads
// back as, group by group and zone by zone: what was meant and what it reads
// back as, one line each.
QStringList sfzInstrumentDifferences(const Instrument& saved, const Instrument& read, const SfzWritten& written,
                                     const Preferences& prefs);
