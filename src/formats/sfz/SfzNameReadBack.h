#pragma once

#include <QString>
#include <QStringView>

class SfzTextOut;

// Whether a name can be carried by SFZ text: the value written for it behind
// "sample=" or "default_path=", read back through the reader's own
// normaliser and line split, gives exactly that name as one opcode, and a
// generator only where one is meant. Renames refuse a name that fails this;
// saves warn about it.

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
    // ("holds a tab"); empty when it does. generator: the name is meant as a
    // sound the player makes.
    QString problem(SfzNamedValue what, QStringView name, bool generator = false);
    // The same for the text a writer already put behind the "=" for it
    // with writeSfzName.
    QString problemOfWritten(SfzNamedValue what, QStringView written, QStringView name, bool generator);

private:
    QString m_text;  // the line read back; kept for its room, as a save asks for every zone
    QString m_value; // the value read back
};

// SfzNameReadBack::problem for a sample name.
QString sfzSampleNameProblem(const QString& name, bool generator);
