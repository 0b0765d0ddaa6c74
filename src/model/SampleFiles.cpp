// Whether the zones' sample files are on disk, and their total size.
#include "model/Instrument.h"

#include "fileio/FileLookups.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <vector>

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

namespace {

// QDir::isRelativePath, without building a path object for the common case.
bool isRelative(QStringView path)
{
    if (path.startsWith(u'/'))
        return false;
    return QDir::isRelativePath(path.toString());
}

} // namespace

Instrument::SampleFileTotals Instrument::sampleFileTotals() const
{
    return sampleFileTotals(GetCompleteSamplePaths());
}

namespace {

constexpr qint64 kMissing = -1, kNoFile = -2;

// Every distinct sample path in the order of its first zone, with what is
// on disk there: kMissing, kNoFile (a folder, say) or the file's size.
struct DistinctFiles {
    std::vector<QStringView> paths;
    std::vector<qint64> sizes;
};

DistinctFiles lookUpDistinctFiles(const CompleteSamplePaths& paths)
{
    // Views into one text of every path: no path is built on its own.
    QSet<QStringView> seen;
    seen.reserve(paths.size());
    // A file in a folder that is not there is not there either: a library
    // moved away costs one look-up per folder, not one per file.
    QHash<QStringView, bool> folderThere;
    const auto inMissingFolder = [&](QStringView path) {
        const qsizetype slash = path.lastIndexOf(u'/');
        // "." and ".." are steps on disk too: a missing folder before them
        // leaves its file missing.
        if (slash <= 0 || isRelative(path))
            return false;
        const QStringView folder = path.left(slash);
        auto it = folderThere.constFind(folder);
        if (it == folderThere.constEnd())
            it = folderThere.insert(folder, QFileInfo::exists(folder.toString()));
        return !it.value();
    };
    DistinctFiles files;
    std::vector<size_t> toProbe;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (paths.isGenerator(i))
            continue; // no file to miss
        const QStringView path = paths[i];
        const qsizetype before = seen.size();
        seen.insert(path);
        if (seen.size() == before)
            continue;
        if (!inMissingFolder(path))
            toProbe.push_back(files.paths.size());
        files.paths.push_back(path);
    }
    // Each distinct file is asked after once: on a large library that is
    // tens of thousands of look-ups, shared out.
    files.sizes.assign(files.paths.size(), kMissing);
    fileio::forEachFileIndex(qsizetype(toProbe.size()), [&](qsizetype k) {
        const size_t f = toProbe[size_t(k)];
        QFileInfo info;
        if (isPresent(files.paths[f].toString(), &info))
            files.sizes[f] = info.isFile() ? info.size() : kNoFile;
    });
    return files;
}

} // namespace

QStringList Instrument::MissingSampleFiles() const
{
    const CompleteSamplePaths paths = GetCompleteSamplePaths();
    const DistinctFiles files = lookUpDistinctFiles(paths);
    QStringList missing;
    for (size_t f = 0; f < files.paths.size(); ++f)
        if (files.sizes[f] == kMissing)
            missing << files.paths[f].toString();
    return missing;
}

qint64 Instrument::CheckIfFilesExist(bool showList) const
{
    const QStringList missing = MissingSampleFiles();
    if (showList && !missing.isEmpty())
        m_host->showMissingFiles(missing);
    return missing.size();
}

Instrument::SampleFileTotals Instrument::sampleFileTotals(const CompleteSamplePaths& paths)
{
    const DistinctFiles files = lookUpDistinctFiles(paths);
    SampleFileTotals totals;
    for (const qint64 size : files.sizes) {
        if (size == kMissing)
            ++totals.missing;
        else if (size != kNoFile)
            totals.bytes += size;
    }
    return totals;
}
