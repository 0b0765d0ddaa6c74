#pragma once

#include "fileio/FileId.h"

#include <QSet>
#include <QString>

#include <optional>

class CompleteSamplePaths;

// The sample files that zones play, for asking of many files at once
// whether some zone plays them. A file is in use when a zone's complete
// sample path names it: the same path once cleaned, or another way to the
// same file on disk (a linked folder, a link, a hard link), told by device
// and inode. A relative path names no file we could look up: it is in use
// by nothing and puts nothing in use.
class SampleFilesInUse {
public:
    explicit SampleFilesInUse(const CompleteSamplePaths& zonePaths);

    bool contains(const QString& path) const;
    bool isEmpty() const { return m_paths.isEmpty(); }

private:
    QSet<QString> m_paths; // cleaned
    // Looked up on the first path not found by its text: most questions are
    // answered by the text alone, and then no zone's file is looked up.
    mutable std::optional<QSet<fileio::FileId>> m_files;
};
