#include "formats/sfz/SfzLineHelpers.h"

#include "formats/sfz/SfzReaderHelpers.h"

#include "model/FieldNumbers.h"
#include "model/Instrument.h"
#include "model/SfzWords.h"

#include <algorithm>
#include <cmath>

void sfzNoteValue(SfzParseState& st, bool ofZone, QStringView opcode, QStringView value, const QString& what)
{
    SfzParseState::OpenNote note;
    if (ofZone) {
        note.zone = static_cast<qint64>(st.ins->ZoneSamples.size()) - 1;
    } else {
        note.group = static_cast<qint64>(st.ins->mapGroups.size()) - 1;
        note.before = static_cast<qint64>(st.ins->ZoneSamples.size());
    }
    note.text = opcode.toString() + u'=' + value.trimmed().toString() + u' ' + what;
    st.notes.push_back(std::move(note));
}

namespace {

QString noNumber(const QString& byDefault)
{
    return QLatin1String("is no number; players read the default ") + byDefault + QLatin1String(", shown and saved so");
}

// The value players read, or the default (named) where they read none.
double entryNumber(SfzParseState& st, bool ofZone, QStringView opcode, QStringView value, const SfzOpcodeEntry& entry)
{
    double d = entry.byDefault;
    if (!sfzEntryNumber(entry, value, d)) [[unlikely]] {
        sfzNoteValue(st, ofZone, opcode, value, noNumber(QString::number(entry.byDefault, 'g', 15)));
        return entry.byDefault;
    }
    return d;
}

} // namespace

qint64 sfzFieldInteger(SfzParseState& st, bool ofZone, QStringView opcode, QStringView value,
                       const SfzOpcodeEntry& entry)
{
    // Most values are a few digits: no parse to call.
    if (!value.isEmpty() && value.size() <= 4) {
        qint64 plain = 0;
        qsizetype i = value[0] == u'-' ? 1 : 0;
        bool digits = i < value.size();
        for (; i < value.size() && digits; ++i) {
            digits = value[i] >= u'0' && value[i] <= u'9';
            plain = plain * 10 + (value[i].unicode() - u'0');
        }
        if (value[0] == u'-')
            plain = -plain;
        if (digits && plain >= entry.lo && plain <= entry.hi)
            return plain;
    }
    const double d = entryNumber(st, ofZone, opcode, value, entry);
    const double v = sfzEntryFieldValue(entry, d);
    if (v != d) [[unlikely]] {
        const qint64 shown = TruncateToInt64(v);
        // Only what plays otherwise is a change; a fraction of a bound is
        // named with the whole value it plays as.
        // A bound beyond the range on its far side leaves players nothing
        // to play, where the saved bound plays at the range's end.
        if (!sfzEntryFieldPlaysAsNumber(entry, d) && entry.boundUp() && (d < entry.lo || d > entry.hi))
            sfzNoteValue(st, ofZone, opcode, value,
                         QLatin1String(d > entry.hi ? "is above" : "is below") +
                             QLatin1String(" every value: players never play it; shown and saved as ") +
                             QString::number(shown) + QLatin1String(", which plays at ") + QString::number(shown));
        else if (!sfzEntryFieldPlaysAsNumber(entry, d))
            sfzNoteValue(st, ofZone, opcode, value, QLatin1String("shown and saved as ") + QString::number(shown));
        else if (d >= entry.lo && d <= entry.hi)
            sfzNoteValue(st, ofZone, opcode, value,
                         QLatin1String("plays as ") + QString::number(shown) + QLatin1String(", shown and saved so"));
    }
    return TruncateToInt64(v);
}

double sfzFieldDecimal(SfzParseState& st, bool ofZone, QStringView opcode, QStringView value,
                       const SfzOpcodeEntry& entry)
{
    const double d = entryNumber(st, ofZone, opcode, value, entry);
    const double v = sfzEntryFieldValue(entry, d);
    if (v != d) [[unlikely]]
        sfzNoteValue(st, ofZone, opcode, value, QLatin1String("shown and saved as ") + QString::number(v, 'g', 15));
    return v;
}

qint64 sfzSampleCount(const SfzOpcodeEntry& entry, QStringView value)
{
    double d = 0;
    return sfzEntryNumber(entry, value, d) ? TruncateToInt64(d) : 0;
}

void sfzAddItem(QString& text, QStringView opcode, QStringView value)
{
    // A name that begins with "$" begins an opcode only at a line's start:
    // inside a line players read it into the value in front of it. Where it
    // expands to no name they pass over the rest of its line: what follows
    // it in the text goes on a line of its own, as it stood in the file.
    const auto lastLineNamesDollar = [&text] {
        qsizetype i = text.lastIndexOf(u'\n');
        if (i < 0)
            return false;
        while (++i < text.size() && text[i] == u' ') {
        }
        return i < text.size() && text[i] == u'$';
    };
    if (opcode.startsWith(u'$') || lastLineNamesDollar())
        text += u"\r\n";
    text += u' ';
    text += opcode;
    text += u'=';
    text += value;
}

void sfzNoteItemNames(QSet<QString>& names, QStringView text)
{
    forEachSfzWord(text, [&names](QStringView word, bool lineStart) {
        if (const QStringView name = sfzWordOpcode(word, lineStart); !name.isEmpty())
            names.insert(name.toString().toLower());
    });
}

namespace {

// Whether an item's name in the text may be the name (in lower case, as the
// items' names are): asked at every region line that may replace a kept one,
// so a look in front of each "=" rather than a search for the name.
bool mayHoldItemOf(QStringView text, QStringView name)
{
    for (qsizetype eq = text.indexOf(u'='); eq >= 0; eq = text.indexOf(u'=', eq + 1)) {
        const qsizetype at = eq - name.size();
        if (at >= 0 && (at == 0 || text[at - 1].isSpace()) && text.mid(at, name.size()) == name)
            return true;
    }
    return false;
}

} // namespace

void sfzDropKeptItems(QString& text, const SfzOpcodeEntry& entry)
{
    if (text.isEmpty())
        return;
    // Mostly the text holds no such item: no name to build then.
    for (const QStringView name : {entry.name, entry.otherName()})
        if (!name.isEmpty() && mayHoldItemOf(text, name))
            RemoveEveryOpcode(text, name.toString() + u'=');
    // The item added again behind stands as the one taken out stood: the
    // blanks it leaves at the end go.
    while (text.endsWith(u' '))
        text.chop(1);
}

QStringView sfzGroupItemValue(const SfzParseState& st, const mp_Groups& g, QStringView opcode)
{
    // The name looked up in place: no copy of it per line.
    if (st.groupItemNames.isEmpty() || !st.groupItemNames.contains(QString::fromRawData(opcode.data(), opcode.size())))
        return {};
    return sfzLastItemValue(g.ExtendedParameters, opcode);
}
