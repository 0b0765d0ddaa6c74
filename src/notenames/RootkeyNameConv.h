#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

// Note numbers and note names, both ways, under either octave convention
// (note 60 is "c4", or "c3" when boolC4isSixty is off), as the editor shows
// them; and as SFZ text holds them, where 60 is always "c4".
namespace RootkeyNameConv {

// Builds the table anew. The conversions build it once with the default
// convention when nobody has; the application builds it after the settings
// are read, and again when the convention setting changes.
void FillNoteListAtStart(bool boolC4isSixty = true);
bool bol_listisfilled();
// The convention the editor's names follow now: note 60 is "c4".
bool namesC4AsSixty();

// A note name in any letter case to its number 0..127, or -1; a sharp or
// flat may be written with its sign ("c♯4", "e♭4").
qint64 NoteName2NoteNr(const QString& name);
// A number 0..127 to its written name ("c#4"), or the empty text.
QString NoteNr2NoteName(qint64 number);

// A note name in SFZ text as players read it, whatever convention the editor
// shows: "c4" is 60. A letter a-g in either case, then a sharp ("#", "♯") on
// c, d, f, g, a or a flat ("b" in lower case, "♭") on d, e, g, a, b, then
// the octave as a whole number with blanks around it and a sign ("c04",
// "c+4", "C 4" and "d-0" are 60, 60, 60 and 14); blanks around the whole.
// -1 where that names no note 0..127.
qint64 SfzNoteName2NoteNr(QStringView value);
// A number 0..127 to the name players read as it ("c4" for 60), or the
// empty text.
QString SfzNoteNr2NoteName(qint64 number);

// The root key of a note name at the start of a file-name stretch
// ("C#_3.wav", "a-r3", "bb 3"), or -1.
qint64 UnscharfNoteName2NoteNr(const QString& stretch);

} // namespace RootkeyNameConv
