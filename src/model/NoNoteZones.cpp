// Regions that no note plays: their key values, and the zones that keep one.
#include "model/Instrument.h"
#include "model/SfzWords.h"

bool Instrument::keyValuePlaysNoNote(QStringView value)
{
    // Most key values are one or two digits: a key.
    if (value.size() == 2 ? value[0].isDigit() && value[1].isDigit() : value.size() == 1 && value[0].isDigit())
        return false;
    const QStringView v = value.trimmed();
    qsizetype i = 0;
    const bool negative = i < v.size() && v[i] == u'-';
    if (i < v.size() && (v[i] == u'-' || v[i] == u'+'))
        ++i;
    const qsizetype digits = i;
    qint64 n = 0;
    for (; i < v.size() && v[i].isDigit() && v[i].unicode() < 128; ++i)
        if (n <= 127)
            n = n * 10 + (v[i].unicode() - u'0');
    if (i == digits)
        return false;
    // A fraction after the whole number does not count, as players read it.
    return n > 127 || (negative && n > 0);
}

bool Instrument::decidesNotes(QStringView opcode)
{
    return opcode.compare(QLatin1String("key"), Qt::CaseInsensitive) == 0 ||
           opcode.compare(QLatin1String("hikey"), Qt::CaseInsensitive) == 0;
}

bool Instrument::playsOnNoNote(const mp_Zones& z)
{
    const QString& text = z.ExtendedParameters;
    // Most zones hold no key item at all.
    if (!text.contains(QLatin1String("key="), Qt::CaseInsensitive))
        return false;
    // A lokey never decides: players keep what the key or hikey before it said.
    bool noNote = false;
    forEachSfzWord(text, [&noNote](QStringView word) {
        const QStringView name = sfzWordOpcode(word);
        if (!name.isEmpty() && decidesNotes(name))
            noNote = keyValuePlaysNoNote(word.mid(name.size() + 1));
    });
    return noNote;
}
