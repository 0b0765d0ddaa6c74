#include "app/LaunchDispatch.h"

#include "app/MainWindowPort.h"
#include "fileio/FileIo.h"
#include "fileio/FileLookups.h"
#include "model/SampleImportRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool endsWithNoCase(const QString& name, const char* ending)
{
    return name.endsWith(QLatin1String(ending), Qt::CaseInsensitive);
}

} // namespace

DocumentKind classifyDocument(const QString& path)
{
    if (path.isEmpty())
        return DocumentKind::None;
    const QFileInfo item(path);
    if (!item.exists() || !item.isReadable())
        return DocumentKind::None;
    if (item.isDir())
        return DocumentKind::Folder;
    const QString name = item.fileName();
    if (endsWithNoCase(name, ".wav") || endsWithNoCase(name, ".flac"))
        return DocumentKind::Sample;
    if (endsWithNoCase(name, ".sfz"))
        return DocumentKind::Sfz;
    if (endsWithNoCase(name, ".exs"))
        return DocumentKind::Exs;
    return DocumentKind::Unknown;
}

bool replacesInstrument(DocumentKind kind)
{
    return kind == DocumentKind::Sfz || kind == DocumentKind::Exs;
}

DocumentKind dispatchDocument(const QString& path, MainWindowPort& window)
{
    const DocumentKind kind = classifyDocument(path);
    switch (kind) {
    case DocumentKind::Folder:
        OpenDirectory(path, window);
        break;
    case DocumentKind::Sample:
        window.showSampleImport();
        window.LoadActionWithFolderitem(path);
        break;
    case DocumentKind::Sfz:
        window.OpenSFZFile(path);
        break;
    case DocumentKind::Exs:
        window.OpenEXSFileEndian(path);
        break;
    case DocumentKind::None:
    case DocumentKind::Unknown:
        break;
    }
    return kind;
}

void OpenDirectory(const QString& path, MainWindowPort& window)
{
    const QFileInfo folder(path);
    if (path.isEmpty() || !folder.isDir())
        return;
    QStringList& names = window.handOverNames();
    names.clear();
    const QDir dir(folder.absoluteFilePath());
    // Read once: the import window lists its files from these same entries.
    const SampleImport::FolderListing listing = SampleImport::readFolder(dir.absolutePath());
    QStringList items;
    items.reserve(qsizetype(listing.entries.size()));
    for (const SampleImport::FolderEntry& entry : listing.entries)
        if (!entry.name.startsWith(u'.'))
            items << entry.name; // every kind of entry but the hidden ones
    // QDir::Name's order: code unit by code unit, letter case counting.
    std::sort(items.begin(), items.end());
    // Asked relative to the folder: no walk down the whole path per item.
    const fileio::UniqueFd folderFd(
        ::open(QFile::encodeName(listing.folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const QString prefix = SampleImport::withClosingSlash(listing.folder);
    const auto readable = [&](const QString& name) {
        // Fails for a missing item too, a dangling link included.
        return folderFd.valid() ? ::faccessat(folderFd.get(), QFile::encodeName(name).constData(), R_OK, 0) == 0
                                : ::access(QFile::encodeName(prefix + name).constData(), R_OK) == 0;
    };
    std::vector<char> taken(size_t(items.size()));
    fileio::forEachFileIndex(items.size(), [&](qsizetype k) { taken[size_t(k)] = readable(items[k]); });
    QString first;
    for (qsizetype k = 0; k < items.size(); ++k) {
        if (!taken[size_t(k)])
            continue;
        QString& name = items[k];
        if (first.isEmpty())
            first = dir.filePath(name);
        names << std::move(name);
    }
    const bool firstIsFile = !first.isEmpty() && !QFileInfo(first).isDir();
    window.showSampleImport();
    window.LoadActionWithListedFolder(firstIsFile ? first : folder.filePath(), listing);
}

void FolderItemDropOnWindow(const QStringList& dropped, MainWindowPort& window)
{
    window.handOverNames().clear();
    if (dropped.isEmpty() || dropped.first().isEmpty())
        return;
    const QFileInfo first(dropped.first());
    if (!first.exists())
        return;
    if (first.isDir()) {
        OpenDirectory(first.filePath(), window);
        return;
    }
    const QString name = first.fileName().trimmed();
    if (endsWithNoCase(name, ".exs")) {
        window.OpenEXSFileEndian(first.filePath());
        return;
    }
    if (endsWithNoCase(name, ".sfz")) {
        window.OpenSFZFile(first.filePath());
        return;
    }
    window.showSampleImport();
    QString last;
    for (const QString& entry : dropped) {
        if (entry.isEmpty())
            continue; // no file behind it: nothing to preselect
        window.handOverNames() << QFileInfo(entry).fileName();
        last = entry;
    }
    window.LoadActionWithFolderitem(last);
}
