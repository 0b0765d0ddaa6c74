#pragma once

#include <QStringView>
#include <QtGlobal>

// What a zone takes from a WAV file, by one rule each for every reader.

// Whether a file name, or a sample name ending in one, is a WAV file's:
// it ends in ".wav" in any letter case.
inline bool hasWavName(QStringView name)
{
    return name.endsWith(u".wav", Qt::CaseInsensitive);
}

// The sample end a data chunk of frames frames gives: its last frame; none
// (-1) when it holds no frame.
inline qint64 sampleEndOf(qint64 frames)
{
    return frames > 0 ? frames - 1 : -1;
}

// A pitch fraction on a key as the zone takes it: more than half a semitone
// sharp is the next key a little flat, where there is a next key (127 has
// none, nor has a value that is no key).
struct CarriedTune {
    qint64 key;
    qint64 cents;
};
inline CarriedTune carriedFineTune(qint64 key, qint64 cents)
{
    if (cents > 50 && key >= 0 && key < 127)
        return {key + 1, cents - 100};
    return {key, cents};
}
