#pragma once

#include "model/SfzWords.h"

#include <QChar>
#include <QStringView>
#include <QtGlobal>

// The reader's rules for telling apart the words of a line, for every check
// that must agree with it (the normaliser, the writer and its read-back).

// Whether a value the reader meets right behind an "=", with a blank or a
// line break behind it, is certain to be read as it stands, as the one value
// of its line. It holds none of the characters the normaliser acts on but
// blanks (which cut only at an "="), a "#" behind no blank and a "/" before
// anything but "/" or "*"; no NUL (the reader refuses a text that holds one), no backslash (a
// path's becomes "/") and no other control character; and it begins and
// ends with nothing a trim removes. False says nothing: the value may still
// read as it stands. With holdsStar, where it says true, also whether the
// value holds a "*", found in the same pass.
bool readsAsItStands(QStringView value, bool* holdsStar = nullptr);

// Blanks and line breaks, as the normaliser tells words apart: isSfzBlankOrBreak.
// Whether a directive may begin at position i: at the start of the text or
// behind a blank or a line break (the normaliser also looks right behind a
// header, a directive or a comment). A comment begins anywhere.
inline bool sfzWordStartsAt(QStringView t, qsizetype i)
{
    return i == 0 || isSfzBlankOrBreak(t[i - 1]);
}
// The length of the directive name ("#include", "#define", in lower case
// and followed by no letter, digit or "_") that text begins with; 0 when it
// begins with none.
qsizetype sfzDirectiveNameLength(QStringView text);
// The end of a section header ("<curve>", "<region>", ...) that starts at
// position i, or -1 when none does.
qsizetype sfzHeaderEnd(QStringView t, qsizetype i);
// Where a value written behind an "=" holds a mark of a block comment as
// players read it: a "/*" anywhere, which opens one up to the next "*/"
// anywhere behind it, or a "*/", which ends one opened before it; -1 when it
// holds none.
qsizetype sfzBlockCommentMarkIn(QStringView value);

// Where a value, written behind its "=", would stop being the value as
// players split a line: at a "<" (a header follows), a comment mark ("//",
// "/*"), a line break, or the blanks in front of an opcode's name and "="
// or a directive; -1 when it would be read whole. A "$" name can expand into
// such text: players read it inside the value all the same.
qsizetype sfzValueEndsEarlyAt(QStringView value);

// Whether an opcode's name and its "=" begin at i, as players tell one
// where a value may end: a letter, digit or "_", then those or "$".
inline bool sfzOpcodeNameAt(QStringView t, qsizetype i)
{
    if (i >= t.size() || !isSfzNameChar(t[i]))
        return false;
    while (++i < t.size() && (isSfzNameChar(t[i]) || t[i] == u'$')) {
    }
    return i < t.size() && t[i] == u'=';
}
