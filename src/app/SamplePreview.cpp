#include "app/SamplePreview.h"

#include "fileio/FileIo.h"
#include "fileio/ReplacementFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>

WavPlayModule::WavPlayModule(std::unique_ptr<PreviewBackend> backend)
    : m_backend(backend ? std::move(backend) : std::make_unique<SilentBackend>())
{
}

WavPlayModule::~WavPlayModule()
{
    StopASound();
}

void WavPlayModule::setBackend(std::unique_ptr<PreviewBackend> backend)
{
    StopASound();
    m_backend = backend ? std::move(backend) : std::make_unique<SilentBackend>();
}

namespace {

// A private copy of the open file `fd`, named with the extension `suffix`
// that tells the player its kind; none where it could not be made whole.
std::unique_ptr<QTemporaryFile> privateCopy(int fd, const QString& suffix)
{
    auto copy = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/zonaris-preview-XXXXXX.")
                                                 + suffix);
    if (!copy->open())
        return nullptr;
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (qint64 pos = 0;;) {
        const qint64 got = fileio::readAt(fd, piece.data(), piece.size(), pos);
        if (got < 0)
            return nullptr;
        if (got == 0)
            break;
        if (!fileio::writeFully(*copy, QByteArray::fromRawData(piece.constData(), got)))
            return nullptr;
        pos += got;
    }
    return copy->flush() ? std::move(copy) : nullptr;
}

} // namespace

PreviewStart WavPlayModule::PlayASoundFile(const QString& path)
{
    // The project's own open opens nothing but a regular file; a pipe or
    // device there would hang the window. A preview that plays goes on.
    if (path.isEmpty())
        return PreviewStart::NotPlayed;
    struct stat st {};
    int error = 0;
    const fileio::UniqueFd fd = fileio::openFile(AT_FDCWD, QFile::encodeName(path).constData(), O_RDONLY, st, error);
    if (!fd.valid())
        return PreviewStart::NotPlayed;
    if (!m_backend->hasOutput())
        return PreviewStart::NoOutput;
    std::unique_ptr<QTemporaryFile> copy = privateCopy(fd.get(), QFileInfo(path).suffix());
    if (!copy)
        return PreviewStart::NotPlayed;
    StopASound();
    std::unique_ptr<PreviewSound> sound = m_backend->open(copy->fileName());
    if (!sound)
        return PreviewStart::NotPlayed;
    m_copy = std::move(copy);
    NSSoundPointerInstanz = std::move(sound);
    NSSoundPointerInstanz->play();
    return PreviewStart::Playing;
}

void WavPlayModule::StopASound()
{
    if (!NSSoundPointerInstanz)
        return;
    if (NSSoundPointerInstanz->isPlaying())
        NSSoundPointerInstanz->stop();
    NSSoundPointerInstanz.reset();
    m_copy.reset();
}

bool WavPlayModule::plays(const QString& path) const
{
    return isPlayableWav(path) || (isPlayableFlac(path) && m_backend->playsFlac());
}

namespace {

bool isFileEndingIn(const QString& path, QLatin1String ending)
{
    if (path.isEmpty())
        return false;
    const QFileInfo item(path);
    return item.exists() && !item.isDir() && item.fileName().endsWith(ending, Qt::CaseInsensitive);
}

} // namespace

bool isPlayableWav(const QString& path)
{
    return isFileEndingIn(path, QLatin1String(".wav"));
}

bool isPlayableFlac(const QString& path)
{
    return isFileEndingIn(path, QLatin1String(".flac"));
}

#ifndef ZONARIS_HAVE_MULTIMEDIA
std::unique_ptr<PreviewBackend> makeDefaultPreviewBackend()
{
    return std::make_unique<SilentBackend>();
}
#endif
