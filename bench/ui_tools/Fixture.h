#pragma once

// Shared set-up of the tool-window benchmarks: folders of small WAV files
// with smpl chunks, and main windows filled with one zone per file.

#include <QString>
#include <QStringList>

class Window1;

namespace uitools {

// A folder of `count` WAV files (mono, 16 bit, 64 frames, a smpl chunk with
// a unity note of 36..95 and one loop), named "Vln_00000.wav" upward. Written
// once per count into a temporary folder that lives until the program ends.
// The path ends without "/".
const QString& sampleFolder(int count);
// The file names of sampleFolder(count), in name order.
const QStringList& sampleNames(int count);
// The unity note written into file `index`.
int rootKeyOf(int index);

// Replaces the window's instrument by one zone per file of sampleFolder(count),
// spread evenly over `groups` groups ("Group 001" upward); zone i sits on its
// root key in one of eight velocity layers. With `missing`, the zones point
// at a folder that does not exist. Nothing is selected; group 0 is shown.
// Ends with the window's redisplay, so its caches are warm as after an open.
void fillInstrument(Window1& w, int count, int groups = 1, bool missing = false);

} // namespace uitools
