#pragma once

// The words of an SFZ extra text as players tell them apart: the one
// splitter for every rule that reads such a text item by item.

#include <QChar>
#include <QStringView>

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
// tabs and line breaks.
template <class F>
void forEachSfzWord(QStringView text, F&& f)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && isSfzBlankOrBreak(text[i]))
            ++i;
        const qsizetype start = i;
        while (i < n && !isSfzBlankOrBreak(text[i]))
            ++i;
        if (i > start)
            f(text.mid(start, i - start));
    }
}

// The opcode name of a word: the text in front of its first "="; empty when
// it holds none, begins with one or is no name as players read one (letters,
// digits, "_" and "$"): the word continues a value.
inline QStringView sfzWordOpcode(QStringView word)
{
    const qsizetype eq = word.indexOf(u'=');
    if (eq <= 0)
        return QStringView();
    for (qsizetype i = 0; i < eq; ++i)
        if (!isSfzNameChar(word[i]) && word[i] != u'$')
            return QStringView();
    return word.left(eq);
}

// Whether a text holds an item of that opcode, its whole name compared in
// any letter case: "my_loop_mode=" is no loop_mode item.
inline bool sfzTextHoldsOpcode(QStringView text, QStringView opcode)
{
    bool holds = false;
    forEachSfzWord(text, [&](QStringView word) {
        holds = holds || sfzWordOpcode(word).compare(opcode, Qt::CaseInsensitive) == 0;
    });
    return holds;
}
