#pragma once

#include <QString>

struct SfzParseState;

// What the open tells the user of the file it read: the report in front of
// the original text, and the explanation of a refusal.

// The open's report of what it could not take as it stands, or made of the
// file by its own rule, shown with the original text; nothing where there
// is nothing to say.
void sfzShowOpenReport(SfzParseState& st);

// A refusal's explanation: the note on directives first, whenever the file
// uses them, as it may be why nothing loaded.
QString sfzExplanationAfterDirectives(bool usesThem, const QString& rest);
