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

class Instrument;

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
