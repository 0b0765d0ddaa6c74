#pragma once

#include "formats/sfz/SfzParseState.h"

#include <QHash>
#include <QString>
#include <QStringView>

// What a text's #define names give its values, as players expand them, and
// where a value stays as written; the section labels of the open's report.

// The label of the section a report entry belongs to.
QString sfzSectionLabel(const SfzParseState& st);
// A "$" name that no #define before it defines: players read it as
// nothing, and the open names it.
void sfzNoteUndefinedName(SfzParseState& st, QStringView opcode, QStringView value);
// The text with each "$" name expanded as players expand it. undefined:
// set when some "$" found no name. left: the characters expansion may still
// add, lessened by what it adds.
QString sfzExpandNames(const QHash<QString, QString>& defines, QStringView text, bool& undefined, qsizetype& left);
// The extra text of the section being read, where an opcode the fields do
// not hold goes; null where there is none.
QString* sfzSectionText(SfzParseState& st);
// A value whose names expanded into text that a save would write as a
// header, an opcode or a comment keeps its item as written, in the text
// given or in the section being read.
void sfzKeepWrittenItemIn(QString* text, QStringView opcode, QStringView expanded, QStringView written);
void sfzKeepWrittenItem(SfzParseState& st, QStringView opcode, QStringView expanded, QStringView written);
