#include "app/SamplePreview.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace {

class SoundEffectSound : public PreviewSound {
public:
    explicit SoundEffectSound(const QString& path)
    {
        m_effect.setSource(QUrl::fromLocalFile(path));
    }
    // QSoundEffect loads in the background and starts once loaded.
    void play() override { m_effect.play(); }
    bool isPlaying() const override { return m_effect.isPlaying() || m_effect.status() == QSoundEffect::Loading; }
    void stop() override { m_effect.stop(); }

private:
    QSoundEffect m_effect;
};

class SoundEffectBackend : public PreviewBackend {
public:
    std::unique_ptr<PreviewSound> open(const QString& path) override
    {
        // Without an output device there is nothing to play to: stay silent.
        if (QMediaDevices::audioOutputs().isEmpty())
            return nullptr;
        return std::make_unique<SoundEffectSound>(path);
    }
};

} // namespace

std::unique_ptr<PreviewBackend> makeDefaultPreviewBackend()
{
    return std::make_unique<SoundEffectBackend>();
}
