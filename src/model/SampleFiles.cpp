// Whether the zones' sample files are on disk, and their total size.
#include "model/Instrument.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

// A complete path that names no file we could look up (empty, or relative to
// nothing known) is missing: nobody can load it.
bool isPresent(const QString& path, QFileInfo* info = nullptr)
{
    if (path.isEmpty() || QDir::isRelativePath(path))
        return false;
    QFileInfo fi(path);
    if (!fi.exists())
        return false;
    if (info)
        *info = fi;
    return true;
}

} // namespace

qint64 Instrument::CheckIfFilesExist(bool showList) const
{
    QStringList missing;
    QSet<QString> seen;
    for (qint64 i = 0; i < static_cast<qint64>(ZoneSamples.size()); ++i) {
        if (isGeneratorZone(i))
            continue; // no file to miss
        const QString path = GetCompleteSamplePath(i);
        if (seen.contains(path) || isPresent(path))
            continue;
        seen.insert(path);
        missing << path;
    }
    if (showList && !missing.isEmpty())
        m_host->showMissingFiles(missing);
    return missing.size();
}

bool Instrument::CheckIfFilesExistFast() const
{
    for (qint64 i = 0; i < static_cast<qint64>(ZoneSamples.size()); ++i)
        if (!isGeneratorZone(i) && !isPresent(GetCompleteSamplePath(i)))
            return false;
    return true;
}

bool Instrument::CheckIfFilesExistFast(const CompleteSamplePaths& completePaths) const
{
    for (qint64 i = 0; i < completePaths.size(); ++i)
        if (!completePaths.isGenerator(i) && !isPresent(completePaths[i].toString()))
            return false;
    return true;
}

qint64 Instrument::CheckFileSizesAndSum() const
{
    return sampleFileTotals().bytes;
}

Instrument::SampleFileTotals Instrument::sampleFileTotals() const
{
    QSet<QString> seen;
    seen.reserve(qsizetype(ZoneSamples.size()));
    // A file in a folder that is not there is not there either: a library
    // moved away costs one look-up per folder, not one per file.
    QHash<QString, bool> folderThere;
    const auto inMissingFolder = [&](const QString& path) {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        // Only a plain path: "." and ".." are read by text, not on disk.
        if (slash <= 0 || QDir::isRelativePath(path) || QDir::cleanPath(path) != path)
            return false;
        const QString folder = path.left(slash);
        auto it = folderThere.constFind(folder);
        if (it == folderThere.constEnd())
            it = folderThere.insert(folder, QFileInfo::exists(folder));
        return !it.value();
    };
    SampleFileTotals totals;
    for (qint64 i = 0; i < static_cast<qint64>(ZoneSamples.size()); ++i) {
        if (isGeneratorZone(i))
            continue;
        const QString path = GetCompleteSamplePath(i);
        if (seen.contains(path))
            continue;
        seen.insert(path);
        QFileInfo info;
        if (inMissingFolder(path) || !isPresent(path, &info))
            ++totals.missing;
        else if (info.isFile())
            totals.bytes += info.size();
    }
    return totals;
}
