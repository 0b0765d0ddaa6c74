#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

class Instrument;
struct Preferences;

// The import of sample files as zones, as the sample import window does it:
// the zones with their fine tune, sample end and loops read from the files'
// headers.

struct SampleImportOptions {
    qint64 veloLow = 0;
    qint64 veloHigh = 127;
    bool drumMode = false; // one-shot zones, no loops, no widening of key ranges
};

// One chosen file and the root key shown for it (-1: none shown, imported on 60).
struct SampleImportFile {
    QString fileName;
    qint64 rootKey = -1;
};

// Appends the zone for one file of the folder (a path ending in "/"): the
// root key (60 for -1), the velocities and drum mode of the options; the
// fine tune as prefs_importfinetune asks (read only when the file had a key),
// and with prefs_alwaysimportloopinfo the sample end and, outside drum mode,
// the first loop. A missing or unreadable file still gets its zone.
void makeImportedZone(Instrument& ins, const QString& folder, const SampleImportFile& file,
                      const SampleImportOptions& options, const Preferences& prefs);

// The whole import of the chosen files of one folder, in their order: into a
// new group "Import Group - n" when asked, with the offset path folded into
// the existing zones first (and emptied for an instrument without zones, as
// the new zones' folders are complete). When it made zones it names an
// unnamed instrument after the folder, widens the shown group's key ranges
// (not in drum mode), deselects every zone and redisplays. The update flag is
// clear again on every way out. Returns the number of zones made.
qint64 importSampleFiles(Instrument& ins, const QString& folder, const QList<SampleImportFile>& files,
                         bool intoNewGroup, const SampleImportOptions& options, const Preferences& prefs);
