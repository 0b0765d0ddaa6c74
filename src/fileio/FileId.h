#pragma once

#include "fileio/FileIo.h"

#include <QString>
#include <QtGlobal>

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <optional>

namespace fileio {

// The file a path or descriptor reaches, the same for every way to it (a
// link, a linked folder, a hard link): two paths are one file when their
// ids are equal.
struct FileId {
    quint64 device = 0;
    quint64 inode = 0;

    static FileId of(const struct stat& st) { return {quint64(st.st_dev), quint64(st.st_ino)}; }
    // Links followed; none when nothing is there.
    static std::optional<FileId> ofPath(const QString& path);

    friend bool operator==(const FileId&, const FileId&) = default;
};

size_t qHash(const FileId& id, size_t seed = 0);

} // namespace fileio

template <>
struct std::hash<fileio::FileId> {
    size_t operator()(const fileio::FileId& id) const noexcept { return fileio::qHash(id); }
};
