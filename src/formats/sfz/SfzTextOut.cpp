#include "formats/sfz/SfzTextOut.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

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
        const auto r = std::to_chars(chars, chars + sizeof chars, v, std::chars_format::fixed);
        if (r.ec == std::errc()) {
            m_afterCr = false;
            const qsizetype n = r.ptr - chars;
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

void SfzTextOut::value(QStringView s, bool collapseSlashes)
{
    const qsizetype n = s.size();
    room(n + n / 2 + 1);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (collapseSlashes && c == u'/' && i > 0 && s[i - 1] == u'/')
            continue;
        put(c);
        if (c == u'=' && i + 1 < n && s[i + 1] == u' ')
            put(u' ');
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
