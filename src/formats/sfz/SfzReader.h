#pragma once

#include <QString>

class Instrument;
struct Preferences;

// Opens an .sfz file into the instrument: zones, groups, their extra opcodes
// and the instrument-level text; what cannot be taken is reported in the
// original-SFZ viewer and blocks a plain save. A file that cannot be read or
// loads nothing (no "=") leaves the instrument and its opened-file
// bookkeeping as they were and tells the user. Returns whether it loaded.
bool OpenSFZFile(Instrument& ins, const QString& path, const Preferences& prefs);

// The same on a text already read; path names the file (title, instrument
// name, sample folder). Used by OpenSFZFile and by tests.
bool OpenSFZText(Instrument& ins, const QString& path, const QString& text, const Preferences& prefs);
