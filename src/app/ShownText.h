#pragma once

#include <QString>

// A text of many lines (a list of files or zones) shortened to its first
// lines and how many more there are, so that a box or a window that shows
// it keeps its size. A list's lines (names, paths) are each cut to at most
// so long in the middle, a line of opcode items between two whole items; a
// sentence is always kept whole, and so is the first line with
// firstLineWhole, where it is the message itself.
struct ShownText {
    QString text;
    bool cut = false; // whether anything was left out of the full text
};

ShownText shownText(const QString& full, bool firstLineWhole);
