#pragma once

// The keys of a region as players build them: every key line of
// <global>, <master>, <group> and the region itself goes through one rule,
// in that order, and the region is shifted as a whole by the key offsets in
// force where it is built. Internal to the reader.

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <vector>

enum class SfzKeyOp : unsigned char { Key, Lokey, Hikey, Root };

// The key opcode of a name in lower case; false for any other opcode.
bool sfzKeyOpOf(QStringView opcode, SfzKeyOp& op);
QStringView sfzKeyOpName(SfzKeyOp op);

// How a key value reads: Instrument::readKeyValue.

// A key line of a header level: its value, and as written where that
// held a "$" name.
struct SfzKeyLine {
    SfzKeyOp op;
    QString value;
    QString written;
};

// A region's keys as the lines read so far give them, before the key
// offset; -1 where no line gives one.
struct SfzRegionKeys {
    qint64 lo = -1;
    qint64 hi = -1;
    qint64 root = -1;
    bool hadKey = false; // a key line gave all three
    // The value of the pitch_keycenter=sample line in force, as written:
    // the root key is the one the sample's header gives.
    QString rootFromSample;
    // The item of the last key or hikey line when it leaves the region to
    // no note ("key=-1"); empty while a note plays it.
    QString noNote;
    // Behind a key line that plays no note, the key lines that follow it,
    // as the zone's text states them again after that item.
    bool lokeyAfterNoNote = false;
    bool rootAfterNoNote = false;
    // The "$" name each key was given by, where its line's value was one.
    QString loName, hiName, rootName;
    // What the lines held that players read otherwise than they stand
    // ("pitch_keycenter=200 plays at 60"), for the open's notes.
    std::vector<QString> notes;
};

// One key line into the keys: the one rule for every level. written: the
// value as written, where a "$" name in it was expanded.
void sfzApplyKeyLine(SfzRegionKeys& keys, SfzKeyOp op, QStringView value, QStringView written = {});

// The zone's keys once the region is built, shifted by offset as players
// shift it: its key range unless that covers the whole keyboard, and its
// key centre. A region no note plays keeps its keys unshifted (no note
// reaches them), so that its save opens as it does.
struct SfzBuiltKeys {
    qint64 lo = 0;
    qint64 hi = 127;
    qint64 root = 60;
    bool lacksLo = true;
    bool lacksHi = true;
    bool hadKey = false;
    // The items the zone's text takes behind its other items: the no-note
    // line and the key lines it restates, the root from the sample.
    QString text;
    // The names the keys were given by (mp_Zones::KeyNames).
    QString names;
};
SfzBuiltKeys sfzBuildKeys(const SfzRegionKeys& keys, qint64 offset);

// A key shifted by the offset: OctOffset.

// Whether the opcode (in lower case) is a key opcode kept as text that
// players shift by octave_offset and note_offset as every key (keyswitches,
// crossfade keys): its table entry says so.
bool sfzIsOffsetKeyOpcode(QStringView opcode);

// The items of an extra text as the key offset shifts them where the
// region is built: each keyswitch that names a key, and each crossfade
// range but one at its default (xfin 0-0, xfout 127-127), given whole where
// one end of it was written. above: the text of the level above as read,
// whose crossfade bounds the region's own complete; aboveSaved: that text
// as it is saved, shifted by its own offset: where it gives another bound
// than the region plays, the region's text states it. False where nothing
// changed.
bool sfzShiftKeyItems(QString& text, qint64 offset, QStringView above = {}, QStringView aboveSaved = {});

// A region built under another key offset than the one its group's keys
// were shifted by (a <control> between them): the group's keyswitch and
// crossfade items as read, and its sw_last field as read (aboveSwLast, -1
// for none), that the region's text does not give go in front of its own,
// and all are shifted by the region's offset; so the save, whose group
// states them shifted by the group's offset (aboveSaved), plays the region
// as players build it.
void sfzTakeKeyItemsOfAbove(QString& text, qint64 offset, QStringView above, qint64 aboveSwLast,
                            QStringView aboveSaved);
