#include "formats/sfz/SfzTextOut.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr int kFewDecimals = 6;
constexpr double kPow10[kFewDecimals + 1] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
constexpr quint64 kPow10Whole[kFewDecimals + 1] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// The shortest text of a value that is not whole and has at most a few
// fraction digits (levels and pans as they are typed), without the general
// conversion; 0 when it needs more. With k fraction digits the digits m
// are v * 10^k rounded: below 2^50 no other k-digit text lies as close to
// v as a text must to read back as v. m / 10^k rounds as reading the text
// does (both exact, one correctly rounded division), so the test is exact.
qsizetype fewDecimals(double v, char* out)
{
    const double a = std::fabs(v);
    for (int k = 1; k <= kFewDecimals; ++k) {
        const double scaled = a * kPow10[k];
        if (scaled >= 0x1p50)
            return 0;
        const double m = std::round(scaled);
        if (m / kPow10[k] != a)
            continue;
        const quint64 digits = static_cast<quint64>(m);
        if (digits % 10 == 0)
            return 0; // fewer digits would do: left to the general way
        char* o = out;
        if (v < 0)
            *o++ = '-';
        o = std::to_chars(o, o + 20, digits / kPow10Whole[k]).ptr;
        *o++ = '.';
        quint64 fraction = digits % kPow10Whole[k];
        for (int i = k - 1; i >= 0; --i) {
            o[i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        return o + k - out;
    }
    return 0;
}

} // namespace

void SfzTextOut::reserve(qsizetype chars)
{
    if (chars > m_capacity)
        grow(chars);
}

void SfzTextOut::grow(qsizetype needed)
{
    m_capacity = std::max({needed, 2 * m_capacity, qsizetype(256)});
    // Only the first m_size characters are meant; the rest is room.
    m_buffer.resize(m_capacity);
    m_data = reinterpret_cast<char16_t*>(m_buffer.data());
}

void SfzTextOut::plainAtLineStart(QStringView s)
{
    const qsizetype n = s.size();
    if (n == 0)
        return;
    qsizetype i = 0;
    if (m_afterCr) {
        m_afterCr = false;
        if (s[0] == u'\n')
            i = 1;
    }
    if (atLineStart())
        while (i < n && (s[i] == u' ' || s[i] == u'\t'))
            ++i;
    copy(s.utf16() + i, n - i);
}

void SfzTextOut::decimal(double v)
{
    // Whole numbers, the most common levels and pans, are their digits.
    if (v == std::trunc(v) && std::fabs(v) < 1e15 && !(v == 0 && std::signbit(v))) {
        number(static_cast<qint64>(v));
        return;
    }
    // Below 1e15 the shortest round-trip text of the standard library is
    // Qt's, digit for digit; very small values that need more room than
    // this, the very large, -0 and the non-finite go the general way.
    if (std::isfinite(v) && std::fabs(v) < 1e15 && v != 0) {
        char chars[48];
        qsizetype n = fewDecimals(v, chars);
        std::to_chars_result r{chars + n, std::errc()};
        if (n == 0)
            r = std::to_chars(chars, chars + sizeof chars, v, std::chars_format::fixed);
        if (r.ec == std::errc()) {
            m_afterCr = false;
            n = r.ptr - chars;
            char16_t* o = room(n);
            for (qsizetype i = 0; i < n; ++i)
                o[i] = static_cast<char16_t>(chars[i]);
            m_size += n;
            return;
        }
    }
    plain(QString::number(v, 'f', QLocale::FloatingPointShortest));
}

void SfzTextOut::text(QStringView s)
{
    room(s.size()); // the text never grows
    for (QChar c : s)
        put(c.unicode());
}

void SfzTextOut::replace(qsizetype at, qsizetype count, QStringView s)
{
    const qsizetype grows = s.size() - count;
    if (grows > 0)
        room(grows);
    std::memmove(m_data + at + s.size(), m_data + at + count, static_cast<size_t>(m_size - at - count) * sizeof(char16_t));
    if (!s.isEmpty())
        std::memcpy(m_data + at, s.utf16(), static_cast<size_t>(s.size()) * sizeof(char16_t));
    m_size += grows;
    if (at + s.size() == m_size)
        m_afterCr = false;
}

void SfzTextOut::verbatim(QStringView s)
{
    char16_t* o = room(s.size());
    qsizetype n = 0;
    for (QChar ch : s) {
        const char16_t c = ch.unicode();
        if (c == u'\n' && m_afterCr) {
            m_afterCr = false;
            continue;
        }
        m_afterCr = c == u'\r';
        o[n++] = m_afterCr ? u'\n' : c;
    }
    m_size += n;
}

void SfzTextOut::value(QStringView s, bool collapseSlashes)
{
    const qsizetype n = s.size();
    room(n + n / 2 + 1);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (collapseSlashes && c == u'/' && i > 0 && s[i - 1] == u'/')
            continue;
        put(c);
    }
    if (n > 0 && s[n - 1] == u'=')
        put(u'\n');
}

QString SfzTextOut::take()
{
    m_buffer.truncate(m_size);
    QString out = std::move(m_buffer);
    m_buffer = QString();
    m_data = nullptr;
    m_size = m_capacity = 0;
    m_afterCr = false;
    return out;
}

QString sfzGroupTextLines(QStringView text, bool atLineStart)
{
    QString out;
    out.reserve(text.size());
    const auto isSpace = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    for (qsizetype i = 0; i < text.size();) {
        if (!isSpace(text[i])) {
            out += text[i++];
            continue;
        }
        const qsizetype from = i;
        bool lineBreak = false;
        for (; i < text.size() && isSpace(text[i]); ++i)
            lineBreak = lineBreak || text[i] == u'\r' || text[i] == u'\n';
        if (i == text.size())
            break;
        if (!lineBreak)
            out += text.mid(from, i - from);
        else if (!out.isEmpty() || !atLineStart)
            out += u'\n';
    }
    return out;
}
