#pragma once

#include "model/Instrument.h"
#include "model/TextFileWrite.h"
#include "settings/Preferences.h"

#include <QString>

// The DecentSampler preset (XML) of the instrument, or of one group of it.
//
// Given the preset file it is meant for, the export asks the user how to
// write the sample paths whenever not all samples are found and the two
// answers write different paths, by the rule of the SFZ save; the answer is
// not kept.
// The extra opcode text overrides the built-in flags as for an SFZ save, but
// on a copy: the instrument is left exactly as it was. Sample paths that do
// not end with their file name are reported.
//
// groupFilter: negative exports every group, otherwise only that group.
// Result: CR LF lines; empty when the instrument has no zone.
QString SaveDSPRESETFile(const Instrument& instrument, const Preferences& prefs, const QString& targetFile,
                         qint64 groupFilter);

// Writes a preset text as UTF-8, replacing the target only when complete;
// nothing is written for a blank text. `mayReplace` as for WriteTextFileSafely.
TextFileWrite WriteDSPRESETFile(const QString& path, const QString& text, Host& host,
                                const fileio::MayReplace& mayReplace = {});

// An attribute value for a double-quoted XML attribute: "&", "<", ">" and
// the quote as entities, tab, line feed and carriage return as character
// references, characters XML cannot carry replaced by U+FFFD.
QString xmlAttributeText(const QString& value);
