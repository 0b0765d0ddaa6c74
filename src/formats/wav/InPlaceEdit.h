#pragma once

#include "fileio/PlannedFile.h"
#include "formats/wav/ChunkWalk.h"
#include "formats/wav/WavEdit.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace wav {

// What a write in place changes: bytes added behind the file's last byte,
// then fields of the file; and what the file holds once it is written.
struct InPlaceEdit {
    qint64 length = 0;   // of the file before the write: where `appended` goes
    fileio::PlannedFile planned; // what the file must still be before each write
    QByteArray appended; // none: the file keeps its length
    std::vector<KeyPatch> patches;
    QByteArray header;       // the first 12 bytes once written: "RIFF", the RIFF size, "WAVE"
    std::vector<Chunk> walk; // the chunks a walk meets once written, and how it ends
    WalkEnd walkEnd = WalkEnd::Running;
};

// How far a write has come: the patches written so far, from the first, and
// whether the appended bytes went in. In part: the last write may have
// stopped part way, or a put-back may have begun, so that each byte of a
// written field may be its own or the old one, and the appended bytes may
// be a first part of them.
struct InPlaceProgress {
    size_t written = 0;
    bool appended = false;
    bool inPart = false;
};

// Whether the file holds what this write left in it and nothing another
// program put there: the length it left, the bytes it appended, the fields
// it wrote, and the old bytes of the fields it did not write. The length
// it holds them at goes to `length`.
bool holdsOnlyThisWrite(int fd, const InPlaceEdit& edit, const InPlaceProgress& progress, qint64* length = nullptr);

// The last read before a Done: the whole write is in the file, which is as
// long as this write left it, walks to the same chunks and holds its RIFF
// size and every field as this write left them.
bool holdsThisWrite(int fd, const InPlaceEdit& edit);

// For the report of a file another program changed while this write was
// under way, and which is left as it is: what the file holds now (its
// length, its RIFF size, its root keys), and which of the bytes this write
// wrote (`progress`; the appended ones at `appendedAt`) are still in it.
QString leftWithAnotherProgram(int fd, const InPlaceEdit& edit, const InPlaceProgress& progress, qint64 appendedAt);

// Which of the bytes this write wrote are in the file, as that report names
// them ("this write left in it ..."); empty where none are.
QString thisWriteIn(int fd, const InPlaceEdit& edit, const InPlaceProgress& progress, qint64 appendedAt);

} // namespace wav
