#pragma once

#include <QString>
#include <QStringView>

// What the reader makes of extra opcode text (a zone's, a group's, the
// instrument's, a kept section's) that the writer puts into an SFZ file:
// the sequences in it that the next open reads as something other than
// that text. Its blanks and "=" are the writer's own business.
struct KeptTextReading {
    // Why some of it will not read back, with the item it stands in
    // ("\"x=a//b\" (holds ...)"); empty when nothing in the text alone says so.
    QString problem;
    // Where the first "/*" that begins a word stands: on the next open a
    // comment up to the first "*/" behind it anywhere in the file, kept as
    // text only when none follows; -1 when there is none.
    qsizetype commentStart = -1;
};

// ownHeaders: the text may hold section headers of its own (the instrument's
// text, a kept section), which the reader is meant to take as headers.
KeptTextReading readingOfKeptText(QStringView text, bool ownHeaders);

// The list entry for a text whose "/*" at `at` a later "*/" closes.
QString keptCommentProblem(QStringView text, qsizetype at);
