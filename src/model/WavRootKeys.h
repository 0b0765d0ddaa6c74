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
    // WAV files of the zones in scope that cannot be written (missing, no
    // regular file, also one put at the name as it is opened, or read-only)
    // or read (no /proc to open it through), each once, with the reason.
    std::vector<std::pair<QString, WavWriteResult>> leftOut;
};

// What stopped the root key's write into `path`, or kept the file off the
// list: where it names no regular file, the same reason the header reading
// gives (wav::whyNoRegularFile), otherwise wavWriteProblem(result).
QString rootKeyFileProblem(const QString& path, WavWriteResult result);

// The distinct writeable WAV files of the zones of `group` (every zone with
// allGroups), in zone order. A file is listed once per complete path, the
// path compared exactly, under the zone with the lowest index.
RootKeyFileList listRootKeyFiles(const Instrument& ins, qint64 group, bool allGroups);

namespace wav {
class PendingSyncs;
}

// Writes zone i's root key into its sample file: a default smpl chunk is
// added where the file has none, the key patched into the smpl and inst
// chunks and, with reorder, the chunks put into order (smpl and inst before
// the data chunk with smplBeforeData). A key outside 0..127 is never
// written. The key and the new chunk are written in place; a new order goes
// through one new file that replaces the old one once complete, and is left
// out where a new file cannot stand in for the old one (wav::editWavFile).
// A refusal leaves the file byte for byte; the system's reason goes to
// `reason` when it is given, and so does why a written file was not put
// into order.
WavWriteResult SchreibeRootKeyInSample(const Instrument& ins, qint64 zoneIndex, bool reorder, bool smplBeforeData,
                                       QString* reason = nullptr);
// The same for file `index` of a walk over many: the last step of the write
// is left to `syncs`, which holds the file's outcome, also that of a write
// that threw.
void SchreibeRootKeyInSample(const Instrument& ins, qint64 zoneIndex, bool reorder, bool smplBeforeData,
                             wav::PendingSyncs& syncs, size_t index);
