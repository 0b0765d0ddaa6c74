#include "formats/wav/InPlaceEdit.h"

#include "fileio/FileIo.h"
#include "formats/wav/ByteReader.h"

#include <QStringList>
#include <QtEndian>

#include <sys/stat.h>

#include <cerrno>

namespace wav {
namespace {

std::optional<qint64> lengthOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return qint64(st.st_size);
}

QByteArray bytesAt(int fd, qint64 pos, qint64 n)
{
    QByteArray out(n, Qt::Uninitialized);
    const qint64 got = fileio::readAt(fd, out.data(), n, pos);
    out.truncate(qMax(got, qint64(0)));
    return out;
}

// Whether the patch's own bytes stand at its place, where they change the field.
bool patchIn(int fd, const KeyPatch& p)
{
    return p.bytes != p.old && bytesAt(fd, p.pos, p.bytes.size()) == p.bytes;
}

QString keyOf(const KeyPatch& p)
{
    return QString::number(p.field == KeyPatch::InstKey ? quint8(p.bytes[0]) : qFromLittleEndian<quint32>(p.bytes.constData()));
}

QString patchName(const KeyPatch& p)
{
    switch (p.field) {
    case KeyPatch::RiffSize:
        return QStringLiteral("the RIFF size %1 (byte 4)").arg(keyOf(p));
    case KeyPatch::SmplKey:
        return QStringLiteral("the smpl chunk's root key %1 (byte %2)").arg(keyOf(p)).arg(p.pos);
    case KeyPatch::InstKey:
        return QStringLiteral("the inst chunk's root key %1 (byte %2)").arg(keyOf(p)).arg(p.pos);
    }
    return {};
}

// The file's root keys and whether its chunks walk to its end.
QString keysOf(const ByteReader& r)
{
    if (!isRiffWave(r))
        return QStringLiteral("no RIFF/WAVE header");
    const ChunkLayout layout = scanChunks(r);
    QStringList keys;
    const Chunk* smpl = layout.keySmpl();
    const auto unity = smpl ? fieldU32(r, *smpl, kSmplUnityNoteOffset) : std::nullopt;
    keys << (unity ? QStringLiteral("root key %1 in its smpl chunk").arg(*unity) : QStringLiteral("no smpl key"));
    const Chunk* inst = layout.keyInst();
    const auto note = inst ? r.u8(inst->bodyStart()) : std::nullopt;
    keys << (note ? QStringLiteral("root key %1 in its inst chunk").arg(*note) : QStringLiteral("no inst key"));
    if (layout.end != WalkEnd::AtEnd && layout.end != WalkEnd::MissingLastPad)
        keys << QStringLiteral("chunks that do not walk to its end");
    return keys.join(QStringLiteral(", "));
}

} // namespace

bool holdsOnlyThisWrite(int fd, const InPlaceEdit& edit, const InPlaceProgress& progress, qint64* length)
{
    const auto now = lengthOf(fd);
    const qint64 appended = progress.appended ? edit.appended.size() : 0;
    if (!now || *now < edit.length || *now > edit.length + appended
        || (!progress.inPart && *now != edit.length + appended))
        return false;
    if (bytesAt(fd, edit.length, *now - edit.length) != edit.appended.left(*now - edit.length))
        return false;
    for (size_t j = 0; j < edit.patches.size(); ++j) {
        const KeyPatch& p = edit.patches[j];
        const QByteArray there = bytesAt(fd, p.pos, p.bytes.size());
        if (there.size() != p.bytes.size())
            return false;
        const bool written = j < progress.written;
        if (written && !progress.inPart) {
            if (there != p.bytes)
                return false;
            continue;
        }
        for (qsizetype k = 0; k < there.size(); ++k)
            if (there[k] != p.old[k] && !(written && there[k] == p.bytes[k]))
                return false;
    }
    if (length)
        *length = *now;
    return true;
}

bool holdsThisWrite(int fd, const InPlaceEdit& edit)
{
    if (!holdsOnlyThisWrite(fd, edit, {edit.patches.size(), !edit.appended.isEmpty(), false}))
        return false;
    const ByteReader r(fd, edit.length + edit.appended.size());
    if (r.bytes(0, 12) != edit.header)
        return false;
    const ChunkLayout now = scanChunks(r);
    if (now.end != edit.walkEnd || now.chunks.size() != edit.walk.size())
        return false;
    for (size_t i = 0; i < now.chunks.size(); ++i)
        if (now.chunks[i].id != edit.walk[i].id || now.chunks[i].headerStart != edit.walk[i].headerStart
            || now.chunks[i].size != edit.walk[i].size)
            return false;
    return true;
}

QString leftWithAnotherProgram(int fd, const InPlaceEdit& edit, const InPlaceProgress& progress, qint64 appendedAt)
{
    const auto length = lengthOf(fd);
    if (!length)
        return QStringLiteral("what it holds now could not be read (%1)").arg(qt_error_string(errno));
    const ByteReader r(fd, *length);
    const auto riff = r.u32(4);
    QString now = QStringLiteral("it is now %1 bytes long").arg(*length);
    if (riff)
        now += QStringLiteral(" with a RIFF size of %1").arg(*riff);
    now += QStringLiteral(" and holds ") + keysOf(r);

    const QString mine = thisWriteIn(fd, edit, progress, appendedAt);
    return now + (mine.isEmpty() ? QStringLiteral("; nothing of this write is left in it")
                                 : QStringLiteral("; this write left in it ") + mine);
}

QString thisWriteIn(int fd, const InPlaceEdit& edit, const InPlaceProgress& progress, qint64 appendedAt)
{
    QStringList mine;
    if (progress.appended) {
        const QByteArray there = bytesAt(fd, appendedAt, edit.appended.size());
        qsizetype same = 0;
        while (same < there.size() && there[same] == edit.appended[same])
            ++same;
        if (same == edit.appended.size())
            mine << QStringLiteral("the smpl chunk it added (bytes %1 to %2)").arg(appendedAt).arg(appendedAt + same - 1);
        else if (same > 0)
            mine << QStringLiteral("the first %1 bytes of the smpl chunk it added (from byte %2)").arg(same).arg(appendedAt);
    }
    for (size_t j = 0; j < progress.written && j < edit.patches.size(); ++j)
        if (patchIn(fd, edit.patches[j]))
            mine << patchName(edit.patches[j]);
    return mine.join(QStringLiteral(", "));
}

} // namespace wav
