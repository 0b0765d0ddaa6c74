// Regions that no note plays: their key values, and the zones that keep one.
#include "model/Instrument.h"
#include "model/FieldNumbers.h"
#include "model/SfzWords.h"
#include "notenames/RootkeyNameConv.h"

#include <algorithm>

Instrument::KeyReading Instrument::readKeyValue(QStringView value, qint64& key)
{
    // Most key values are one to three digits.
    if (!value.isEmpty() && value.size() <= 3) {
        qint64 n = 0;
        bool digits = true;
        for (const QChar c : value) {
            digits = digits && c >= u'0' && c <= u'9';
            n = n * 10 + (c.unicode() - u'0');
        }
        if (digits) {
            key = n;
            return n <= 127 ? KeyReading::Key : KeyReading::OutOfRange;
        }
    }
    // A key is a whole number: its sign and digits, whatever follows.
    if (qint64 n = 0; ReadSfzWholeNumber(value, n)) {
        if (n < 0 || n > 127)
            return KeyReading::OutOfRange;
        key = n;
        return KeyReading::Key;
    }
    // Players read a note name by their own octaves, whatever the editor shows.
    if (const qint64 note = RootkeyNameConv::SfzNoteName2NoteNr(value); note >= 0) {
        key = note;
        return KeyReading::Key;
    }
    return KeyReading::NoNumber;
}

bool Instrument::keyValuePlaysNoNote(QStringView value)
{
    qint64 key = 0;
    return readKeyValue(value, key) != KeyReading::Key;
}

bool Instrument::decidesNotes(QStringView opcode)
{
    return opcode.compare(QLatin1String("key"), Qt::CaseInsensitive) == 0 ||
           opcode.compare(QLatin1String("hikey"), Qt::CaseInsensitive) == 0;
}

namespace {

// The zone's last key or hikey item where it leaves the zone to no note
// (empty where a note plays it).
QStringView noNoteItems(const mp_Zones& z)
{
    const QString& text = z.ExtendedParameters;
    // Most zones hold no key item at all.
    if (!text.contains(QLatin1String("key="), Qt::CaseInsensitive))
        return {};
    // A lokey never decides: players keep what the key or hikey before it said.
    QStringView noNote;
    forEachSfzWord(text, [&](QStringView word) {
        const QStringView name = sfzWordOpcode(word);
        if (!name.isEmpty() && Instrument::decidesNotes(name))
            noNote = Instrument::keyValuePlaysNoNote(word.mid(name.size() + 1)) ? name : QStringView();
    });
    return noNote;
}

} // namespace

QStringView Instrument::noNoteKeyLine(const mp_Zones& z)
{
    return noNoteItems(z);
}

bool Instrument::keysCrossed(const mp_Zones& z)
{
    // Keys beyond the keyboard count as its ends, as the map draws them.
    return std::clamp<qint64>(z.KeyLow, 0, 127) > std::clamp<qint64>(z.KeyHigh, 0, 127);
}

namespace {

// Whether the zone's sample ends at or before the point it starts from, as
// players take each: its own line, else its field, else its group's line
// (which holds <master>'s and <global>'s). An end line of no number gives
// the whole sample; an offset of none starts at 0.
bool endsAtOrBeforeItsStart(const mp_Zones& z, const mp_Groups* g)
{
    const QStringView endName(u"end"), offsetName(u"offset");
    // Most zones and groups hold no end or offset item at all.
    const auto item = [](const QString& text, QStringView name) {
        return text.contains(name, Qt::CaseInsensitive) ? sfzLastItemValue(text, name) : QStringView();
    };
    qint64 end = -1;
    QStringView line = item(z.ExtendedParameters, endName);
    if (line.isNull() && z.Sampleend >= 0) {
        // A field of 0 (which no open gives: it keeps such a line in the
        // text) is taken as the editor shows it, its first frame played.
        if (z.Sampleend == 0)
            return false;
        end = z.Sampleend;
    } else {
        if (line.isNull() && g)
            line = item(g->ExtendedParameters, endName);
        if (line.isNull() || !ReadSfzWholeNumber(line, end))
            return false;
    }
    if (end <= 0)
        return true;
    qint64 start = 0;
    QStringView from = item(z.ExtendedParameters, offsetName);
    if (from.isNull() && z.Samplestart > 0)
        start = z.Samplestart;
    else if (from.isNull() && g)
        from = item(g->ExtendedParameters, offsetName);
    if (!from.isNull() && !ReadSfzWholeNumber(from, start))
        start = 0;
    return end <= start;
}

} // namespace

bool Instrument::playsOnNoNote(const mp_Zones& z, const mp_Groups* group)
{
    if (keysCrossed(z))
        return true;
    return !noNoteItems(z).isEmpty() || endsAtOrBeforeItsStart(z, group);
}

bool Instrument::playsOnNoNote(const mp_Zones& z) const
{
    const bool inAGroup = z.GroupNumber >= 0 && z.GroupNumber < static_cast<qint64>(mapGroups.size());
    return playsOnNoNote(z, inAGroup ? &mapGroups[static_cast<size_t>(z.GroupNumber)] : nullptr);
}
