#pragma once

#include <QByteArray>
#include <QString>

// The text of a file read whole: UTF-8 when the bytes are valid UTF-8 (a
// leading byte-order mark is dropped), otherwise Windows-1252, the encoding
// of older instrument files.
QString decodeTextFile(const QByteArray& bytes);
