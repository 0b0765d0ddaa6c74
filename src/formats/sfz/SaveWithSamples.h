#pragma once

#include "model/Host.h"
#include "model/Instrument.h"
#include "settings/Preferences.h"

#include <QString>

// Saving an instrument with copies of all of its sample files in a folder
// beside the SFZ file ("<name> Samples"), so that the SFZ file and the folder
// travel together.
//
// Nothing of the instrument changes unless every copy is in place: the zones
// are pointed at the copies only after each copy was checked (it exists and
// has the size of its source), and they are pointed back when the SFZ file
// cannot be written. Copies made so far stay on disk; nothing is deleted. A
// copy or the SFZ file that another program changes right after it was
// written is in place: that is reported, and the save goes on from there.

enum class SaveWithSamplesResult {
    Saved,     // copies made, zones repointed, the SFZ file written
    Cancelled, // the user said no (or there was nothing to do); nothing shown
    Refused,   // a message told the user why
    // Copies made, zones repointed, the SFZ file written and the opened
    // file, but another program changed it or put another at its path right
    // after (a message said so): the instrument is not what the file holds.
    SavedButChanged,
};

// Whether the samples can be collected into one folder: every zone names an
// existing regular file, and no two different files share a file name
// (letter case ignored). Shows the reason and returns false when not; the
// missing files are named, with the samples folder of sfzFileName (by default
// the file name the save dialog offers).
bool CheckSamplesForCollecting(const Instrument& instrument, Host& host, const QString& sfzFileName = {});

// "Piano.sfz" -> "Piano Samples"; ".sfz" -> "Samples".
QString SamplesFolderName(const QString& sfzFileName);

// The SFZ file for the path the user chose: ".sfz" appended unless the name
// already ends in it (letter case ignored).
QString CompleteSFZFilePath(const QString& chosenPath);

// Saves to chosenPath (completed by CompleteSFZFilePath) with the samples
// copied into the samples folder beside it. Asks before copying into an
// existing samples folder; goes ahead only on "Overwrite". On success the
// file becomes the opened file and names the window. The zones are sorted
// first when the setting asks for it.
SaveWithSamplesResult SaveSFZWithSamples(Instrument& instrument, const Preferences& prefs, Host& host,
                                         const QString& chosenPath);

// The whole command: the checks, the save dialog (pre-filled with the
// instrument name), then SaveSFZWithSamples. An instrument without zones
// is refused with a message.
SaveWithSamplesResult SaveSFZWithSamplesCommand(Instrument& instrument, const Preferences& prefs, Host& host);
