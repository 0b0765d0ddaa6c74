#include "app/LaunchDispatch.h"

#include "app/MainWindowPort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

#include <dirent.h>
#include <unistd.h>

namespace {

// The names a folder lists without its hidden items: every kind of entry
// (sub-folders, devices, dangling links), in the order the folder keeps them.
QStringList visibleEntryNames(const QString& folder)
{
    QStringList names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(QFile::encodeName(folder).constData()), ::closedir);
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (entry->d_name[0] == '.')
            continue; // ".", ".." and the hidden ones
        names << QFile::decodeName(entry->d_name);
    }
    return names;
}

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
    // Bare names and one access() each: the import window lists the folder
    // again itself, so nothing of a file's details is wanted here.
    QStringList items = visibleEntryNames(dir.absolutePath());
    // QDir::Name's order: code unit by code unit, letter case counting.
    std::sort(items.begin(), items.end());
    QString first;
    for (QString& name : items) {
        // Fails for a missing item too, a dangling link included.
        if (::access(QFile::encodeName(dir.filePath(name)).constData(), R_OK) != 0)
            continue;
        if (first.isEmpty())
            first = dir.filePath(name);
        names << std::move(name);
    }
    const bool firstIsFile = !first.isEmpty() && !QFileInfo(first).isDir();
    window.showSampleImport();
    window.LoadActionWithFolderitem(firstIsFile ? first : folder.filePath());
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
