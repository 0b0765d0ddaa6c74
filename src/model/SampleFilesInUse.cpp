#include "model/SampleFilesInUse.h"

#include "fileio/FileLookups.h"
#include "model/CompleteSamplePaths.h"
#include "model/Instrument.h"

#include <QDir>

#include <vector>

namespace {

// The cleaned path, or the empty text for one that names no file.
QString lookedUpPath(const QString& path)
{
    if (path.isEmpty() || QDir::isRelativePath(path))
        return {};
    return QDir::cleanPath(path);
}

} // namespace

SampleFilesInUse::SampleFilesInUse(const CompleteSamplePaths& zonePaths)
{
    m_paths.reserve(zonePaths.size());
    for (qsizetype i = 0; i < zonePaths.size(); ++i) {
        if (zonePaths.isGenerator(i))
            continue;
        const QString path = lookedUpPath(zonePaths[i].toString());
        if (!path.isEmpty())
            m_paths.insert(path);
    }
}

bool SampleFilesInUse::contains(const QString& path) const
{
    // Asked of every row of a folder: a clean path that a zone names is
    // found as it stands.
    if (path.startsWith(u'/') && m_paths.contains(path))
        return true;
    const QString wanted = lookedUpPath(path);
    if (wanted.isEmpty() || m_paths.isEmpty())
        return false;
    if (m_paths.contains(wanted))
        return true;
    const std::optional<fileio::FileId> file = fileio::FileId::ofPath(wanted);
    if (!file)
        return false;
    if (!m_files) {
        const std::vector<QString> paths(m_paths.cbegin(), m_paths.cend());
        std::vector<std::optional<fileio::FileId>> found(paths.size());
        fileio::forEachFileIndex(qsizetype(paths.size()), [&](qsizetype i) { found[size_t(i)] = fileio::FileId::ofPath(paths[size_t(i)]); });
        m_files.emplace();
        m_files->reserve(qsizetype(found.size()));
        for (const std::optional<fileio::FileId>& f : found)
            if (f)
                m_files->insert(*f);
    }
    return m_files->contains(*file);
}

bool Instrument::isSampleFileUsed(const QString& path) const
{
    return usedSampleFiles().contains(path);
}

SampleFilesInUse Instrument::usedSampleFiles() const
{
    return SampleFilesInUse(GetCompleteSamplePaths());
}
