#pragma once

// The words of an SFZ extra text as players tell them apart: the one
// splitter for every rule that reads such a text item by item.

#include <QChar>
#include <QStringView>

#include <type_traits>

// Blanks and line breaks.
inline bool isSfzBlankOrBreak(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// A character of a name as players read names (of opcodes, headers,
// directives and "$" names): an ASCII letter or digit, or "_".
constexpr bool isSfzNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'_' || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

// Calls f with each word of a text, in order: the text between blanks,
// tabs and line breaks. f may take, beside the word, whether it begins a
// line (the text's first word does).
template <class F>
void forEachSfzWord(QStringView text, F&& f)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool lineStart = true;
    while (i < n) {
        for (; i < n && isSfzBlankOrBreak(text[i]); ++i)
            lineStart = lineStart || text[i] == u'\r' || text[i] == u'\n';
        const qsizetype start = i;
        while (i < n && !isSfzBlankOrBreak(text[i]))
            ++i;
        if (i > start) {
            if constexpr (std::is_invocable_v<F&, QStringView, bool>)
                f(text.mid(start, i - start), lineStart);
            else
                f(text.mid(start, i - start));
        }
        lineStart = false;
    }
}

// The opcode name of a word: the text in front of its first "="; empty when
// it holds none, begins with one or is no name as players read one (letters,
// digits, "_" and "$"): the word continues a value. Behind a value on its
// line, players end the value only at a name that begins with no "$"
// (" $x=" is the value's own); at a line's start any such name is one.
inline QStringView sfzWordOpcode(QStringView word, bool lineStart = true)
{
    const qsizetype eq = word.indexOf(u'=');
    if (eq <= 0 || (!lineStart && word[0] == u'$'))
        return QStringView();
    for (qsizetype i = 0; i < eq; ++i)
        if (!isSfzNameChar(word[i]) && word[i] != u'$')
            return QStringView();
    return word.left(eq);
}

// Calls f(name, from, start, end) for each item of a text: a word of an
// opcode's name and "=", with the words behind it that begin none (players
// read them as its value: "fil_type=lpf 2p" is one item). start and end:
// where the item begins and ends in the text; from: where the blanks
// before it begin. The one item splitter of every rule that names or
// edits whole items.
template <class F>
void forEachSfzItem(QStringView text, F&& f)
{
    qsizetype wordEnd = 0, itemFrom = 0, itemStart = -1, itemEnd = 0;
    QStringView name;
    forEachSfzWord(text, [&](QStringView word, bool lineStart) {
        const qsizetype start = word.data() - text.data();
        const QStringView opcode = sfzWordOpcode(word, lineStart);
        if (!opcode.isEmpty()) {
            if (itemStart >= 0)
                f(name, itemFrom, itemStart, itemEnd);
            name = opcode;
            itemFrom = wordEnd;
            itemStart = start;
        }
        wordEnd = start + word.size();
        if (itemStart >= 0)
            itemEnd = wordEnd;
    });
    if (itemStart >= 0)
        f(name, itemFrom, itemStart, itemEnd);
}

// Whether a text holds an item of that opcode, its whole name compared in
// any letter case: "my_loop_mode=" is no loop_mode item.
inline bool sfzTextHoldsOpcode(QStringView text, QStringView opcode)
{
    bool holds = false;
    forEachSfzWord(text, [&](QStringView word, bool lineStart) {
        holds = holds || sfzWordOpcode(word, lineStart).compare(opcode, Qt::CaseInsensitive) == 0;
    });
    return holds;
}

// The value of the last item of that opcode in a text (its name in any
// letter case), the one players take; null when the text holds none.
inline QStringView sfzLastItemValue(QStringView text, QStringView opcode)
{
    QStringView value;
    forEachSfzWord(text, [&](QStringView word, bool lineStart) {
        const QStringView name = sfzWordOpcode(word, lineStart);
        if (name.compare(opcode, Qt::CaseInsensitive) == 0)
            value = word.mid(name.size() + 1);
    });
    return value;
}
