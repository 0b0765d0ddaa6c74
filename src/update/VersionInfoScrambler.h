#pragma once

#include <QString>

// The reversible scrambling of the published version-info file: a few fixed
// phrases become short tokens, then every character code is raised by an
// amount that depends only on its position. No key is involved; it only
// keeps the file from being read at a glance.
namespace VersionInfoScrambler {

// The highest character code taken in either direction.
inline constexpr char16_t kCodeLimit = 237;

// The message shown when a text holds a character above the limit.
inline constexpr const char* kRefusalMessage =
    "Sorry, this text encoder / decoder is only suitable for simple text files. It is not suitable for binary "
    "files!";

// encrypt true scrambles, false unscrambles. A character above the limit
// refuses the text: the result is empty and *refused (when given) is set.
// When unscrambling, a character below its position's shift (a line break
// added behind the published text) is dropped.
QString simpleEncryptText(const QString& text, bool encrypt, bool* refused = nullptr);

// The amount a character at position i is raised by (between 3 and 17).
int shift(qsizetype i);

} // namespace VersionInfoScrambler
