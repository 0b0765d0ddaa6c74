#pragma once

#include "model/Instrument.h"
#include "model/TextFileWrite.h"
#include "settings/Preferences.h"

#include <QString>

// The SFZ text of the instrument, or of one of its groups.
//
// Two kinds of run:
// - a save (SaveSFZFile): given the file the text is meant for, it first lets
//   the extra opcode text override the built-in flags in the model, then
//   settles how sample paths are written, asking the user when not all
//   samples are found and remembering the answer in FrageMerkDirDieAntwort;
//   it reports sample paths it could not form and zones that belong to no
//   group; it reads the finished text back once, as an open would, and
//   warns in one message about every value, zone and group that would open
//   differently or is left out (the text is returned all the same); a text
//   that File > Open would refuse as a whole (a NUL, no region) is not
//   returned: the result is empty and the message names what makes it
//   unreadable, so that the file there stays;
// - a text-only run (SFZTextOnly, ErzeugeSFZFile), for showing the text: it
//   yields what a save to that file would write, but asks nothing, shows
//   nothing and changes nothing (the flag override works on a copy, a path
//   question that would be asked takes the relative path, no answer is
//   remembered).
//
// The result has LF line breaks and no blank or tab at the start of a line;
// it is empty when the instrument has no zone, or a save refused it.

enum class SfzRun {
    Save,
    TextOnly,
};

// targetFile: the SFZ file the text is meant for, empty for none (then no
// override, no path decision, complete sample paths and no <control>).
// groupIndex: negative writes every group, otherwise only that group.
QString SaveSFZFile(Instrument& instrument, const Preferences& prefs, const QString& targetFile,
                    qint64 groupIndex);

QString SFZTextOnly(const Instrument& instrument, const Preferences& prefs, const QString& targetFile,
                    qint64 groupIndex);

// The whole instrument as a save to the file last opened or saved would
// write it; a text-only run, for the live preview.
QString ErzeugeSFZFile(const Instrument& instrument, const Preferences& prefs);

// Every line break made LF and the blanks and tabs that begin a line removed.
QString TrimLineStarts(const QString& text);

// Writes an SFZ text as UTF-8 through a temporary file that replaces the
// target only when complete; nothing is written for a blank text.
TextFileWrite WriteSFZFile(const QString& path, const QString& text, Host& host,
                           const fileio::MayReplace& mayReplace = {});
