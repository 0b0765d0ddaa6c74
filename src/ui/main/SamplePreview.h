#pragma once

#include <QString>

// The sample preview as the main window uses it: the application object
// offers it; tests record the calls.
class SamplePreview {
public:
    virtual ~SamplePreview() = default;
    // Plays the file, stopping a preview that is playing.
    virtual void Audio_Play(const QString& path) = 0;
    // The same for a preview that follows a selection ("Autoplay").
    virtual void Audio_PlayAutoPlay(const QString& path) = 0;
    virtual void Audio_Stop() = 0;
};
