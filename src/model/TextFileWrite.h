#pragma once

#include "model/Host.h"

#include <QString>

enum class TextFileWrite {
    Written,
    NothingToWrite, // the text is blank: no file is created or changed
    Failed,         // reported to the user; an existing file is left as it was
};

// Writes a text as UTF-8 through a temporary file that replaces the target
// only once it is complete. A failure shows failureMessage with the path and
// the reason.
TextFileWrite WriteTextFileSafely(const QString& path, const QString& text, Host& host,
                                  const QString& failureMessage);
