// Giving a zone another sample file from its folder.
#include "model/Instrument.h"

#include <QDir>
#include <QSet>

namespace {

// A relative sample path names no file we could look up (as in the file
// check): it matches nothing.
QString absolute(const QString& path)
{
    return path.isEmpty() || QDir::isRelativePath(path) ? QString() : QDir::cleanPath(path);
}

} // namespace

bool Instrument::isSampleFileUsed(const QString& path) const
{
    const QString wanted = absolute(path);
    return !wanted.isEmpty() && usedSampleFiles().contains(wanted);
}

QSet<QString> Instrument::usedSampleFiles() const
{
    QSet<QString> files;
    files.reserve(static_cast<qsizetype>(ZoneSamples.size()));
    for (qint64 i = 0; i < static_cast<qint64>(ZoneSamples.size()); ++i) {
        const QString own = absolute(GetCompleteSamplePath(i));
        if (!own.isEmpty())
            files.insert(own);
    }
    return files;
}

QString Instrument::sampleNameWithFile(const QString& samplename, const QString& fileName)
{
    const qsizetype slash = samplename.lastIndexOf(u'/');
    return slash < 0 ? fileName : samplename.left(slash + 1) + fileName;
}

bool Instrument::ChangeZoneSample(qint64 zoneIndex, const QString& fileName)
{
    if (zoneIndex < 0 || zoneIndex >= static_cast<qint64>(ZoneSamples.size()))
        return false;
    mp_Zones& z = ZoneSamples[static_cast<size_t>(zoneIndex)];
    const QString name = sampleNameWithFile(z.Samplename.trimmed(), fileName);
    if (name == z.Samplename)
        return false;
    z.Samplename = name;
    z.looptune = 0;
    return true;
}
