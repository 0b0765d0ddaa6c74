#pragma once

#include "formats/wav/WavWriter.h"

#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

class Instrument;

// A WAV file into which a zone's root key can be written.
struct RootKeyFile {
    qint64 zone = -1;   // index into ZoneSamples, the lowest of the zones that use the file
    QString sampleName; // as that zone stores it
    QString path;       // its complete sample path
    qint64 zoneKey = 0; // that zone's root key
    qint64 fileKey = -1; // the unity note the file holds, -1 none
};

struct RootKeyFileList {
    std::vector<RootKeyFile> files;
    // WAV files of the zones in scope that cannot be written (missing or
    // read-only), each once, with the reason.
    std::vector<std::pair<QString, WavWriteResult>> leftOut;
};

// The distinct writeable WAV files of the zones of `group` (every zone with
// allGroups), in zone order. A file is listed once per complete path, the
// path compared exactly, under the zone with the lowest index.
RootKeyFileList listRootKeyFiles(const Instrument& ins, qint64 group, bool allGroups);

// Writes zone i's root key into its sample file: a default smpl chunk is
// added where the file has none, the key patched into the smpl and inst
// chunks and, with reorder, the chunks put into order (smpl and inst before
// the data chunk with smplBeforeData). A key outside 0..127 is never
// written. The key is patched in place; adding the chunk and reordering
// replace the file whole or leave it as it was. A failed write gives the
// system's reason to `reason` when it is given.
WavWriteResult SchreibeRootKeyInSample(const Instrument& ins, qint64 zoneIndex, bool reorder, bool smplBeforeData,
                                       QString* reason = nullptr);
// The same for one file of a walk over many: a file patched in place is
// handed to `syncs`, and its outcome is final once syncs.finish() has
// returned; every other outcome is final at once.
void SchreibeRootKeyInSample(const Instrument& ins, qint64 zoneIndex, bool reorder, bool smplBeforeData,
                             wav::PendingSyncs& syncs, WavWriteOutcome& outcome);
