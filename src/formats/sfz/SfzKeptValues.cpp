#include "formats/sfz/SfzKeptValues.h"

#include "formats/sfz/SfzLineHelpers.h"

#include "model/FieldNumbers.h"
#include "model/Instrument.h"

namespace {

// A number of a controller: digits and nothing else, as players take the
// number of a "locc" or "hicc" opcode.
bool controllerNumber(QStringView digits)
{
    if (digits.isEmpty())
        return false;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

void sfzNoteKeptRegionValue(SfzParseState& st, QStringView opcode, QStringView value)
{
    // Most kept items are neither: two comparisons of the first letters.
    if (opcode.size() < 5)
        return;
    const QChar first = opcode[0];
    if (first == u's' && opcode.startsWith(QLatin1String("sw_"))) {
        // The keyswitches players read as optional keys: one that names
        // none sets none for the region, whatever its group gives.
        if (opcode != QLatin1String("sw_last") && opcode != QLatin1String("sw_up") &&
            opcode != QLatin1String("sw_down") && opcode != QLatin1String("sw_previous"))
            return;
        qint64 key = 0;
        if (Instrument::readKeyValue(value, key) == Instrument::KeyReading::NoNumber)
            sfzNoteValue(st, true, opcode, value,
                         QStringLiteral("names no key; players set no such keyswitch for the region, kept so"));
        return;
    }
    const bool low = first == u'l' && opcode.startsWith(QLatin1String("locc"));
    const bool high = first == u'h' && opcode.startsWith(QLatin1String("hicc"));
    if ((!low && !high) || !controllerNumber(opcode.mid(4)))
        return;
    bool number = false;
    ReadLeadingNumber(value, &number);
    if (!number)
        sfzNoteValue(st, true, opcode, value,
                     low ? QStringLiteral("is no number; players read the default 0, kept so")
                         : QStringLiteral("is no number; players read the default 127, kept so"));
}
