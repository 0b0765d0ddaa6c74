#pragma once

#include "model/Host.h"

#include <QString>

enum class TextFileWrite {
    Written,
    NothingToWrite, // the text is blank: no file is created or changed
    Failed,         // reported to the user; an existing file is left as it was
};

// Writes a text as UTF-8 in place of the file `path` names, through
// fileio::replaceFileWith: an existing file keeps its owner, group, mode and
// attributes where the system allows. A failure shows failureMessage with the
// path and the reason.
TextFileWrite WriteTextFileSafely(const QString& path, const QString& text, Host& host,
                                  const QString& failureMessage);
