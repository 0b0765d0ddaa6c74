#pragma once

#include "formats/wav/ChunkWalk.h"
#include "formats/wav/WavWriter.h"

#include <QByteArray>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace wav {

class ByteReader;

// One change of a WAV file, made in one step: a default smpl chunk added, a
// root key written, the chunks put into order; any of them.
struct WavEditRequest {
    enum class Smpl {
        Keep,            // no chunk is added
        Append,          // a default smpl chunk is added; a file with one is refused (HasSmpl)
        AppendIfMissing, // one is added where none is
    };
    Smpl smpl = Smpl::Keep;
    std::optional<qint64> key; // into the unity note and unshifted note of the smpl and inst chunks that count
    std::optional<bool> reorderSmplBeforeData; // fmt, data, smpl, inst or fmt, smpl, inst, data; none: kept
};

// One field of the file changed in place (a root key, the RIFF size).
struct KeyPatch {
    enum Field { RiffSize, SmplKey, InstKey };
    qint64 pos = 0;
    QByteArray bytes; // written there
    QByteArray old;   // the bytes they replace, once read
    Field field = RiffSize;
};

// What the change makes of the file.
struct WavEditPlan {
    WavWriteResult status = WavWriteResult::NotWav;
    // Only the patches change bytes and `appended` goes behind the last one;
    // nothing moves: it can be written in place. Otherwise the new file is
    // header + pieces.
    bool inPlace = true;
    QByteArray appended;
    std::vector<KeyPatch> patches; // fields of the old file, in file order
    // What a walk over the chunks meets once the change is written in place.
    std::vector<Chunk> walk;
    WalkEnd walkEnd = WalkEnd::Running;
    QByteArray header;
    struct Piece {
        qint64 pos = 0;     // a range of the old file,
        qint64 len = 0;
        bool pad = false;   // followed by a zero byte,
        QByteArray literal; // or, when not empty, these bytes
    };
    std::vector<Piece> pieces;
};

// ReadFailed when the system refused a read (the reader keeps its reason).
WavEditPlan planWavEdit(const ByteReader& r, const WavEditRequest& request);

// Where the new file goes; put() says whether all n bytes went.
class WavSink {
public:
    virtual ~WavSink() = default;
    virtual bool put(const char* bytes, qint64 n) = 0;
};

// The whole new file of a Done plan (also of one that can be written in
// place), patches included: ReadFailed, WriteFailed (the sink's reason) or Done.
WavWriteResult writeWavEdit(const ByteReader& r, const WavEditPlan& plan, WavSink& out);

} // namespace wav
