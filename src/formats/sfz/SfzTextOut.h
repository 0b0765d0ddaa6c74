#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <iterator>

// A literal of the writer: its length is known when compiled, no scan for
// its end at each use.
struct SfzLiteral {
    template <size_t N>
    constexpr SfzLiteral(const char16_t (&s)[N]) : text(s, N - 1)
    {
    }
    QStringView text;
};

// The SFZ text as it is written, in one pass: every line break comes out as
// LF (CR LF and a lone CR alike) and the blanks and tabs that would begin a
// line are left out, whatever piece they come in.
class SfzTextOut {
public:
    void reserve(qsizetype chars);

    // Text without CR and without a blank or tab behind a line break
    // (the writer's own literals, note names): only its start needs a look.
    // Inline: a large instrument writes millions of short pieces.
    void plain(QStringView s)
    {
        if (m_afterCr || atLineStart()) {
            plainAtLineStart(s);
            return;
        }
        copy(s.utf16(), s.size());
    }
    template <size_t N>
    void plain(const char16_t (&s)[N])
    {
        plain(SfzLiteral(s).text);
    }
    void plain(char16_t c) { plain(QStringView(&c, 1)); }
    void number(qint64 v)
    {
        m_afterCr = false;
        char16_t digits[24];
        char16_t* end = digits + std::size(digits);
        char16_t* p = end;
        quint64 u = v < 0 ? 0 - static_cast<quint64>(v) : static_cast<quint64>(v);
        do {
            *--p = static_cast<char16_t>(u'0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (v < 0)
            *--p = u'-';
        copy(p, end - p);
    }
    // A double as its shortest plain decimal text that reads back the same,
    // never in exponent form.
    void decimal(double v);
    // Any text.
    void text(QStringView s);
    // A value behind an "=": "//" runs made one "/" when collapseSlashes (a
    // reader takes "//" for a comment), one blank more behind each "= " (a
    // reader drops one), and a line break behind a value ending in "=" (a
    // reader would take the next opcode into it).
    void value(QStringView s, bool collapseSlashes);

    QString take();

private:
    bool atLineStart() const { return m_size == 0 || m_data[m_size - 1] == u'\n'; }
    // Room for n more characters.
    char16_t* room(qsizetype n)
    {
        if (m_size + n > m_capacity)
            grow(m_size + n);
        return m_data + m_size;
    }
    void grow(qsizetype needed);
    void plainAtLineStart(QStringView s);
    void copy(const char16_t* s, qsizetype n)
    {
        char16_t* o = room(n);
        for (qsizetype i = 0; i < n; ++i)
            o[i] = s[i];
        m_size += n;
    }
    void put(char16_t c)
    {
        if (c == u'\r') {
            m_data[m_size++] = u'\n';
            m_afterCr = true;
            return;
        }
        if (c == u'\n' && m_afterCr) {
            m_afterCr = false;
            return;
        }
        m_afterCr = false;
        if ((c == u' ' || c == u'\t') && atLineStart())
            return;
        m_data[m_size++] = c;
    }

    QString m_buffer;
    char16_t* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
    bool m_afterCr = false; // the last character was a CR: an LF behind it is the same break
};
