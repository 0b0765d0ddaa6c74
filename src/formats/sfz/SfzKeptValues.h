#pragma once

// The open's notes on a region's items kept as text whose values players
// read otherwise than they stand. Internal to the reader.

#include "formats/sfz/SfzParseState.h"

#include <QStringView>

// A region's item kept as text (opcode in lower case): a keyswitch that
// names no key, a controller bound that is no number, named in the open's
// report with what players make of it. The text keeps it as written, so
// that the save plays the same.
void sfzNoteKeptRegionValue(SfzParseState& st, QStringView opcode, QStringView value);
