#pragma once

#include <QString>
#include <QStringView>

// The SFZ text as it is written, in one pass: every line break comes out as
// LF (CR LF and a lone CR alike) and the blanks and tabs that would begin a
// line are left out, whatever piece they come in.
class SfzTextOut {
public:
    void reserve(qsizetype chars);

    // Text without CR and without a blank or tab behind a line break
    // (the writer's own literals, note names): only its start needs a look.
    void plain(QStringView s);
    void plain(char16_t c) { plain(QStringView(&c, 1)); }
    void number(qint64 v);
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
