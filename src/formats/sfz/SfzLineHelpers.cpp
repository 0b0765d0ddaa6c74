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

// The leading number as players read it; "," stands for the decimal point.
double leadingNumber(QStringView value, bool& found)
{
    found = false;
    if (!value.contains(u','))
        return ReadLeadingNumber(value, &found);
    QString t = value.toString();
    t.replace(u',', u'.');
    return ReadLeadingNumber(t, &found);
}

QString noNumber(const QString& byDefault)
{
    return QLatin1String("is no number; players read the default ") + byDefault + QLatin1String(", shown and saved so");
}

} // namespace

qint64 sfzIntegerValue(QStringView value, qint64 lo, qint64 hi, qint64 byDefault)
{
    bool found = false;
    const double d = leadingNumber(value, found);
    if (!found)
        return byDefault;
    return std::clamp(TruncateToInt64(d), lo, std::max(lo, hi));
}

double sfzDecimalValue(QStringView value, double lo, double hi, double byDefault)
{
    bool found = false;
    const double d = leadingNumber(value, found);
    if (!found || !std::isfinite(d))
        return byDefault;
    return std::clamp(d, lo, std::max(lo, hi));
}

qint64 sfzFieldInteger(SfzParseState& st, bool ofZone, QStringView opcode, QStringView value, qint64 lo, qint64 hi,
                       qint64 byDefault)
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
        if (digits && plain >= lo && plain <= hi)
            return plain;
    }
    bool found = false;
    const double d = leadingNumber(value, found);
    if (!found) [[unlikely]] {
        sfzNoteValue(st, ofZone, opcode, value, noNumber(QString::number(byDefault)));
        return byDefault;
    }
    const qint64 written = TruncateToInt64(d);
    const qint64 v = std::clamp(written, lo, std::max(lo, hi));
    if (written != v) [[unlikely]]
        sfzNoteValue(st, ofZone, opcode, value, QLatin1String("shown and saved as ") + QString::number(v));
    return v;
}

double sfzFieldDecimal(SfzParseState& st, bool ofZone, QStringView opcode, QStringView value, double lo, double hi,
                       double byDefault)
{
    bool found = false;
    const double d = leadingNumber(value, found);
    if (!found || !std::isfinite(d)) [[unlikely]] {
        sfzNoteValue(st, ofZone, opcode, value, noNumber(QString::number(byDefault, 'g', 15)));
        return byDefault;
    }
    const double v = std::clamp(d, lo, std::max(lo, hi));
    if (v != d) [[unlikely]]
        sfzNoteValue(st, ofZone, opcode, value, QLatin1String("shown and saved as ") + QString::number(v, 'g', 15));
    return v;
}

void sfzAddItem(QString& text, QStringView opcode, QStringView value)
{
    text += u' ';
    text += opcode;
    text += u'=';
    text += value;
}

void sfzNoteItemNames(QSet<QString>& names, QStringView text)
{
    forEachSfzWord(text, [&names](QStringView word) {
        if (const QStringView name = sfzWordOpcode(word); !name.isEmpty())
            names.insert(name.toString().toLower());
    });
}

void sfzDropKeptItems(QString& text, std::initializer_list<const char*> heads)
{
    for (const char* head : heads)
        RemoveEveryOpcode(text, QString::fromLatin1(head));
}

bool sfzKeptLoopMode(QStringView value)
{
    return equalsIgnoringCase(value, u"loop_sustain") || equalsIgnoringCase(value, u"no_loop") ||
           equalsIgnoringCase(value, u"loop_continuous");
}

QStringView sfzGroupItemValue(const SfzParseState& st, const mp_Groups& g, QStringView opcode)
{
    if (st.groupItemNames.isEmpty() || !st.groupItemNames.contains(opcode.toString()))
        return {};
    return sfzLastItemValue(g.ExtendedParameters, opcode);
}
