#include "app/SamplePreview.h"

#include <QFileInfo>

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

void WavPlayModule::PlayASoundFile(const QString& path)
{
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
