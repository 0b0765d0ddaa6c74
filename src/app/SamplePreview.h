#pragma once

#include <QString>

#include <memory>

class QTemporaryFile;

// One playback of one file.
class PreviewSound {
public:
    virtual ~PreviewSound() = default;
    virtual void play() = 0;
    virtual bool isPlaying() const = 0;
    virtual void stop() = 0;
};

// Makes sounds from files. Returns nullptr when the file cannot be played
// (no audio device, not a sound): the preview then stays silent.
class PreviewBackend {
public:
    virtual ~PreviewBackend() = default;
    virtual std::unique_ptr<PreviewSound> open(const QString& path) = 0;
    // Whether FLAC files can be played here (a media player and an output).
    virtual bool playsFlac() const { return false; }
    // Whether there is an audio output to play to.
    virtual bool hasOutput() const { return true; }
};

// A backend that never plays: where there is no audio support at all.
class SilentBackend : public PreviewBackend {
public:
    std::unique_ptr<PreviewSound> open(const QString&) override { return nullptr; }
    bool hasOutput() const override { return false; }
};

enum class PreviewStart {
    Playing,
    NotPlayed, // no regular file there, or not a sound the player takes
    NoOutput,  // nothing to play to: no audio output
};

// The backend of this build: Qt Multimedia's QSoundEffect where available.
std::unique_ptr<PreviewBackend> makeDefaultPreviewBackend();

// Holds the one current player: a new playback gives up the one before, so
// two previews never sound together. Reports nothing itself.
class WavPlayModule {
public:
    explicit WavPlayModule(std::unique_ptr<PreviewBackend> backend = nullptr);
    ~WavPlayModule();

    void setBackend(std::unique_ptr<PreviewBackend> backend);

    // Gives up the held player, then starts the file with a new one; a name
    // that holds no regular file (a pipe, a device) is never handed to the
    // player and leaves the held one as it is. The player gets a private
    // copy of the file this opened, never the name: whatever the name holds
    // by then never reaches it.
    PreviewStart PlayASoundFile(const QString& path);
    // Gives up the held player, stopping it first when it is playing.
    void StopASound();
    bool holdsPlayer() const { return NSSoundPointerInstanz != nullptr; }
    // Whether the file is one this module plays: a WAV file, or a FLAC file
    // where the backend has a player for it.
    bool plays(const QString& path) const;

private:
    std::unique_ptr<PreviewBackend> m_backend;
    std::unique_ptr<QTemporaryFile> m_copy; // what the held player plays
    std::unique_ptr<PreviewSound> NSSoundPointerInstanz;
};

// Whether a path is one the preview plays: an existing file, not a folder,
// whose name ends in ".wav" in any letter case.
bool isPlayableWav(const QString& path);
// The same for a FLAC file.
bool isPlayableFlac(const QString& path);
