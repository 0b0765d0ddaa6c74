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
// it holds none or begins with one (the word continues a value).
inline QStringView sfzWordOpcode(QStringView word)
{
    const qsizetype eq = word.indexOf(u'=');
    return eq > 0 ? word.left(eq) : QStringView();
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
