#include "model/FieldNumbers.h"

#include "notenames/RootkeyNameConv.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

double ReadLeadingNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    qsizetype end = i;
    if (i < n && text[i] == u'.') {
        ++i;
        qsizetype fraction = 0;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++fraction;
        }
        if (fraction > 0)
            end = i;
        digits += fraction;
    }
    if (digits == 0)
        return 0;
    bool ok = false;
    const double v = QLocale::c().toDouble(text.mid(start, end - start), &ok);
    if (ok)
        return v;
    // Only an overflow fails here; keep the sign.
    const bool negative = text[start] == u'-';
    return negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
}

qint64 TruncateToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; anything at or beyond it is clamped.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (value <= -kLimit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(value));
}

qint64 ReadLeadingInteger(QStringView text)
{
    return TruncateToInt64(ReadLeadingNumber(text));
}

qint64 RechneFelderInZahlenUm(const QString& text, qint64 lo, qint64 hi)
{
    if (text.isEmpty())
        return 0;
    qint64 n = ReadLeadingInteger(text);
    if (n == 0) {
        const qint64 note = RootkeyNameConv::NoteName2NoteNr(text.trimmed());
        n = note < 0 ? 0 : note;
    }
    if (n < lo)
        n = lo;
    if (n > hi)
        n = hi;
    return n;
}

double RechneDoubleFelderInZahlenUm(const QString& text, double lo, double hi)
{
    if (text.isEmpty())
        return 0;
    QString t = text;
    t.replace(u',', u'.');
    double v = ReadLeadingNumber(t);
    if (v == 0) {
        const qint64 note = RootkeyNameConv::NoteName2NoteNr(t.trimmed());
        v = note > 0 ? static_cast<double>(note) : 0.0;
    }
    if (v < lo)
        v = lo;
    if (v > hi)
        v = hi;
    return v;
}
