#pragma once

#include <QString>
#include <QStringView>

class SfzTextOut;

// Whether a name can be carried by SFZ text: the value written for it behind
// "sample=" or "default_path=", read back through the reader's own
// normaliser and line split, gives exactly that name as one opcode, and a
// generator only where one is meant. Renames refuse a name that fails this,
// and one that holds a mark of a block comment, which can take in other
// names. A save reads its whole text back instead (SfzTextReadBack), with
// sfzReadBackProblem for each value. A "/" that would make a comment mark
// with a "*" beside it is written as a backslash, a folder separator too.

enum class SfzNamedValue {
    Sample,      // behind "sample=" in a region line, other opcodes after it
    DefaultPath, // behind "default_path=" in the control section
};

// Writes a name, trimmed already, as the writer puts it behind its "=":
// "//" runs made one "/" unless it is a generator's name (a reader takes
// "//" for a comment; a generator's name is written as it stands). Returns
// whether the reader takes it as it stands (readsAsItStands): then it was
// copied as it is, as nothing in it needs a change.
bool writeSfzName(SfzTextOut& out, QStringView trimmedName, bool generator);

class SfzNameReadBack {
public:
    // Why the name does not read back, as a phrase behind "the new name"
    // ("holds a line break"); empty when it does. generator: the name is
    // meant as a sound the player makes. A name that holds a mark of a block
    // comment (sfzBlockCommentMarkIn) is refused too: it may take in other
    // names.
    QString problem(SfzNamedValue what, QStringView name, bool generator = false);

private:
    QString m_text;  // the line read back; kept for its room, as a caller may ask for many names
    QString m_value; // the value read back
};

// SfzNameReadBack::problem for a sample name.
QString sfzSampleNameProblem(const QString& name, bool generator);

// Why a name does not read back, as a phrase, from what the reader made of
// the value written for it: gotValue tells whether its line gave one, value
// is that value as the line held it. Empty when it reads back as the name.
QString sfzReadBackProblem(SfzNamedValue what, QStringView name, bool generator, bool gotValue, QStringView value);
