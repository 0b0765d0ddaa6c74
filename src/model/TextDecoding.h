#pragma once

#include <QByteArray>
#include <QString>

// The text of a file read whole: UTF-8 when the bytes are valid UTF-8 (a
// leading byte-order mark is dropped), otherwise Windows-1252, the encoding
// of older instrument files.
QString decodeTextFile(const QByteArray& bytes);

class QFileDevice;

// The same for a file open for reading, from where it stands to its end,
// read and decoded piece by piece so that its bytes are never held whole.
// False when reading fails (the device's errorString says why).
bool readTextFile(QFileDevice& file, QString& text);
