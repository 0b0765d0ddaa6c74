/*
 * Writes small WAV files to disk and fills a main window's instrument with zones that refer to
 * them. Folders are cached per file count, so the first request for a count pays for the disk
 * writes and later ones reuse the result. rootKeyOf supplies both the note stored in a file and
 * the key of its zone, which keeps the two in agreement.
 */
#include "Fixture.h"

#include "ui/main/Window1.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <map>
#include <memory>

namespace uitools {
namespace {

// Little-endian on any host, as RIFF requires; the explicit length keeps zero bytes that a C
// string append would stop at.
void put32(QByteArray& b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

void put16(QByteArray& b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

QByteArray wavBytes(int unityNote)
{
    const quint32 frames = 64;
    QByteArray body = "WAVE";
    body += "fmt ";
    put32(body, 16);
    put16(body, 1);
    put16(body, 1);
    put32(body, 44100);
    put32(body, 44100 * 2);
    put16(body, 2);
    put16(body, 16);
    body += "data";
    put32(body, frames * 2);
    body += QByteArray(int(frames * 2), '\x10');
    body += "smpl";
    // Nine 32-bit header fields (36 bytes) plus one loop record of six (24 bytes).
    put32(body, 36 + 24);
    for (quint32 v : {0u, 0u, 22675u, quint32(unityNote), 0u, 0u, 0u, 1u, 0u})
        put32(body, v);
    // The loop end is inclusive, so 64 frames give 0 to 63.
    for (quint32 v : {0u, 0u, 0u, frames - 1, 0u, 0u})
        put32(body, v);
    QByteArray file = "RIFF";
    // The RIFF size counts the "WAVE" tag but not the eight bytes before it: 232 here, for a
    // 240-byte file.
    put32(file, quint32(body.size()));
    return file + body;
}

struct Folder {
    QTemporaryDir dir;
    QString path;
    QStringList names;
};

Folder& folderFor(int count)
{
    // Being static, the map keeps each folder on disk and the returned references valid until
    // exit.
    static std::map<int, std::unique_ptr<Folder>> folders;
    auto& slot = folders[count];
    if (!slot) {
        slot = std::make_unique<Folder>();
        slot->path = QDir(slot->dir.path()).absolutePath();
        slot->names.reserve(count);
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("Vln_%1.wav").arg(i, 5, 10, QLatin1Char('0'));
            QFile f(slot->path + QLatin1Char('/') + name);
            if (!f.open(QIODevice::WriteOnly) || f.write(wavBytes(rootKeyOf(i))) < 0)
                qFatal("cannot write the benchmark samples");
            slot->names.push_back(name);
        }
    }
    return *slot;
}

} // namespace

int rootKeyOf(int index) { return 36 + index % 60; }

const QString& sampleFolder(int count) { return folderFor(count).path; }

const QStringList& sampleNames(int count) { return folderFor(count).names; }

void fillInstrument(Window1& w, int count, int groups, bool missing)
{
    const QString folder = (missing ? QStringLiteral("/nonexistent/zonaris-bench") : sampleFolder(count))
        + QLatin1Char('/');
    const QStringList& names = sampleNames(count);
    Instrument& ins = w.instrument;
    ins.ZoneSamples.clear();
    ins.mapGroups.clear();
    groups = std::max(1, groups);
    for (int g = 0; g < groups; ++g) {
        mp_Groups group = Instrument::defaultGroup();
        group.Name = QStringLiteral("Group %1").arg(g + 1, 3, 10, QLatin1Char('0'));
        ins.mapGroups.push_back(group);
    }
    ins.SelectedGroup = 0;
    ins.ZoneSamples.reserve(size_t(count));
    // Rounded up: 10 zones in 4 groups gives 3 per group, filled 3, 3, 3, 1.
    const int perGroup = (count + groups - 1) / groups;
    for (int i = 0; i < count; ++i) {
        mp_Zones z;
        z.Samplename = names[i];
        z.pathtosample = folder;
        z.RootKey = z.KeyLow = z.KeyHigh = rootKeyOf(i);
        // Zones 60 to 119 get layer 1, velocities 16 to 31; zone 480 starts again at layer 0.
        const int layer = (i / 60) % 8;
        z.VeloLow = layer * 16;
        z.VeloHigh = layer * 16 + 15;
        z.GroupNumber = std::min(i / perGroup, groups - 1);
        z.Samplestart = z.loopstart = z.loopend = z.Sampleend = -1;
        ins.ZoneSamples.push_back(z);
    }
    w.CheckGroupsUndPasseFelderAn();
}

} // namespace uitools
