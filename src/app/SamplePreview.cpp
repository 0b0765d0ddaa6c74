#include "app/SamplePreview.h"

#include "fileio/FileIo.h"

#include <QFile>
#include <QFileInfo>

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

// Whether the name holds a regular file, told by the project's own open,
// which opens nothing else: the player opens the name itself, and a pipe or
// device there would hang the window.
bool holdsRegularFile(const QString& path)
{
    struct stat st {};
    int error = 0;
    return fileio::openFile(AT_FDCWD, QFile::encodeName(path).constData(), O_RDONLY, st, error).valid();
}

} // namespace

void WavPlayModule::PlayASoundFile(const QString& path)
{
    if (path.isEmpty() || !holdsRegularFile(path))
        return; // as a file that is not there: a preview that plays goes on
    StopASound();
    std::unique_ptr<PreviewSound> sound = m_backend->open(path);
    if (!sound)
        return;
    NSSoundPointerInstanz = std::move(sound);
    NSSoundPointerInstanz->play();
}

void WavPlayModule::StopASound()
{
    if (!NSSoundPointerInstanz)
        return;
    if (NSSoundPointerInstanz->isPlaying())
        NSSoundPointerInstanz->stop();
    NSSoundPointerInstanz.reset();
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
