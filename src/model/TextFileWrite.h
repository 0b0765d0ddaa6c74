#pragma once

#include "fileio/ReplacementFile.h"
#include "model/Host.h"

#include <QString>

enum class TextFileWrite {
    Written,
    NothingToWrite, // the text is blank: no file is created or changed
    Failed,         // reported to the user; an existing file is left as it was
    // Written, but another program changed the file, or put another at its
    // path, right after: reported to the user; the path holds what that
    // program left there.
    ChangedRightAfter,
    Kept, // the caller's question before the write said no: the file is as it was
};

// Writes a text as UTF-8 in place of the file `path` names, through
// fileio::replaceFileWith: an existing file keeps its owner, group, mode,
// attributes and names. A failure shows failureMessage with the path and the
// reason; a file written that left another beside it, which could not be
// removed, is shown by ReportLeftBehind, and what the file could not keep
// (set-id bits another user's write took off) by ReportNotKept.
// `mayReplace`, where given, is asked at the plan's open of an existing file
// (fileio::replaceFileWith).
TextFileWrite WriteTextFileSafely(const QString& path, const QString& text, Host& host,
                                  const QString& failureMessage, const fileio::MayReplace& mayReplace = {});

// The message for a file written in place of `path` that left `leftBehind`
// (what fileio names: "the old file could not be removed and stays as ...");
// nothing where that is empty.
void ReportLeftBehind(Host& host, const QString& path, const QString& leftBehind);

// The message for a file written in place of `path` that could not keep
// what `notKept` names (fileio's WholeFileWrite::notKept); nothing where
// that is empty.
void ReportNotKept(Host& host, const QString& path, const QString& notKept);

// The message for a file written in place of `path` that another program
// changed, or took from its path, right after (`code`, one of
// fileio::isAfterSave), naming each file `leftBehind` names.
void ReportChangedRightAfter(Host& host, const QString& path, int code, const QString& leftBehind);
