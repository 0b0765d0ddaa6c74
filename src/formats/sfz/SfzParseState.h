#pragma once

// The SFZ reader's working state for one open; internal to the reader.

#include <QSet>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <vector>

class Instrument;

enum class SfzSection { None, Control, Global, Group, Region };

struct SfzParseState {
    // The instrument being filled: a scratch one during the parse, the real
    // one once the file is taken.
    Instrument* ins;
    explicit SfzParseState(Instrument& i) : ins(&i) {}

    SfzSection section = SfzSection::None;
    QString defaultPathPrefix;
    qint64 octaveOffset = 0; // semitones
    QString globalText;      // CR LF, then one " opcode=value" CR LF line per global opcode

    // Group defaults, from one "<group>" header to the next.
    qint64 defaultRootKey = -1;
    qint64 defaultLokey = -1;
    qint64 defaultHikey = -1;
    QString defaultSample;
    bool oneShotDefault = false;
    bool triggerDefined = false;
    bool loccSeen = false;
    bool hiccSeen = false;
    // Opcode names of the items in the current group's extra text and in the
    // global-opcode text, in lower case.
    QSet<QString> groupItemNames;
    QSet<QString> globalItemNames;
    bool globalNamesStale = false;

    // One entry per zone.
    std::vector<bool> ZoneHadKey;
    std::vector<bool> ZoneLacksLokey;
    std::vector<bool> ZoneLacksHikey;
    std::vector<QString> ZoneNamePrefix; // the default_path prefix its Samplename got, if any

    // One entry per group: index of its "<group>" header, -1 for none.
    std::vector<qint64> headerOfGroup;
    qint64 groupHeadersSeen = 0;

    QString report; // CR LF "Control: "/"Region: " opcode=value entries
};

// Line steps of the group and region sections.
void sfzGroupHeader(SfzParseState& st);
void sfzGroupLine(SfzParseState& st, QStringView opcode, QStringView value);
void sfzRegionHeader(SfzParseState& st);
void sfzRegionLine(SfzParseState& st, QStringView opcode, QStringView value);
// Appends a group with the values a "<group>" header gives; no header.
void sfzAppendGroup(SfzParseState& st, qint64 headerIndex);
