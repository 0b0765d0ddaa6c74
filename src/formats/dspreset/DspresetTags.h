#pragma once

// The preset's tags for what SFZ players count or silence by a number: a
// polyphony group (group=N with a polyphony, whatever level gives either,
// the last header or region that gives both setting its limit) counts the
// voices of every zone that plays with its number, wherever it stands; a
// region's own polyphony counts its own; off_by=N silences a zone when a
// zone of number N starts.
// Internal to the export.

#include <QString>
#include <QStringList>

#include <vector>

#include "model/Records.h"

class Instrument;

// The voice limit an item of polyphony sets, as sfizz counts voices; -1 for
// none (no item, or no number in it). sfizz stops the oldest voice counted
// at a new note once they reach the limit: a limit of 0 (and one below,
// which it reads as 0) stops one at every new note, as one of 1 does.
qint64 dspresetVoiceLimit(QStringView value);

// The limit a group header sets: its field, else its text's item (a limit
// of 0 stays as text); -1 for none.
qint64 dspresetGroupVoices(const mp_Groups& g);

// The limit a zone counts its own voices by: its own item, else its
// group's; -1 for none.
qint64 dspresetPlayedVoices(const mp_Zones& z, const mp_Groups& g);

struct DspresetTag {
    QString name;
    qint64 voices = 0; // its polyphony; 0 for a tag that only names
};

struct DspresetTags {
    // By zone: the tags it carries beside its group's, and the tag that
    // silences it (empty for none).
    std::vector<std::vector<DspresetTag>> ofZone;
    std::vector<QString> silencedBy;
    // By group: its limit counts a polyphony group, whose tag its zones carry.
    std::vector<bool> limitOfNumber;
};

// Of the zones exported.
DspresetTags dspresetTags(const Instrument& in, const std::vector<qint64>& exported);
