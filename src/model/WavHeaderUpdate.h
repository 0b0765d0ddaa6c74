#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

class Instrument;

// Which zone values a header read takes from a zone's WAV file.
struct HeaderReadChoice {
    bool rootKey = false;     // the smpl chunk's unity note
    bool tune = false;        // the fine tune, from the source below
    bool sampleStart = false; // the sample start set to 0
    bool sampleEnd = true;    // the last frame of the data chunk
    bool loopStart = true;    // the first loop of the smpl chunk
    bool loopEnd = true;
    qint64 fineTuneSource = 0; // 2: the inst chunk's fine tune; else the smpl pitch fraction
};

// The message shown when a pitch fraction above half a semitone cannot be
// carried into the zone's root key.
QString fineTuneWarning(const QString& sampleName);

// Whether the zone's complete sample path names a ".wav" file (any letter
// case) that is no folder; the file need not exist.
bool zoneHasWavPath(const Instrument& ins, qint64 zoneIndex);

// Takes into zone i what the choice selects from its file's header. A
// missing or unusable file gives the not-found values, which leave the
// sample end, the loops and the root key as they are. A unity note is taken
// only within 0..127, and a pitch fraction is carried into the next key only
// where that key is 127 or below. The fine-tune warning goes to the host.
void updateZoneFromHeader(Instrument& ins, qint64 zoneIndex, const HeaderReadChoice& choice);

// A zone whose WAV file gave no header to read: missing, a folder, not a
// regular file, refused, or no RIFF/WAVE file with a data chunk.
struct HeaderReadFailure {
    qint64 zone = -1;
    QString path;   // the complete sample path that was tried
    QString reason; // for the user
};

// "Update all files in group": deselects every zone, then reads the WAV
// zones of `group`, or of every group with allGroups.
std::vector<HeaderReadFailure> updateGroupZonesFromHeaders(Instrument& ins, const HeaderReadChoice& choice,
                                                           qint64 group, bool allGroups);
// "Update current zone": reads every selected WAV zone of any group.
std::vector<HeaderReadFailure> updateSelectedZonesFromHeaders(Instrument& ins, const HeaderReadChoice& choice);
// Both hold the update flag until the last zone is done, also while a
// warning is open; the caller redisplays afterwards. A generator zone is no
// file: it is neither read nor among the failures, which are in zone order.
