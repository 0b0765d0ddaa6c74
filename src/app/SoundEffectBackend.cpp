#include "app/SamplePreview.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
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

// QSoundEffect takes WAV only; FLAC goes through the media player, which
// fails quietly where the platform has no decoder for it.
class MediaPlayerSound : public PreviewSound {
public:
    explicit MediaPlayerSound(const QString& path)
    {
        m_player.setAudioOutput(&m_output);
        m_player.setSource(QUrl::fromLocalFile(path));
    }
    void play() override { m_player.play(); }
    bool isPlaying() const override
    {
        return m_player.playbackState() == QMediaPlayer::PlayingState ||
               m_player.mediaStatus() == QMediaPlayer::LoadingMedia;
    }
    void stop() override { m_player.stop(); }

private:
    QAudioOutput m_output;
    QMediaPlayer m_player;
};

class SoundEffectBackend : public PreviewBackend {
public:
    std::unique_ptr<PreviewSound> open(const QString& path) override
    {
        // Without an output device there is nothing to play to: stay silent.
        if (QMediaDevices::audioOutputs().isEmpty())
            return nullptr;
        if (path.endsWith(QLatin1String(".flac"), Qt::CaseInsensitive))
            return std::make_unique<MediaPlayerSound>(path);
        return std::make_unique<SoundEffectSound>(path);
    }
    bool playsFlac() const override { return hasOutput(); }
    bool hasOutput() const override { return !QMediaDevices::audioOutputs().isEmpty(); }
};

} // namespace

std::unique_ptr<PreviewBackend> makeDefaultPreviewBackend()
{
    return std::make_unique<SoundEffectBackend>();
}
