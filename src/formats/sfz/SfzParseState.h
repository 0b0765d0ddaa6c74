#pragma once

// The SFZ reader's working state for one open; internal to the reader.

#include "formats/sfz/SfzKeys.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <vector>

class Instrument;

// Kept: a header the editor does not model; its lines are kept as text.
enum class SfzSection { None, Control, Global, Master, Group, Region, Kept };

// An opcode line of a section, its name in lower case.
struct SfzOpcodeItem {
    QString name;
    QString value;
};

struct SfzParseState {
    // The instrument being filled: a scratch one during the parse, the real
    // one once the file is taken.
    Instrument* ins;
    explicit SfzParseState(Instrument& i) : ins(&i) {}

    SfzSection section = SfzSection::None;
    QString defaultPathPrefix;
    qint64 octaveOffset = 0; // semitones
    qint64 noteOffset = 0;   // semitones
    // What every key value read now is shifted by.
    qint64 keyOffset() const { return octaveOffset + noteOffset; }
    bool controlSeen = false;
    // The kept section that holds the opcodes of the current <control> that
    // no field takes, once one was read; -1 before.
    qint64 keptControl = -1;
    size_t firstZoneOfGroup = 0; // of the current group
    QString globalText;      // CR LF, then one " opcode=value" CR LF line per global opcode
    QString masterText;      // the same for the opcodes of the current "<master>"
    // A "sample" of "<global>" or "<master>": the sample of every region
    // below it that names none (as a group's sample line).
    QString globalSample;
    QString masterSample;
    // The opcodes of "<global>" and "<master>" that a group has fields for
    // (sfzGroupHasField), in text order: they go into the fields of the
    // groups below, where a group does not set them itself.
    std::vector<SfzOpcodeItem> globalFields;
    std::vector<SfzOpcodeItem> masterFields;
    // The key lines of "<global>", "<master>" and the group, as written:
    // each region replays them before its own (sfzApplyKeyLine).
    std::vector<SfzKeyLine> globalKeyLines;
    std::vector<SfzKeyLine> masterKeyLines;
    // The last loop mode of "<global>" and "<master>"; one_shot makes the
    // zones below one-shot, as a group's own line does.
    QString globalLoopMode;
    QString masterLoopMode;
    bool inheritedOneShot = false;
    // The <global> and <master> headers read so far: the number of the one a
    // group came from tells which groups share its polyphony.
    qint64 globalHeaders = 0;
    qint64 masterHeaders = 0;
    // A "<global>" or "<master>" header ends the group before it: a region
    // that follows without a "<group>" of its own gets a new group.
    bool groupEnded = false;
    // The file uses #include, which is not expanded.
    bool usesDirectives = false;
    // The names the #define lines before the line being read define, and
    // their values: players expand them where the file is read.
    QHash<QString, QString> defines;
    bool usesDefines = false;
    // The characters expanding names may still add to the text: a few
    // lines of names that hold each other must not grow the file past
    // what any instrument holds.
    qsizetype expansionLeft = 1 << 16;
    // The value of the line being read as written, where a name in it was
    // expanded; empty otherwise.
    QStringView writtenValue;
    // CR LF "Region: key=$KICK" entries: the lines that use a name no
    // #define before them defines.
    QString undefinedNameUses;
    // CR LF "Region: foo sample=a.wav" entries: the text players pass over
    // from a word that is no opcode to the line end, left out.
    QString passedOverText;
    // The same of sections kept as written, which keep it on one line.
    QString keptPassedOverText;
    // CR LF "Region: base64data=AAAA" entries: embedded data outside a kept
    // section, which players run on to the next header or directive and read
    // nothing of, left out.
    QString embeddedDataLeftOut;

    // Group defaults, from one "<group>" header to the next.
    std::vector<SfzKeyLine> groupKeyLines;
    // The group's keyswitches and crossfade keys are shifted by the key
    // offset in force at its first region (groupKeysOffset); its text and
    // sw_last as read stay here, for the regions built under another offset
    // (a <control> between them) and for the crossfade bounds a region's
    // own complete.
    bool groupKeysShifted = false;
    qint64 groupKeysOffset = 0;
    QString groupTextAsRead;
    qint64 groupSwLastAsRead = -1;
    QString defaultSample;
    // The input line of the line being read, and of the group's opcode line
    // read last (its header's before the first): an item of the group's text
    // that begins a line of the input begins one of the text, so that a
    // save keeps the lines it wrote.
    qint64 sourceLine = 0;
    qint64 groupLineRead = 0;
    bool groupItemBeginsLine = false;
    bool oneShotDefault = false;
    bool triggerDefined = false;
    // Opcode names of the items in the current group's extra text and in the
    // inherited text, in lower case.
    QSet<QString> groupItemNames;
    // What a new group inherits: the global text, then the master text, with
    // the global opcodes that the master restates left out.
    QString inheritedText;
    QSet<QString> inheritedItemNames;
    bool inheritedStale = false;
    // The global and master field opcodes a new group inherits, the global
    // ones the master restates left out; and those the current group is
    // still to take once its own lines have been read, with the names of
    // the opcodes it sets itself (noted only while some are to come).
    std::vector<SfzOpcodeItem> inheritedFields;
    std::vector<SfzOpcodeItem> pendingFields;
    QSet<QString> groupOwnNames;

    // The extra text of the region being read; it goes into the zone in one
    // piece when the region ends (sfzEndRegion), so that a zone costs one
    // allocation for it however many items it has.
    QString regionExtra;
    // Its keys, the levels' key lines and its own read so far.
    SfzRegionKeys regionKeys;
    QString lastRegionExtra; // the extra text the zone before got
    // The zones that take their root key from their samples, in order.
    std::vector<size_t> rootFromSampleZones;

    // One entry per zone.
    std::vector<bool> ZoneHadKey;
    std::vector<bool> ZoneLacksLokey;
    std::vector<bool> ZoneLacksHikey;
    std::vector<QString> ZoneNamePrefix; // the default_path prefix its Samplename got, if any

    // One entry per group: index of its "<group>" header, -1 for none.
    std::vector<qint64> headerOfGroup;
    qint64 groupHeadersSeen = 0;
    // One entry per group: its number (group=N) is <global>'s alone, which
    // players read for its regions but not for its header.
    std::vector<bool> numberOfGlobalOnly;

    // What the open made of the file by its own rule, named in the report
    // without refusing a save: a region no note plays, a value a field's
    // range changed (the zone's or group's index with the text, "tune=150
    // shown and saved as 100"). The zones it places are found after the
    // parse.
    struct OpenNote {
        qint64 zone = -1;
        qint64 group = -1;
        qint64 before = 0; // a group's: the zones read before it
        QString text;
    };
    std::vector<OpenNote> notes;
    // The known headers written in another letter case, each with the zone
    // read next, in file order: players take them for headers of another name.
    std::vector<std::pair<QString, qint64>> otherCaseHeaders;
};

// Line steps of the group and region sections.
void sfzGroupHeader(SfzParseState& st);
void sfzGroupLine(SfzParseState& st, QStringView opcode, QStringView value);
void sfzRegionHeader(SfzParseState& st);
void sfzRegionLine(SfzParseState& st, QStringView opcode, QStringView value);
// Hands the region being read its extra text; at every header and at the end.
void sfzEndRegion(SfzParseState& st);
// Once the last line is read: the last group takes what it inherits.
void sfzEndParse(SfzParseState& st);
// A key opcode of a header level kept among its key lines; false for any
// other opcode.
// written: the value as written, where a name in it was expanded.
bool sfzLevelKeyLine(std::vector<SfzKeyLine>& lines, QStringView opcode, QStringView value, QStringView written);
// Whether a group has a field for the opcode (its name in lower case): a
// value of the group itself, not of its zones (keys, sample, loop mode).
bool sfzGroupHasField(QStringView opcode);
// The group's own lines are all read: its fields take what it inherits.
void sfzTakeInheritedFields(SfzParseState& st);
// Appends a group with the values a "<group>" header gives; no header.
void sfzAppendGroup(SfzParseState& st, qint64 headerIndex);
