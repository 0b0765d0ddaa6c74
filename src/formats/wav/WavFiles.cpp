#include "formats/wav/WavFiles.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace wav {

bool openExistingFile(const QString& path, QFile& file, QIODevice::OpenMode mode)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // Only a regular file (or a link to one): opening a pipe would block.
    if (!info.isFile())
        return false;
    file.setFileName(path);
    return file.open(mode);
}

bool isLockedFile(const QString& path)
{
    // Two system calls: asked of thousands of files at a time.
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (path.isEmpty() || ::stat(native.constData(), &st) != 0)
        return true;
    return ::access(native.constData(), W_OK) != 0 || !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));
}

void forEachFileIndex(qsizetype count, const std::function<void(qsizetype i)>& look)
{
    constexpr qsizetype kBatch = 64;
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype from; (from = next.fetch_add(kBatch)) < count;)
            for (qsizetype k = from; k < std::min(from + kBatch, count); ++k)
                look(k);
    };
    const unsigned threads = count < 8 * kBatch ? 1u : std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers)
        t.join();
}

} // namespace wav
