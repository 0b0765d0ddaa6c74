#include "model/FieldNumbers.h"

#include "notenames/RootkeyNameConv.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <limits>
#include <optional>
#include <string>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

qint64 noteNumberOrZero(QStringView text)
{
    text = text.trimmed();
    // Every note name begins with a letter c, d, e, f, g, a or b.
    if (text.isEmpty() || !QStringView(u"abcdefgABCDEFG").contains(text.front()))
        return 0;
    const qint64 note = RootkeyNameConv::NoteName2NoteNr(text.toString());
    return note < 0 ? 0 : note;
}

// A text that is a plain whole number of at most 18 digits, as most key and
// velocity values are: its value, read without the general reading.
bool plainWholeNumber(QStringView text, qint64& value)
{
    const qsizetype n = text.size();
    qsizetype i = n > 0 && (text[0] == u'-' || text[0] == u'+') ? 1 : 0;
    if (i == n || n - i > 18)
        return false;
    qint64 v = 0;
    for (; i < n; ++i) {
        const char16_t d = static_cast<char16_t>(text[i].unicode() - u'0');
        if (d > 9)
            return false;
        v = v * 10 + d;
    }
    value = text[0] == u'-' ? -v : v;
    return true;
}

} // namespace

namespace {

// The exponent behind a number's digits at position i ("e", an optional sign,
// digits): where it ends and its value, clamped far beyond any double's
// range; none when no digit follows the "e".
struct Exponent {
    qsizetype end;
    qint64 value;
};
std::optional<Exponent> exponentAt(QStringView text, qsizetype i)
{
    const qsizetype n = text.size();
    if (i >= n || (text[i] != u'e' && text[i] != u'E'))
        return std::nullopt;
    qsizetype j = i + 1;
    const bool negative = j < n && text[j] == u'-';
    if (j < n && (text[j] == u'-' || text[j] == u'+'))
        ++j;
    const qsizetype digitsStart = j;
    qint64 value = 0;
    for (; j < n && isDigit(text[j]); ++j)
        value = std::min<qint64>(value * 10 + (text[j].unicode() - u'0'), 100000);
    if (j == digitsStart)
        return std::nullopt;
    return Exponent{j, negative ? -value : value};
}

} // namespace

double ReadLeadingNumber(QStringView text, bool* found)
{
    if (found)
        *found = false;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    const qsizetype intStart = i;
    qint64 whole = 0;
    qsizetype firstNonZero = -1; // among the digits, the point left out
    while (i < n && isDigit(text[i])) {
        if (i - intStart < 18)
            whole = whole * 10 + (text[i].unicode() - u'0');
        if (firstNonZero < 0 && text[i] != u'0')
            firstNonZero = i - intStart;
        ++i;
    }
    const qsizetype intDigits = i - intStart;
    qsizetype fracDigits = 0;
    if (i < n && text[i] == u'.') {
        qsizetype j = i + 1;
        while (j < n && isDigit(text[j])) {
            if (firstNonZero < 0 && text[j] != u'0')
                firstNonZero = j - intStart - 1;
            ++j;
        }
        fracDigits = j - i - 1;
        if (fracDigits > 0)
            i = j;
    }
    if (intDigits + fracDigits == 0)
        return 0;
    if (found)
        *found = true;
    const std::optional<Exponent> exponent = exponentAt(text, i);
    if (!exponent) {
        if (fracDigits == 0 && intDigits <= 18)
            return negative ? -static_cast<double>(whole) : static_cast<double>(whole);
        if (intDigits + fracDigits <= 15) {
            // All digits as one whole number below 2^53 over a power of ten
            // that is exact: one division, rounded as the exact conversion rounds.
            static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            qint64 digits = whole;
            for (qsizetype k = i - fracDigits; k < i; ++k)
                digits = digits * 10 + (text[k].unicode() - u'0');
            const double v = static_cast<double>(digits) / kPowers[fracDigits];
            return negative ? -v : v;
        }
    }

    // Fractions, long numbers and exponents: the exact conversion, free of the locale.
    std::string digits;
    digits.reserve(static_cast<size_t>(i - intStart) + 24);
    if (intDigits == 0)
        digits += '0';
    for (qsizetype k = intStart; k < i; ++k)
        digits += static_cast<char>(text[k].unicode());
    if (exponent) {
        digits += 'e';
        digits += std::to_string(exponent->value);
    }
    double v = 0;
    const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the power of ten of the first
        // digit that is not 0 tells which.
        const qint64 power = exponent ? exponent->value : 0;
        v = firstNonZero >= 0 && power + (intDigits - firstNonZero) > 0 ? std::numeric_limits<double>::max() : 0.0;
    }
    // Below the smallest normal double, as a player's single precision reads it.
    if (std::fabs(v) < std::numeric_limits<double>::min())
        return 0;
    return negative ? -v : v;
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

bool ReadSfzWholeNumber(QStringView text, qint64& value)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const bool negative = i < n && text[i] == u'-';
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    const qsizetype from = i;
    quint64 v = 0;
    constexpr quint64 kMax = static_cast<quint64>(std::numeric_limits<qint64>::max());
    for (; i < n && isDigit(text[i]); ++i) {
        v = v * 10 + (text[i].unicode() - u'0');
        if (v > kMax + (negative ? 1 : 0))
            return false;
    }
    if (i == from)
        return false;
    value = negative ? static_cast<qint64>(0 - v) : static_cast<qint64>(v);
    return true;
}

bool ReadSfzDecimal(QStringView text, double& value)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype from = i;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    qsizetype digits = 0;
    for (; i < n && isDigit(text[i]); ++i)
        ++digits;
    if (i < n && text[i] == u'.')
        for (++i; i < n && isDigit(text[i]); ++i)
            ++digits;
    if (digits == 0)
        return false;
    if (i < n && text[i] == u'e') {
        qsizetype j = i + 1;
        qsizetype exponentDigits = 0;
        if (j < n && (text[j] == u'-' || text[j] == u'+' || isDigit(text[j])))
            exponentDigits += isDigit(text[j++]) ? 1 : 0;
        for (; j < n && isDigit(text[j]); ++j)
            ++exponentDigits;
        if (exponentDigits == 0)
            return false;
        i = j;
    }
    // The number alone, so that nothing behind it counts.
    bool found = false;
    value = ReadLeadingNumber(text.mid(from, i - from), &found);
    return found;
}

qint64 ReadLeadingInteger(QStringView text)
{
    return TruncateToInt64(ReadLeadingNumber(text));
}

qint64 RechneFelderInZahlenUm(QStringView text, qint64 lo, qint64 hi)
{
    if (text.isEmpty())
        return 0;
    qint64 n = 0;
    if (!plainWholeNumber(text, n)) {
        n = ReadLeadingInteger(text);
        if (n == 0)
            n = noteNumberOrZero(text);
    }
    if (n < lo)
        n = lo;
    if (n > hi)
        n = hi;
    return n;
}

double RechneDoubleFelderInZahlenUm(QStringView text, double lo, double hi)
{
    if (text.isEmpty())
        return 0;
    double v = 0;
    if (text.contains(u',')) {
        QString t = text.toString();
        t.replace(u',', u'.');
        v = ReadLeadingNumber(t);
        if (v == 0)
            v = static_cast<double>(noteNumberOrZero(t));
    } else {
        v = ReadLeadingNumber(text);
        if (v == 0)
            v = static_cast<double>(noteNumberOrZero(text));
    }
    if (v < lo)
        v = lo;
    if (v > hi)
        v = hi;
    return v;
}
