#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstring>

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
    // A literal: its length is known when compiled, and so is the copy.
    template <size_t N>
    void plain(const char16_t (&s)[N])
    {
        constexpr qsizetype n = N - 1;
        if (m_afterCr || atLineStart()) {
            plainAtLineStart(QStringView(s, n));
            return;
        }
        std::memcpy(room(n), s, n * sizeof(char16_t));
        m_size += n;
    }
    void plain(char16_t c)
    {
        if (m_afterCr || atLineStart()) {
            plainAtLineStart(QStringView(&c, 1));
            return;
        }
        *room(1) = c;
        ++m_size;
    }
    // " name=" of an opcode: a name holds no blank or line break.
    void opcode(QStringView name)
    {
        if (m_afterCr || atLineStart()) [[unlikely]] {
            plain(name);
            plain(u'=');
            return;
        }
        const qsizetype n = name.size();
        char16_t* o = room(n + 2);
        o[0] = u' ';
        std::memcpy(o + 1, name.utf16(), static_cast<size_t>(n) * sizeof(char16_t));
        o[n + 1] = u'=';
        m_size += n + 2;
    }
    void number(qint64 v)
    {
        m_afterCr = false;
        quint64 u = v < 0 ? 0 - static_cast<quint64>(v) : static_cast<quint64>(v);
        qsizetype n = v < 0 ? 2 : 1;
        for (quint64 rest = u; rest >= 10; rest /= 10)
            ++n;
        char16_t* p = room(n) + n;
        m_size += n;
        do {
            *--p = static_cast<char16_t>(u'0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (v < 0)
            *--p = u'-';
    }
    // A double as its shortest plain decimal text that reads back the same,
    // never in exponent form.
    void decimal(double v);
    // Any text.
    void text(QStringView s);
    // Text as it stands, the blanks that begin its lines too; only its line
    // breaks come out as LF.
    void verbatim(QStringView s);
    // A value behind an "=": "//" runs made one "/" when collapseSlashes (a
    // reader takes "//" for a comment), and a line break behind a value
    // ending in "=" (a reader would take the next opcode into it).
    void value(QStringView s, bool collapseSlashes);

    // The count characters at at replaced by s, as it stands (LF line
    // breaks only): a comment put back where it stood in written text.
    void replace(qsizetype at, qsizetype count, QStringView s);

    QString take();

    qsizetype size() const { return m_size; }
    // What was written from position from on.
    QStringView since(qsizetype from) const { return QStringView(m_data + from, m_size - from); }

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

// A group's text as it is written: one line break for each run of blanks and
// line breaks that holds one, no blank or line break at its end, nor a line
// break at its start where it begins a line (atLineStart). The open gives an
// item that begins a line of a group a line break in front and keeps every
// other item on the line before, so that the text reads back with the lines
// it is written on, save after save.
QString sfzGroupTextLines(QStringView text, bool atLineStart);
