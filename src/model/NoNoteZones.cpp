// Regions that no note plays: their key values, and the zones that keep one.
#include "model/Instrument.h"

#include <array>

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

bool Instrument::playsOnNoNote(const mp_Zones& z)
{
    const QString& text = z.ExtendedParameters;
    // Most zones hold no key item at all.
    if (!text.contains(QLatin1String("key="), Qt::CaseInsensitive))
        return false;
    // A lokey never decides: players keep what the key or hikey before it said.
    static const std::array<QLatin1String, 2> kKeys = {QLatin1String("key"), QLatin1String("hikey")};
    bool noNote = false;
    const qsizetype n = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    for (qsizetype i = 0; i < n;) {
        while (i < n && blank(text[i]))
            ++i;
        const qsizetype start = i;
        while (i < n && !blank(text[i]))
            ++i;
        const QStringView word = QStringView(text).mid(start, i - start);
        const qsizetype eq = word.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QStringView name = word.left(eq);
        for (const QLatin1String& k : kKeys)
            if (name.compare(k, Qt::CaseInsensitive) == 0)
                noNote = keyValuePlaysNoNote(word.mid(eq + 1));
    }
    return noNote;
}
