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

bool Instrument::endsBeforeItStarts(QStringView opcode, QStringView value, bool& silent)
{
    if (opcode.compare(QLatin1String("end"), Qt::CaseInsensitive) != 0)
        return false;
    // One of no number plays the whole sample.
    qint64 end = 0;
    silent = ReadSfzWholeNumber(value, end) && end <= 0;
    return true;
}

namespace {

// The zone's last key or hikey item where it leaves the zone to no note
// (empty where a note plays it), and, asked for, whether its last end item
// leaves it silent.
QStringView noNoteItems(const mp_Zones& z, bool* silentEnd)
{
    bool silent = false;
    const QString& text = z.ExtendedParameters;
    // Most zones hold no key or end item at all.
    if (!text.contains(QLatin1String("key="), Qt::CaseInsensitive) &&
        !(silentEnd && text.contains(QLatin1String("end="), Qt::CaseInsensitive)))
        return {};
    // A lokey never decides: players keep what the key or hikey before it
    // said. An end line of no number gives the whole sample.
    QStringView noNote;
    forEachSfzWord(text, [&](QStringView word) {
        const QStringView name = sfzWordOpcode(word);
        if (name.isEmpty())
            return;
        if (Instrument::decidesNotes(name))
            noNote = Instrument::keyValuePlaysNoNote(word.mid(name.size() + 1)) ? name : QStringView();
        else if (silentEnd)
            Instrument::endsBeforeItStarts(name, word.mid(name.size() + 1), silent);
    });
    if (silentEnd)
        *silentEnd = silent;
    return noNote;
}

} // namespace

QStringView Instrument::noNoteKeyLine(const mp_Zones& z)
{
    return noNoteItems(z, nullptr);
}

bool Instrument::keysCrossed(const mp_Zones& z)
{
    // Keys beyond the keyboard count as its ends, as the map draws them.
    return std::clamp<qint64>(z.KeyLow, 0, 127) > std::clamp<qint64>(z.KeyHigh, 0, 127);
}

bool Instrument::playsOnNoNote(const mp_Zones& z)
{
    if (keysCrossed(z))
        return true;
    bool silent = false;
    return !noNoteItems(z, &silent).isEmpty() || silent;
}
