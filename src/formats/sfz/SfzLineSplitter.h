#pragma once

// The second stage of the normaliser and the scan both stages share, in a
// header of their own so that the first stage's calls into them stay
// inline: the second stage finds where each opcode's line break goes and
// hands on the trimmed lines. Every function here is inline, so that
// more than one file may include it.
#include "formats/sfz/SfzNormaliser.h"
#include "formats/sfz/SfzTextRules.h"

#include <QString>
#include <QStringView>

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sfzsplit {

inline bool isBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// The characters of an opcode's name, as one entry per ASCII character:
// 1 for a letter, digit or "_", 2 for "$".
constexpr std::array<quint8, 128> kNameChars = [] {
    std::array<quint8, 128> t{};
    for (int c = 0; c < 128; ++c)
        t[static_cast<size_t>(c)] = isSfzNameChar(QChar(static_cast<char16_t>(c))) ? 1 : (c == '$' ? 2 : 0);
    return t;
}();

// The characters that the first stage or the line splitter may act on, as
// one bit per character below 64 ('=' is 61): the loop that passes over
// plain text asks it of every character, without a branch.
constexpr quint64 kSpecialBelow64 = (quint64(1) << '\r') | (quint64(1) << '\n') | (quint64(1) << '/') |
                                    (quint64(1) << '\t') | (quint64(1) << '<') | (quint64(1) << '#') |
                                    (quint64(1) << ' ') | (quint64(1) << '=');

inline bool isSpecial(char16_t c)
{
    return (c < 64) & ((kSpecialBelow64 >> (c & 63)) & 1);
}

// Finds the special characters 64 at a time, as one bit each, so that the
// short stretches of plain text between them cost no branch per character.
class SpecialScan {
public:
    SpecialScan(const char16_t* data, qsizetype size) : m_data(data), m_size(size) {}

    // The first special character at or after i (positions only grow), or the size.
    qsizetype next(qsizetype i)
    {
        while (i < m_size) {
            if (i >= m_base + 64) {
                m_base = i;
                m_bits = bitsAt(i);
            }
            const quint64 m = m_bits & (~quint64(0) << (i - m_base));
            if (m)
                return m_base + __builtin_ctzll(m);
            i = m_base + 64;
        }
        return m_size;
    }

    // The 64 characters from base, their special ones as bits, for a loop
    // that takes them one by one.
    struct Block {
        qsizetype base;
        quint64 bits;
    };
    // The block that holds i (below the size), its bits from i on.
    Block blockAt(qsizetype i)
    {
        if (i >= m_base + 64) {
            m_base = i;
            m_bits = bitsAt(i);
        }
        return {m_base, m_bits & (~quint64(0) << (i - m_base))};
    }

private:
    quint64 bitsAt(qsizetype from) const
    {
        const char16_t* d = m_data + from;
        const qsizetype count = std::min<qsizetype>(64, m_size - from);
        quint64 bits = 0;
#if defined(__SSE2__)
        if (count == 64) {
            for (int block = 0; block < 4; ++block)
                bits |= quint64(bits16(d + 16 * block)) << (16 * block);
            return bits;
        }
#endif
        for (qsizetype k = 0; k < count; ++k)
            bits |= quint64(isSpecial(d[k])) << k;
        return bits;
    }

#if defined(__SSE2__)
    static quint32 bits16(const char16_t* d)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 8));
        return static_cast<quint32>(_mm_movemask_epi8(_mm_packs_epi16(special8(a), special8(b))));
    }

    static __m128i special8(__m128i v)
    {
        auto eq = [v](char16_t c) { return _mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<short>(c))); };
        return _mm_or_si128(_mm_or_si128(_mm_or_si128(eq(u'\r'), eq(u'\n')), _mm_or_si128(eq(u'/'), eq(u'\t'))),
                            _mm_or_si128(_mm_or_si128(eq(u'<'), eq(u'#')), _mm_or_si128(eq(u' '), eq(u'='))));
    }
#endif

    const char16_t* m_data;
    qsizetype m_size;
    qsizetype m_base = -64;
    quint64 m_bits = 0;
};

// Whether a word in front of an "=" is an opcode's name where a value may
// end, as players tell one: a letter, digit or "_", then those or "$".
// Asked at nearly every "=" of a file: a table, no call.
inline __attribute__((always_inline)) bool isOpcodeWord(QStringView word)
{
    const char16_t* d = reinterpret_cast<const char16_t*>(word.data());
    const qsizetype n = word.size();
    if (n == 0 || d[0] >= 128 || kNameChars[d[0]] != 1)
        return false;
    for (qsizetype k = 1; k < n; ++k)
        if (d[k] >= 128 || kNameChars[d[k]] == 0)
            return false;
    return true;
}

// Whether the "=" at i ends the opcode name base64data, whose value players
// run on to the next header or directive in every section.
inline bool base64NameEndsAt(const char16_t* data, qsizetype i)
{
    static constexpr QStringView kName(u"base64data");
    const qsizetype from = i - kName.size();
    return from >= 0 && QStringView(data + from, kName.size()) == kName &&
           (from == 0 || !isSfzNameChar(QChar(data[from - 1])));
}

// The characters of the line being read.
class LineBuffer {
public:
    void push(QChar c)
    {
        if (m_size == m_capacity)
            grow();
        m_data[m_size++] = c;
    }
    void append(const QChar* from, qsizetype count)
    {
        while (m_size + count > m_capacity)
            grow();
        std::copy(from, from + count, m_data.get() + m_size);
        m_size += count;
    }
    qsizetype size() const { return m_size; }
    QStringView view(qsizetype from, qsizetype to) const { return QStringView(m_data.get() + from, to - from); }
    void clear() { m_size = 0; }
    // Drops the first count characters.
    void dropFront(qsizetype count)
    {
        std::move(m_data.get() + count, m_data.get() + m_size, m_data.get());
        m_size -= count;
    }

private:
    void grow()
    {
        const qsizetype capacity = std::max<qsizetype>(256, 2 * m_capacity);
        auto data = std::make_unique<QChar[]>(static_cast<size_t>(capacity));
        std::copy(m_data.get(), m_data.get() + m_size, data.get());
        m_data = std::move(data);
        m_capacity = capacity;
    }

    std::unique_ptr<QChar[]> m_data;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

// Stage 2, on the first stage's text as it comes. The scan remembers the
// last blank or CR; at each "=" that place becomes a line break (a break goes
// in front of the text when there is no such place), and the scan passes
// over the first character behind the "=" when a place was remembered,
// noting it only when it is a blank; but an "=" behind a blank of the line
// and a word that is no opcode's name (isOpcodeWord) stays in the value. The
// text is cut at every line break; each line is trimmed and handed on; the
// first line is handed on even when empty, every other empty line goes.
//
// A break made at a blank only ever cuts the text there, and one made at a
// CR only adds LFs that the trimming removes again, so every line is a
// segment of the text between two cuts. A cut never lands before a segment
// already handed on, since the remembered place is never older than the
// last CR passed.
//
// The line being read is most often a stretch of the input as it stands; it
// is then handed on as a view of the input and copied only once the first
// stage puts in a character of its own (a blank for a tab, a header).
class Splitter {
public:
    explicit Splitter(SfzLineSink& sink) : m_sink(sink) {}

    // A character of the first stage's own (a blank for a tab or a comment).
    void put(QChar c)
    {
        toBuffer();
        m_line.push(c);
        ++m_pos;
        step(c);
    }

    // Input characters as they stand, none of them a blank, an "=" or a line
    // break: they only join the line.
    void putPlain(const QChar* p, qsizetype count)
    {
        m_passOver = false;
        join(p, count);
    }

    // An input character as it stands: a blank or an "=".
    void putSignificant(const QChar* p)
    {
        join(p, 1);
        step(*p);
    }

    // A line break of the input, in front of its CR LF.
    void sourceBreak() { ++m_sourceLine; }

    // A CR LF.
    void lineBreak()
    {
        if (m_passOver)
            m_passOver = false;
        else
            m_remembered = m_pos;
        hand(pending());
        m_lineSource = m_sourceLine;
        m_line.clear();
        m_inView = false;
        m_pos += 2;
        m_start = m_pos;
    }

    void finish() { hand(pending()); }

    // Input text that players pass over to its line end: the line being
    // read ends in front of it.
    void passOver(QStringView text, bool outOfKept = false)
    {
        if (pendingSize() > 0)
            lineBreak();
        m_sink.leftOutOfKept = outOfKept;
        m_sink.notAnOpcode(text);
        m_sink.leftOutOfKept = false;
    }

    void keptAsWritten(QStringView text) { m_sink.keptAsWritten(text); }

    // Whether the line being read is that text (ASCII in lower case), letter
    // case ignored, or as it stands.
    bool lineIs(QStringView lower) const { return equalsIgnoringCase(pending(), lower); }
    bool lineIsExactly(QStringView text) const { return pending() == text; }

    // Input characters as they stand, line breaks and all, that end the
    // line being read (embedded data behind its "=").
    void rawEnd(const QChar* p, qsizetype count)
    {
        m_passOver = false;
        if (count > 0)
            join(p, count);
        lineBreak();
    }

    // From input position i of t on: plain characters, the blanks that
    // keep(k) lets stay and "=", taken as putPlain and putSignificant take
    // them, while the line being read is a view of the input that they
    // continue. Most of a file is such a stretch; here its state stays in
    // locals. Returns where it stopped: at any other character the first
    // stage acts on, or at i when the line is not such a view.
    template <typename Keep>
    qsizetype viewRun(const QChar* t, qsizetype i, qsizetype n, SpecialScan& scan, Keep keep)
    {
        if (pendingSize() == 0) {
            m_view = t + i;
            m_inView = true;
        } else if (!m_inView || m_view + pendingSize() != t + i) {
            return i;
        }
        const qint64 base = m_pos - i; // position = base + input index
        qint64 start = m_start;
        qint64 remembered = m_remembered;
        bool passOver = m_passOver;
        const char16_t* data = reinterpret_cast<const char16_t*>(t);
        SpecialScan::Block block = scan.blockAt(i);
        for (;;) {
            while (block.bits == 0 && block.base + 64 < n)
                block = scan.blockAt(block.base + 64);
            const qsizetype j = block.bits ? block.base + __builtin_ctzll(block.bits) : n;
            block.bits &= block.bits - 1;
            if (j > i)
                passOver = false;
            i = j;
            if (i >= n)
                break;
            const char16_t c = data[i];
            if (c == u' ' && keep(i)) {
                // As step: a blank right behind the "=" is noted too.
                passOver = false;
                remembered = base + i;
            } else if (c == u'=') {
                if (i >= 10 && data[i - 1] == u'a' && base64NameEndsAt(data, i)) [[unlikely]]
                    break; // its value runs on: the first stage takes it
                if (passOver) {
                    passOver = false;
                } else if (remembered >= start &&
                           !isOpcodeWord(QStringView(t + (remembered + 1 - base), i - (remembered + 1 - base)))) {
                    // as step: part of the value
                } else if (remembered >= 0) {
                    if (remembered >= start) { // as cutAt
                        hand(QStringView(t + (start - base), static_cast<qsizetype>(remembered - start)));
                        start = remembered + 1;
                    }
                    passOver = true;
                } else {
                    m_breakInFront = true;
                }
            } else {
                break;
            }
            ++i;
        }
        m_pos = base + i;
        m_start = start;
        m_view = t + (start - base);
        m_remembered = remembered;
        m_passOver = passOver;
        return i;
    }

    // A line of its own, handed on as it stands: an "=" in it cuts nothing.
    void wholeLine(QStringView text)
    {
        if (pendingSize() > 0)
            lineBreak();
        hand(text);
        m_pos += text.size();
        m_start = m_pos;
        lineBreak();
    }

    // A header, as lineBreak, put of each of its characters (none of which
    // changes anything) and lineBreak again would do.
    // written: the header as the input has it, where that is in another
    // letter case; the sink sees it while the header is handed.
    void header(QStringView text, QStringView written = {})
    {
        lineBreak();
        m_view = text.data();
        m_inView = true;
        m_pos += text.size();
        m_sink.headerInOtherCase = written;
        lineBreak();
        m_sink.headerInOtherCase = {};
    }

private:
    qsizetype pendingSize() const { return static_cast<qsizetype>(m_pos - m_start); }
    QStringView pending() const
    {
        return m_inView ? QStringView(m_view, pendingSize()) : m_line.view(0, m_line.size());
    }

    // Input characters join the line: a view while they follow on from it.
    inline __attribute__((always_inline)) void join(const QChar* p, qsizetype count)
    {
        if (pendingSize() == 0) {
            m_view = p;
            m_inView = true;
        } else if (!m_inView || m_view + pendingSize() != p) {
            joinCopied(p, count);
        }
        m_pos += count;
    }

    __attribute__((noinline)) void joinCopied(const QChar* p, qsizetype count)
    {
        toBuffer();
        m_line.append(p, count);
    }

    // The line being read goes into the buffer, where put can add to it.
    void toBuffer()
    {
        if (!m_inView)
            return;
        m_line.clear();
        m_line.append(m_view, pendingSize());
        m_inView = false;
    }

    // The character just joined (at m_pos - 1).
    void step(QChar c)
    {
        const qint64 at = m_pos - 1;
        if (m_passOver) {
            // A blank right behind the "=" still ends an empty value: other
            // readers take "a=  b=1" as two opcodes, and so do we.
            m_passOver = false;
            if (c == u' ')
                m_remembered = at;
        } else if (c == u' ') {
            m_remembered = at;
        } else if (c == u'=') {
            if (m_remembered >= m_start &&
                !isOpcodeWord(pending().mid(m_remembered + 1 - m_start, at - (m_remembered + 1)))) {
                // Players read a word that is no opcode name inside the
                // value in front of it, "=" and all ("a.wav -x=1").
            } else if (m_remembered >= 0) {
                cutAt(m_remembered);
                m_passOver = true;
            } else {
                m_breakInFront = true;
            }
        }
    }

    // The blank at pos becomes a line break.
    void cutAt(qint64 pos)
    {
        if (pos < m_start)
            return; // the same place once more, or a CR already cut
        const qsizetype at = static_cast<qsizetype>(pos - m_start);
        if (m_inView) {
            hand(QStringView(m_view, at));
            m_view += at + 1;
        } else {
            hand(m_line.view(0, at));
            m_line.dropFront(at + 1);
        }
        m_start = pos + 1;
    }

    void hand(QStringView segment)
    {
        m_sink.sourceLine = m_lineSource;
        if (m_first && m_breakInFront) {
            m_sink.line(QStringView());
            m_first = false;
        }
        segment = trimmedQuickly(segment);
        if (!segment.isEmpty() || m_first)
            m_sink.line(segment);
        m_first = false;
    }

    SfzLineSink& m_sink;
    // The text from m_start to m_pos: a view of the input from m_view, or
    // the buffer's characters.
    LineBuffer m_line;
    const QChar* m_view = nullptr;
    bool m_inView = false;
    qint64 m_pos = 0;     // position of the next character in the first stage's text
    qint64 m_start = 0;   // where the line being read begins
    qint64 m_remembered = -1;
    bool m_passOver = false;
    qint64 m_sourceLine = 0; // input line breaks passed
    qint64 m_lineSource = 0; // the input line the line being read begins on
    bool m_first = true;
    bool m_breakInFront = false;
};

} // namespace sfzsplit
