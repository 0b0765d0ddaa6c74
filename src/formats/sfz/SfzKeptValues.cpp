#include "formats/sfz/SfzKeptValues.h"

#include "formats/sfz/SfzLineHelpers.h"
#include "formats/sfz/SfzOpcodeTable.h"

#include "model/Instrument.h"

void sfzNoteKeptRegionValue(SfzParseState& st, QStringView opcode, QStringView value)
{
    // Most kept items are neither: a comparison of the first letter.
    if (opcode.size() < 5)
        return;
    const QChar first = opcode[0];
    if (first != u's' && first != u'l' && first != u'h')
        return;
    const SfzOpcodeEntry* entry = sfzOpcodeEntry(opcode);
    if (!entry)
        return;
    if (entry->kind == SfzValueKind::Key && entry->byDefault < 0) {
        // The keyswitches players read as optional keys: one that names
        // none sets none for the region, whatever its group gives.
        qint64 key = 0;
        if (Instrument::readKeyValue(value, key) == Instrument::KeyReading::NoNumber)
            sfzNoteValue(st, true, opcode, value,
                         QStringLiteral("names no key; players set no such keyswitch for the region, kept so"));
        return;
    }
    double number = 0;
    if (entry->field == SfzOpField::LoCC && !sfzEntryNumber(*entry, value, number))
        sfzNoteValue(st, true, opcode, value, QStringLiteral("is no number; players read the default 0, kept so"));
    else if (entry->field == SfzOpField::HiCC && !sfzEntryNumber(*entry, value, number))
        sfzNoteValue(st, true, opcode, value, QStringLiteral("is no number; players read the default 127, kept so"));
}
