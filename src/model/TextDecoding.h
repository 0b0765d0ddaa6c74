#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>

// The text of a file read whole: UTF-8 when the bytes are valid UTF-8 (a
// leading byte-order mark is dropped), otherwise Windows-1252, the encoding
// of older instrument files.
QString decodeTextFile(const QByteArray& bytes);

namespace fileio {
class ContentDigest;
}
class QFileDevice;

// The same for a file open for reading, from where it stands to its end,
// read and decoded piece by piece so that its bytes are never held whole.
// decoded, when given, is shown the characters decoded so far after each
// piece (while they are still in the cache), and the whole text at the end
// with complete set. Characters it was shown before may come again at
// another place (the text read anew in the other encoding). `bytesRead`,
// when given, gets the bytes the text was decoded from; windows1252, when
// given, tells whether the text was read so. False when reading fails (the
// device's errorString says why).
bool readTextFile(QFileDevice& file, QString& text,
                  const std::function<void(QStringView decodedSoFar, bool complete)>& decoded = {},
                  fileio::ContentDigest* bytesRead = nullptr, bool* windows1252 = nullptr);
